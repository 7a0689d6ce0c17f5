// The made sheets: their record streams read back, the packer's pieces cut
// back out of the pages by the texture coordinates the sprite reader computes,
// and every picture drawn and distinct where it must be.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "assets/art/art_manifest.h"
#include "assets/art/art_packer.h"
#include "assets/art/art_sheets.h"
#include "assets/common/asset_fonts.h"

namespace
{

// Loads the manifest on the first call and hands the same object to all later callers. The
// function-local static lets the members and slots that point into it stay usable across tests.
ArtManifest::Manifest const& TheManifest()
{
    static ArtManifest::Manifest const m =
        ArtManifest::Load(BRINDLEMARK_SOURCE_DIR "/assets/art/sheets.manifest");
    return m;
}

// Each sheet is made once for all the tests below.
ArtSheets::MadeSheet const& Made(std::string const& name)
{
    // Keyed by sheet name and kept for the whole run. A std::map does not move its entries when
    // others are added, so a reference returned for one sheet stays valid after another is made.
    static std::map<std::string, ArtSheets::MadeSheet> made;
    auto it = made.find(name);
    // The name must be a sheet of the manifest, because the pointer from Find is dereferenced at
    // once. Make runs only when the name is not yet in the map.
    if (it == made.end()) it = made.emplace(name, ArtSheets::Make(*TheManifest().Find(name))).first;
    return it->second;
}

// A reader of the record stream, written from the record layout.
class Reader
{
public:
    // Keeps a reference, not a copy, so the byte vector must outlive the reader. The callers pass
    // streams held in the cache behind Made.
    explicit Reader(std::vector<uint8_t> const& bytes) : mBytes(bytes) {}

    bool Ok() const { return mOk; }
    // True only when the position is exactly at the last byte's end. A stream with surplus bytes
    // fails this check, while one that is too short shows up through Ok.
    bool AtEnd() const { return mAt == mBytes.size(); }

