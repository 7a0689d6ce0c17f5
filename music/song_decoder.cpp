// The song text decoder: BeepBoxSong::Load for the BeepBox song text format, versions 5 and 6.
//
// A text is "#", one version character, then one-letter tags each followed by values in the
// URL-safe base-64 alphabet; bars and patterns are packed bit fields. Song texts arrive inside
// downloaded levels, so the decoder bounds every value it stores that a table lookup or a loop
// depends on, and refuses a text that names something the song does not have (a channel,
// instrument, pattern, remembered shape or remembered pitch that does not exist) or whose bit
// fields run out or hold numbers too large to mean anything.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "music/internal/synth_tables.h"
#include "music/song.h"
#include "music/song_decoder.h"

// Raised when a character code of 128 or more is met. Value lookups cannot report failure
// themselves, so Run tests this flag between tags. It is shared by the whole program, so two
// decodes must not overlap; BeepBox::Load holds the synthesiser lock around its call.
bool gBadSong = false;

namespace
{

// Character values by character code; every code not listed is 0.
struct Base64Table
{
    // Digits give 0 to 9, small letters 10 to 35, capitals 36 to 61. The table covers codes below
    // 128, so callers must turn away higher codes before indexing.
    int32_t value[128] = {};
    constexpr Base64Table()
    {
        for (int c = '0'; c <= '9'; c++) value[c] = c - '0';
        for (int c = 'a'; c <= 'z'; c++) value[c] = c - 'a' + 10;
        for (int c = 'A'; c <= 'Z'; c++) value[c] = c - 'A' + 36;
        value['-'] = 62;
        value['.'] = 62;
        value['_'] = 63;
    }
};
constexpr Base64Table gBase64CharCodeToInt;

int ClampInt(int64_t v, int lo, int hi)
{
    return static_cast<int>(std::clamp<int64_t>(v, lo, hi));
}

// The value of the character at a position of a text; outside the text it is the NUL character.
int CharValueAt(const char* text, int64_t length, int64_t position)
{
    // Reading past the end does not raise gBadSong, so a text cut off inside a tag decodes with
    // zeros for the lost values.
    if (position < 0 || position >= length) return 0;
    return Base64CharCodeToInt(text[position]);
}

}  // namespace

int Base64CharCodeToInt(char c)
{
    // Where char is signed, a code such as 0xC3 would be a negative index without this cast.
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x80)
    {
        gBadSong = true;
        return 0;
    }
    return gBase64CharCodeToInt.value[byte];
}

// Unpacks the characters from first up to, but not including, end into six bits each, highest bit
// first. mBitCount keeps the length of the whole range even when part of it lies outside the text,
// so Overrun reports reads beyond the range, not beyond the text.
BitFieldReader::BitFieldReader(String text, int first, int end)
{
    const char* chars = text.c();
    const int64_t length = text.Len();
    mBitCount = end > first ? (static_cast<int64_t>(end) - first) * 6 : 0;
    if (end <= first) return;
    // Only the characters inside the text are unpacked; the rest of the range reads as 0 bits.
    int64_t storedEnd = end < length ? end : length;
    int64_t storedFirst = first < 0 ? 0 : first;
    if (first < 0 || storedEnd <= storedFirst) return;
    // One byte per bit: a text too long to unpack reads as zero bits beyond what fits.
    if (storedEnd - storedFirst > INT32_MAX / 6) storedEnd = storedFirst + INT32_MAX / 6;
    mBits.GuaranteeSize(static_cast<int>((storedEnd - storedFirst) * 6), false);
    char* bits = mBits.Data();
    int k = 0;
    for (int64_t p = storedFirst; p < storedEnd; p++)
    {
        int value = CharValueAt(chars, length, p);
        // The character '5' has the value 5 and becomes the bits 0, 0, 0, 1, 0, 1.
        for (int b = 5; b >= 0; b--) bits[k++] = static_cast<char>((value >> b) & 1);
    }
}

