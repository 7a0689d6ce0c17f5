// Fonts fed random records and random texts: loading, measuring, wrapping and drawing never
// crash, never read outside their buffers and always return.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/zarn_iobuffer.h"
#include "engine/zarn_rectcomplex.h"
#include "engine/zarn_string_std.h"
#include "graphics/zarn_font.h"
#include "graphics/zarn_sprite.h"
#include "graphics_recorder.h"
#include "graphics/internal/zarn_sprite_graphics.h"

namespace
{

// Loads fonts from random, partly damaged records and runs random texts through the measuring,
// wrapping, hot area and drawing calls. RandomRecord fills the buffer that BundleLoad reads, and
// RandomText makes the strings for five passes over each loaded font. Almost all results are
// thrown away: apart from the check for a default glyph, a round passes by coming back. SetUp
// points the global Graphics at the recorder, and TearDown must undo that.
class FontRobustTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = gGraphicsPtr;
        // The global would point into a destroyed fixture if TearDown did not put the saved
        // pointer back.
        gGraphicsPtr = &rg.g;
        gOverrideTextureSize = IPoint(64, 64);
        pages[0] = 0;
        pages[1] = 1;
    }
    void TearDown() override
    {
        gOverrideTextureSize = IPoint(0, 0);
        gGraphicsPtr = saved;
    }

    // A plausible record with random glyphs, then random damage.
    void RandomRecord(std::mt19937& rng, IOBuffer& b)
    {
        // Codes start at 1, so that before the damage a zero code stands only at the end of the
        // pair list and of the glyph list.
        std::uniform_int_distribution<int> code(1, 300);
        std::uniform_real_distribution<float> value(-20.0f, 20.0f);
        b.WriteFloat(value(rng));
        b.WriteFloat(value(rng));
        b.WriteFloat(0);
        for (int i = rng() % 5; i > 0; --i)
        {
            b.WriteShort(static_cast<short>(code(rng)));
            b.WriteShort(static_cast<short>(code(rng)));
            b.WriteFloat(value(rng));
        }
        b.WriteShort(0);
        b.WriteShort(0);
        for (int i = rng() % 12; i > 0; --i)
        {
            // About one glyph in eight gets a negative code.
            b.WriteShort(static_cast<short>(rng() % 8 == 0 ? -code(rng) : code(rng)));
            for (int k = 0; k < 3; ++k) b.WriteFloat(value(rng));
            b.WriteChar(static_cast<char>(rng() % 3));
            for (int k = 0; k < 4; ++k) b.WriteFloat(std::abs(value(rng)));
            b.WriteInt(1 + static_cast<int>(rng() % 16));
            b.WriteInt(1 + static_cast<int>(rng() % 16));
            for (int k = 0; k < 4; ++k) b.WriteFloat(value(rng));
            b.WriteUChar(static_cast<unsigned char>(rng() % 2));
            int points = static_cast<int>(rng() % 3);
            // One time in ten the count claims 1 << 28 points while at most two follow, so the
            // loader meets a count far beyond the data.
            b.WriteInt(rng() % 10 == 0 ? 1 << 28 : points);
            for (int k = 0; k < points * 2; ++k) b.WriteFloat(value(rng));
        }
        b.WriteShort(0);
        // Damage: flip, cut or extend.
        int len = b.GetLength();
        for (int i = rng() % 4; i > 0 && len > 0; --i)
            b.GetData()[rng() % static_cast<unsigned>(len)] = static_cast<char>(rng());
        // One record in three is cut to a random shorter length, possibly 0. The test of len keeps
        // the remainder from dividing by zero.
        if (rng() % 3 == 0 && len > 0)
            b.SetLength(static_cast<int>(rng() % static_cast<unsigned>(len)));
        // Reading has to start at the first byte, not where the writing stopped.
        b.Seek(0);
    }

    std::string RandomText(std::mt19937& rng)
    {
        // Mixes whole codes, an unclosed one, a lone underscore, a two-byte UTF-8 character and
        // bytes that are not valid UTF-8. Neighbours can also join into new codes, such as "_"
        // followed by "B".
        static char const pieces[][8] = {"A",     "B",     " ",  "-",  "\n",    "\r",
                                         "_s(2)", "_c[3]", "_i", "_b", "_o(1,", "\xC3\xA9",
                                         "\xFF",  "\x80",  "_",  "?"};
        std::string text;
        // Up to 39 pieces; the 16 must match the number of entries in the table.
        for (int i = rng() % 40; i > 0; --i) text += pieces[rng() % 16];
        return text;
    }

    RecordedGraphics rg;
    Array<int> pages;
    Graphics* saved = nullptr;
};

TEST_F(FontRobustTest, RandomRecordsAndTextsAreHandled)
{
    // The fixed seed lets a failing round be repeated. An added or removed rng call changes all
    // the data after it.
    std::mt19937 rng(20261216);
    for (int round = 0; round < 300; ++round)
    {
        IOBuffer b;
        RandomRecord(rng, b);
        // A new font each round keeps one record's damage out of the next.
        Font font;
        font.BundleLoad(0, pages, b);
        // Even a cut or empty record must leave a default glyph.
        EXPECT_FALSE(font.mDefaultGlyph.IsNull());
        for (int t = 0; t < 5; ++t)
        {
            std::string text = RandomText(rng);
            StringUTF8 utf(text.c_str());
            // From -20 to 99. The inner cast comes before the subtraction because rng() is
            // unsigned and 5 - 20 would wrap around.
            float width = static_cast<float>(static_cast<int>(rng() % 120) - 20);
            font.mJustification = static_cast<int>(rng() % 3) - 1;
            font.mBlockJustification = rng() % 2 == 0;
            font.Width(utf);
            font.Height(utf);
            // Counts from -2 to 7 cover negative, zero and, for short texts, more than there is.
            font.Height(utf, static_cast<int>(rng() % 10) - 2);
            font.CharacterPos(utf, static_cast<int>(rng() % 10));
            font.Wrap(utf, width);
            font.WrapEX(FromStdString(text), width);
            font.Truncate(utf, width, String("..."));
            font.GetBoundingRect(utf, 5, 5, font.mJustification);
            font.GetBoundingRectEX(utf, 5, 5, font.mJustification);
            font.Unformat(utf);
            font.Draw(utf, 3.5f, 7.25f);
            font.DrawEX(FromStdString(text), 3.5f, 7.25f);
            RectComplex region;
            // The start can be negative or lie after the end.
            font.GetHotArea(utf, region, static_cast<int>(rng() % 10) - 2,
                            static_cast<int>(rng() % 20), ZarnPoint(1, 2));
            font.GetHotAreaEX(FromStdString(text), region, 0, 30, ZarnPoint(1, 2));
        }
        // Flushing first hands this round's vertices to the recorder, so that Clear drops them and
        // none are left for the next round.
        rg.g.FlushDrawBuffer();
        rg.core.Clear();
    }
}

}  // namespace