    template <typename T>
    T Read()
    {
        // A zero value is what a failed read returns, so the loops that end on a zero code also
        // end when the bytes run out.
        T v{};
        if (mAt + sizeof(T) > mBytes.size())
        {
            // The flag is not set back, and the position stays where it was. Callers can therefore
            // read a whole record and test Ok once at its end.
            mOk = false;
            return v;
        }
        // Copied byte by byte because the stream has no alignment: a float may start at an odd
        // offset, as it does right after the one-byte page number. Values are taken in the
        // machine's own byte order.
        std::memcpy(&v, mBytes.data() + mAt, sizeof(T));
        mAt += sizeof(T);
        return v;
    }

private:
    std::vector<uint8_t> const& mBytes;
    size_t mAt = 0;
    bool mOk = true;
};

// One sprite's record in memory. The src fields are the rectangle as it lies on the page, so for a
// turned piece srcW and drawW run along the picture's height. The width and height fields are the
// untrimmed picture's size. The field order matters, since a test below fills this struct by
// position.
struct SpriteRecord
{
    int page;
    float srcX, srcY, srcW, srcH;
    int width, height;
    float drawW, drawH, offsetX, offsetY;
    bool rotated;
    std::vector<std::pair<float, float>> points;
};

// Each field is read in its own statement, which fixes the order of the reads. A record takes 46
// bytes plus 8 for each point, so one with two points takes 62. The caller must check Ok before
// trusting the result.
SpriteRecord ReadSprite(Reader& r)
{
    SpriteRecord s;
    // Read as a signed byte, so a negative page number survives the read and is caught by the
    // range checks of the callers.
    s.page = r.Read<int8_t>();
    s.srcX = r.Read<float>();
    s.srcY = r.Read<float>();
    s.srcW = r.Read<float>();
    s.srcH = r.Read<float>();
    s.width = r.Read<int32_t>();
    s.height = r.Read<int32_t>();
    s.drawW = r.Read<float>();
    s.drawH = r.Read<float>();
    s.offsetX = r.Read<float>();
    s.offsetY = r.Read<float>();
    // Just the lowest bit says whether the piece is turned; the other bits are ignored here.
    s.rotated = (r.Read<uint8_t>() & 1) != 0;
    int n = r.Read<int32_t>();
    // Testing Ok stops the loop soon after the bytes run out, even if a damaged count is huge. A
    // zero or negative count reads no points.
    for (int i = 0; i < n && r.Ok(); i++)
    {
        float x = r.Read<float>();
        float y = r.Read<float>();
        s.points.push_back({x, y});
    }
    return s;
}

// A font as the tests need it: glyphs and advances share the character code as key. A code that
// came twice in the stream would keep its last values.
struct FontRecord
{
    float lineHeight = 0, space = 0;
    std::map<int, SpriteRecord> glyphs;
    std::map<int, float> advances;
};

// Walks three parts in stream order: three leading floats, a list of value pairs ended by two
// zeros, then the glyphs ended by a zero code. Values the tests do not compare are still read,
// since skipping one would shift everything after it.
FontRecord ReadFont(Reader& r)
{
    FontRecord f;
    f.lineHeight = r.Read<float>();
    f.space = r.Read<float>();
    r.Read<float>();
    while (r.Ok())
    {
        // The two declarators are evaluated from left to right, so a takes the first value and b
        // the second.
        int16_t a = r.Read<int16_t>(), b = r.Read<int16_t>();
        // The end mark has no float behind it, so the loop must leave before the read below. One
        // zero alone does not end the list.
        if (a == 0 && b == 0) break;
        r.Read<float>();
    }
    while (r.Ok())
    {
        int16_t code = r.Read<int16_t>();
        // The end mark is the code by itself. Reading on would take the start of the next record
        // for this font's advance.
        if (code == 0) break;
        f.advances[code] = r.Read<float>();
        r.Read<float>();
        r.Read<float>();
        // The glyph's sprite has the same layout as a free-standing sprite record, so the same
        // function reads it and leaves the reader at the next code.
        f.glyphs[code] = ReadSprite(r);
    }
    return f;
}

// The page pixel a sprite shows at a point of its own quad, by the texture
// coordinates the sprite reader gives the quad's corners (without the half
// texel inset): fx, fy run 0..1 across the drawn quad.
uint8_t const* Sample(ArtPacker::Page const& page, SpriteRecord const& s, float fx, float fy)
{
    float x = s.srcX, y = s.srcY, w = s.srcW, h = s.srcH;
    // Corner UVs in pixels: top-left, top-right, bottom-left, bottom-right.
    float uv[4][2];
    if (!s.rotated)
    {
        float c[4][2] = {{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}};
        std::memcpy(uv, c, sizeof(uv));
    }
    else
    {
        // For a turned piece, going right across the quad goes down the page, and going down the
        // quad goes left. With a source rectangle 10 wide and 30 high at 0,0, the quad is 30 by
        // 10, and its top-left pixel centre lands at u 9.5, v 0.5, which is page pixel 9,0.
        float c[4][2] = {{x + w, y}, {x + w, y + h}, {x, y}, {x, y + h}};
        std::memcpy(uv, c, sizeof(uv));
    }
    // Bilinear blend: first along the top and bottom edges by fx, then between those two points by
    // fy.
    float topU = uv[0][0] + (uv[1][0] - uv[0][0]) * fx,
          topV = uv[0][1] + (uv[1][1] - uv[0][1]) * fx;
    float botU = uv[2][0] + (uv[3][0] - uv[2][0]) * fx,
          botV = uv[2][1] + (uv[3][1] - uv[2][1]) * fx;
    float u = topU + (botU - topU) * fy, v = topV + (botV - topV) * fy;
    // Callers pass pixel centres, so u and v fall near the middle of a texel and small float
    // errors do not move the floor to a neighbour. Both fx and fy must be at least 0 and below 1,
    // as there is no clamping here.
    int px = static_cast<int>(std::floor(u)), py = static_cast<int>(std::floor(v));
    return &page.rgba[(static_cast<size_t>(py) * page.width + px) * 4];
}

// Every pixel of the picture appears where the record puts it: checks the
// trimming offsets, the rotation and the source rectangle together.
void ExpectPictureCutBack(ArtPacker::Picture const& pic, ArtPacker::Page const& page,
                          SpriteRecord const& s)
{
    // The quad in the sprite's own coordinates, as the reader builds it.
    float left, top, qw, qh;
    // The origin is the centre of the untrimmed picture. If a picture 30 wide keeps 15 columns
    // from column 5, left is 5 - 15 = -10 and offsetX is -10 + 7.5 = -2.5.
    if (!s.rotated)
    {
        left = s.offsetX - s.drawW / 2;
        top = s.offsetY - s.drawH / 2;
        qw = s.drawW;
        qh = s.drawH;
    }
    else
    {
        // Draw size and offset are stored along the page's axes, so for a turned piece the two
        // axes swap before they are compared with picture coordinates.
        left = s.offsetY - s.drawH / 2;
        top = s.offsetX - s.drawW / 2;
        qw = s.drawH;
        qh = s.drawW;
    }
    // Mismatches are counted and reported once for each picture, so one wrong offset does not
    // print a failure for every pixel.
    int mismatches = 0;
    for (int py = 0; py < pic.height; py++)
        for (int px = 0; px < pic.width; px++)
        {
            uint8_t const* want = &pic.rgba[(static_cast<size_t>(py) * pic.width + px) * 4];
            // Takes the pixel's centre relative to the picture's centre. For a width of 30, column
            // 5 gives 5.5 - 15 = -9.5, which is half a pixel inside a quad whose left edge is at
            // -10.
            float sx = px + 0.5f - pic.width / 2.0f, sy = py + 0.5f - pic.height / 2.0f;
            float fx = (sx - left) / qw, fy = (sy - top) / qh;
            if (fx < 0 || fx >= 1 || fy < 0 || fy >= 1)
            {
                // Outside the drawn part: only trimmed (clear) pixels.
                if (want[3] != 0) mismatches++;
                continue;
            }
            uint8_t const* got = Sample(page, s, fx, fy);
            // Two fully clear pixels count as equal whatever their colour bytes hold, since
            // neither shows anything.
            if (std::memcmp(want, got, 4) != 0 && !(want[3] == 0 && got[3] == 0)) mismatches++;
        }
    EXPECT_EQ(mismatches, 0) << pic.label;
}

// The blob leaves a different margin on each side, so a wrong offset, mirroring or turn moves ink
// to where it does not belong. The seed changes the colours, which tells apart a piece read from
// another picture's place. Below a height of 5 or a width of 6 the integer divisions leave no top
// or left margin.
ArtPacker::Picture TestPicture(int w, int h, int seed)
{
    ArtPacker::Picture p;
    p.width = w;
    p.height = h;
    p.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    p.label = "test" + std::to_string(seed);
    // An off-centre blob of distinct pixels with a clear border.
    for (int y = h / 5; y < h - h / 7; y++)
        for (int x = w / 6; x < w - w / 3; x++)
        {
            uint8_t* d = &p.rgba[(static_cast<size_t>(y) * w + x) * 4];
            d[0] = static_cast<uint8_t>(x * 7 + seed);
            d[1] = static_cast<uint8_t>(y * 5);
            d[2] = static_cast<uint8_t>(x * y + seed * 3);
            d[3] = 255;
        }
    return p;
}

// For 30 by 20, the ink covers columns 5 to 19 and rows 4 to 17, so the box must be 15 by 14. A
// picture with no ink must give false.
TEST(ArtPackerTest, TrimBoxFindsTheInk)
{
    ArtPacker::Picture p = TestPicture(30, 20, 1);
    int x, y, w, h;
    ASSERT_TRUE(ArtPacker::TrimBox(p, x, y, w, h));
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 4);
    EXPECT_EQ(w, 30 - 10 - 5);
    EXPECT_EQ(h, 20 - 2 - 4);
    ArtPacker::Picture clear;
    clear.width = clear.height = 4;
    clear.rgba.assign(64, 0);
    EXPECT_FALSE(ArtPacker::TrimBox(clear, x, y, w, h));
}

