// Font: glyph storage, lookup, loading from font records and glyph editing.
#include "graphics/zarn_font.h"

#include "engine/zarn_iobuffer.h"
#include "graphics/internal/zarn_font_text.h"

// Keeps a font's glyphs in sparse blocks, fills them from records or single sprites and answers
// lookups, with mDefaultGlyph standing in for a code that has no glyph. The loaders go through
// CreateCharacter, which finds or makes the slot and widens mLowestCode and mHighestCode; FindSlot
// refuses codes outside that range, so a glyph stored there in another way would stay unseen.
// KernBefore, AdvanceOf and BreakDrop turn the stored numbers into pen movement for drawing and
// measuring.
ZarnPoint gFontDrawPos;
bool gSharpenFonts = true;

ZarnPoint GetLastFontDrawPos()
{
    return gFontDrawPos;
}

namespace
{
// FindSlot and CreateCharacter both split a code by this size: 8217 is block 8, slot 25.
constexpr int kBlockSize = 1024;
}

// ---------------------------------------------------------------------------
// Character
// ---------------------------------------------------------------------------

float Font::Character::Kerning(int next) const
{
    // A pair that was never set reads 0. Reading does not grow the table, so measuring a text
    // with very large code points costs no memory.
    if (next < 0 || next >= mKerning.Size()) return 0.0f;
    return static_cast<Array<float> const&>(mKerning)[next];
}

// The table is dense, so its size follows the highest following code, not the number of pairs: one
// pair with 8217 makes it reach index 8217.
void Font::Character::SetKerning(int next, float value)
{
    if (next < 0) return;
    mKerning[next] = value;
}

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

Font::Font()
{
    // The index is the digit of a c[d] format code, so DrawRunEX needs entries 0 to 9 to exist.
    for (int i = 0; i < 10; ++i) mPresetColors[i] = Color::GetSpectrum(i);
}

Font::~Font()
{
    mDrawHook = nullptr;
    mPresetColors.Reset();
    mDefaultGlyph.Release();
    mBlocks.Reset();
}

// ---------------------------------------------------------------------------
// Lookup
// ---------------------------------------------------------------------------

SmartPointer<Font::Character>* Font::FindSlot(int code)
{
    // An empty font has mHighestCode -1, so every code from 0 up is turned away here.
    if (code < 0 || code < mLowestCode || code > mHighestCode) return nullptr;
    int block = code / kBlockSize;
    int slot = code % kBlockSize;
    // The size tests come before the indexing because operator[] on these arrays grows them; a
    // lookup must leave them as they are.
    if (block >= mBlocks.Size()) return nullptr;
    SmartPointer<Charset>& set = mBlocks[block];
    if (set.IsNull() || slot >= set->mSlots.Size()) return nullptr;
    SmartPointer<Character>& glyph = set->mSlots[slot];
    if (glyph.IsNull()) return nullptr;
    // The address lies inside the slot array, so use it before a CreateCharacter call that may
    // grow the array.
    return &glyph;
}

SmartPointer<Font::Character> Font::GetCharacter(int code)
{
    SmartPointer<Character>* slot = FindSlot(code);
    return slot ? *slot : mDefaultGlyph;
}

Font::Character* Font::GetCharacterPtr(int code, bool create)
{
    SmartPointer<Character>* slot = FindSlot(code);
    if (slot) return slot->GetPointer();
    // A negative code has no slot to create: it answers the default glyph like any code
    // without a glyph.
    if (create && code >= 0) return CreateCharacter(code).GetPointer();
    return mDefaultGlyph.GetPointer();
}

SmartPointer<Font::Character>& Font::GetCharacterRef(int code)
{
    SmartPointer<Character>* slot = FindSlot(code);
    return slot ? *slot : mDefaultGlyph;
}