int BitFieldReader::NextBit()
{
    // Past the range the reader hands out zeros and raises the flag instead of failing at once. A
    // zero ends the run of ones in ReadLongTail, so loops there still finish, and callers may test
    // Overrun later.
    if (mReadPosition >= mBitCount)
    {
        mOverrun = true;
        return 0;
    }
    int64_t p = mReadPosition++;
    return p < mBits.Size() ? mBits.Data()[p] : 0;
}

// Puts n bits together, highest first: 1, 0, 1 gives 5. With n of 0 it consumes nothing and
// returns 0, which is how a one-instrument song reads its instrument index. More than 31 bits
// would not fit an int.
int BitFieldReader::Read(int n)
{
    if (n > 31)
    {
        mOverrun = true;
        n = 31;
    }
    int result = 0;
    for (int i = 0; i < n; i++) result = result * 2 + NextBit();
    return result;
}

// Reads a number of variable length. Each leading 1 skips the current block of values and doubles
// the size of the next; a 0 ends the run, and that many payload bits pick a value in the block.
// With minValue 1 and minBits 2, the bits 0 11 give 1 + 3 = 4, and 1 0 001 gives 1 + 4 + 1 = 6.
int BitFieldReader::ReadLongTail(int minValue, int minBits)
{
    int64_t value = minValue;
    int bits = minBits;
    while (Read(1) == 1)
    {
        value += int64_t(1) << bits;
        bits++;
        // Bounds the run of ones, so the shifts and the sum stay in range however long the run is.
        // The caller gets minValue and the overrun flag.
        if (bits > 30)
        {
            mOverrun = true;
            return minValue;
        }
    }
    while (bits > 0)
    {
        bits--;
        if (Read(1) == 1) value += int64_t(1) << bits;
    }
    if (value > INT32_MAX)
    {
        mOverrun = true;
        return minValue;
    }
    return static_cast<int>(value);
}

namespace beepbox_decoder
{

// The decoder's scratch record: a note shape, or one pin of a shape.
struct Any
{
    // shape
    int32_t pitchCount = 0;
    int32_t pinCount = 0;
    float initialVolume = 0;
    PointerList<SmartPointer<Any> > pins;
    int32_t length = 0;
    // How many pins have pitchBend set. Every use of the shape reads pitchCount + bendCount
    // pitches from the text, so this must agree with the pins.
    int32_t bendCount = 0;
    // pin
    bool pitchBend = false;
    // Parts from the start of the shape, not from the pin before.
    int32_t time = 0;
    float volume = 0;
};

// Pitches the decoder stores: pitch channels 0..127, drum channels 0..11. Songs stay far
// inside; the bound keeps every frequency the synthesiser computes from them finite.
constexpr float kMaxPitch = 127;
constexpr float kMaxDrumPitch = 11;
// The longest note (in parts) that the decoder accepts.
constexpr int kMaxNoteLength = 1024;

// Walks the text tag by tag and writes straight into the song. mPosition stands on a tag letter
// whenever Tag is called, and each handler moves it past its own values. Tags act in text order,
// so counts must come before the fields whose size depends on them. A refusal leaves the song
// partly filled; BeepBox::Load then drops it.
class Decoder
{
public:
    Decoder(BeepBoxSong& song, const char* text, int64_t length, String whole)
        : mSong(song), mText(text), mLength(length), mWhole(whole)
    {
    }

    bool Run();

private:
    // Offset 0 is the tag letter itself, so a tag's first value is at offset 1.
    int Value(int64_t offset) const { return CharValueAt(mText, mLength, mPosition + offset); }
    BeepBoxSong::Channel* ChannelAt(int c)
    {
        if (c < 0 || c >= mSong.channels.GetCount()) return nullptr;
        return mSong.channels[c].GetPointer();
    }
    BeepBoxSong::Instrument* InstrumentAt(int c, int i)
    {
        BeepBoxSong::Channel* channel = ChannelAt(c);
        if (!channel || i < 0 || i >= channel->instruments.GetCount()) return nullptr;
        return channel->instruments[i].GetPointer();
    }
    BeepBoxSong::Instrument* Current() { return InstrumentAt(mChannel, mInstrument); }
    int ChannelCount() const { return mSong.pitchChannelCount + mSong.drumChannelCount; }

