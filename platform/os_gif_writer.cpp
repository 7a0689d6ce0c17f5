// The GIF writer: file blocks, the per-frame colour table (exact or by median cut) and the LZW
// coder of the pixel indices.
#include "platform/os_gif_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

int qgf_gif_bgra_flag = 0;
int qgf_gif_alpha_threshold = 0;

namespace
{

// --- Output -------------------------------------------------------------------------------

bool Reserve(QgfGifState& s, size_t extra)
{
    if (s.failed) return false;
    if (s.size + extra <= s.capacity) return true;
    size_t capacity = s.capacity ? s.capacity : 1024;
    while (capacity < s.size + extra)
    {
        if (capacity > (static_cast<size_t>(-1) >> 2))
        {
            capacity = 0;
            break;
        }
        capacity *= 2;
    }
    void* grown = capacity ? std::realloc(s.data, capacity) : nullptr;
    if (!grown)
    {
        std::free(s.data);
        s.data = nullptr;
        s.size = s.capacity = 0;
        s.failed = true;
        return false;
    }
    s.data = static_cast<uint8_t*>(grown);
    s.capacity = capacity;
    return true;
}

void PutBytes(QgfGifState& s, void const* bytes, size_t n)
{
    if (!Reserve(s, n)) return;
    std::memcpy(s.data + s.size, bytes, n);
    s.size += n;
}

void PutByte(QgfGifState& s, unsigned value)
{
    uint8_t b = static_cast<uint8_t>(value & 0xff);
    PutBytes(s, &b, 1);
}

void PutWord(QgfGifState& s, unsigned value)
{
    PutByte(s, value);
    PutByte(s, value >> 8);
}

// --- Colour table -------------------------------------------------------------------------

// A colour as 0xRRGGBB.
using Rgb = uint32_t;

int Channel(Rgb c, int axis)
{
    return static_cast<int>((c >> (16 - 8 * axis)) & 0xff);
}

struct Colour
{
    Rgb rgb = 0;
    uint32_t count = 0;  // pixels of this colour
    int entry = 0;       // its colour table index
};

// A run of colours (indices into the colour list) that will share one table entry.
struct Box
{
    size_t begin = 0;
    size_t end = 0;
    int axis = 0;    // the channel of the widest spread
    int spread = 0;  // that spread (max - min)
    uint64_t pixels = 0;
};

void Measure(Box& box, std::vector<Colour> const& colours, std::vector<uint32_t> const& order)
{
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    box.pixels = 0;
    for (size_t i = box.begin; i < box.end; i++)
    {
        Colour const& c = colours[order[i]];
        box.pixels += c.count;
        for (int a = 0; a < 3; a++)
        {
            lo[a] = std::min(lo[a], Channel(c.rgb, a));
            hi[a] = std::max(hi[a], Channel(c.rgb, a));
        }
    }
    box.axis = 0;
    box.spread = hi[0] - lo[0];
    for (int a = 1; a < 3; a++)
        if (hi[a] - lo[a] > box.spread)
        {
            box.axis = a;
            box.spread = hi[a] - lo[a];
        }
}

// Splits the colours into at most `entries` boxes: the box with the widest spread in one
// channel (more pixels first among equal spreads) is cut at the pixel-weighted median of that
// channel, until there are enough boxes or no box has two colours left. Each box's entry is
// the pixel-weighted mean of its colours.
void MedianCut(std::vector<Colour>& colours, int entries, std::vector<Rgb>& table)
{
    std::vector<uint32_t> order(colours.size());
    for (size_t i = 0; i < order.size(); i++) order[i] = static_cast<uint32_t>(i);
    std::vector<Box> boxes;
    Box all;
    all.begin = 0;
    all.end = order.size();
    Measure(all, colours, order);
    boxes.push_back(all);
    while (static_cast<int>(boxes.size()) < entries)
    {
        int pick = -1;
        for (size_t i = 0; i < boxes.size(); i++)
        {
            Box const& b = boxes[i];
            if (b.end - b.begin < 2 || b.spread == 0) continue;
            if (pick < 0 || b.spread > boxes[pick].spread ||
                (b.spread == boxes[pick].spread && b.pixels > boxes[pick].pixels))
                pick = static_cast<int>(i);
        }
        if (pick < 0) break;
        Box box = boxes[pick];
        int axis = box.axis;
        std::sort(order.begin() + static_cast<ptrdiff_t>(box.begin),
                  order.begin() + static_cast<ptrdiff_t>(box.end), [&](uint32_t a, uint32_t b) {
                      int ca = Channel(colours[a].rgb, axis), cb = Channel(colours[b].rgb, axis);
                      return ca != cb ? ca < cb : colours[a].rgb < colours[b].rgb;
                  });
        // The first place where half the box's pixels lie before it, moved so that equal
        // channel values stay on one side and both sides keep at least one colour.
        uint64_t half = box.pixels / 2, seen = 0;
        size_t cut = box.begin + 1;
        for (size_t i = box.begin; i < box.end - 1; i++)
        {
            seen += colours[order[i]].count;
            cut = i + 1;
            if (seen >= half) break;
        }
        auto value = [&](size_t i) { return Channel(colours[order[i]].rgb, axis); };
        size_t up = cut;
        while (up < box.end && value(up) == value(up - 1)) up++;
        if (up < box.end)
            cut = up;
        else
        {
            while (cut > box.begin + 1 && value(cut) == value(cut - 1)) cut--;
        }
        Box left = box, right = box;
        left.end = cut;
        right.begin = cut;
        Measure(left, colours, order);
        Measure(right, colours, order);
        boxes[pick] = left;
        boxes.push_back(right);
    }

    table.clear();
    for (Box const& b : boxes)
    {
        uint64_t sum[3] = {0, 0, 0};
        for (size_t i = b.begin; i < b.end; i++)
        {
            Colour& c = colours[order[i]];
            c.entry = static_cast<int>(table.size());
            for (int a = 0; a < 3; a++)
                sum[a] += static_cast<uint64_t>(Channel(c.rgb, a)) * c.count;
        }
        uint64_t n = b.pixels ? b.pixels : 1;
        Rgb mean = 0;
        for (int a = 0; a < 3; a++) mean = (mean << 8) | static_cast<Rgb>((sum[a] + n / 2) / n);
        table.push_back(mean);
    }
}

// --- LZW ----------------------------------------------------------------------------------

// Packs codes least significant bit first into data sub-blocks of up to 255 bytes.
class CodeWriter
{
public:
    explicit CodeWriter(QgfGifState& s) : mState(s) {}

