// Test helpers for fonts: a recording Graphics made the application's drawing interface, and
// hand-made font records (written with the data makers' record writer) loaded into a Font.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "assets/common/asset_records.h"
#include "engine/zarn_iobuffer.h"
#include "graphics/zarn_font.h"
#include "graphics/zarn_sprite.h"
#include "graphics_recorder.h"
#include "graphics/internal/zarn_sprite_graphics.h"

namespace fonttest
{

// A glyph entry whose sprite is an untrimmed w x h piece at (x, y) of page 0.
inline AssetRecords::GlyphEntry Glyph(int code, float advance, float xOffset, float yOffset,
                                      int w = 8, int h = 16, float x = 0, float y = 0)
{
    AssetRecords::GlyphEntry g;
    g.code = code;
    g.advance = advance;
    g.xOffset = xOffset;
    g.yOffset = yOffset;
    g.sprite.page = 0;
    g.sprite.srcX = x;
    g.sprite.srcY = y;
    g.sprite.srcW = static_cast<float>(w);
    g.sprite.srcH = static_cast<float>(h);
    g.sprite.width = w;
    g.sprite.height = h;
    g.sprite.drawW = static_cast<float>(w);
    g.sprite.drawH = static_cast<float>(h);
    return g;
}

// The test font: line height 16, space 5; 'A' 10, 'B' 8, 'V' 10, '-' 4, '?' 7 (the default
// glyph), U+00E9 9; kerning A->V -2.
inline AssetRecords::FontRecordFields TestFontFields()
{
    AssetRecords::FontRecordFields f;
    f.lineHeight = 16.0f;
    f.spaceAdvance = 5.0f;
    f.kerning = {{'A', 'V', -2.0f}};
    f.glyphs = {Glyph('A', 10, 5, -8, 10, 16, 0, 0),  Glyph('B', 8, 4, -8, 8, 16, 10, 0),
                Glyph('V', 10, 5, -8, 10, 16, 18, 0), Glyph('-', 4, 2, -6, 4, 2, 28, 0),
                Glyph('?', 7, 3, -8, 7, 16, 32, 0),   Glyph(0xE9, 9, 4, -9, 9, 18, 40, 0)};
    return f;
}

inline void WriteRecord(IOBuffer& buffer, AssetRecords::FontRecordFields const& fields)
{
    AssetRecords::AppendFontRecord(buffer, fields);
    buffer.Seek(0);
}

// A recording Graphics installed as the application's; page 0 is a 256 x 256 texture.
class FontFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSavedGraphics = gGraphicsPtr;
        gGraphicsPtr = &rg.g;
        gOverrideTextureSize = IPoint(256, 256);
        pages[0] = 0;
    }
    void TearDown() override
    {
        gOverrideTextureSize = IPoint(0, 0);
        gGraphicsPtr = mSavedGraphics;
    }

    // Loads the record into the font with BundleLoad; returns the bytes left unread.
    int Load(Font& font, AssetRecords::FontRecordFields const& fields)
    {
        IOBuffer buffer;
        WriteRecord(buffer, fields);
        font.BundleLoad(0, pages, buffer);
        return buffer.GetBytesLeft();
    }

    std::unique_ptr<Font> TestFont()
    {
        auto font = std::make_unique<Font>();
        Load(*font, TestFontFields());
        return font;
    }

    // The vertices drawn so far (the batch is flushed first).
    std::vector<Vertex2D> Drawn()
    {
        rg.g.FlushDrawBuffer();
        std::vector<Vertex2D> all;
        for (RecordedDraw const& d : rg.core.draws)
            all.insert(all.end(), d.vertices.begin(), d.vertices.end());
        return all;
    }

    RecordedGraphics rg;
    Array<int> pages;

private:
    Graphics* mSavedGraphics = nullptr;
};

}  // namespace fonttest
