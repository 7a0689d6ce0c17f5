// Font records, glyph storage, lookup and editing.
#include <gtest/gtest.h>

#include "font_test_support.h"

using fonttest::FontFixture;
using fonttest::Glyph;
using fonttest::TestFontFields;

namespace
{

// Checks how a Font is filled from a record stream, how it finds glyphs by code, and how its
// editing calls change the stored glyphs. The tests build a record from field values, or write its
// bytes by hand where exact codes or a cut matter, load it through BundleLoad or ManualLoad, and
// then read the font's members directly. A code without a glyph falls back to one shared default
// glyph, so many checks compare object addresses as well as values. A non-null result from
// GetCharacterPtr is therefore no proof that the code has a glyph; IsChar tells the two cases
// apart.
class FontRecordTest : public FontFixture
{
};

TEST_F(FontRecordTest, ConstructorDefaults)
{
    Font f;
    EXPECT_EQ(f.mJustification, 1);
    EXPECT_FALSE(f.mBlockJustification);
    // -1 at both ends marks an empty range; the first glyph created sets both ends to its own
    // code.
    EXPECT_EQ(f.mLowestCode, -1);
    EXPECT_EQ(f.mHighestCode, -1);
    EXPECT_TRUE(f.mDefaultGlyph.IsNull());
    EXPECT_EQ(f.mEscape, '_');
    EXPECT_EQ(f.mSlantFactor, 0.125f);
    EXPECT_EQ(f.mBoldPasses, 2);
    ASSERT_EQ(f.mPresetColors.Size(), 10);
    for (int i = 0; i < 10; ++i)
    {
        Color c = Color::GetSpectrum(i);
        EXPECT_EQ(f.mPresetColors[i].r, c.r);
        EXPECT_EQ(f.mPresetColors[i].g, c.g);
        EXPECT_EQ(f.mPresetColors[i].b, c.b);
    }
    EXPECT_EQ(f.mLetterSpacing, 0.0f);
    EXPECT_EQ(f.mReturnGap, 0.0f);
    EXPECT_TRUE(f.IsChar(32));  // the space counts even in an empty font
    EXPECT_FALSE(f.IsChar('A'));
    // With no default glyph to fall back on, the lookup gives null. After a record load the same
    // call would return the default glyph.
    EXPECT_EQ(f.GetCharacterPtr('A', false), nullptr);
}

TEST_F(FontRecordTest, RecordFillsMetricsGlyphsKerningAndTheDefaultGlyph)
{
    Font f;
    EXPECT_EQ(Load(f, TestFontFields()), 0);  // the whole record is read
    EXPECT_EQ(f.mLineHeight, 16.0f);
    EXPECT_EQ(f.mTopOffset, 16.0f);
    // The glyph list has no entry for 32. The record's space advance of 5 creates that glyph,
    // which puts the low end below '-' (45).
    EXPECT_EQ(f.mLowestCode, 32);
    EXPECT_EQ(f.mHighestCode, 0xE9);
    EXPECT_EQ(f.GetCharacterPtr(32, false)->mAdvance, 5.0f);
    Font::Character* a = f.GetCharacterPtr('A', false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->mAdvance, 10.0f);
    EXPECT_EQ(a->mXOffset, 5.0f);
    EXPECT_EQ(a->mYOffset, -8.0f);
    EXPECT_EQ(a->Kerning('V'), -2.0f);
    EXPECT_EQ(a->Kerning('B'), 0.0f);
    // A second code far beyond the stored pairs must read as 0, just like a missing pair nearby.
    EXPECT_EQ(a->Kerning(0x10FFFF), 0.0f);
    // The glyph sprite is read in place from page 0.
    EXPECT_TRUE(a->mSprite.mLoaded);
    EXPECT_EQ(a->mSprite.mTexture, 0);
    EXPECT_EQ(a->mSprite.mWidth, 10);
    // The quad is centred on the glyph's origin: width 10 puts the left edge at -5, height 16 puts
    // the bottom edge at 8.
    EXPECT_EQ(a->mSprite.mQuad[0].x, -5.0f);
    EXPECT_EQ(a->mSprite.mQuad[3].y, 8.0f);
    // '?' is the default glyph, the same object.
    EXPECT_EQ(f.mDefaultGlyph.GetPointer(), f.GetCharacterPtr('?', false));
    // 'Z' lies inside the range 32 to 0xE9 but has no glyph, so both lookups hand out the default
    // one while IsChar still answers no.
    EXPECT_EQ(f.GetCharacterPtr('Z', false), f.mDefaultGlyph.GetPointer());
    EXPECT_EQ(f.GetCharacter('Z').GetPointer(), f.mDefaultGlyph.GetPointer());
    EXPECT_FALSE(f.IsChar('Z'));
    EXPECT_TRUE(f.IsChar(0xE9));
}

TEST_F(FontRecordTest, WithoutQuestionMarkTheDefaultGlyphIsEmpty)
{
    AssetRecords::FontRecordFields fields;
    fields.lineHeight = 12.0f;
    fields.glyphs = {Glyph('A', 10, 5, -8)};
    Font f;
    Load(f, fields);
    ASSERT_FALSE(f.mDefaultGlyph.IsNull());
    EXPECT_NE(f.mDefaultGlyph.GetPointer(), f.GetCharacterPtr('A', false));
    EXPECT_EQ(f.mDefaultGlyph->mAdvance, 0.0f);
    EXPECT_FALSE(f.mDefaultGlyph->mSprite.mLoaded);
    // Codes without glyphs then advance only by the letter spacing.
    f.mLetterSpacing = 2.0f;
    // 3 * (0 + 2) = 6, so the spacing is added after the last code too.
    EXPECT_EQ(f.Width(StringUTF8("ZZZ")), 6.0f);
}

TEST_F(FontRecordTest, AllZeroRecordHoldsOnlyTheSpaceAndTheDefaultGlyph)
{
    Font f;
    Load(f, AssetRecords::FontRecordFields{});
    EXPECT_EQ(f.mLineHeight, 0.0f);
    // The space glyph is made even for an advance of 0, so the range is 32 to 32 and not the empty
    // -1.
    EXPECT_EQ(f.mLowestCode, 32);
    EXPECT_EQ(f.mHighestCode, 32);
    EXPECT_EQ(f.GetCharacterPtr(32, false)->mAdvance, 0.0f);
    EXPECT_FALSE(f.mDefaultGlyph.IsNull());
}

TEST_F(FontRecordTest, KerningFirstWithoutGlyphGetsAnEmptyGlyphOfItsOwn)
{
    AssetRecords::FontRecordFields fields = TestFontFields();
    // 'K' has no glyph entry, yet the pair needs a glyph to be stored on. Keeping it on the
    // default glyph would give the kerning to other missing codes as well.
    fields.kerning.push_back({'K', 'A', 3.0f});
    Font f;
    Load(f, fields);
    Font::Character* k = f.GetCharacterPtr('K', false);
    ASSERT_NE(k, nullptr);
    EXPECT_NE(k, f.mDefaultGlyph.GetPointer());
    EXPECT_EQ(k->mAdvance, 0.0f);
    EXPECT_FALSE(k->mSprite.mLoaded);
    EXPECT_EQ(k->Kerning('A'), 3.0f);
    EXPECT_TRUE(f.IsChar('K'));
}

TEST_F(FontRecordTest, SpaceAdvanceAppliesWithoutASpaceGlyphEntry)
{
    Font f;
    Load(f, TestFontFields());
    // 10 for 'A', 5 for the space and 10 for 'A' again make 25.
    EXPECT_EQ(f.Width(StringUTF8("A A")), 25.0f);
}

TEST_F(FontRecordTest, ReadingAgainOverwritesNamedCodesAndKeepsTheRest)
{
    Font f;
    Load(f, TestFontFields());
    // The raw pointer is kept to show that a second load writes into the existing glyph object, so
    // pointers taken before a reload still lead to the current data.
    Font::Character* question = f.mDefaultGlyph.GetPointer();
    AssetRecords::FontRecordFields second;
    second.lineHeight = 20.0f;
    second.spaceAdvance = 6.0f;
    second.glyphs = {Glyph('A', 12, 6, -10), Glyph('?', 9, 4, -8)};
    Load(f, second);
    EXPECT_EQ(f.mLineHeight, 20.0f);
    EXPECT_EQ(f.GetCharacterPtr('A', false)->mAdvance, 12.0f);
    EXPECT_EQ(f.GetCharacterPtr('B', false)->mAdvance, 8.0f);
    EXPECT_EQ(f.mDefaultGlyph.GetPointer(), question);  // the same glyph, overwritten
    EXPECT_EQ(question->mAdvance, 9.0f);
}

TEST_F(FontRecordTest, TruncatedRecordKeepsWhatWasRead)
{
    IOBuffer full;
    fonttest::WriteRecord(full, TestFontFields());
    // Cut inside the second glyph entry.
    int cut = 12 + 8 + 4 + (2 + 12 + 46) + 6;
    IOBuffer part;
    part.WriteRaw(full.GetData(), cut);
    part.Seek(0);
    Font f;
    f.BundleLoad(0, pages, part);
    EXPECT_EQ(f.GetCharacterPtr('A', false)->mAdvance, 10.0f);
    // The '?' entry lies behind the cut, but the load still finishes by supplying a default glyph.
    EXPECT_FALSE(f.mDefaultGlyph.IsNull());
    EXPECT_FALSE(f.IsChar('V'));
}

TEST_F(FontRecordTest, RecordCodesOf0x8000AndAboveAreReadThroughAndDropped)
{
    // Codes the record stores as negative numbers name no glyph the font can hold.
    IOBuffer b;
    b.WriteFloat(16);
    b.WriteFloat(5);
    b.WriteFloat(0);
    // As a short, 0x9000 is -28672. The entry's remaining six bytes must still be consumed, or
    // what follows would be read from the wrong position.
    b.WriteShort(static_cast<short>(0x9000));  // kerning entry with a negative first code
    b.WriteShort('A');
    b.WriteFloat(4);
    b.WriteShort(0);
    b.WriteShort(0);
    // 0xFFFF reads back as -1, which must not be taken for the 0 that ends the glyph list.
    b.WriteShort(static_cast<short>(0xFFFF));  // glyph entry with a negative code
    b.WriteFloat(3);
    b.WriteFloat(0);
    b.WriteFloat(0);
    AssetRecords::SpriteRecordFields sprite = Glyph('A', 1, 0, 0).sprite;
    AssetRecords::AppendSpriteRecord(b, sprite);
    b.WriteShort('A');
    b.WriteFloat(10);
    b.WriteFloat(5);
    b.WriteFloat(-8);
    AssetRecords::AppendSpriteRecord(b, sprite);
    b.WriteShort(0);
    b.WriteShort(0x55);  // the next record
    b.Seek(0);
    Font f;
    f.BundleLoad(0, pages, b);
    EXPECT_EQ(b.ReadShort(), 0x55);  // the stream stayed in step
    // The dropped codes must not widen the range either: -1 or -28672 would otherwise become the
    // lowest code.
    EXPECT_EQ(f.mLowestCode, 32);
    EXPECT_EQ(f.mHighestCode, 'A');
    EXPECT_EQ(f.GetCharacterPtr('A', false)->mAdvance, 10.0f);
}

TEST_F(FontRecordTest, ManualLoadReadsSpritesWithoutPageBytes)
{
    IOBuffer b;
    b.WriteFloat(14);
    b.WriteFloat(4);
    b.WriteFloat(0);
    b.WriteShort(0);
    b.WriteShort(0);
    b.WriteShort('B');
    b.WriteFloat(8);
    b.WriteFloat(4);
    b.WriteFloat(-7);
    IOBuffer sprite;
    AssetRecords::AppendSpriteRecord(sprite, Glyph('B', 8, 4, -7, 8, 14).sprite);
    // The sprite record begins with its page byte. Copying from the second byte gives the layout
    // ManualLoad expects, where the texture comes from its argument, here 7.
    b.WriteRaw(sprite.GetData() + 1, sprite.GetLength() - 1);  // no page byte
    b.WriteShort(0);
    b.Seek(0);
    Font f;
    f.ManualLoad(7, b);
    // The closing zero code has been consumed as well, so a following record could be read from
    // here.
    EXPECT_TRUE(b.IsAtEnd());
    Font::Character* g = f.GetCharacterPtr('B', false);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->mSprite.mTexture, 7);
    EXPECT_EQ(g->mSprite.mHeight, 14);
}