    void Code(unsigned code, int size)
    {
        mBits |= static_cast<uint32_t>(code) << mCount;
        mCount += size;
        while (mCount >= 8)
        {
            Byte(static_cast<uint8_t>(mBits & 0xff));
            mBits >>= 8;
            mCount -= 8;
        }
    }

    void Finish()
    {
        if (mCount > 0) Byte(static_cast<uint8_t>(mBits & 0xff));
        mBits = 0;
        mCount = 0;
        FlushBlock();
        PutByte(mState, 0);  // block terminator
    }

private:
    void Byte(uint8_t b)
    {
        mBlock[mBlockSize++] = b;
        if (mBlockSize == 255) FlushBlock();
    }
    void FlushBlock()
    {
        if (mBlockSize == 0) return;
        PutByte(mState, static_cast<unsigned>(mBlockSize));
        PutBytes(mState, mBlock, static_cast<size_t>(mBlockSize));
        mBlockSize = 0;
    }

    QgfGifState& mState;
    uint32_t mBits = 0;
    int mCount = 0;
    uint8_t mBlock[255] = {};
    int mBlockSize = 0;
};

// The string table: (prefix code, next index) -> code, open addressing.
class StringTable
{
public:
    StringTable() : mKeys(kSlots), mCodes(kSlots) {}

    void Clear() { std::fill(mKeys.begin(), mKeys.end(), 0u); }