    bool Tag(char tag);
    bool InstrumentSetting(char tag);
    bool SetFromCurrent(char tag, int v);
    bool Bars();
    bool Patterns();
    bool ChannelPatterns(BitFieldReader& reader, int c, int instrumentBits);

    BeepBoxSong& mSong;
    const char* mText;
    int64_t mLength;
    String mWhole;  // keeps the text alive for the bit-field readers
    int64_t mPosition = 0;
    int mVersion = 0;
    int mChannel = 0;
    // -1 until the first 'T' tag, which moves it to 0. Instrument tags of version 6 are refused
    // while it is negative.
    int mInstrument = -1;
};

bool Decoder::Run()
{
    const char versionChar = mLength > 1 ? mText[1] : 0;
    if (versionChar == '{') return false;
    if (static_cast<unsigned char>(versionChar) >= 0x80)
    {
        gBadSong = true;
        return false;
    }
    mVersion = Base64CharCodeToInt(versionChar);
    if (mVersion != 5 && mVersion != 6) return false;
    // Version 5 starts with a full default layout. Version 6 gets header defaults alone, so a new
    // song has no channels until an 'n' tag makes them, and those stay empty until 'i', 'j' and
    // 'g' fill them.
    mSong.InitToDefault(mVersion == 5);
    mPosition = 2;
    mChannel = 0;
    mInstrument = -1;
    for (;;)
    {
        // A tag cut off by the end of the text moves the position beyond mLength, so this counts
        // as a normal end too.
        if (mPosition >= mLength) break;
        if (gBadSong) return false;
        if (!Tag(mText[mPosition])) return false;
    }
    if (gBadSong) return false;
    // Every channel holds an entry for every bar: a channel made after the last bar-count tag
    // plays nothing in bars the text never gave it.
    for (int c = 0; c < mSong.channels.GetCount(); c++)
    {
        ReadOnlyArray<int>& bars = mSong.channels[c]->bars;
        // The loop starts at the current size, so each write appends one silent bar and the bars
        // already decoded stay as they are.
        for (int b = bars.Size(); b < mSong.barCount; b++) bars[b] = 0;
    }
    return true;
}

// Handles one tag and leaves mPosition on the next; false refuses the whole text. The tags 'g',
// 'i', 'j' and 'n' rebuild their lists, so whatever earlier tags stored there is lost.
bool Decoder::Tag(char tag)
{
    switch (tag)
    {
    case 'a':
        // Counts are stored less one: the value 7 means 8 beats. The lower bound also keeps the
        // bar length in ChannelPatterns above zero.
        mSong.beatsPerBar = ClampInt(Value(1) + 1, 3, 16);
        mPosition += 2;
        return true;
    case 'b': return Bars();
    case 'c':
    case 'd':
    case 'f':
    case 'h':
    case 'v':
    case 'w': return InstrumentSetting(tag);
    case 'e':
        // Two characters form one number, high part first and less one: the values 0 and 3 give 4.
        mSong.loopLength = 64 * Value(1) + Value(2) + 1;
        mPosition += 3;
        return true;
    case 'g':
        mSong.barCount = ClampInt(64 * Value(1) + Value(2) + 1, 1, 128);
        for (int c = 0; c < mSong.channels.GetCount(); c++)
        {
            ReadOnlyArray<int>& bars = mSong.channels[c]->bars;
            bars.Reset();
            // Filled from the last bar down so that the array reaches its full size with the first
            // write. Pattern 1 stands in every bar until a 'b' tag replaces it.
            for (int b = mSong.barCount - 1; b >= 0; b--) bars[b] = 1;
        }
        mPosition += 3;
        return true;
    case 'i':
        mSong.instrumentsPerChannel = ClampInt(Value(1) + 1, 1, 10);
        for (int c = 0; c < mSong.channels.GetCount(); c++)
        {
            BeepBoxSong::Channel* channel = mSong.channels[c].GetPointer();
            ClearPointerList(channel->instruments);
            for (int i = 0; i < mSong.instrumentsPerChannel; i++)
                channel->instruments.Add(
                    SmartPointer<BeepBoxSong::Instrument>(new BeepBoxSong::Instrument));
        }
        mPosition += 2;
        return true;
    case 'j':
        // One character reaches 63, so this lies between 1 and 64 without a clamp.
        mSong.patternsPerChannel = Value(1) + 1;
        for (int c = 0; c < mSong.channels.GetCount(); c++)
        {
            BeepBoxSong::Channel* channel = mSong.channels[c].GetPointer();
            ClearPointerList(channel->patterns);
            for (int p = 0; p < mSong.patternsPerChannel; p++)
                channel->patterns.Add(SmartPointer<BeepBoxSong::Pattern>(new BeepBoxSong::Pattern));
        }
        mPosition += 2;
        return true;
    case 'k':
        // Twelve keys; the text's character holds up to 63.
        mSong.key = ClampInt(Value(1), 0, BeepBoxConfig::kKeys - 1);
        mPosition += 2;
        return true;
    case 'l':
        mSong.loopStart = 64 * Value(1) + Value(2);
        mPosition += 3;
        return true;
    case 'm':
        mSong.reverb = ClampInt(Value(1), 0, 3);
        mPosition += 2;
        return true;
    case 'n':
    {
        mSong.pitchChannelCount = ClampInt(Value(1), 1, 6);
        mSong.drumChannelCount = ClampInt(Value(2), 0, 2);
        // The new channels have no instruments, patterns or bars, and octave 0. Everything decoded
        // into the old ones is released here.
        ClearPointerList(mSong.channels);
        for (int c = 0; c < ChannelCount(); c++)
            mSong.channels.Add(SmartPointer<BeepBoxSong::Channel>(new BeepBoxSong::Channel));
        mPosition += 3;
        return true;
    }
    case 'o':
    {
        int count = ChannelCount();
        for (int c = 0; c < count; c++)
        {
            int octave = ClampInt(Value(1 + c), 0, 4);
            if (BeepBoxSong::Channel* channel = ChannelAt(c)) channel->octave = octave;
        }
        // The letter plus one character per channel: four channels move the position by 5.
        mPosition += 1 + count;
        return true;
    }
    case 'p': return Patterns();
    case 'r':
        // Four rhythms; the text's character holds up to 63.
        mSong.partsPerBeat = gBeepboxConfig->rhythmPartsPerBeat
                                 .Data()[ClampInt(Value(1), 0, BeepBoxConfig::kRhythms - 1)];
        mPosition += 2;
        return true;
    case 's':
        mSong.scale = Value(1);
        mPosition += 2;
        return true;
    case 't':
        mSong.tempo = ClampInt(Value(1), 0, 14);
        mPosition += 2;
        return true;
    case 'T':
    {
        // Moves on to the next instrument, channel by channel. With two instruments per channel
        // the tags visit channel 0 instrument 0, channel 0 instrument 1, then channel 1 instrument
        // 0.
        int channel = mChannel;
        int instrument = mInstrument + 1;
        if (instrument >= mSong.instrumentsPerChannel)
        {
            channel++;
            instrument = 0;
        }
        if (channel > 9) return false;
        mChannel = channel;
        mInstrument = instrument;
        BeepBoxSong::Instrument* target = Current();
        // One 'T' tag more than the song has instruments ends here and refuses the text.
        if (!target) return false;
        // The type change resets wave, volume and other settings, so an instrument's own tags must
        // follow its 'T' tag.
        target->SetTypeAndReset(Value(1) > 0 ? 1 : 0);
        mPosition += 2;
        return true;
    }
    case 'A':
    case 'B':
    case 'F':
    case 'V':
    case 'E':
    case 'P':
    case 'Q':
    {
        if (mInstrument < 0) return false;
        BeepBoxSong::Instrument* target = Current();
        if (!target) return false;
        switch (tag)
        {
        case 'A': target->algorithm = ClampInt(Value(1), 0, BeepBoxConfig::kAlgorithms - 1); break;
        case 'B': target->feedbackAmplitude = ClampInt(Value(1), 0, 15); break;
        case 'F':
            target->feedbackType = ClampInt(Value(1), 0, BeepBoxConfig::kFeedbackTypes - 1);
            break;
        case 'V':
            target->feedbackEnvelope = ClampInt(Value(1), 0, BeepBoxConfig::kEnvelopes - 1);
            break;
        // 'E', 'P' and 'Q' carry four characters, one per operator, so they advance by 5 and
        // return here instead of sharing the step of 2 below.
        default:
            for (int o = 0; o < 4; o++)
            {
                BeepBoxSong::Operator* op = target->operators[o].GetPointer();
                int v = Value(1 + o);
                if (!op) return false;
                if (tag == 'E') op->envelope = ClampInt(v, 0, BeepBoxConfig::kEnvelopes - 1);
                if (tag == 'P') op->amplitude = ClampInt(v, 0, 15);
                if (tag == 'Q')
                    op->frequency = ClampInt(v, 0, BeepBoxConfig::kOperatorFrequencies - 1);
            }
            mPosition += 5;
            return true;
        }
        mPosition += 2;
        return true;
    }
    default: return false;
    }
}

// Stores one instrument setting into an instrument of channel c.
static bool ApplySetting(BeepBoxSong& song, BeepBoxSong::Instrument* target, int c, char tag, int v,
                         int version)
{
    if (!target) return false;
    switch (tag)
    {
    case 'c': target->effect = ClampInt(v, 0, BeepBoxConfig::kEffects - 1); break;
    case 'd': target->transition = ClampInt(v, 0, 3); break;
    case 'f':
        // Version 5 counts filters from one lower: its value 0 becomes filter 1, and its 6 becomes
        // 7, held to the last filter, 6.
        target->filter = ClampInt(version == 5 ? v + 1 : v, 0, BeepBoxConfig::kFilters - 1);
        break;
    case 'h': target->chorus = ClampInt(v, 0, BeepBoxConfig::kChoruses - 1); break;
    case 'v': target->volume = ClampInt(v, 0, BeepBoxConfig::kVolumes - 1); break;
    case 'w':
        // The same tag selects from two tables. Pitch channels come first, so the channel index
        // decides whether the limit is 8 for chip waves or 4 for drums.
        target->wave = c < song.pitchChannelCount ? ClampInt(v, 0, BeepBoxConfig::kChipWaves - 1)
                                                  : ClampInt(v, 0, BeepBoxConfig::kDrums - 1);
        break;
    }
    return true;
}

bool Decoder::InstrumentSetting(char tag)
{
    if (mVersion == 5)
    {
        // One character for every instrument of every channel.
        const int perChannel = mSong.instrumentsPerChannel;
        const int count = ChannelCount();
        for (int c = 0; c < count; c++)
        {
            for (int i = 0; i < perChannel; i++)
            {
                // Values run through all instruments of one channel before the next channel. With
                // two per channel, channel 1 instrument 0 is at offset 1 + 1 * 2 + 0 = 3.
                int v = Value(1 + static_cast<int64_t>(c) * perChannel + i);
                if (!ApplySetting(mSong, InstrumentAt(c, i), c, tag, v, mVersion)) return false;
            }
        }
        mPosition += 1 + static_cast<int64_t>(count) * perChannel;
        return true;
    }
    // Version 6 gives one character for the instrument that the latest 'T' tag opened.
    if (mInstrument < 0) return false;
    if (!ApplySetting(mSong, Current(), mChannel, tag, Value(1), mVersion)) return false;
    mPosition += 2;
    return true;
}

// Reads the pattern number of every bar, channel after channel, as one packed field. Its size
// follows from the bar, channel and pattern counts, so tags that set those must come earlier or
// the field is cut at the wrong place.
bool Decoder::Bars()
{
    // Wide enough for the pattern count itself, since 0 means silence and numbers start at 1:
    // eight patterns need 4 bits, not 3.
    int bitWidth = 0;
    while ((1 << bitWidth) <= mSong.patternsPerChannel) bitWidth++;
    const int count = ChannelCount();
    const float bits = static_cast<float>(mSong.barCount * bitWidth * count);
    // Rounded up to whole characters: 16 bars of 4 bits in 4 channels are 256 bits, which take 43
    // characters.
    const int length = static_cast<int>(std::ceil(bits / 6.0f));
    const int64_t first = mPosition + 1;
    BitFieldReader reader(mWhole, static_cast<int>(first), static_cast<int>(first + length));
    for (int c = 0; c < count; c++)
    {
        BeepBoxSong::Channel* channel = ChannelAt(c);
        if (!channel) return false;
        // Numbers above the pattern count are stored as read; GetPatternInstrument checks the
        // range when it looks one up.
        for (int b = 0; b < mSong.barCount; b++) channel->bars[b] = reader.Read(bitWidth);
    }
    mPosition = first + length;
    return !reader.Overrun();
}

bool Decoder::Patterns()
{
    // The first character says how many characters the length has, and these form a base-64
    // number, high digit first. With 2 digits of values 1 and 2 the field is 66 characters long.
    const int digits = Value(1);
    int64_t length = 0;
    for (int i = 0; i < digits; i++)
    {
        length = length * 64 + Value(2 + i);
        // No text is that long; past this the field lies wholly beyond the end anyway.
        if (length > (int64_t(1) << 30)) length = int64_t(1) << 30;
    }
    const int64_t first = mPosition + 2 + digits;
    // Written as a subtraction so the test cannot overflow; past it, both ends of the range fit
    // the int parameters of the reader.
    if (first > INT32_MAX - length) return false;
    BitFieldReader reader(mWhole, static_cast<int>(first), static_cast<int>(first + length));
    // The next tag is found from the stored length, not from how many bits the channels below
    // consume.
    mPosition = first + length;

    // Indexes start at 0 here, so the width must hold the count less one: one instrument takes 0
    // bits, two take 1, ten take 4.
    int instrumentBits = 0;
    while ((1 << instrumentBits) < mSong.instrumentsPerChannel) instrumentBits++;
    // All channels share one reader, and no channel starts on a fresh character: a misread bit
    // shifts everything after it.
    for (int c = 0; c < ChannelCount(); c++)
    {
        if (!ChannelPatterns(reader, c, instrumentBits)) return false;
    }
    return !reader.Overrun();
}

// Decodes all patterns of one channel. Notes are coded against what came before: recently used
// shapes, recently used pitches and the last pitch. This state starts afresh for each channel but
// carries over from pattern to pattern, so patterns must be decoded in order and none may be
// skipped.
bool Decoder::ChannelPatterns(BitFieldReader& reader, int c, int instrumentBits)
{
    BeepBoxSong::Channel* channel = ChannelAt(c);
    if (!channel || channel->patterns.GetCount() < mSong.patternsPerChannel) return false;
    const bool isDrum = c >= mSong.pitchChannelCount;
    const float maxPitch = isDrum ? kMaxDrumPitch : kMaxPitch;
    // Starting pitches depend on the octave, so an 'o' tag must come before the patterns. Octave 3
    // gives an offset of 36, a last pitch of 48 and recent pitches 48, 55, 60, 67, 72, 43 and 36.
    const float octaveOffset = isDrum ? 0.0f : static_cast<float>(12 * channel->octave);
    float lastPitch = isDrum ? 4.0f : octaveOffset + 12.0f;
    Array<float> recentPitches;
    if (isDrum)
    {
        for (float p : {4, 6, 7, 2, 3, 8, 0, 10}) recentPitches.Add(p);
    }
    else
    {
        for (float p : {12, 19, 24, 31, 36, 7, 0}) recentPitches.Add(p + octaveOffset);
    }
    // Most recently used first, at most ten once a note is done.
    PointerList<SmartPointer<Any> > recentShapes;
    Array<float> pitchBends;
    const int barParts = mSong.beatsPerBar * mSong.partsPerBeat;

    for (int i = 0; i < mSong.patternsPerChannel; i++)
    {
        BeepBoxSong::Pattern* pattern = channel->patterns[i].GetPointer();
        ClearPointerList(pattern->notes);
        pattern->instrument = reader.Read(instrumentBits);
        // A 0 bit marks a pattern without notes; it stays cleared and takes no more bits.
        if (reader.Read(1) == 0) continue;

        int64_t part = 0;
        // Each turn reads a note or a rest, and both last at least one part, so the loop ends even
        // when the reader has nothing but zeros left.
        while (part < barParts)
        {
            if (reader.Overrun()) return false;
            SmartPointer<Any> shape;
            // The prefix 1 reuses a recent shape, 01 brings a new one, and 00 is a rest.
            if (reader.Read(1) == 1)
            {
                int index = reader.ReadLongTail(0, 0);
                if (index >= recentShapes.GetCount()) return false;
                shape = recentShapes[index];
                // Taken out here and put back at the front below, so a reused shape moves up
                // without appearing twice.
                recentShapes.Remove(index);
            }
            else if (reader.Read(1) == 1)
            {
                shape = SmartPointer<Any>(new Any);
                shape->pitchCount = 1;
                while (reader.Read(1) == 1)
                {
                    shape->pitchCount++;
                    // A fourth pitch has no stop bit after it: 110 means three pitches, 111 means
                    // four.
                    if (shape->pitchCount == 4) break;
                }
                shape->pinCount = reader.ReadLongTail(1, 0);
                // Every pin lies at least one part after the one before.
                if (shape->pinCount > kMaxNoteLength) return false;
                shape->initialVolume = static_cast<float>(reader.Read(2));
                int64_t noteLength = 0;
                shape->bendCount = 0;
                for (int j = 0; j < shape->pinCount; j++)
                {
                    SmartPointer<Any> pin(new Any);
                    pin->pitchBend = reader.Read(1) == 1;
                    if (pin->pitchBend) shape->bendCount++;
                    // Steps add up: steps of 2 and 3 parts put the pins at times 2 and 5 and make
                    // the shape 5 parts long.
                    noteLength += reader.ReadLongTail(1, 2);
                    if (noteLength > kMaxNoteLength) return false;
                    pin->time = static_cast<int32_t>(noteLength);
                    pin->volume = static_cast<float>(reader.Read(2));
                    shape->pins.Add(pin);
                }
                shape->length = static_cast<int32_t>(noteLength);
            }
            else
            {
                // A rest moves the position alone and leaves the shape and pitch lists untouched.
                part += reader.ReadLongTail(1, 2);
                continue;
            }

            recentShapes.Insert(shape, 0);
            if (recentShapes.GetCount() == 11) recentShapes.Remove(10);

            SmartPointer<BeepBoxSong::Note> note(BeepBoxSong::MakeNote(
                0, static_cast<int>(part), static_cast<int>(part + shape->length),
                shape->initialVolume, false));
            note->pitches.Reset();
            while (note->pins.GetCount() > 1) note->pins.Remove(note->pins.GetCount() - 1);

            pitchBends.Reset();
            // The note's own pitches come first, then one target for each bending pin: two pitches
            // and one bend read three.
            const int total = shape->pitchCount + shape->bendCount;
            for (int j = 0; j < total; j++)
            {
                float pitch;
                if (reader.Read(1) == 1)
                {
                    int index = reader.Read(3);
                    // Three bits reach index 7, but a pitch channel starts with seven recent
                    // pitches, so the check is needed until the list has grown to eight.
                    if (index >= recentPitches.Size()) return false;
                    pitch = recentPitches.Data()[index];
                    recentPitches.DeleteElement(index);
                }
                else
                {
                    int negative = reader.Read(1);
                    // The distance counts only pitches that are not in the recent list. From 48,
                    // with 55 recent, seven steps up pass 49 to 54 and land on 56.
                    int magnitude = reader.ReadLongTail(1, 3);
                    float step = negative == 1 ? -1.0f : 1.0f;
                    pitch = lastPitch;
                    // Each step skips the recent pitches; once the pitch leaves the range no
                    // further step can bring it back, so the walk stops there.
                    for (int s = 0; s < magnitude; s++)
                    {
                        pitch += step;
                        bool again = true;
                        // The scan starts over after every skip, because the new pitch may equal
                        // an entry that was already passed.
                        while (again)
                        {
                            again = false;
                            for (int r = 0; r < recentPitches.Size(); r++)
                            {
                                if (recentPitches.Data()[r] == pitch)
                                {
                                    pitch += step;
                                    again = true;
                                    break;
                                }
                            }
                        }
                        if (pitch < 0 || pitch > maxPitch) break;
                    }
                    if (pitch < 0) pitch = 0;
                    if (pitch > maxPitch) pitch = maxPitch;
                }
                recentPitches.InsertElement(pitch, 0);
                // Eight entries are as many as the 3-bit index can name, so the oldest falls out.
                if (recentPitches.Size() == 9) recentPitches.DeleteElement(8);
                if (j < shape->pitchCount)
                    note->pitches.Add(pitch);
                else
                    pitchBends.Add(pitch);
                // After the last pitch of a chord, the reference returns to the note's first
                // pitch. The first bend, or the next note when there is no bend, is therefore
                // measured from the main pitch.
                lastPitch = (j == shape->pitchCount - 1) ? note->pitches.Data()[0] : pitch;
            }

            const float firstPitch = note->pitches.Data()[0];
            // The front entry is the pitch in force at the current pin, and a bending pin drops it
            // to reach the next. With first pitch 48 and one bend to 50, a bending pin and a plain
            // pin after it both get interval 2.
            pitchBends.InsertElement(firstPitch, 0);
            for (int j = 0; j < shape->pins.GetCount(); j++)
            {
                Any* shapePin = shape->pins[j].GetPointer();
                if (shapePin->pitchBend && pitchBends.Size() > 0) pitchBends.DeleteElement(0);
                float bend = pitchBends.Size() > 0 ? pitchBends.Data()[0] : firstPitch;
                BeepBoxSong::NotePin* pin = new BeepBoxSong::NotePin;
                pin->interval = static_cast<int32_t>(bend - firstPitch);
                pin->time = shapePin->time;
                pin->volume = shapePin->volume;
                note->pins.Add(SmartPointer<BeepBoxSong::NotePin>(pin));
            }
            // The next note or rest starts where this one ends.
            part = note->end;
            pattern->notes.Add(note);
        }
    }
    return true;
}

}  // namespace beepbox_decoder

bool BeepBoxSong::Load(String text)
{
    // Clears what an earlier decode may have left, which would otherwise refuse this text at its
    // first tag.
    gBadSong = false;
    const int64_t length = text.Len();
    if (length <= 0) return false;
    // The 'r' tag reads the rhythm table through gBeepboxConfig, so the tables must exist before
    // decoding starts.
    EnsureBeepBoxConfig();
    const char* chars = text.c();
    const void* hash = std::memchr(chars, '#', static_cast<size_t>(length));
    if (!hash) return false;
    const int64_t offset = static_cast<const char*>(hash) - chars;
    // Whatever stands in front of the first "#" is ignored.
    String narrowed =
        text.GetSubString(static_cast<int>(offset), static_cast<int>(length - offset));
    // The character pointer and the string must be the same text: tags read through the pointer,
    // bit fields through the string, and both count positions from the "#".
    beepbox_decoder::Decoder decoder(*this, narrowed.c(), narrowed.Len(), narrowed);
    return decoder.Run();
}