TEST_F(FontRecordTest, CreateCharacterWidensTheRangeAndGrowsBlocks)
{
    Font f;
    SmartPointer<Font::Character> g = f.CreateCharacter(3000);
    EXPECT_EQ(f.mLowestCode, 3000);
    EXPECT_EQ(f.mHighestCode, 3000);
    // Blocks hold 1024 codes: 3000 / 1024 = 2, so three block entries are needed, and those before
    // the last stay null until a code falls into them.
    EXPECT_EQ(f.mBlocks.Size(), 3);
    EXPECT_TRUE(f.mBlocks[0].IsNull());
    // 3000 % 1024 = 952, and a block grows only as far as the slot it needs, which makes 953
    // slots.
    EXPECT_EQ(f.mBlocks[2]->mSlots.Size(), 3000 % 1024 + 1);
    EXPECT_EQ(f.CreateCharacter(3000).GetPointer(), g.GetPointer());
    f.CreateCharacter(40);
    EXPECT_EQ(f.mLowestCode, 40);
    EXPECT_EQ(f.mHighestCode, 3000);
    // A negative code gets a glyph that no slot keeps.
    SmartPointer<Font::Character> none = f.CreateCharacter(-5);
    EXPECT_FALSE(none.IsNull());
    EXPECT_EQ(f.mLowestCode, 40);
    EXPECT_EQ(f.GetCharacterPtr(-5, false), nullptr);
}

