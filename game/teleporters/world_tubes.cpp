// Reading the tubes back: FollowTubes floods from every hub along connected tube pieces and
// touching teleporter objects, and World::SwitchOffBrokenTeleporters checks the links stored in
// the objects against that reading, switching off for good every hub whose system disagrees.
//
// Tube bytes and cells come from level files: every byte is range-checked before it indexes the
// openings table, and every cell before it indexes a layer.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "game/teleporters/teleporter_pad.h"
#include "game/teleporters/teleporter_slot.h"
#include "game/teleporters/teleporter_telematic.h"
#include "game/teleporters/teleporter_tubes.h"
#include "game/world/block_codes.h"
#include "game/world/player.h"
#include "game/world/world.h"

namespace
{

// The four sides in search order: the side's bit, the step to the neighbour and the bit of the
// side facing back.
struct Side
{
    int bit;
    int dx;
    int dy;
    int opposite;
};
constexpr Side kSides[4] = {{Tube::kLeft, -1, 0, Tube::kRight},
                            {Tube::kRight, 1, 0, Tube::kLeft},
                            {Tube::kUp, 0, -1, Tube::kDown},
                            {Tube::kDown, 0, 1, Tube::kUp}};

// Opening bits of the tube bytes 0 to 11.
constexpr int kOpenings[12] = {0, 15, 3, 12, 10, 9, 5, 6, 11, 7, 13, 14};

}  // namespace

// Any byte outside 0 to kLastPiece counts as closed on all sides. The lower bound matters where
// char is signed: a level byte of 200 then arrives here as a negative number.
int Tube::Openings(int byte)
{
    return byte >= 0 && byte <= kLastPiece ? kOpenings[byte] : 0;
}

// Pieces 3 and 4 give bytes 5 and 4, so the result is not simply the piece plus one. Numbers
// outside 1 to 6, zero included, fall back to byte 1, whose openings value is 15.
int8_t Tube::ByteOfPiece(int piece)
{
    static constexpr int8_t kBytes[7] = {1, 2, 3, 5, 4, 6, 7};
    return piece >= 1 && piece <= 6 ? kBytes[piece] : 1;
}

