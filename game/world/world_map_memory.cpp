// What the in-game map remembers of the level, per cell: mapBytes (seen terrain and the robot's
// path) and markers (a tube seen there, and the symbol of an object on the cell). Both rule sets
// reveal a window around the robot when it enters a new cell; the current rules also refresh a
// larger window around it every tick, so the map shows changes near the robot.
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "game/items/pickup.h"
#include "game/robot/robot.h"
#include "game/teleporters/teleporter_pad.h"
#include "game/world/block_codes.h"
#include "game/world/game_state.h"
#include "game/world/player.h"
#include "game/world/world.h"

namespace
{

constexpr uint8_t kSeen = 99;      // 'c': seen, empty
constexpr uint8_t kSeenOld = 67;   // 'C': the same, as old saves hold it
constexpr uint8_t kVisited = 255;  // empty and on the robot's path
static_assert(kVisited == 0xff, "a kept visited mark is or-ed into the map value as all ones");
constexpr uint8_t kSpecialGoo = 98;

// The symbol of a pickup not yet taken: 10 for kind 8, 11 for kind 7, 12 for kind 9, else 13.
int PickupMarker(Player* p)
{
    Pickup* pickup = static_cast<Pickup*>(p);
    if (pickup->collected) return 0;
    switch (pickup->kind)
    {
    case 8: return 10;
    case 7: return 11;
    case 9: return 12;
    default: return 13;
    }
}

// Goo's map value by its tile index: special goo for 235 to 281.
int GooValue(uint32_t word)
{
    int tile = static_cast<int>((word & Cell::kTileIndex) >> Cell::kTileIndexShift);
    return tile >= 235 && tile <= 281 ? static_cast<int>(kSpecialGoo) : static_cast<int>(kBlockGoo);
}

// Clears bits 0-6 of n bytes, eight at a time where it can.
void KeepTopBits(uint8_t* bytes, size_t n)
{
    constexpr uint64_t kTopBits = 0x8080808080808080ull;
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        word &= kTopBits;
        std::memcpy(bytes + i, &word, sizeof word);
    }
    for (; i < n; i++) bytes[i] &= 0x80;
}

// What a cell's block code makes of its map byte, looked up by code (goo aside): the map value,
// and whether it replaces a visited mark (a seen, empty cell keeps the robot's path; a gate's
// bottom half always shows).
struct CodeRule
{
    uint8_t value;
    uint8_t keepVisited;  // 0xff where a visited mark stays, else 0
};

#if defined(__SSE2__)
// The refresh of sixteen cells in a row that share one block code other than goo (a stretch of
// air or wall, the common case), all under that code's rule at once. False, with nothing
// written, when their codes differ or are goo's.
inline bool RefreshUniform(uint32_t const* words, uint8_t* map, CodeRule const* rules)
{
    int const code = static_cast<int>(words[0] & Cell::kBlockCode);
    if (code == kBlockGoo) return false;
    __m128i const codeBits = _mm_set1_epi32(static_cast<int>(Cell::kBlockCode));
    __m128i const first = _mm_set1_epi32(code);
    auto same = [&](int k) {
        __m128i const four = _mm_loadu_si128(reinterpret_cast<__m128i const*>(words + k));
        return _mm_cmpeq_epi32(_mm_and_si128(four, codeBits), first);
    };
    __m128i const all =
        _mm_and_si128(_mm_and_si128(same(0), same(4)), _mm_and_si128(same(8), same(12)));
    if (_mm_movemask_epi8(all) != 0xffff) return false;
    CodeRule const rule = rules[code];
    __m128i const before = _mm_loadu_si128(reinterpret_cast<__m128i const*>(map));
    __m128i const visited = _mm_cmpeq_epi8(before, _mm_set1_epi8(static_cast<char>(kVisited)));
    __m128i const keep = _mm_set1_epi8(static_cast<char>(rule.keepVisited));
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(map),
        _mm_or_si128(_mm_set1_epi8(static_cast<char>(rule.value)), _mm_and_si128(keep, visited)));
    return true;
}
#endif

}  // namespace

int World::FixMe(int code)
{
    if (gNoFixing) return code;
    switch (code)
    {
    case kBlockEmpty:
    case kBlockMusic1:
    case kBlockMusic2:
    case kBlockMusic3: return kSeen;
    case kBlockRedGateBottom: return kBlockRedGateTop;
    case kBlockGreenGateBottom: return kBlockGreenGateTop;
    case kBlockBlueGateBottom: return kBlockBlueGateTop;
    default: return code;
    }
}

uint8_t* World::GetMapPtr(int col, int row)
{
    if (!IsInsideGrid(col, row)) return nullptr;
    size_t i = CellIndex(col, row);
    return i < mapBytes.size() ? &mapBytes[i] : nullptr;
}