    // The code of prefix + index, or -1.
    int Find(unsigned prefix, unsigned index) const
    {
        uint32_t key = Key(prefix, index);
        for (uint32_t slot = Hash(key);; slot = (slot + 1) & (kSlots - 1))
        {
            if (mKeys[slot] == 0) return -1;
            if (mKeys[slot] == key) return mCodes[slot];
        }
    }

    void Add(unsigned prefix, unsigned index, int code)
    {
        uint32_t key = Key(prefix, index);
        uint32_t slot = Hash(key);
        while (mKeys[slot] != 0) slot = (slot + 1) & (kSlots - 1);
        mKeys[slot] = key;
        mCodes[slot] = static_cast<uint16_t>(code);
    }

private:
    static constexpr uint32_t kSlots = 8192;  // twice the most codes a table holds
    static uint32_t Key(unsigned prefix, unsigned index) { return ((prefix << 8) | index) + 1; }
    static uint32_t Hash(uint32_t key) { return (key * 2654435761u) >> 19; }

    std::vector<uint32_t> mKeys;  // 0: empty
    std::vector<uint16_t> mCodes;
};

// The table is cleared when its next code would be 4095, a little before the 12-bit limit, so
// every decoder reads the clear code at 12 bits.
constexpr int kCodeLimit = 4095;

void CompressIndices(QgfGifState& s, std::vector<uint8_t> const& indices, int minCodeSize)
{
    PutByte(s, static_cast<unsigned>(minCodeSize));
    CodeWriter out(s);
    StringTable table;
    unsigned const clear = 1u << minCodeSize;
    unsigned const end = clear + 1;
    int size = minCodeSize + 1;
    unsigned next = end + 1;

    out.Code(clear, size);
    unsigned prefix = indices[0];
    for (size_t i = 1; i < indices.size(); i++)
    {
        unsigned k = indices[i];
        int found = table.Find(prefix, k);
        if (found >= 0)
        {
            prefix = static_cast<unsigned>(found);
            continue;
        }
        out.Code(prefix, size);
        if (next == static_cast<unsigned>(kCodeLimit))
        {
            out.Code(clear, size);
            table.Clear();
            size = minCodeSize + 1;
            next = end + 1;
        }
        else
        {
            // The decoder widens its codes once its table reaches the current code width.
            if (next == (1u << size) && size < 12) size++;
            table.Add(prefix, k, static_cast<int>(next++));
        }
        prefix = k;
    }
    out.Code(prefix, size);
    if (next == (1u << size) && size < 12) size++;
    out.Code(end, size);
    out.Finish();
}

}  // namespace

int qgf_gif_begin(QgfGifState* state, int width, int height)
{
    if (!state) return 0;
    *state = QgfGifState{};
    if (width < 1 || height < 1 || width > 65535 || height > 65535)
    {
        state->failed = true;
        return 0;
    }
    state->width = width;
    state->height = height;
    PutBytes(*state, "GIF89a", 6);
    // Logical screen: the size, no global colour table, 8 bits of colour resolution.
    PutWord(*state, static_cast<unsigned>(width));
    PutWord(*state, static_cast<unsigned>(height));
    PutByte(*state, 0x70);
    PutByte(*state, 0);
    PutByte(*state, 0);
    // The looping extension: repeat without end.
    static uint8_t const kLoop[] = {0x21, 0xff, 0x0b, 'N', 'E',  'T',  'S',  'C',  'A', 'P',
                                    'E',  '2',  '.',  '0', 0x03, 0x01, 0x00, 0x00, 0x00};
    PutBytes(*state, kLoop, sizeof kLoop);
    return state->failed ? 0 : 1;
}