// Runs one flood per hub, collecting the cells and nodes it reaches, then settles each node's hub
// from those lists and last finds the side on which each pad is joined. hubOf ends as a node
// index, -1 for a node no hub reaches, or -2 where hubs run into each other. padSide stays -1 for
// everything but joined pads.
void FollowTubes(int width, int height, const char* tubes, const std::vector<TubeNode>& nodes,
                 TubeJoins& joins)
{
    int const count = static_cast<int>(nodes.size());
    joins.hubOf.assign(nodes.size(), -1);
    joins.padSide.assign(nodes.size(), -1);
    joins.clash = false;
    if (width <= 0 || height <= 0)
    {
        // No grid: every node is outside it; hubs still name themselves.
        for (int v = 0; v < count; v++)
            if (nodes[v].kind == TubeNode::kHub) joins.hubOf[v] = v;
        return;
    }
    size_t const cellCount = static_cast<size_t>(width) * static_cast<size_t>(height);
    auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < width && y < height; };
    auto index = [&](int x, int y) { return static_cast<size_t>(y) * width + x; };
    // A null tube layer reads as no tubes at all; nodes that touch can still join.
    auto openings = [&](size_t c) { return tubes ? Tube::Openings(tubes[c]) : 0; };

    std::vector<int> nodeAt(cellCount, -1);
    // Nodes off the grid get no cell, so no flood reaches them. If two nodes share a cell, the
    // later one wins.
    for (int v = 0; v < count; v++)
        if (inside(nodes[v].x, nodes[v].y)) nodeAt[index(nodes[v].x, nodes[v].y)] = v;
    // Holds the last hub whose flood touched the cell. Stamping with the hub's index starts each
    // flood fresh without clearing the array.
    std::vector<int> seenBy(cellCount, -1);
    std::vector<std::vector<int>> reach(nodes.size());
    std::vector<std::vector<size_t>> cells(nodes.size());
    std::vector<bool> clashed(nodes.size(), false);

    std::vector<size_t> stack;
    struct Candidate
    {
        int x;
        int y;
    };
    std::vector<Candidate> candidates;
    for (int s = 0; s < count; s++)
    {
        TubeNode const& hub = nodes[s];
        if (hub.kind != TubeNode::kHub || !inside(hub.x, hub.y)) continue;
        size_t start = index(hub.x, hub.y);
        stack.assign(1, start);
        cells[s].push_back(start);
        seenBy[start] = s;
        while (!stack.empty())
        {
            size_t c = stack.back();
            stack.pop_back();
            int cx = static_cast<int>(c % static_cast<size_t>(width));
            int cy = static_cast<int>(c / static_cast<size_t>(width));
            int k = nodeAt[c];
            int open = openings(c);
            candidates.clear();
            for (Side const& side : kSides)
            {
                int nx = cx + side.dx;
                int ny = cy + side.dy;
                if (!inside(nx, ny)) continue;
                size_t n = index(nx, ny);
                int m = nodeAt[n];
                bool backOpen = (openings(n) & side.opposite) != 0;
                // Leaving a tube cell needs its own opening on that side, plus a node there or a
                // tube opening back. Leaving a node looks only at the neighbouring tube's opening;
                // the tube byte under the node is ignored. Between touching nodes, a slot passes
                // to any kind, a hub to slots and pads, and a pad to none, so two hubs side by
                // side do not clash by touching alone.
                bool take;
                if (k < 0)
                    take = (open & side.bit) != 0 && (m >= 0 || backOpen);
                else if (m < 0)
                    take = backOpen;
                else
                    take = nodes[k].kind == TubeNode::kSlot ||
                           (nodes[k].kind == TubeNode::kHub && nodes[m].kind != TubeNode::kHub);
                if (take) candidates.push_back(Candidate{nx, ny});
            }
            for (Candidate const& candidate : candidates)
            {
                size_t n = index(candidate.x, candidate.y);
                if (seenBy[n] == s) continue;
                seenBy[n] = s;
                cells[s].push_back(n);
                int m = nodeAt[n];
                // The other hub is not pushed, so the flood stops there. Both are marked at once
                // because the way back may be closed: hub A touching a pad that leads by tube to
                // hub B reaches B, while B's flood ends at the pad.
                if (m >= 0 && nodes[m].kind == TubeNode::kHub)
                {
                    clashed[m] = true;
                    clashed[s] = true;
                    continue;
                }
                if (m >= 0) reach[m].push_back(s);
                stack.push_back(n);
            }
        }
    }

    for (int v = 0; v < count; v++)
        if (clashed[v]) joins.clash = true;

    for (int v = 0; v < count; v++)
    {
        TubeNode const& node = nodes[v];
        if (node.kind == TubeNode::kHub)
        {
            joins.hubOf[v] = clashed[v] ? -2 : v;
            continue;
        }
        std::vector<int>& hubs = reach[v];
        std::sort(hubs.begin(), hubs.end());
        hubs.erase(std::unique(hubs.begin(), hubs.end()), hubs.end());
        if (hubs.empty()) continue;
        bool anyClashed = false;
        for (int h : hubs)
            if (clashed[h]) anyClashed = true;
        // One clashed hub is enough to leave the node undecided, even when a hub without a clash
        // reaches it too.
        if (anyClashed)
        {
            joins.hubOf[v] = -2;
            continue;
        }
        // Several hubs can reach a node without a clash, because a pad does not lead on into a hub
        // beside it. The nearest wins, then the smaller x, then the smaller y: for a pad at (5,5)
        // between hubs at (4,5) and (6,5) both squared distances are 1, and (4,5) is taken.
        int best = -1;
        long long bestDistance = 0;
        for (int h : hubs)
        {
            long long dx = static_cast<long long>(nodes[h].x) - node.x;
            long long dy = static_cast<long long>(nodes[h].y) - node.y;
            long long d = dx * dx + dy * dy;
            bool better =
                best < 0 || d < bestDistance ||
                (d == bestDistance && (nodes[h].x < nodes[best].x || (nodes[h].x == nodes[best].x &&
                                                                      nodes[h].y < nodes[best].y)));
            if (better)
            {
                best = h;
                bestDistance = d;
            }
        }
        joins.hubOf[v] = best;
    }

    // The side each joined pad's connection leaves it, from the cells its hub's flood reached.
    // The sides in the order tried: up, left, right, down, with their side values and the
    // opening a tube in that neighbour needs toward the pad.
    struct PadSide
    {
        int dx;
        int dy;
        int value;
        int towardPad;
    };
    static constexpr PadSide kPadSides[4] = {{0, -1, 1, Tube::kDown},
                                             {-1, 0, 3, Tube::kRight},
                                             {1, 0, 2, Tube::kLeft},
                                             {0, 1, 0, Tube::kUp}};
    std::vector<int> reachedBy(cellCount, -1);
    for (int x = 0; x < count; x++)
    {
        if (nodes[x].kind != TubeNode::kHub || joins.hubOf[x] != x) continue;
        bool hasPads = false;
        for (int w = 0; w < count; w++)
            if (nodes[w].kind == TubeNode::kPad && joins.hubOf[w] == x) hasPads = true;
        if (!hasPads) continue;
        // A cell can belong to several floods, so the stamps are renewed for this hub just before
        // its own pads are looked at.
        for (size_t c : cells[x]) reachedBy[c] = x;
        for (int w = 0; w < count; w++)
        {
            TubeNode const& pad = nodes[w];
            if (pad.kind != TubeNode::kPad || joins.hubOf[w] != x) continue;
            int side = -1;
            // All four sides are tried for one kind of contact before the next: the hub itself,
            // then a tube opening toward the pad, then a slot. With a slot above and a fitting
            // tube below, the pad gets 0 for down, although up is tried first.
            for (int group = 0; group < 3 && side < 0; group++)
            {
                for (PadSide const& ps : kPadSides)
                {
                    int nx = pad.x + ps.dx;
                    int ny = pad.y + ps.dy;
                    if (!inside(nx, ny)) continue;
                    size_t n = index(nx, ny);
                    int m = nodeAt[n];
                    bool holds;
                    if (group == 0)
                        holds = nx == nodes[x].x && ny == nodes[x].y;
                    else if (group == 1)
                        holds = m < 0 && (openings(n) & ps.towardPad) != 0 && reachedBy[n] == x;
                    else
                        holds = m >= 0 && nodes[m].kind == TubeNode::kSlot && reachedBy[n] == x;
                    if (holds)
                    {
                        side = ps.value;
                        break;
                    }
                }
            }
            joins.padSide[w] = side;
        }
    }
}