// Finds or makes: a code that has a glyph gets that same object back, untouched, which lets
// kerning and glyph data arrive in separate calls.
SmartPointer<Font::Character> Font::CreateCharacter(int code)
{
    if (code < 0)
    {
        // The blocks hold codes from 0 up; a negative code gets a glyph that no slot keeps, so
        // whatever the caller writes into it is dropped.
        return SmartPointer<Character>(new Character);
    }
    if (mLowestCode == -1 || code < mLowestCode) mLowestCode = code;
    if (mHighestCode == -1 || code > mHighestCode) mHighestCode = code;

    int block = code / kBlockSize;
    int slot = code % kBlockSize;
    SmartPointer<Charset>& set = mBlocks[block];  // grows the block list with empty entries
    if (set.IsNull()) set = SmartPointer<Charset>(new Charset);
    SmartPointer<Character>& glyph = set->mSlots[slot];
    if (glyph.IsNull()) glyph = SmartPointer<Character>(new Character);
    return glyph;
}

bool Font::IsChar(int code)
{
    if (code == 32) return true;
    return FindSlot(code) != nullptr;
}

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

void Font::ReadRecord(IOBuffer& buffer, std::function<void(Sprite&)> const& spriteReader)
{
    float lineHeight = buffer.ReadFloat();
    float spaceAdvance = buffer.ReadFloat();
    buffer.ReadFloat();  // reserved
    mTopOffset = lineHeight;
    mLineHeight = lineHeight;
    CreateCharacter(32)->mAdvance = spaceAdvance;

    // Kerning pairs. A code the record stores as a negative number (0x8000 and up) names no
    // glyph the font can hold: its entry is read through and dropped, so the stream stays in
    // step.
    for (;;)
    {
        int first = buffer.ReadShort();
        int second = buffer.ReadShort();
        if (first == 0 && second == 0) break;
        if (first < 0 || second < 0)
        {
            buffer.ReadFloat();
            continue;
        }
        // The pairs come before the glyphs, so this may make a blank glyph, which the glyph loop
        // below then fills in place.
        SmartPointer<Character> glyph = CreateCharacter(first);
        glyph->SetKerning(second, buffer.ReadFloat());
    }

    // Glyphs.
    for (int code = buffer.ReadShort(); code != 0; code = buffer.ReadShort())
    {
        // The throwaway glyph for a negative code takes in the three floats and the sprite, so the
        // next code is read from the right place.
        SmartPointer<Character> glyph =
            code > 0 ? CreateCharacter(code) : SmartPointer<Character>(new Character);
        glyph->mAdvance = buffer.ReadFloat();
        glyph->mXOffset = buffer.ReadFloat();
        glyph->mYOffset = buffer.ReadFloat();
        spriteReader(glyph->mSprite);
        if (code == '?' && mDefaultGlyph.IsNull()) mDefaultGlyph = glyph;
    }

    if (mDefaultGlyph.IsNull()) mDefaultGlyph = SmartPointer<Character>(new Character);
}

void Font::BundleLoad(char, Array<int>& pages, IOBuffer& buffer)
{
    ReadRecord(buffer, [&](Sprite& sprite) { sprite.BundleLoad(0, pages, buffer); });
}

void Font::ManualLoad(int texture, IOBuffer& buffer)
{
    ReadRecord(buffer, [&](Sprite& sprite) { sprite.ManualLoad(texture, buffer); });
}

void Font::AdoptQuestionMark(int code, SmartPointer<Character> const& glyph)
{
    // The first '?' wins. No blank default is made here, so a font built glyph by glyph without a
    // '?' keeps a null default.
    if (code == '?' && mDefaultGlyph.IsNull()) mDefaultGlyph = glyph;
}

void Font::ManualLoad(int code, Sprite& sprite, ZarnPoint offset)
{
    SmartPointer<Character> glyph = CreateCharacter(code);
    glyph->mSprite.ManualLoad(sprite);
    glyph->mAdvance = static_cast<float>(sprite.mWidth);
    glyph->mXOffset = offset.x;
    glyph->mYOffset = offset.y;
    AdoptQuestionMark(code, glyph);
}

