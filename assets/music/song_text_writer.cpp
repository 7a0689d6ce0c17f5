/*
 * Turns a song sketched by hand into the compact text the game's decoder reads. WriteSongText
 * checks the whole sketch against the ranges the format can hold, then appends the header fields,
 * the instruments, the bar table and the patterns in that fixed order. Each pattern passes through
 * ReadSketchPattern, which makes notes from its tokens, and then through a PitchCoder, which codes
 * pitches relative to those written before them. Because of that running state, patterns have to
 * be written in order, channel by channel. Errors travel as std::runtime_error, and Fail adds the
 * channel and pattern to the message on the way out.
 */
#include "song_text_writer.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <stdexcept>

// The name is a letter, an optional single accidental and one octave digit. "Bb2" gives 11 - 1 +
// 24 = 34. An accidental may cross the octave: "B#4" is 60, the same as "C5", and "Cb0" is -1, so
// a caller has to check the range itself.
int SongPitchOfName(const std::string& name)
{
    static const int kSemitones[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    size_t at = 0;
    if (name.empty() || name[0] < 'A' || name[0] > 'G')
        throw std::runtime_error("not a note name: \"" + name + "\"");
    int semitone = kSemitones[name[0] - 'A'];
    at++;
    if (at < name.size() && (name[at] == '#' || name[at] == 'b'))
    {
        semitone += name[at] == '#' ? 1 : -1;
        at++;
    }
    // The digit has to be the last character, which rejects "C10", "C4x" and a bare "C" alike.
    if (at >= name.size() || !std::isdigit(static_cast<unsigned char>(name[at])) ||
        at + 1 != name.size())
        throw std::runtime_error("not a note name: \"" + name + "\"");
    const int octave = name[at] - '0';
    // MIDI note 12 * (octave + 1) + semitone; the key of C lies 12 below the MIDI numbers.
    return 12 * octave + semitone;
}

int SketchPartsPerBeat(int rhythm)
{
    static const int kParts[4] = {3, 4, 6, 8};
    if (rhythm < 0 || rhythm > 3) throw std::runtime_error("rhythm must be 0..3");
    return kParts[rhythm];
}

namespace
{

constexpr int kMaxPitch = 127;
constexpr int kMaxDrumPitch = 11;

[[noreturn]] void Bad(const std::string& what)
{
    throw std::runtime_error(what);
}

[[noreturn]] void Fail(int channel, const std::string& pattern, const std::string& what)
{
    std::ostringstream text;
    text << "channel " << channel << ", pattern \"" << pattern << "\": " << what;
    throw std::runtime_error(text.str());
}

// Reads an unsigned decimal number, used for both lengths and numeric drum pitches. It returns -1
// instead of throwing, so that the caller can name the whole token in its message. The limit of
// four digits keeps the value at 9999 or less, so it cannot overflow.
int ParseLength(const std::string& text)
{
    if (text.empty() || text.size() > 4) return -1;
    int value = 0;
    for (char c : text)
    {
        if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Writes the pitches of the channel's notes as the decoder reads them back: a pitch among the
// recently used ones by its place in that list, any other as a count of steps from the last
// pitch, each step passing over the recent pitches.
class PitchCoder
{
public:
    // The starting list and last pitch have to equal the decoder's own, or every pitch after them
    // decodes differently. With octave 3 the offset is 36, so the last pitch is 48 and the list
    // starts 48, 55, 60. A drum channel ignores the octave.
    PitchCoder(bool drum, int octave) : mMaxPitch(drum ? kMaxDrumPitch : kMaxPitch)
    {
        const int offset = drum ? 0 : 12 * octave;
        mLast = drum ? 4 : offset + 12;
        if (drum)
            mRecent = {4, 6, 7, 2, 3, 8, 0, 10};
        else
            for (int p : {12, 19, 24, 31, 36, 7, 0}) mRecent.push_back(p + offset);
    }

    void WriteNote(SongBitWriter& bits, const std::vector<int>& pitches)
    {
        for (size_t j = 0; j < pitches.size(); j++)
        {
            const int pitch = pitches[j];
            auto found = std::find(mRecent.begin(), mRecent.end(), pitch);
            if (found != mRecent.end())
            {
                bits.Write(1, 1);
                // Three bits are enough because the list never holds more than eight pitches.
                // Erasing the entry here and inserting it again below moves it to the front.
                bits.Write(3, static_cast<int>(found - mRecent.begin()));
                mRecent.erase(found);
            }
            else
            {
                const int step = pitch > mLast ? 1 : -1;
                int at = mLast;
                int magnitude = 0;
                // Counts the steps to the pitch, leaving out recent pitches because those have
                // their own code. With the starting list of octave 3, going from 48 to 57 passes
                // over 55 and so takes 8 steps, not 9. The target itself is not in the list, so it
                // is never passed over.
                while (at != pitch)
                {
                    at += step;
                    while (std::find(mRecent.begin(), mRecent.end(), at) != mRecent.end())
                        at += step;
                    magnitude++;
                    if (at < 0 || at > mMaxPitch)
                        throw std::runtime_error("a pitch cannot be reached from the last one");
                }
                // The long-tail field below starts at 1, so a distance of 0 has no code.
                if (magnitude < 1) throw std::runtime_error("a pitch cannot be written");
                bits.Write(1, 0);
                bits.Write(1, step < 0 ? 1 : 0);
                bits.WriteLongTail(1, 3, magnitude);
            }
            mRecent.insert(mRecent.begin(), pitch);
            if (mRecent.size() == 9) mRecent.pop_back();
            // After a chord the next note counts its steps from the chord's first pitch, not its
            // last. Within the chord each pitch counts from the one before it.
            mLast = j + 1 == pitches.size() ? pitches[0] : pitch;
        }
    }

private:
    int mMaxPitch;
    int mLast;
    std::vector<int> mRecent;
};

void CheckRange(int value, int low, int high, const char* what)
{
    if (value < low || value > high)
    {
        std::ostringstream text;
        text << what << " " << value << " is outside " << low << ".." << high;
        throw std::runtime_error(text.str());
    }
}

}  // namespace

// Splits the text on white space, so a "|" has to stand alone to be skipped; in "C4:2|" it would
// become part of the length and fail. Lengths are summed over notes and rests alike and compared
// with the bar at the end.
std::vector<SketchNote> ReadSketchPattern(const SketchChannel& channel, const std::string& notes,
                                          int barParts)
{
    std::vector<SketchNote> out;
    std::istringstream tokens(notes);
    std::string token;
    int parts = 0;
    while (tokens >> token)
    {
        if (token == "|") continue;
        SketchNote note;
        const size_t colon = token.rfind(':');
        if (colon == std::string::npos) Bad("no length in \"" + token + "\"");
        std::string what = token.substr(0, colon);
        std::string length = token.substr(colon + 1);
        // One suffix at most is taken off before the number is read. "C5:4~" goes from volume 3 to
        // 0, and "C5:4_" stays at 2 throughout.
        if (!length.empty() && (length.back() == '~' || length.back() == '_'))
        {
            if (length.back() == '~')
                note.endVolume = 0;
            else
                note.startVolume = note.endVolume = 2;
            length.pop_back();
        }
        note.length = ParseLength(length);
        if (note.length <= 0) Bad("bad length in \"" + token + "\"");
        // A rest keeps its pitch list empty, which is how WriteSongText tells it from a note.
        if (what != "-")
        {
            std::istringstream chord(what);
            std::string one;
            while (std::getline(chord, one, '+'))
            {
                int pitch;
                if (channel.drum)
                {
                    auto named = channel.drumNames.find(one);
                    // The channel's drum names are tried before plain numbers. Anything that is
                    // neither gives -1 and fails the range check, which also covers the values in
                    // the name map.
                    pitch = named != channel.drumNames.end() ? named->second : ParseLength(one);
                    if (pitch < 0 || pitch > kMaxDrumPitch) Bad("unknown drum \"" + one + "\"");
                    // This comes after the suffix was read, so a drum hit marked "_" starts at 2
                    // and still fades to 0.
                    note.endVolume = 0;
                }
                else
                {
                    try
                    {
                        pitch = SongPitchOfName(one);
                    }
                    catch (const std::runtime_error&)
                    {
                        Bad("not a note name: \"" + one + "\"");
                    }
                    if (pitch < 0 || pitch > kMaxPitch)
                        Bad("pitch out of range in \"" + token + "\"");
                }
                // The comparison is by number, so two spellings of one pitch, such as "C#4+Db4",
                // count as a repeat.
                if (std::find(note.pitches.begin(), note.pitches.end(), pitch) !=
                    note.pitches.end())
                    Bad("repeated pitch in \"" + token + "\"");
                note.pitches.push_back(pitch);
            }
            if (note.pitches.empty() || note.pitches.size() > 4)
                Bad("one to four pitches per note: \"" + token + "\"");
        }
        parts += note.length;
        out.push_back(note);
    }
    if (parts != barParts)
    {
        std::ostringstream what;
        what << "the notes fill " << parts << " parts of a bar of " << barParts;
        Bad(what.str());
    }
    return out;
}

// Nothing is written until the counts and settings have passed their checks, because SongChar
// keeps only the low six bits of a value and would turn one that is too large into a different,
// valid character. Pattern texts and arrangement names are checked later, as they are reached.
std::string WriteSongText(const SongSketch& sketch)
{
    int pitchChannels = 0;
    int drumChannels = 0;
    for (const SketchChannel& channel : sketch.channels)
    {
        if (channel.drum)
            drumChannels++;
        else if (drumChannels > 0)
            throw std::runtime_error("the pitch channels come before the drum channels");
        else
            pitchChannels++;
    }
    CheckRange(pitchChannels, 1, 6, "pitch channel count");
    CheckRange(drumChannels, 0, 2, "drum channel count");
    CheckRange(sketch.tempo, 0, 14, "tempo");
    CheckRange(sketch.reverb, 0, 3, "reverb");
    CheckRange(sketch.beatsPerBar, 3, 16, "beats per bar");
    // The rhythm is checked inside SketchPartsPerBeat. The default sketch has 4 beats of 4 parts,
    // so each of its patterns has to fill 16.
    const int barParts = sketch.beatsPerBar * SketchPartsPerBeat(sketch.rhythm);

    // The check for at least one pitch channel above makes channels[0] exist here.
    const size_t barCount = sketch.channels[0].arrangement.size();
    CheckRange(static_cast<int>(barCount), 1, 128, "bar count");
    size_t patternCount = 1;
    for (const SketchChannel& channel : sketch.channels)
    {
        if (channel.arrangement.size() != barCount)
            throw std::runtime_error("every channel's arrangement has the same number of bars");
        // The song has one pattern count for all channels, so the channel with the most patterns
        // sets it and the others are filled up with empty ones below.
        patternCount = std::max(patternCount, channel.patterns.size());
        CheckRange(channel.octave, 0, 4, "channel octave");
        const SketchInstrument& i = channel.instrument;
        CheckRange(i.wave, 0, channel.drum ? 4 : 8, "wave");
        CheckRange(i.filter, 0, 6, "filter");
        CheckRange(i.transition, 0, 3, "transition");
        CheckRange(i.effect, 0, 5, "effect");
        CheckRange(i.chorus, 0, 8, "chorus");
        CheckRange(i.volume, 0, 5, "volume");
    }
    CheckRange(static_cast<int>(patternCount), 1, 64, "patterns per channel");

    std::string text = "#";
    text += SongChar(6);
    text += 'n';
    text += SongChar(pitchChannels);
    text += SongChar(drumChannels);
    text += "s0k";
    text += SongChar(11);  // the key of C
    // The whole song is the loop.
    text += 'l';
    text += SongChar(0);
    text += SongChar(0);
    text += 'e';
    // Counts are stored less one, here as two base-64 digits: 128 bars are written as 127, which
    // is 1 and 63. The bar count under 'g' repeats the same value, since the loop covers every
    // bar.
    text += SongChar(static_cast<int>((barCount - 1) / 64));
    text += SongChar(static_cast<int>((barCount - 1) % 64));
    text += 't';
    text += SongChar(sketch.tempo);
    text += 'm';
    text += SongChar(sketch.reverb);
    text += 'a';
    text += SongChar(sketch.beatsPerBar - 1);
    text += 'g';
    text += SongChar(static_cast<int>((barCount - 1) / 64));
    text += SongChar(static_cast<int>((barCount - 1) % 64));
    text += 'j';
    text += SongChar(static_cast<int>(patternCount - 1));
    text += 'r';
    text += SongChar(sketch.rhythm);
    text += "i0o";
    for (const SketchChannel& channel : sketch.channels) text += SongChar(channel.octave);

    for (const SketchChannel& channel : sketch.channels)
    {
        const SketchInstrument& i = channel.instrument;
        text += "T0";
        text += 'w';
        text += SongChar(i.wave);
        // Drum channels leave these three fields out altogether instead of writing defaults.
        if (!channel.drum)
        {
            text += 'f';
            text += SongChar(i.filter);
            text += 'c';
            text += SongChar(i.effect);
            text += 'h';
            text += SongChar(i.chorus);
        }
        text += 'd';
        text += SongChar(i.transition);
        text += 'v';
        text += SongChar(i.volume);
    }

    // The bars: per channel, per bar the 1-based pattern number (0 silence).
    int bitWidth = 0;
    while ((1 << bitWidth) <= static_cast<int>(patternCount)) bitWidth++;
    SongBitWriter bars;
    for (size_t c = 0; c < sketch.channels.size(); c++)
    {
        const SketchChannel& channel = sketch.channels[c];
        for (const std::string& name : channel.arrangement)
        {
            int number = 0;
            if (name != ".")
            {
                // The first pattern of that name wins if a name is used twice. Since "." is taken
                // as silence before the search, a pattern with that name could not be played.
                for (size_t p = 0; p < channel.patterns.size() && number == 0; p++)
                    if (channel.patterns[p].first == name) number = static_cast<int>(p) + 1;
                if (number == 0) Fail(static_cast<int>(c), name, "no such pattern");
            }
            // Numbers run from 0 to patternCount inclusive, so 7 patterns take 3 bits each and 8
            // patterns take 4.
            bars.Write(bitWidth, number);
        }
    }
    text += 'b';
    text += bars.Encode();

    // The patterns, every note as a new shape: its pitch count, its start and end pins, then
    // its pitches.
    SongBitWriter bits;
    for (size_t c = 0; c < sketch.channels.size(); c++)
    {
        const SketchChannel& channel = sketch.channels[c];
        // One coder serves all patterns of the channel, and its recent pitches carry over from one
        // pattern to the next. Making a new one per pattern, or changing the pattern order, would
        // change the codes.
        PitchCoder pitches(channel.drum, channel.octave);
        for (size_t p = 0; p < patternCount; p++)
        {
            std::vector<SketchNote> notes;
            if (p < channel.patterns.size())
            {
                try
                {
                    notes = ReadSketchPattern(channel, channel.patterns[p].second, barParts);
                }
                catch (const std::runtime_error& e)
                {
                    Fail(static_cast<int>(c), channel.patterns[p].first, e.what());
                }
            }
            // True also for a pattern made only of rests and for the filler past the channel's own
            // patterns, where the list is empty. Each of these is written as a single 0 bit.
            const bool empty = std::all_of(notes.begin(), notes.end(),
                                           [](const SketchNote& n) { return n.pitches.empty(); });
            if (empty)
            {
                bits.Write(1, 0);
                continue;
            }
            bits.Write(1, 1);
            int restRun = 0;
            // Joins neighbouring rests into one, so "-:2 -:2" is written as a rest of 4. It has to
            // run before each note and once at the end, or the rest would be lost or land in the
            // wrong place.
            auto flushRest = [&]() {
                if (restRun == 0) return;
                WriteSongRest(bits, restRun);
                restRun = 0;
            };
            for (const SketchNote& note : notes)
            {
                if (note.pitches.empty())
                {
                    restRun += note.length;
                    continue;
                }
                flushRest();
                WriteSongNoteShape(bits, static_cast<int>(note.pitches.size()), note.length,
                                   note.startVolume, note.endVolume);
                try
                {
                    pitches.WriteNote(bits, note.pitches);
                }
                catch (const std::runtime_error& e)
                {
                    Fail(static_cast<int>(c), channel.patterns[p].first, e.what());
                }
            }
            // A rest that ends the bar is written too: the decoder reads until the bar is full.
            flushRest();
        }
    }
    text += SongPatternTag(bits.Encode());
    return text;
}