// Packs real pieces and compares them pixel by pixel through the same sampling as the made sheets,
// so packer and record are tested without the stream or the painters.
TEST(ArtPackerTest, PiecesCutBackOutPlainAndTurned)
{
    std::vector<ArtPacker::Picture> pics;
    // Tall and wide pieces, so that the packer turns some of them.
    int sizes[][2] = {{120, 20}, {20, 140}, {64, 64},  {33, 90},
                      {90, 17},  {8, 8},    {200, 30}, {25, 150}};
    for (int i = 0; i < 8; i++) pics.push_back(TestPicture(sizes[i][0], sizes[i][1], i));
    ArtPacker::Options options;
    options.maxPage = 256;
    ArtPacker::Result result = ArtPacker::Pack(pics, options);
    ASSERT_EQ(result.records.size(), pics.size());
    int turned = 0;
    for (size_t i = 0; i < pics.size(); i++)
    {
        AssetRecords::SpriteRecordFields const& f = result.records[i];
        // Filled by position, so the values must follow the order of the SpriteRecord fields. The
        // empty braces leave the anchor points out, as the pixel check does not use them.
        SpriteRecord s{f.page,  f.srcX,  f.srcY,    f.srcW,    f.srcH,    f.width, f.height,
                       f.drawW, f.drawH, f.offsetX, f.offsetY, f.rotated, {}};
        // Must stop the test on failure, because the page number is used as an index a few lines
        // below.
        ASSERT_LT(f.page, static_cast<int>(result.pages.size()));
        EXPECT_EQ(f.width, pics[i].width);
        EXPECT_EQ(f.height, pics[i].height);
        turned += f.rotated;
        ExpectPictureCutBack(pics[i], result.pages[f.page], s);
    }
    EXPECT_GT(turned, 0) << "no piece was turned: the turned case went untested";
}