TEST_F(FontRecordTest, GetCharacterRefAssignsTheSlotOrTheDefaultGlyph)
{
    auto f = TestFont();
    SmartPointer<Font::Character> b = f->GetCharacter('B');
    // The call returns a reference to the slot's smart pointer, so the assignment makes 'A' and
    // 'B' share one glyph object and does not copy its contents.
    f->GetCharacterRef('A') = b;
    EXPECT_EQ(f->GetCharacterPtr('A', false), b.GetPointer());
    f->GetCharacterRef('Z') = b;  // no slot: the default glyph changes
    EXPECT_EQ(f->mDefaultGlyph.GetPointer(), b.GetPointer());
}

TEST_F(FontRecordTest, GetCharacterPtrWithCreateMakesTheSlot)
{
    auto f = TestFont();
    Font::Character* z = f->GetCharacterPtr('Z', true);
    ASSERT_NE(z, nullptr);
    EXPECT_NE(z, f->mDefaultGlyph.GetPointer());
    EXPECT_TRUE(f->IsChar('Z'));
    // Even with creation requested, a negative code has no slot and gets the default glyph.
    EXPECT_EQ(f->GetCharacterPtr(-3, true), f->mDefaultGlyph.GetPointer());
}

TEST_F(FontRecordTest, TweakOffsetShiftsTheHalfOpenRangeButNeverTheDefaultGlyph)
{
    auto f = TestFont();
    // -1 for both bounds stands for the font's own lowest and highest codes. The offset is added
    // to the stored one: for 'A', 5 + 1 = 6 and -8 - 3 = -11.
    f->TweakOffset(ZarnPoint(1, -3), -1, -1);
    EXPECT_EQ(f->GetCharacterPtr('A', false)->mYOffset, -11.0f);
    EXPECT_EQ(f->GetCharacterPtr('A', false)->mXOffset, 6.0f);
    EXPECT_EQ(f->GetCharacterPtr(32, false)->mYOffset, -3.0f);    // the lowest code is included
    EXPECT_EQ(f->GetCharacterPtr('?', false)->mYOffset, -8.0f);   // the default glyph
    EXPECT_EQ(f->GetCharacterPtr(0xE9, false)->mYOffset, -9.0f);  // the highest code is not
    // The shifts accumulate: 'B' goes from -11 to -10. 'W' is the excluded end, so 'V' is the last
    // code to move and 'A' stays put.
    f->TweakOffset(ZarnPoint(0, 1), 'B', 'W');
    EXPECT_EQ(f->GetCharacterPtr('B', false)->mYOffset, -10.0f);
    EXPECT_EQ(f->GetCharacterPtr('V', false)->mYOffset, -10.0f);
    EXPECT_EQ(f->GetCharacterPtr('A', false)->mYOffset, -11.0f);
}