int qgf_gif_frame(QgfGifState* state, uint8_t const* pixels, int centiSecondsPerFrame,
                  int maxBitDepth, int pitchInBytes)
{
    if (!state || state->failed || !state->data || !pixels) return 0;
    int const w = state->width, h = state->height;
    size_t const rowBytes = static_cast<size_t>(w) * 4;
    size_t pitch = pitchInBytes == 0 ? rowBytes : static_cast<size_t>(pitchInBytes);
    if (pitchInBytes < 0 || pitch < rowBytes) return 0;
    int delay = std::clamp(centiSecondsPerFrame, 0, 65535);
    int depthLimit = std::clamp(maxBitDepth, 1, 8);
    int const threshold = qgf_gif_alpha_threshold;
    int const red = qgf_gif_bgra_flag ? 2 : 0, blue = qgf_gif_bgra_flag ? 0 : 2;

    try
    {
        size_t const count = static_cast<size_t>(w) * static_cast<size_t>(h);
        // Every pixel as 0xRRGGBB, or the marker for a transparent one (above 24 bits).
        uint32_t const kClear = 0x1000000u;
        std::vector<uint32_t> rgb(count);
        bool anyClear = false;
        for (int y = 0; y < h; y++)
        {
            uint8_t const* row = pixels + static_cast<size_t>(y) * pitch;
            for (int x = 0; x < w; x++)
            {
                uint8_t const* p = row + static_cast<size_t>(x) * 4;
                uint32_t v = (static_cast<uint32_t>(p[red]) << 16) |
                             (static_cast<uint32_t>(p[1]) << 8) | p[blue];
                if (threshold > 0 && p[3] < threshold)
                {
                    v = kClear;
                    anyClear = true;
                }
                rgb[static_cast<size_t>(y) * w + x] = v;
            }
        }

        // The frame's colours with their pixel counts, in ascending order.
        std::vector<uint32_t> sorted(rgb);
        std::sort(sorted.begin(), sorted.end());
        std::vector<Colour> colours;
        for (size_t i = 0; i < sorted.size();)
        {
            size_t j = i;
            while (j < sorted.size() && sorted[j] == sorted[i]) j++;
            if (sorted[i] != kClear)
            {
                Colour c;
                c.rgb = sorted[i];
                c.count = static_cast<uint32_t>(std::min<size_t>(j - i, 0xffffffffu));
                colours.push_back(c);
            }
            i = j;
        }
        std::vector<uint32_t>().swap(sorted);

        int const available = (1 << depthLimit) - (anyClear ? 1 : 0);
        std::vector<Rgb> table;
        if (static_cast<int>(colours.size()) <= available)
        {
            for (Colour& c : colours)
            {
                c.entry = static_cast<int>(table.size());
                table.push_back(c.rgb);
            }
        }
        else
        {
            MedianCut(colours, available, table);
        }
        int const clearEntry = static_cast<int>(table.size());
        int entries = clearEntry + (anyClear ? 1 : 0);
        int depth = 1;
        while ((1 << depth) < entries) depth++;

        // Each pixel's table index, found by its colour in the ascending colour list.
        std::vector<uint8_t> indices(count);
        for (size_t i = 0; i < count; i++)
        {
            if (rgb[i] == kClear)
            {
                indices[i] = static_cast<uint8_t>(clearEntry);
                continue;
            }
            auto at = std::lower_bound(colours.begin(), colours.end(), rgb[i],
                                       [](Colour const& c, uint32_t v) { return c.rgb < v; });
            indices[i] = static_cast<uint8_t>(at->entry);
        }
        std::vector<uint32_t>().swap(rgb);

        // Graphic control: disposal (restore to background when the frame has clear pixels,
        // else leave in place), the transparency flag, the delay and the clear index.
        PutByte(*state, 0x21);
        PutByte(*state, 0xf9);
        PutByte(*state, 4);
        PutByte(*state, anyClear ? (2u << 2) | 1u : (1u << 2));
        PutWord(*state, static_cast<unsigned>(delay));
        PutByte(*state, anyClear ? static_cast<unsigned>(clearEntry) : 0u);
        PutByte(*state, 0);
        // Image descriptor: the whole screen, a local colour table of 2^depth entries.
        PutByte(*state, 0x2c);
        PutWord(*state, 0);
        PutWord(*state, 0);
        PutWord(*state, static_cast<unsigned>(w));
        PutWord(*state, static_cast<unsigned>(h));
        PutByte(*state, 0x80u | static_cast<unsigned>(depth - 1));
        for (int i = 0; i < (1 << depth); i++)
        {
            Rgb c = i < static_cast<int>(table.size()) ? table[static_cast<size_t>(i)] : 0u;
            PutByte(*state, c >> 16);
            PutByte(*state, c >> 8);
            PutByte(*state, c);
        }
        CompressIndices(*state, indices, depth < 2 ? 2 : depth);
        if (state->failed) return 0;
        return 1;
    }
    catch (std::bad_alloc const&)
    {
        std::free(state->data);
        state->data = nullptr;
        state->size = state->capacity = 0;
        state->failed = true;
        return 0;
    }
}

