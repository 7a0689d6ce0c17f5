/*
 * Renders a level's grid into an RGBA picture and encodes such a picture as a PNG. For each cell
 * the drawing code picks a shape and a colour from the legend kind, the painted terrain set or the
 * block code, in that order of preference, and lays the shape over a background square. The
 * encoder is independent of levels: it prefixes each pixel row with a filter byte, compresses the
 * rows with zlib and wraps the result in PNG chunks.
 */
#include "level_overview.h"

#include <zlib.h>

#include <array>
#include <stdexcept>

#include "game/world/block_codes.h"

namespace
{

// Covers has limits chosen for a cell of 8 pixels (columns 2 to 5, rows below 3, the two radii),
// so a change here needs new numbers there.
constexpr int kCell = 8;

struct Rgb
{
    uint8_t r, g, b;
};

// The ten terrain sets' colours, after the tile sheet's materials.
Rgb const kTerrain[10] = {{0x8a, 0x5a, 0x34}, {0x8f, 0x96, 0xa3}, {0x6f, 0x88, 0xa8},
                          {0x9f, 0xdc, 0xf0}, {0x4a, 0x30, 0x36}, {0x1f, 0x5a, 0x5a},
                          {0xc0, 0x8a, 0x52}, {0x7a, 0x4f, 0xb0}, {0xe0, 0xc2, 0x7a},
                          {0x5f, 0x6a, 0x58}};

enum class Shape
{
    kFill,    // the whole cell
    kDot,     // a round mark in the middle
    kBig,     // a large round mark (bosses)
    kTop,     // the cell's upper part (platforms)
    kBar,     // a vertical bar (doors, gates, columns)
    kStripe,  // horizontal stripes (belts, spikes, water)
};

struct Look
{
    Shape shape;
    Rgb colour;
};

// Maps the code of an unpainted cell to its look. Painted cells don't come here, as their colour
// follows from the tile index, and code 0 is left as background by the caller.
Look LookOf(int code)
{
    Rgb const monster{0xe0, 0x30, 0x30}, pickup{0xf0, 0xd0, 0x20}, loss{0x90, 0x60, 0x10},
        device{0x40, 0x90, 0xf0}, hazard{0x40, 0xe0, 0x40};
    switch (code)
    {
    case 1: return {Shape::kFill, {0x80, 0x88, 0x98}};
    case 2: return {Shape::kFill, hazard};
    case 3: return {Shape::kFill, {0xc8, 0x55, 0x3d}};
    case 14:
    case 15: return {Shape::kBar, {0xf0, 0x40, 0x40}};
    case 16:
    case 17: return {Shape::kBar, {0x40, 0xf0, 0x40}};
    case 18:
    case 19: return {Shape::kBar, {0x40, 0x60, 0xf0}};
    case 51:
    case 52:
    case 58: return {Shape::kBar, {0xf0, 0xc0, 0x30}};
    case 20: return {Shape::kDot, {0x30, 0xf0, 0xf0}};
    case 21:
    case 22:
    case 23:
    case 53:
    case 56:
    case 71: return {Shape::kDot, monster};
    case 24:
    case 36:
    case 41: return {Shape::kBig, {0xff, 0x20, 0x90}};
    case 29:
    case 30: return {Shape::kFill, {0x60, 0x60, 0x60}};
    case 31:
    case 48:
    case 62:
    case 70: return {Shape::kDot, device};
    case 32:
    case 49: return {Shape::kBar, {0x90, 0x50, 0xd0}};
    case 33:
    case 34:
    case 35: return {Shape::kDot, {0x50, 0x50, 0x70}};
    case 37: return {Shape::kFill, {0x5a, 0x3a, 0x6a}};
    case 38:
    case 39:
    case 40:
    case 43: return {Shape::kFill, {0x20, 0xb0, 0xd0}};
    case 44:
    case 45:
    case 46: return {Shape::kDot, loss};
    case 47: return {Shape::kTop, {0xe0, 0x80, 0x20}};
    case 54:
    case 55: return {Shape::kBar, {0xb0, 0xb0, 0xff}};
    case 57: return {Shape::kDot, {0xff, 0xe0, 0x40}};
    case 59:
    case 60: return {Shape::kStripe, {0xf0, 0xf0, 0x40}};
    case 61: return {Shape::kBar, {0xc0, 0xc0, 0xd0}};
    case 63: return {Shape::kStripe, {0x40, 0xc0, 0xf0}};
    case 64: return {Shape::kTop, {0xd0, 0xb0, 0x80}};
    case 66: return {Shape::kFill, {0x6b, 0x7a, 0x66}};
    case 67: return {Shape::kStripe, {0x70, 0x70, 0x70}};
    case 68:
    case 69: return {Shape::kStripe, {0xff, 0x60, 0x20}};
    case 73: return {Shape::kFill, {0xc0, 0xa0, 0x20}};
    default:
        if ((code >= 4 && code <= 13) || (code >= 25 && code <= 28) || code == 42 || code == 50 ||
            code == 65 || code == 72)
            return {Shape::kDot, pickup};
        // A code that nothing above claims, such as 74, still shows up as a white dot instead of
        // vanishing into the background.
        return {Shape::kDot, {0xff, 0xff, 0xff}};
    }
}

// Tells whether pixel (x, y) of a cell, both 0 to 7, belongs to the shape.
bool Covers(Shape shape, int x, int y)
{
    // The centre of an 8-pixel cell lies between pixels 3 and 4. Doubling the coordinates keeps
    // the distances whole and symmetric: x = 0, 3, 4, 7 give dx = -7, -1, 1, 7.
    int dx = 2 * x - (kCell - 1);
    int dy = 2 * y - (kCell - 1);
    switch (shape)
    {
    case Shape::kFill: return true;
    // The dot is six pixels across: offsets (5, 1) give 26 and are inside, (5, 3) give 34 and are
    // outside.
    case Shape::kDot: return dx * dx + dy * dy <= 30;
    // The big mark touches all four sides and loses three pixels at each corner: (7, 3) gives 58
    // and is inside, (7, 5) gives 74 and is outside.
    case Shape::kBig: return dx * dx + dy * dy <= 70;
    case Shape::kTop: return y < 3;
    case Shape::kBar: return x >= 2 && x <= 5;
    // Rows 2 and 5 stay background, which leaves three stripes of two rows each.
    case Shape::kStripe: return y % 3 != 2;
    }
    return false;
}

// Appends one PNG chunk. The length counts the data alone while the CRC covers type and data,
// which is why these two are joined in body first. An empty chunk such as IEND takes 12 bytes.
void Chunk(std::string& out, char const* type, std::string const& data)
{
    // PNG numbers are big-endian; shifting gives the same bytes on any host. 300 becomes 00 00 01
    // 2c.
    auto be32 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>((v >> s) & 0xff));
    };
    be32(static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    be32(static_cast<uint32_t>(
        crc32(0, reinterpret_cast<Bytef const*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

LevelPicture DrawLevelOverview(LevelSource const& source)
{
    std::vector<uint32_t> words = LevelCellWords(source);
    int h = static_cast<int>(source.rows.size());
    // An empty source has no first row to measure. It yields a picture of 0 x 0, and the loops
    // below don't run.
    int w = h ? static_cast<int>(source.rows[0].size()) : 0;
    LevelPicture p;
    p.width = w * kCell;
    p.height = h * kCell;
    p.rgba.assign(static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4, 0);
    // Does no bounds check, so callers must stay inside the picture. Alpha is always set to 255,
    // which makes every drawn pixel opaque.
    auto put = [&](int px, int py, Rgb c) {
        size_t i =
            (static_cast<size_t>(py) * static_cast<size_t>(p.width) + static_cast<size_t>(px)) * 4;
        p.rgba[i] = c.r;
        p.rgba[i + 1] = c.g;
        p.rgba[i + 2] = c.b;
        p.rgba[i + 3] = 255;
    };
    for (int row = 0; row < h; row++)
        for (int col = 0; col < w; col++)
        {
            LevelLegendEntry const& e =
                source.legend.at(source.rows[static_cast<size_t>(row)][static_cast<size_t>(col)]);
            uint32_t word =
                words[static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(col)];
            int code = static_cast<int>(word & Cell::kBlockCode);
            // The whole square is filled first, because most shapes leave some of its pixels
            // uncovered.
            Look look{Shape::kFill, {0x18, 0x1c, 0x2c}};  // the background
            for (int y = 0; y < kCell; y++)
                for (int x = 0; x < kCell; x++) put(col * kCell + x, row * kCell + y, look.colour);
            bool drawn = true;
            // The robot and the goal are known from the legend, so they are tested before the
            // cell's word and show whatever that word holds.
            if (e.kind == LevelLegendEntry::Kind::kRobot)
                look = {Shape::kBig, {0xff, 0xff, 0xff}};
            else if (e.kind == LevelLegendEntry::Kind::kGoal)
                look = {Shape::kBig, {0xff, 0x40, 0xff}};
            else if (word & Cell::kPaintedBit)
            {
                // A terrain set has 47 tiles, so tile 100 belongs to set 2 (100 / 47) and takes
                // the third colour. The remainder by 10 keeps the index inside the table for tiles
                // from 470 on.
                int tile = static_cast<int>((word & Cell::kTileIndex) >> Cell::kTileIndexShift);
                look = {Shape::kFill, kTerrain[(tile / 47) % 10]};
                // Painted goo gets the hazard green that LookOf uses for unpainted cells, so its
                // terrain set can't hide it.
                if (code == kBlockGoo) look.colour = {0x40, 0xe0, 0x40};
            }
            else if (code != 0)
                look = LookOf(code);
            else
                drawn = false;
            if (!drawn) continue;
            // Terrain gets a darker rim where it meets anything else, so its shape reads.
            bool painted = (word & Cell::kPaintedBit) != 0;
            // Compares sets, not tiles: 48 and 90 are both in set 1 and count as the same. A
            // neighbour outside the grid also counts as the same, so no rim is drawn along the
            // picture's border.
            auto sameTerrain = [&](int c2, int r2) {
                if (c2 < 0 || r2 < 0 || c2 >= w || r2 >= h) return true;
                uint32_t other = words[static_cast<size_t>(r2) * static_cast<size_t>(w) +
                                       static_cast<size_t>(c2)];
                return (other & Cell::kPaintedBit) &&
                       ((other & Cell::kTileIndex) >> Cell::kTileIndexShift) / 47 ==
                           ((word & Cell::kTileIndex) >> Cell::kTileIndexShift) / 47;
            };
            bool rimN = painted && !sameTerrain(col, row - 1),
                 rimS = painted && !sameTerrain(col, row + 1);
            bool rimW = painted && !sameTerrain(col - 1, row),
                 rimE = painted && !sameTerrain(col + 1, row);
            for (int y = 0; y < kCell; y++)
                for (int x = 0; x < kCell; x++)
                    if (Covers(look.shape, x, y))
                    {
                        Rgb c = look.colour;
                        // A rim is one pixel wide, at half brightness: 8a 5a 34 becomes 45 2d 1a.
                        // The casts are needed because the division yields int, which braces won't
                        // narrow to uint8_t.
                        if ((rimN && y == 0) || (rimS && y == kCell - 1) || (rimW && x == 0) ||
                            (rimE && x == kCell - 1))
                            c = {static_cast<uint8_t>(c.r / 2), static_cast<uint8_t>(c.g / 2),
                                 static_cast<uint8_t>(c.b / 2)};
                        put(col * kCell + x, row * kCell + y, c);
                    }
        }
    return p;
}

std::string EncodePng(LevelPicture const& picture)
{
    std::string raw;
    // Each row takes one byte more than its pixels, for the filter type pushed in front of it.
    raw.reserve(static_cast<size_t>(picture.height) * (static_cast<size_t>(picture.width) * 4 + 1));
    for (int y = 0; y < picture.height; y++)
    {
        raw.push_back(0);  // no filter
        raw.append(reinterpret_cast<char const*>(picture.rgba.data()) +
                       static_cast<size_t>(y) * static_cast<size_t>(picture.width) * 4,
                   static_cast<size_t>(picture.width) * 4);
    }
    // size is passed both ways: it goes in as the worst-case capacity and comes back as the length
    // used, to which the string is then cut.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                  reinterpret_cast<Bytef const*>(raw.data()), static_cast<uLong>(raw.size()),
                  9) != Z_OK)
        throw std::runtime_error("the picture could not be compressed");
    packed.resize(size);

    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    auto be32 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) header.push_back(static_cast<char>((v >> s) & 0xff));
    };
    be32(static_cast<uint32_t>(picture.width));
    be32(static_cast<uint32_t>(picture.height));
    // Bit depth 8, colour type 6 (RGBA), then compression, filter and interlace methods 0. The
    // explicit length keeps the zero bytes, which would otherwise end the literal after two.
    header += std::string("\x08\x06\x00\x00\x00", 5);
    // PNG requires IHDR first and IEND last. IHDR's data is 13 bytes: two 4-byte sizes and the
    // five bytes above.
    Chunk(out, "IHDR", header);
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", std::string());
    return out;
}