TEST_F(FontRecordTest, CopyCharacterCopiesEverythingButKerning)
{
    auto f = TestFont();
    f->CopyCharacter('A', 'X');
    Font::Character* x = f->GetCharacterPtr('X', false);
    ASSERT_NE(x, f->mDefaultGlyph.GetPointer());
    EXPECT_NE(x, f->GetCharacterPtr('A', false));
    EXPECT_EQ(x->mAdvance, 10.0f);
    EXPECT_EQ(x->mXOffset, 5.0f);
    EXPECT_EQ(x->mSprite.mWidth, 10);
    EXPECT_EQ(x->Kerning('V'), 0.0f);
    // The source is not replaced by the default glyph, otherwise 'Y' would come out as a copy of
    // '?'.
    f->CopyCharacter('Q', 'Y');  // no glyph: nothing
    EXPECT_FALSE(f->IsChar('Y'));
}

TEST_F(FontRecordTest, PointLowercaseAtUppercaseSharesGlyphs)
{
    auto f = TestFont();
    // The slots for 'a' and 'b' must exist beforehand, because a reference to a code without a
    // slot leads to the default glyph instead.
    f->CreateCharacter('a');
    f->CreateCharacter('b');
    f->PointLowercaseAtUppercase();
    EXPECT_EQ(f->GetCharacterPtr('a', false), f->GetCharacterPtr('A', false));
    EXPECT_EQ(f->GetCharacterPtr('b', false), f->GetCharacterPtr('B', false));
    // 'v' had no glyph: its reference was the default glyph, which thus became 'V''s glyph.
    EXPECT_EQ(f->mDefaultGlyph.GetPointer(), f->GetCharacterPtr('V', false));
}