QgfGifResult qgf_gif_end(QgfGifState* state)
{
    QgfGifResult result;
    if (!state) return result;
    if (!state->failed && state->data)
    {
        PutByte(*state, 0x3b);
        if (!state->failed)
        {
            result.data = state->data;
            result.dataSize = state->size;
            state->data = nullptr;
        }
    }
    std::free(state->data);
    *state = QgfGifState{};
    return result;
}

void qgf_gif_free(QgfGifResult result)
{
    std::free(result.data);
}

namespace
{

// The temporary file's name beside the path (malloc).
char* PartName(char const* path)
{
    size_t const n = std::strlen(path);
    char* part = static_cast<char*>(std::malloc(n + 6));
    if (part)
    {
        std::memcpy(part, path, n);
        std::memcpy(part + n, ".part", 6);
    }
    return part;
}

// Writes what the state holds to its file and empties it; a short write fails the writer.
void FlushToFile(QgfGifState& s)
{
    if (s.failed || !s.file) return;
    if (s.size > 0 && std::fwrite(s.data, 1, s.size, static_cast<FILE*>(s.file)) != s.size)
        s.failed = true;
    s.size = 0;
}

// Closes the file, puts it in place when everything was written, removes it otherwise, and
// empties the state; true when the file is in place.
bool CloseFile(QgfGifState& s)
{
    bool placed = false;
    char* part = s.path ? PartName(s.path) : nullptr;
    if (s.file)
    {
        bool closed = std::fclose(static_cast<FILE*>(s.file)) == 0;
        if (part)
        {
            placed = closed && !s.failed && std::rename(part, s.path) == 0;
            if (!placed) std::remove(part);
        }
    }
    std::free(part);
    std::free(s.path);
    std::free(s.data);
    s = QgfGifState{};
    return placed;
}

}  // namespace

int qgf_gif_begin_to_file(QgfGifState* state, char const* path, int width, int height)
{
    if (!state) return 0;
    if (!qgf_gif_begin(state, width, height) || !path)
    {
        CloseFile(*state);
        state->failed = true;
        return 0;
    }
    state->path = static_cast<char*>(std::malloc(std::strlen(path) + 1));
    char* part = PartName(path);
    if (state->path && part)
    {
        std::strcpy(state->path, path);
        state->file = std::fopen(part, "wb");
    }
    std::free(part);
    if (!state->file)
    {
        CloseFile(*state);
        state->failed = true;
        return 0;
    }
    FlushToFile(*state);
    return state->failed ? 0 : 1;
}

int qgf_gif_frame_to_file(QgfGifState* state, uint8_t const* pixels, int centiSecondsPerFrame,
                          int maxBitDepth, int pitchInBytes)
{
    if (!state || !state->file) return 0;
    int made = qgf_gif_frame(state, pixels, centiSecondsPerFrame, maxBitDepth, pitchInBytes);
    FlushToFile(*state);
    return made && !state->failed ? 1 : 0;
}

int qgf_gif_end_to_file(QgfGifState* state)
{
    if (!state) return 0;
    if (!state->file)
    {
        CloseFile(*state);
        return 0;
    }
    if (!state->failed && state->data)
    {
        PutByte(*state, 0x3b);
        FlushToFile(*state);
    }
    else
    {
        state->failed = true;
    }
    return CloseFile(*state) ? 1 : 0;
}