TEST(ArtPackerTest, PageSizes)
{
    // A sheet that fits a smaller page keeps power-of-two sides.
    std::vector<ArtPacker::Picture> few;
    for (int i = 0; i < 3; i++) few.push_back(TestPicture(60 + i, 50, i));
    ArtPacker::Options options;
    options.maxPage = 256;
    ArtPacker::Result small = ArtPacker::Pack(few, options);
    ASSERT_EQ(small.pages.size(), 1u);
    // The inked parts are 30, 31 and 32 wide and 33 high. Side by side they need 93 columns plus
    // padding, which calls for 128, and 33 rows are just too many for a height of 32.
    EXPECT_EQ(small.pages[0].width, 128);
    EXPECT_EQ(small.pages[0].height, 64);

    // Larger sheets fill pages of the largest size, each cut to the rows it uses: full pages,
    // then a last page only as high as its pieces reach (not rounded up to a power of two).
    std::vector<ArtPacker::Picture> pics;
    for (int i = 0; i < 40; i++) pics.push_back(TestPicture(60 + i, 50, i));
    ArtPacker::Result result = ArtPacker::Pack(pics, options);
    ASSERT_GT(result.pages.size(), 1u);
    bool cut = false;
    for (size_t pg = 0; pg < result.pages.size(); pg++)
    {
        ArtPacker::Page const& p = result.pages[pg];
        SCOPED_TRACE(pg);
        EXPECT_LE(p.width, 256);
        EXPECT_LE(p.height, 256);
        EXPECT_EQ(p.width & (p.width - 1), 0);
        EXPECT_EQ(p.height % 4, 0);
        EXPECT_EQ(p.rgba.size(), static_cast<size_t>(p.width) * p.height * 4);
        // The lowest row any piece on this page touches. srcH is measured on the page, so turned
        // pieces need no special case.
        int reach = 0;
        for (AssetRecords::SpriteRecordFields const& r : result.records)
            if (r.page == static_cast<int>(pg))
                reach = std::max(reach, static_cast<int>(r.srcY + r.srcH));
        // The last used row, its padding, and at most 3 rows of rounding.
        EXPECT_GE(p.height, reach + options.padding);
        // Together with the multiple-of-4 check, the two bounds leave a single right height: if
        // reach plus padding were 103, only 104 would pass.
        EXPECT_LT(p.height, reach + options.padding + 4);
        // True when the height is not a power of two, such as 104. One such page is enough to show
        // that pages are cut.
        cut = cut || (p.height & (p.height - 1)) != 0;
    }
    EXPECT_TRUE(cut) << "every page happened to be a power of two high: the cut went untested";
}