TEST_F(FontRecordTest, AddKerningPairTakesTwoBytesOfOneTo127)
{
    Font f;
    f.AddKerningPair(String("AB"), -1.5f);
    EXPECT_EQ(f.GetCharacterPtr('A', false)->Kerning('B'), -1.5f);
    f.AddKerningPair(String("C"), 1.0f);
    EXPECT_FALSE(f.IsChar('C'));
    // These two bytes are the UTF-8 form of U+00E9. They pass the length check but lie above 127,
    // so the pair is ignored.
    f.AddKerningPair(String("\xC3\xA9"), 1.0f);
    EXPECT_FALSE(f.IsChar(0xC3));
    // The second byte is checked before anything is created, so no empty 'D' glyph is left behind.
    f.AddKerningPair(String("D\xFF"), 1.0f);
    EXPECT_FALSE(f.IsChar('D'));
}

TEST_F(FontRecordTest, SingleGlyphLoadsFollowTheQuestionMarkRule)
{
    auto donor = TestFont();
    Sprite& sprite = donor->GetCharacterPtr('B', false)->mSprite;
    Font f;
    f.ManualLoad('A', sprite, ZarnPoint(1, 2));
    // No advance was passed, so it comes from the sprite, which is 8 wide.
    EXPECT_EQ(f.GetCharacterPtr('A', false)->mAdvance, 8.0f);
    // Record loads supply an empty default glyph when '?' is absent; single glyph loads leave it
    // null until '?' itself is loaded.
    EXPECT_TRUE(f.mDefaultGlyph.IsNull());  // no empty default glyph is made
    f.ManualLoad('?', sprite, ZarnPoint(0, 0), 6.0f);
    EXPECT_EQ(f.mDefaultGlyph.GetPointer(), f.GetCharacterPtr('?', false));
    EXPECT_EQ(f.mDefaultGlyph->mAdvance, 6.0f);
    f.SetupCharacter('C', 9, ZarnPoint(4, -8), 0, ZarnRect(0, 0, 9, 16), 9, 16, 9, 16, 0, 0);
    EXPECT_EQ(f.GetCharacterPtr('C', false)->mAdvance, 9.0f);
    EXPECT_EQ(f.GetCharacterPtr('C', false)->mSprite.mWidth, 9);
}

}  // namespace