void Font::ManualLoad(int code, Sprite& sprite, ZarnPoint offset, float advance)
{
    ManualLoad(code, sprite, offset);
    CreateCharacter(code)->mAdvance = advance;
}

void Font::SetupCharacter(int code, int advance, ZarnPoint offset, int texture, ZarnRect source,
                          int width, int height, float drawnWidth, float drawnHeight, float centreX,
                          float centreY)
{
    SmartPointer<Character> glyph = CreateCharacter(code);
    glyph->mSprite.ManualLoad(texture, source, width, height, drawnWidth, drawnHeight, centreX,
                              centreY, false);
    glyph->mAdvance = static_cast<float>(advance);
    glyph->mXOffset = offset.x;
    glyph->mYOffset = offset.y;
    AdoptQuestionMark(code, glyph);
}

void Font::AddKerningPair(String pair, float value)
{
    if (pair.Len() < 2) return;
    // Unsigned, so a byte of a multi-byte UTF-8 sequence reads 128 or more and is refused below
    // instead of turning negative.
    unsigned char first = static_cast<unsigned char>(pair.c()[0]);
    unsigned char second = static_cast<unsigned char>(pair.c()[1]);
    if (first < 1 || first > 127 || second < 1 || second > 127) return;
    CreateCharacter(first)->SetKerning(second, value);
}

// ---------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------

void Font::TweakOffset(ZarnPoint delta, int from, int to)
{
    if (from == -1) from = mLowestCode;
    if (to == -1) to = mHighestCode;
    // Only codes inside the font's range can hold glyphs.
    if (from < mLowestCode) from = mLowestCode;
    if (to > mHighestCode + 1) to = mHighestCode + 1;
    for (int code = from; code < to; ++code)
    {
        Character* glyph = GetCharacterPtr(code, false);
        // Each code without a glyph answers the default glyph, which would otherwise be moved once
        // per gap. A '?' that is also the default stays in place by the same test.
        if (!glyph || glyph == mDefaultGlyph.GetPointer()) continue;
        glyph->mXOffset += delta.x;
        glyph->mYOffset += delta.y;
    }
}

void Font::CopyCharacter(int from, int to)
{
    if (!IsChar(from)) return;
    Character* source = GetCharacterPtr(from, false);
    if (!source) return;
    SmartPointer<Character> keep = GetCharacter(from);  // survives a slot change below
    SmartPointer<Character> target = CreateCharacter(to);
    if (target.GetPointer() == source) return;
    // Values are copied, not the pointer, so later edits of one glyph leave the other alone. The
    // target keeps its own kerning table.
    target->mXOffset = source->mXOffset;
    target->mYOffset = source->mYOffset;
    target->mAdvance = source->mAdvance;
    target->mSprite = source->mSprite;
}

void Font::PointLowercaseAtUppercase()
{
    for (int upper = 'A'; upper <= 'Z'; ++upper)
    {
        SmartPointer<Character> glyph = GetCharacterRef(upper);
        // The slot takes the same object, not a copy, so an edit through 'a' (97) also changes 'A'
        // (65).
        GetCharacterRef(upper + 32) = glyph;
    }
}

// ---------------------------------------------------------------------------
// Shared by drawing and measuring
// ---------------------------------------------------------------------------

float Font::KernBefore(int p, int c)
{
    if (p <= 0) return 0.0f;
    Character* previous = GetCharacterPtr(p, false);
    return previous ? previous->Kerning(c) : 0.0f;
}

float Font::AdvanceOf(int c)
{
    Character* glyph = GetCharacterPtr(c, false);
    return (glyph ? glyph->mAdvance : 0.0f) + mLetterSpacing;
}

float Font::BreakDrop(int code) const
{
    // With line height 15 and return gap 4, a line feed drops 16 and a carriage return 36.
    if (code == 13) return 2.0f * (mLineHeight + 1.0f) + mReturnGap;
    return mLineHeight + 1.0f;
}