// Builds nodes from the objects, has FollowTubes read the tubes and compares the result with the
// hub cells stored in slots and pads, the hubs' pad lists and their slot counts. Marks are
// gathered first and applied at the end, so the order of the objects does not change the verdict.
// Below physics version 2 nothing is checked.
int World::SwitchOffBrokenTeleporters()
{
    brokenTeleporters = 0;
    if (physicsVersion < 2) return 0;

    // One node per cell: the first hub, slot or pad of the main list standing on it. The nodes
    // are found by cell through a table of the few cells that have one (a table of every cell
    // would cost a large level's load more than the rest of this check).
    std::vector<TubeNode> nodes;
    std::vector<Player*> owners;
    std::unordered_map<size_t, int> nodeOfCell;
    for (int i = 0; i < objects.GetCount(); i++)
    {
        Player* p = static_cast<Player*>(objects[i]);
        if (p->typeId < kTypeTelematic || p->typeId > kTypeTelepad) continue;
        IPoint cell = WorldToGrid(p->position);
        if (!IsInsideGrid(cell.x, cell.y)) continue;
        auto [found, added] =
            nodeOfCell.try_emplace(CellIndex(cell.x, cell.y), static_cast<int>(nodes.size()));
        if (!added) continue;
        // Type ids 14, 15 and 16 become kinds 0, 1 and 2, so kHub, kSlot and kPad must keep that
        // order: the casts of owners below rely on it. owners grows in step, so one index serves
        // both vectors.
        nodes.push_back(TubeNode{cell.x, cell.y, static_cast<uint8_t>(p->typeId - kTypeTelematic)});
        owners.push_back(p);
    }
    if (nodes.empty()) return 0;

    TubeJoins joins;
    FollowTubes(gridWidth, gridHeight, reinterpret_cast<const char*>(TubeLayer()), nodes, joins);
    int const count = static_cast<int>(nodes.size());

    auto nodeAt = [&](IPoint cell) {
        auto found = nodeOfCell.find(CellIndex(cell.x, cell.y));
        return found == nodeOfCell.end() ? -1 : found->second;
    };
    // Gives -1 unless a hub really stands on the cell, so a stored link to an empty cell, a slot
    // or a pad counts as no link.
    auto hubNodeAt = [&](IPoint cell) {
        if (!IsInsideGrid(cell.x, cell.y)) return -1;
        int k = nodeAt(cell);
        return k >= 0 && nodes[k].kind == TubeNode::kHub ? k : -1;
    };

    // The hub whose pad list names the pad on this node's cell, matched by position; if two hubs
    // list it, the later one stays.
    std::vector<int> listedBy(nodes.size(), -1);
    for (int i = 0; i < count; i++)
    {
        if (nodes[i].kind != TubeNode::kHub) continue;
        for (Telepad* pad : static_cast<Telematic*>(owners[i])->telepads)
        {
            IPoint cell = WorldToGrid(pad->position);
            if (!IsInsideGrid(cell.x, cell.y)) continue;
            int k = nodeAt(cell);
            if (k >= 0) listedBy[k] = i;
        }
    }

    std::vector<bool> bad(nodes.size(), false);
    std::vector<int> slotCount(nodes.size(), 0);
    auto mark = [&](int k) {
        if (k >= 0) bad[k] = true;
    };
    for (int i = 0; i < count; i++)
    {
        int p = joins.hubOf[i];
        TubeNode const& node = nodes[i];
        if (node.kind == TubeNode::kHub)
        {
            if (p == -2) bad[i] = true;
            continue;
        }
        // Hubs in a clash mark themselves, so their slots and pads need no comparing.
        if (p == -2) continue;
        IPoint hubCell = node.kind == TubeNode::kSlot
                             ? static_cast<Telematic_Slot*>(owners[i])->hubCell
                             : static_cast<Telepad*>(owners[i])->hubCell;
        int stored = hubNodeAt(hubCell);
        // (0,0) also stands for no link, so a hub on that cell counts as stored only if the tubes
        // lead to it too.
        if (hubCell.x == 0 && hubCell.y == 0 && stored != p) stored = -1;
        if (node.kind == TubeNode::kSlot)
        {
            if (p != stored)
            {
                mark(p);
                mark(stored);
            }
            // Slots are counted for the hub the tubes lead to, whatever cell they store.
            if (p >= 0) slotCount[p] += 1;
            continue;
        }
        int l = listedBy[i];
        if (p == -1)
        {
            // A pad without tubes to a hub marks hubs only when it stores one; if it stores none,
            // being listed by a hub has no effect.
            if (stored >= 0)
            {
                mark(stored);
                mark(l);
            }
        }
        else if (p != stored || p != l)
        {
            // Tubes, pad and pad list must all name the same hub. With 0 by the tubes, 0 stored
            // and 2 listing the pad, hubs 0 and 2 are both marked.
            mark(p);
            mark(l);
            mark(stored);
        }
    }
    // Has to wait until all slots are counted. Too many is as wrong as too few: a hub needing 3
    // slots is marked at 2 and at 4.
    for (int i = 0; i < count; i++)
        if (nodes[i].kind == TubeNode::kHub &&
            static_cast<Telematic*>(owners[i])->slotsNeeded != slotCount[i])
            bad[i] = true;

    for (int i = 0; i < count; i++)
    {
        if (!bad[i] || nodes[i].kind != TubeNode::kHub) continue;
        Telematic* hub = static_cast<Telematic*>(owners[i]);
        hub->on = false;
        hub->broken = true;
        brokenTeleporters += 1;
    }
    for (int i = 0; i < count; i++)
    {
        if (nodes[i].kind != TubeNode::kPad) continue;
        Telepad* pad = static_cast<Telepad*>(owners[i]);
        if (pad->hubCell.x == 0 && pad->hubCell.y == 0) continue;
        // Pads lose power with the hub they store, not with the one the tubes lead to.
        int k = hubNodeAt(pad->hubCell);
        if (k >= 0 && bad[k]) pad->powered = false;
    }
    return brokenTeleporters;
}