bool World::InMapWindow(int col, int row) const
{
    if (!robot) return false;
    IPoint r = WorldToGrid(robot->position);
    long long dx = static_cast<long long>(col) - r.x;
    long long dy = static_cast<long long>(row) - r.y;
    return dx >= -17 && dx <= 17 && dy >= -10 && dy <= 10;
}

int World::IsMapMarkable(int col, int row) const
{
    if (!IsInsideGrid(col, row) || cells.empty()) return FixMe(0);
    uint32_t word = cells[CellIndex(col, row)];
    int code = static_cast<int>(word & Cell::kBlockCode);
    if (code == kBlockGoo) return GooValue(word);
    return FixMe(code);
}

namespace
{

// The symbol a kind draws on the map: a fixed one, kByObject for the kinds whose symbol depends on
// the object (telepads, pickups), or 0 for none.
constexpr int kByObject = -1;
constexpr int KindSymbol(int typeId)
{
    switch (typeId)
    {
    case kTypeWumble: return 1;
    case kTypeComputron:
    case kTypeTelematic: return 2;
    case kTypeTelepad: return kByObject;
    case kTypeTelematicSlot: return 7;
    case kTypeLever:
    case kTypeRadio:
    case kTypeCrateButton: return 8;
    case kTypeComputer: return 9;
    case kTypePickup: return kByObject;
    default: return 0;
    }
}

// The kinds that may draw a symbol, one bit per type id (every such id is below 64).
constexpr uint64_t kMarkingKinds = [] {
    uint64_t kinds = 0;
    for (int typeId = 0; typeId < 64; typeId++)
        if (KindSymbol(typeId) != 0) kinds |= uint64_t{1} << typeId;
    return kinds;
}();
static_assert(KindSymbol(64) == 0 && KindSymbol(kTypePickup) != 0);

// 1 when objects of this kind may draw a symbol, else 0, without a branch.
inline unsigned MayMark(int32_t typeId)
{
    uint32_t const t = static_cast<uint32_t>(typeId);
    return t < 64 ? static_cast<unsigned>((kMarkingKinds >> t) & 1u) : 0u;
}

}  // namespace

int World::MapMarker(Player* p)
{
    if (!p) return 0;
    int symbol = KindSymbol(p->typeId);
    if (symbol != kByObject) return symbol;
    if (p->typeId == kTypeTelepad)
        // 3 + the side its tube leaves by: 3 down, 4 up, 5 right, 6 left.
        return 3 + (static_cast<Telepad*>(p)->exitSide & 3);
    return PickupMarker(p);
}

void World::RevealMap(IPoint cell)
{
    if (IsInsideGrid(cell.x, cell.y) && !mapBytes.empty())
    {
        uint8_t& here = mapBytes[CellIndex(cell.x, cell.y)];
        if (here == kVisited) return;
        if (here == kSeen || here == kSeenOld) here = kVisited;
    }
    // The window of 15 x 11 cells around the cell, cut to the grid. Each cell's map byte comes
    // from its own word alone.
    int64_t const x0 = std::max<int64_t>(int64_t{cell.x} - 7, 0);
    int64_t const x1 = std::min<int64_t>(int64_t{cell.x} + 7, int64_t{gridWidth} - 1);
    int64_t const y0 = std::max<int64_t>(int64_t{cell.y} - 5, 0);
    int64_t const y1 = std::min<int64_t>(int64_t{cell.y} + 5, int64_t{gridHeight} - 1);
    for (int64_t x = x0; x <= x1; x++)
    {
        for (int64_t y = y0; y <= y1; y++)
        {
            size_t const i = CellIndex(static_cast<int>(x), static_cast<int>(y));
            if (i >= mapBytes.size() || mapBytes[i] != 0) continue;
            uint8_t* map = &mapBytes[i];
            uint32_t word = cells[i];
            int code = static_cast<int>(word & Cell::kBlockCode);
            if (code == kBlockGoo)
                *map = static_cast<uint8_t>(GooValue(word));
            else if (!gNoFixing)
                *map = static_cast<uint8_t>(FixMe(code));
            else if (code != 0)
                *map = static_cast<uint8_t>(code);
        }
    }
}