// The same clear picture is refused at first and accepted once it is marked as allowed to be
// empty, so the mark alone makes the difference.
TEST(ArtPackerTest, EmptyOrOversizedPicturesAreRefused)
{
    ArtPacker::Picture clear;
    clear.width = clear.height = 4;
    clear.rgba.assign(64, 0);
    clear.label = "clear";
    EXPECT_THROW(ArtPacker::Pack({clear}), std::runtime_error);
    clear.mayBeEmpty = true;
    EXPECT_NO_THROW(ArtPacker::Pack({clear}));
    ArtPacker::Options options;
    options.maxPage = 64;
    // Trimming does not rescue this one: its ink is 51 by 66, and 66 is more than the 64 of the
    // page whichever way the piece is turned.
    EXPECT_THROW(ArtPacker::Pack({TestPicture(100, 100, 0)}, options), std::runtime_error);
}

// Reads a made sheet's stream member by member, as its loader will.
void CheckSheetStream(std::string const& name)
{
    SCOPED_TRACE(name);
    ArtManifest::Sheet const& sheet = *TheManifest().Find(name);
    ArtSheets::MadeSheet const& made = Made(name);
    ASSERT_FALSE(made.pages.empty());
    Reader r(made.stream);
    int sprites = 0, fonts = 0;
    // The stream carries no names or kinds, so RecordOrder decides how the next bytes are read.
    // One wrong slot would misread all that follow it.
    for (ArtManifest::RecordSlot const& slot : ArtManifest::RecordOrder(sheet))
    {
        ArtManifest::Member const& m = *slot.member;
        std::string label = m.name + "[" + std::to_string(slot.element) + "]";
        if (m.kind == ArtManifest::Kind::Font)
        {
            fonts++;
            FontRecord f = ReadFont(r);
            // An ASSERT leaves this function at once, which is wanted here: after a failed read
            // the later records would be judged on meaningless values.
            ASSERT_TRUE(r.Ok()) << label;
            EXPECT_GT(f.lineHeight, 0) << label;
            EXPECT_GT(f.space, 0) << label;
            for (char ch : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789:'!?%.,-"))
                EXPECT_EQ(f.glyphs.count(ch), 1u) << label << " lacks '" << ch << "'";
            // Covers all glyphs in the record, not just the required characters above. The page
            // number is what gets checked here; glyph pixels are not compared.
            for (auto const& [code, g] : f.glyphs)
            {
                EXPECT_GE(g.page, 0);
                EXPECT_LT(g.page, static_cast<int>(made.pages.size())) << label;
            }
            continue;
        }
        sprites++;
        SpriteRecord s = ReadSprite(r);
        ASSERT_TRUE(r.Ok()) << label;
        // The record keeps the size the manifest gives, even where the packer trimmed the picture.
        // The trimmed size is in the draw and source fields.
        EXPECT_EQ(s.width, m.width) << label;
        EXPECT_EQ(s.height, m.height) << label;
        ASSERT_GE(s.page, 0) << label;
        ASSERT_LT(s.page, static_cast<int>(made.pages.size())) << label;
        ArtPacker::Page const& page = made.pages[s.page];
        EXPECT_GE(s.srcX, 0) << label;
        EXPECT_GE(s.srcY, 0) << label;
        EXPECT_LE(s.srcX + s.srcW, page.width) << label;
        EXPECT_LE(s.srcY + s.srcH, page.height) << label;
        // Pieces are drawn at one page pixel to one unit. Both pairs lie along the page's axes, so
        // this holds for turned pieces too.
        EXPECT_EQ(s.drawW, s.srcW) << label;
        EXPECT_EQ(s.drawH, s.srcH) << label;
        if (m.whole)
        {
            // Frames are cut by texture position: the whole canvas, upright.
            EXPECT_FALSE(s.rotated) << label;
            EXPECT_EQ(s.drawW, m.width) << label;
            EXPECT_EQ(s.drawH, m.height) << label;
            EXPECT_EQ(s.offsetX, 0.0f) << label;
            EXPECT_EQ(s.offsetY, 0.0f) << label;
        }
        // Never empty: some pixel of the piece has ink.
        bool ink = false;
        // Searches the source rectangle on the page and stops both loops at the first pixel whose
        // alpha is not zero.
        for (int y = static_cast<int>(s.srcY); y < static_cast<int>(s.srcY + s.srcH) && !ink; y++)
            for (int x = static_cast<int>(s.srcX); x < static_cast<int>(s.srcX + s.srcW) && !ink;
                 x++)
                ink = page.rgba[(static_cast<size_t>(y) * page.width + x) * 4 + 3] != 0;
        EXPECT_TRUE(ink) << label << " is empty";
        // The anchor points the manifest gives travel in the record.
        for (ArtManifest::Point const& p : m.points)
            if (p.element == slot.element)
            {
                // Guards the two lookups below: a record with fewer points than the manifest names
                // would be read past its end.
                ASSERT_GT(s.points.size(), static_cast<size_t>(p.index)) << label;
                EXPECT_EQ(s.points[p.index].first, p.x) << label;
                EXPECT_EQ(s.points[p.index].second, p.y) << label;
            }
        // The picture itself comes back out of the page.
        if (slot.element < 3) ExpectPictureCutBack(ArtSheets::PaintSlot(sheet, slot), page, s);
    }
    // Reading every record must use up the stream exactly. Leftover bytes mean that the writer and
    // the layout read here disagree.
    EXPECT_TRUE(r.AtEnd()) << "bytes after the last record";
    EXPECT_EQ(sprites + fonts, sheet.Records());
    EXPECT_EQ(made.records, sheet.Records());
}

TEST(ArtSheetsTest, LoaderStreamReadsBack)
{
    CheckSheetStream("Loader");
}
TEST(ArtSheetsTest, ControlsStreamReadsBack)
{
    CheckSheetStream("Controls");
}
TEST(ArtSheetsTest, FunDialogStreamReadsBack)
{
    CheckSheetStream("FunDialog");
}
TEST(ArtSheetsTest, TilesStreamReadsBack)
{
    CheckSheetStream("Tiles");
}
TEST(ArtSheetsTest, PlayStreamReadsBack)
{
    CheckSheetStream("Play");
}

// Each face is compared with the member of the same name plus "Back". The comparison of advances
// covers the set of codes as well as the values, and floats must match exactly.
TEST(ArtSheetsTest, BackFontsShareTheirFacesMetrics)
{
    ArtManifest::Sheet const& sheet = *TheManifest().Find("Play");
    ArtSheets::MadeSheet const& made = Made("Play");
    Reader r(made.stream);
    std::map<std::string, FontRecord> fonts;
    for (ArtManifest::RecordSlot const& slot : ArtManifest::RecordOrder(sheet))
    {
        if (slot.member->kind == ArtManifest::Kind::Font)
            fonts[slot.member->name] = ReadFont(r);
        else
            ReadSprite(r);
    }
    for (char const* face : {"mFontMenu", "mFontBig", "mFontScore"})
    {
        FontRecord const& f = fonts[face];
        FontRecord const& b = fonts[std::string(face) + "Back"];
        EXPECT_EQ(f.lineHeight, b.lineHeight) << face;
        EXPECT_EQ(f.space, b.space) << face;
        EXPECT_EQ(f.advances, b.advances) << face;
    }
}

// The font records of a made sheet by member name.
std::map<std::string, FontRecord> FontsOf(std::string const& name)
{
    ArtManifest::Sheet const& sheet = *TheManifest().Find(name);
    Reader r(Made(name).stream);
    std::map<std::string, FontRecord> fonts;
    for (ArtManifest::RecordSlot const& slot : ArtManifest::RecordOrder(sheet))
    {
        if (slot.member->kind == ArtManifest::Kind::Font)
            fonts[slot.member->name] = ReadFont(r);
        else
            ReadSprite(r);
    }
    return fonts;
}

TEST(ArtSheetsTest, DialogFontsKeepAWordGapAfterTheDialogTightensThem)
{
    // The dialog draws every glyph 3 pixels tighter and the space 5 pixels
    // narrower still; what is left of a space must still part two words.
    ArtManifest::Sheet const& sheet = *TheManifest().Find("FunDialog");
    std::map<std::string, FontRecord> fonts = FontsOf("FunDialog");
    for (char const* name : {"mTitleFont", "mTextFont", "mHeaderFont"})
    {
        ArtManifest::Member const* m = sheet.Find(name);
        ASSERT_NE(m, nullptr) << name;
        // The 8 pixels the dialog takes away come off the stored space. For a font of 24 pixels
        // the gap must be from 6 to 12, so the stored space must be from 14 to 20.
        float gap = fonts[name].space - 3.0f - 5.0f;
        EXPECT_GE(gap, m->pixels / 4.0f) << name;
        EXPECT_LE(gap, m->pixels / 2.0f) << name;
    }
}

// Rasterizes the same face at the same size directly and expects its space advance unchanged in
// the record. The letter list is just 'A' because no glyph is compared.
TEST(ArtSheetsTest, FontsWithoutASpaceOptionKeepTheFacesSpace)
{
    ArtManifest::Sheet const& sheet = *TheManifest().Find("Loader");
    ArtManifest::Member const* m = sheet.Find("mLoadFont");
    ASSERT_NE(m, nullptr);
    AssetFonts::FontStyle style;
    style.face = m->face;
    style.pixelSize = m->pixels;
    EXPECT_EQ(FontsOf("Loader")["mLoadFont"].space,
              AssetFonts::RasterizeFont(style, {'A'}).spaceAdvance);
}

TEST(ArtSheetsTest, MakingASheetTwiceGivesTheSameBytes)
{
    for (char const* name : {"Controls", "FunDialog", "Tiles"})
    {
        // Calls Make directly, since Made would hand back the cached sheet and compare it with
        // itself.
        ArtSheets::MadeSheet again = ArtSheets::Make(*TheManifest().Find(name));
        ArtSheets::MadeSheet const& first = Made(name);
        EXPECT_EQ(again.stream, first.stream) << name;
        // The page counts must agree before the loop below uses one index for both lists.
        ASSERT_EQ(again.pages.size(), first.pages.size()) << name;
        for (size_t i = 0; i < again.pages.size(); i++)
            EXPECT_EQ(again.pages[i].rgba, first.pages[i].rgba) << name;
    }
}

TEST(ArtSheetsTest, EveryTerrainSetHas47DifferentPieces)
{
    ArtManifest::Sheet const& sheet = *TheManifest().Find("Tiles");
    ArtManifest::Member const* sets = sheet.Find("mTileSets");
    ASSERT_NE(sets, nullptr);
    for (int k = 0; k < sets->count; k++)
    {
        // Begins empty for each terrain set, so pictures must differ within a set but may repeat
        // between sets. Equal pictures collapse into one entry, which makes the size fall short.
        std::set<std::vector<uint8_t>> pictures;
        for (int i = 0; i < sets->inner; i++)
            pictures.insert(ArtSheets::PaintSlot(sheet, {sets, k * sets->inner + i}).rgba);
        EXPECT_EQ(pictures.size(), static_cast<size_t>(sets->inner)) << "set " << k;
    }
}

TEST(ArtSheetsTest, MonstersChangeWithTheirEnergyLevel)
{
    ArtManifest::Sheet const& sheet = *TheManifest().Find("Play");
    // Each monster's body picture (the element that carries its colour).
    const std::pair<char const*, int> bodies[] = {
        {"mBlueGuy", 0},  {"mBoss", 0},    {"mBuzzoid", 0}, {"mDrip", 0},
        {"mDripBoss", 0}, {"mRedBoss", 3}, {"mRedGuy", 5}};
    for (auto [base, body] : bodies)
    {
        std::set<std::vector<uint8_t>> levels;
        for (int level = 0; level < 4; level++)
        {
            // Levels 1 to 3 add their digit, as in "mBoss2". Level 0 is the bare name, except for
            // mBlueGuy, whose first member is "mBlueGuy0".
            std::string name = base + (level                             ? std::to_string(level)
                                       : std::string(base) == "mBlueGuy" ? "0"
                                                                         : "");
            ArtManifest::Member const* m = sheet.Find(name);
            ASSERT_NE(m, nullptr) << name;
            levels.insert(ArtSheets::PaintSlot(sheet, {m, body}).rgba);
        }
        // Four entries mean that no two levels painted the same body, since the set drops equal
        // pictures.
        EXPECT_EQ(levels.size(), 4u) << base;
    }
}

}  // namespace