void World::UpdateMapMemory()
{
    if (!robot) return;
    size_t n = static_cast<size_t>(gridWidth) * static_cast<size_t>(gridHeight);
    if (markers.size() != n || mapBytes.size() != n || cells.size() != n) return;
    IPoint r = WorldToGrid(robot->position);
    if (r.x == INT_MIN || r.y == INT_MIN) return;
    int c0 = std::max(r.x - 17, 0);
    int c1 = std::min(gridWidth - 1, r.x + 17);
    int r0 = std::max(r.y - 10, 0);
    int r1 = std::min(gridHeight - 1, r.y + 10);
    bool haveTubes = tubes.size() == n;
    static thread_local CodeRule rules[Cell::kBlockCode + 1];
    static thread_local int rulesFixing = -1;
    if (rulesFixing != (gNoFixing ? 0 : 1))
    {
        rulesFixing = gNoFixing ? 0 : 1;
        for (int code = 0; code <= static_cast<int>(Cell::kBlockCode); code++)
        {
            int m = FixMe(code);
            bool gateHalf = code == kBlockRedGateBottom || code == kBlockGreenGateBottom ||
                            code == kBlockBlueGateBottom;
            bool overVisited = gateHalf || !(m == kSeen || m == kSeenOld);
            rules[code] = {static_cast<uint8_t>(m), static_cast<uint8_t>(overVisited ? 0 : 0xff)};
        }
    }
    // Plain pointers: the byte stores below could otherwise alias the vectors' own fields, and
    // the compiler would reload them for every cell.
    uint32_t const* const cellWords = cells.data();
    uint8_t* const mapData = mapBytes.data();
    uint8_t* const markerData = markers.data();
    int8_t const* const tubeData = haveTubes ? tubes.data() : nullptr;
    CodeRule const* const codeRules = rules;
    for (int row = r0; row <= r1 && c0 <= c1; row++)
    {
        size_t const first = CellIndex(c0, row);
        size_t const last = CellIndex(c1, row);
        auto refresh = [&](size_t i) {
            uint32_t word = cellWords[i];
            int code = static_cast<int>(word & Cell::kBlockCode);
            uint8_t& map = mapData[i];
            if (code == kBlockGoo)
            {
                map = static_cast<uint8_t>(GooValue(word));
            }
            else
            {
                // Chosen by masks, without a branch: a kept visited mark is all ones, so or-ing
                // the mask into the value gives it back.
                CodeRule const rule = codeRules[code];
                uint8_t const visited = static_cast<uint8_t>(-static_cast<int>(map == kVisited));
                map = static_cast<uint8_t>(rule.value | (rule.keepVisited & visited));
            }
        };
#if defined(__SSE2__)
        // Sixteen at a time where they share a code. A row's last sixteen may overlap the ones
        // before, which is harmless: no value is a visited mark, so a refreshed byte refreshes to
        // itself.
        if (last - first + 1 >= 16)
        {
            for (size_t i = first;; i += 16)
            {
                size_t const at = std::min(i, last + 1 - 16);
                if (!RefreshUniform(cellWords + at, mapData + at, codeRules))
                    for (size_t k = at; k < at + 16; k++) refresh(k);
                if (at + 16 > last) break;
            }
        }
        else
#endif
            for (size_t i = first; i <= last; i++) refresh(i);
        // A marker keeps its seen-tube bit, gains it over a tube and loses its object symbol.
        if (tubeData)
            for (size_t i = first; i <= last; i++)
            {
                uint8_t tube = static_cast<uint8_t>(tubeData[i]);
                bool tubeSeen = tube >= 1 && tube <= 63;
                markerData[i] =
                    static_cast<uint8_t>((markerData[i] & 0x80) | (tubeSeen ? 0x80 : 0));
            }
        else
            KeepTopBits(markerData + first, last - first + 1);
    }
    // The objects' symbols, in list order: the parked objects, then the live ones. Most objects
    // draw none, and their memory is often cold (nothing else reads the parked ones this tick),
    // so first only their kinds are read, in a loop that doesn't branch on them and so has many
    // of those reads in flight at once; then the few that may draw a symbol are marked.
    static thread_local std::vector<Player*> candidates;
    size_t const listed =
        static_cast<size_t>(pausedObjects.GetCount()) + static_cast<size_t>(objects.GetCount());
    if (candidates.size() < listed) candidates.resize(listed);
    Player** const kept = candidates.data();
    size_t count = 0;
    for (Player* p : pausedObjects)
        if (p)
        {
            kept[count] = p;
            count += MayMark(p->typeId);
        }
    for (Object* o : objects)
        if (o)
        {
            Player* p = static_cast<Player*>(o);
            kept[count] = p;
            count += MayMark(p->typeId);
        }
    for (size_t k = 0; k < count; k++)
    {
        Player* p = kept[k];
        int symbol = MapMarker(p);
        if (symbol == 0 || p->IsKilled()) continue;
        IPoint cell = WorldToGrid(p->position);
        if (cell.x < c0 || cell.x > c1 || cell.y < r0 || cell.y > r1) continue;
        uint8_t& marker = markerData[CellIndex(cell.x, cell.y)];
        marker = static_cast<uint8_t>((marker & 0x80) | (symbol & 0x7f));
    }
}
