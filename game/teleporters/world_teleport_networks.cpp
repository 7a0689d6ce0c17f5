// Teleporter networks: joining every crystal slot and pad of a level to its hub and laying the
// tubes between them. Physics 1 (ConnectTeleporters) routes every slot and pad on its own to its
// nearest hub, and tubes of different hubs may share cells. Physics 2 (ConnectTeleporters2)
// commits routes shortest first, keeps the cells of different hubs' systems apart, reads the
// finished tubes back with FollowTubes and verifies the stored links.
//
// Runs once per level load, after the level's objects are placed. Tubes run only through
// non-empty cells. Every cell is range-checked before it indexes the grid or the tube layer.
#include <algorithm>
#include <vector>

#include "engine/zarn_math.h"
#include "game/teleporters/pathfinder.h"
#include "game/teleporters/teleporter_pad.h"
#include "game/teleporters/teleporter_slot.h"
#include "game/teleporters/teleporter_telematic.h"
#include "game/teleporters/teleporter_tubes.h"
#include "game/world/block_codes.h"
#include "game/world/player.h"
#include "game/world/world.h"

namespace
{

Player* ObjectAt(World& world, int i)
{
    return static_cast<Player*>(world.objects[i]);
}

bool IsSlotOrPad(Player const* p)
{
    return p->typeId == kTypeTelematicSlot || p->typeId == kTypeTelepad;
}

// The hub of the main list nearest to the object; of equally near hubs the first. Null when the
// list holds no hub.
Telematic* NearestHub(World& world, Player const* o)
{
    Telematic* best = nullptr;
    // Measured in world units, not cells; the start value only has to exceed any distance in a
    // level.
    float bestDistance = 10000000.0f;
    for (int i = 0; i < world.objects.GetCount(); i++)
    {
        Player* p = ObjectAt(world, i);
        if (p->typeId != kTypeTelematic) continue;
        float d = gMath.Distance(o->position.x, o->position.y, p->position.x, p->position.y);
        if (d < bestDistance)
        {
            bestDistance = d;
            best = static_cast<Telematic*>(p);
        }
    }
    return best;
}

// The side of the pad cell p where a route whose first cell is f leaves it: 0 down, 1 up,
// 2 right, 3 left.
int ExitSide(IPoint f, IPoint p)
{
    // Rows grow downwards. From a pad at (5,6), a first cell of (4,6) gives 3 and one of (5,7)
    // gives 0; a first cell equal to the pad's own gives 1.
    if (f.x == p.x) return f.y <= p.y ? 1 : 0;
    return f.x < p.x ? 3 : 2;
}

// The router's rectangle around an object cell and its hub cell, one cell of margin.
struct LocalGrid
{
    IPoint origin;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> cells;

    // The margin lets a route step one cell around the box, but no detour wider than that can be
    // found. For p (5,5) and h (8,3) the origin is (4,2) and the size 6 x 5, so p is local (1,3)
    // and h local (4,1).
    LocalGrid(IPoint p, IPoint h)
    {
        origin = IPoint(std::min(p.x, h.x) - 1, std::min(p.y, h.y) - 1);
        width = std::abs(p.x - h.x) + 3;
        height = std::abs(p.y - h.y) + 3;
        cells.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    }
    // Marks every local cell for which blocked(world column, world row) holds.
    template <class F>
    void Fill(F blocked)
    {
        // The margin can lie outside the world grid, so blocked must cope with such cells.
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                cells[static_cast<size_t>(y) * width + x] =
                    blocked(origin.x + x, origin.y + y) ? 1 : 0;
    }
    // Runs the router from p to h; on success the route in world cells.
    bool Route(Pathfinder& finder, IPoint p, IPoint h, std::vector<RouteCell>& out)
    {
        // The finder is shared between routes, so its state is set up anew for each one. It
        // borrows cells by pointer, which holds good just as long as this LocalGrid lives. On
        // failure out is left empty.
        finder.Reset();
        finder.width = width;
        finder.height = height;
        finder.blocked = cells.data();
        finder.cost.assign(cells.size(), 0xffffffffu);
        out.clear();
        if (!finder.Go(p.x - origin.x, p.y - origin.y, h.x - origin.x, h.y - origin.y))
            return false;
        out = finder.route;
        for (RouteCell& c : out)
        {
            c.x += origin.x;
            c.y += origin.y;
        }
        return true;
    }
};

// The tube layer being laid: the route ends and the junction cells met on the way.
struct TubeWriter
{
    World& world;
    std::vector<size_t> ends;
    std::vector<size_t> junctions;

    explicit TubeWriter(World& w) : world(w) {}

    // Creates the layer, all zero, when the first route end or route is written, so a level
    // without routes gets no layer from here. Later calls return the same storage.
    int8_t* Layer()
    {
        if (!world.TubeLayer())
            world.tubes.assign(static_cast<size_t>(world.gridWidth) * world.gridHeight, 0);
        return world.tubes.data();
    }
    // Marks a route end; cells outside the grid are left alone.
    void End(IPoint c)
    {
        if (!world.IsInsideGrid(c.x, c.y)) return;
        size_t i = world.CellIndex(c.x, c.y);
        // The mark is non-zero, so a junction next to a route end counts that side as connected.
        // It replaces any piece laid here earlier; a route written over it later lists the cell as
        // a junction.
        Layer()[i] = Tube::kRouteEnd;
        ends.push_back(i);
    }
    void Write(std::vector<RouteCell> const& route)
    {
        int8_t* tubes = Layer();
        for (RouteCell const& c : route)
        {
            if (!world.IsInsideGrid(c.x, c.y)) continue;
            size_t i = world.CellIndex(c.x, c.y);
            int8_t code = Tube::ByteOfPiece(c.piece);
            // An equal piece can be shared as it is. If a left-right piece (2) meets an up-down
            // one (3), the cell keeps the 2 for now and is listed, because its final shape depends
            // on neighbours that may not be laid yet.
            if (tubes[i] == 0 || tubes[i] == code)
                tubes[i] = code;
            else
                junctions.push_back(i);
        }
    }
    // Turns junction cells into T pieces or crosses by their neighbours; counts only neighbours
    // that joins(neighbour, junction) accepts.
    template <class F>
    void Junctions(F joins)
    {
        int8_t* tubes = world.TubeLayer();
        if (!tubes) return;
        int w = world.gridWidth;
        // Run this after the last Write and before ClearEnds. A cell may be listed twice, which
        // does no harm: the result depends on which neighbours are non-zero, and rewriting a
        // junction never makes it zero.
        for (size_t i : junctions)
        {
            int x = static_cast<int>(i % static_cast<size_t>(w));
            int y = static_cast<int>(i / static_cast<size_t>(w));
            auto has = [&](int nx, int ny) {
                if (!world.IsInsideGrid(nx, ny)) return false;
                size_t n = world.CellIndex(nx, ny);
                return tubes[n] != 0 && joins(n, i);
            };
            bool l = has(x - 1, y);
            bool r = has(x + 1, y);
            bool u = has(x, y - 1);
            bool d = has(x, y + 1);
            // Neighbours on the left, on the right and above give 9, the T without a lower
            // opening. With fewer than three neighbours no case applies and the cell keeps the
            // piece it was first given.
            if (l && r && u && d)
                tubes[i] = 1;
            else if (l && r && u && !d)
                tubes[i] = 9;
            else if (l && r && d && !u)
                tubes[i] = 8;
            else if (l && u && d && !r)
                tubes[i] = 10;
            else if (r && u && d && !l)
                tubes[i] = 11;
        }
    }
    // Comes last, as the marks have to be seen by Junctions. It also wipes any junction piece that
    // was put on a route end.
    void ClearEnds()
    {
        int8_t* tubes = world.TubeLayer();
        if (!tubes) return;
        for (size_t i : ends) tubes[i] = 0;
    }
};

}  // namespace

// Compares grid cells, not exact positions, and returns the first hub in list order, or null when
// no hub stands in the cell.
Telematic* World::GetTelematic(IPoint cell)
{
    for (int i = 0; i < objects.GetCount(); i++)
    {
        Player* p = ObjectAt(*this, i);
        if (p->typeId == kTypeTelematic && WorldToGrid(p->position) == cell)
            return static_cast<Telematic*>(p);
    }
    return nullptr;
}

void World::ConnectTeleporters()
{
    if (physicsVersion >= 2)
    {
        ConnectTeleporters2();
        return;
    }
    TubeWriter writer(*this);
    Pathfinder finder;
    std::vector<RouteCell> route;
    for (int i = 0; i < objects.GetCount(); i++)
    {
        Player* o = ObjectAt(*this, i);
        if (!IsSlotOrPad(o)) continue;
        Telematic* hub = NearestHub(*this, o);
        if (!hub) continue;
        // Added before routing, so a pad without a route still takes part in the hub's teleport
        // order. This builder does not empty the lists first, so it needs hubs whose telepads are
        // still empty.
        if (o->typeId == kTypeTelepad) hub->telepads.Add(static_cast<Telepad*>(o));
        IPoint p = WorldToGrid(o->position);
        IPoint h = WorldToGrid(hub->position);
        LocalGrid local(p, h);
        local.Fill([this](int x, int y) { return GetGrid(x, y) == 0; });
        // Without a route the object keeps the hubCell it had, and no tube is laid for it.
        if (!local.Route(finder, p, h, route)) continue;
        writer.End(p);
        writer.End(h);
        writer.Write(route);
        if (o->typeId == kTypeTelematicSlot)
        {
            static_cast<Telematic_Slot*>(o)->hubCell = h;
        }
        else
        {
            Telepad* pad = static_cast<Telepad*>(o);
            pad->hubCell = h;
            if (!route.empty()) pad->exitSide = ExitSide(IPoint(route[0].x, route[0].y), p);
        }
    }
    // Accepts any neighbour with a tube, so tubes of different hubs that meet grow together.
    writer.Junctions([](size_t, size_t) { return true; });
    writer.ClearEnds();

    for (int i = 0; i < objects.GetCount(); i++)
    {
        Player* p = ObjectAt(*this, i);
        if (p->typeId == kTypeTelematic) static_cast<Telematic*>(p)->SortTelepads();
    }
    // All counts are set to 0 before the next pass counts, since several slots add to one hub. A
    // slot counts for the hub found at its hubCell.
    for (int i = 0; i < objects.GetCount(); i++)
    {
        Player* p = ObjectAt(*this, i);
        if (p->typeId == kTypeTelematic) static_cast<Telematic*>(p)->slotsNeeded = 0;
    }
    for (int i = 0; i < objects.GetCount(); i++)
    {
        Player* p = ObjectAt(*this, i);
        if (p->typeId != kTypeTelematicSlot) continue;
        if (Telematic* hub = GetTelematic(static_cast<Telematic_Slot*>(p)->hubCell))
            hub->slotsNeeded += 1;
    }
}

namespace
{

// The working state of the physics-2 builder.
class NetworkBuilder
{
public:
    explicit NetworkBuilder(World& w)
        : world(w), cellCount(static_cast<size_t>(w.gridWidth) * static_cast<size_t>(w.gridHeight))
    {
    }

    void Run();

private:
    // One slot or pad and the nearest hub it tries to reach. node is what nodeAt holds for the
    // object's cell, which can be another object's node when two share a cell. laid and exitSide
    // are filled in by Lay.
    struct Link
    {
        Player* object = nullptr;
        int node = -1;
        IPoint cell;
        IPoint hubCell;
        bool laid = false;
        int exitSide = 0;
    };

    // Needs a cell inside the grid; there is no check here.
    int Index(IPoint c) const { return static_cast<int>(world.CellIndex(c.x, c.y)); }
    // The inverse of Index for row-major cells: with a grid 20 wide, index 45 is column 5, row 2.
    IPoint CellOf(int i) const { return IPoint(i % world.gridWidth, i / world.gridWidth); }

    void BuildNodes();
    void BuildLinks();
    bool RouteLink(int i);
    void Claim(int i);
    void DropClaims(int i);
    void MarkNetwork(int c, int hub, std::vector<int>& touched);
    void CommitLoop();
    void Lay();
    void LinkObjects();

    World& world;
    size_t cellCount;
    // nodes and objectsOfNodes run in parallel: node k describes object k. The indices in nodeAt,
    // in a link's node and in hubOf all refer to them.
    std::vector<TubeNode> nodes;
    std::vector<Player*> objectsOfNodes;
    std::vector<int> nodeAt;
    std::vector<uint8_t> hubsAt;  // hub nodes per cell, up to 2 (more count as 2)
    // The joins made by touching objects alone, found before any tube is laid.
    TubeJoins adjacency;
    // Per cell, the cell index of the hub whose system has taken it, or -1 while free. These are
    // cell indices, unlike the node indices in hubOf.
    std::vector<int> owner;
    std::vector<Link> links;
    std::vector<std::vector<RouteCell>> route;
    // The routes that are final. route still changes while its link is pending; an entry here is
    // written once and stays empty for a link that never got through.
    std::vector<std::vector<RouteCell>> committed;
    std::vector<bool> found;
    // Links with a route that wait to be committed. A flag is set in Run and afterwards just
    // cleared, which is what ends CommitLoop.
    std::vector<bool> pending;
    // Per cell, the links whose current route uses it (ascending, no repeats).
    std::vector<std::vector<int>> claims;
    // Per link, the cells it claims.
    std::vector<std::vector<int>> claimed;
    Pathfinder finder;
    // Built from world, so world has to stay declared before it.
    TubeWriter writer{world};
};

void NetworkBuilder::BuildNodes()
{
    nodeAt.assign(cellCount, -1);
    hubsAt.assign(cellCount, 0);
    // Hubs, then slots, then pads, which relies on their type ids being consecutive in that order.
    // In a shared cell nodeAt ends up with the last one entered, so a pad hides a slot and a slot
    // hides a hub.
    for (int kind = 0; kind < 3; kind++)
    {
        for (int i = 0; i < world.objects.GetCount(); i++)
        {
            Player* p = ObjectAt(world, i);
            if (p->typeId != kTypeTelematic + kind) continue;
            IPoint c = World::WorldToGrid(p->position);
            if (!world.IsInsideGrid(c.x, c.y)) continue;
            nodeAt[world.CellIndex(c.x, c.y)] = static_cast<int>(nodes.size());
            uint8_t& hubs = hubsAt[world.CellIndex(c.x, c.y)];
            // Counted apart from nodeAt, which can name a single node per cell. Two is enough,
            // because RouteLink asks whether there is more than one.
            if (kind == TubeNode::kHub && hubs < 2) hubs += 1;
            nodes.push_back(TubeNode{c.x, c.y, static_cast<uint8_t>(kind)});
            objectsOfNodes.push_back(p);
        }
    }
}

void NetworkBuilder::BuildLinks()
{
    for (int i = 0; i < world.objects.GetCount(); i++)
    {
        Player* o = ObjectAt(world, i);
        if (!IsSlotOrPad(o)) continue;
        Telematic* hub = NearestHub(world, o);
        if (!hub) continue;
        Link link;
        link.object = o;
        link.cell = World::WorldToGrid(o->position);
        link.hubCell = World::WorldToGrid(hub->position);
        // Both cells must lie inside the grid (column and row each), not only their index.
        if (!world.IsInsideGrid(link.cell.x, link.cell.y) ||
            !world.IsInsideGrid(link.hubCell.x, link.hubCell.y))
            continue;
        link.node = nodeAt[world.CellIndex(link.cell.x, link.cell.y)];
        links.push_back(link);
    }
}

// Finds a route for link i under the present ownership and leaves it in route[i], or empties that
// entry and returns false. It changes neither owner nor claims, so the caller has to drop the old
// claims before and add the new ones after.
bool NetworkBuilder::RouteLink(int i)
{
    Link const& link = links[static_cast<size_t>(i)];
    std::vector<RouteCell>& out = route[static_cast<size_t>(i)];
    out.clear();
    int const hubIndex = Index(link.hubCell);
    int const hubNode = nodeAt[static_cast<size_t>(hubIndex)];
    int const mine = link.node >= 0 ? adjacency.hubOf[static_cast<size_t>(link.node)] : -1;
    // An object that touches another hub's system, or a clash (-2), cannot be routed to this hub
    // without joining the two systems.
    if (mine != -1 && mine != hubNode) return false;
    int const ownIndex = Index(link.cell);
    int const ownOwner = owner[static_cast<size_t>(ownIndex)];
    // Another hub's network has already taken the object's own cell.
    if (ownOwner != -1 && ownOwner != hubIndex) return false;
    int hubsNext = 0;
    static constexpr int kDx[4] = {-1, 1, 0, 0};
    static constexpr int kDy[4] = {0, 0, -1, 1};
    for (int s = 0; s < 4; s++)
    {
        int x = link.cell.x + kDx[s];
        int y = link.cell.y + kDy[s];
        if (world.IsInsideGrid(x, y)) hubsNext += hubsAt[world.CellIndex(x, y)];
    }
    // A cell beside two hubs would connect to both by touch alone. Two hubs sharing one
    // neighbouring cell count as two as well.
    if (hubsNext > 1) return false;

    LocalGrid local(link.cell, link.hubCell);
    local.Fill([&](int x, int y) {
        if (!world.IsInsideGrid(x, y) || world.GetGrid(x, y) == 0) return true;
        size_t c = world.CellIndex(x, y);
        IPoint here(x, y);
        // The two end cells hold objects themselves, so they skip the object test; the ownership
        // test below still applies to them.
        if (here != link.hubCell && here != link.cell)
        {
            int k = nodeAt[c];
            if (k >= 0)
            {
                // A route may not cross a foreign hub or any pad. It may run through a slot,
                // provided the slot is unattached or already touches this hub's system.
                if (nodes[static_cast<size_t>(k)].kind != TubeNode::kSlot) return true;
                int h = adjacency.hubOf[static_cast<size_t>(k)];
                if (h != -1 && h != hubNode) return true;
            }
        }
        // Cells of the same hub stay open, so its routes can share tubes.
        int o = owner[c];
        return o != -1 && o != hubIndex;
    });
    if (!local.Route(finder, link.cell, link.hubCell, out)) return false;
    // A route without steps counts as not found, because Lay and ExitSide need a first cell.
    return !out.empty();
}

// Records link i at its own cell and at each cell of its route, so that CommitLoop can look up
// which links a newly taken cell disturbs. The own cell is added separately: losing it to another
// hub also rules the link out.
void NetworkBuilder::Claim(int i)
{
    std::vector<int>& mine = claimed[static_cast<size_t>(i)];
    auto add = [&](int c) {
        std::vector<int>& set = claims[static_cast<size_t>(c)];
        auto at = std::lower_bound(set.begin(), set.end(), i);
        // A cell met twice is entered once, which keeps claimed free of repeats too.
        if (at != set.end() && *at == i) return;
        set.insert(at, i);
        mine.push_back(c);
    };
    add(Index(links[static_cast<size_t>(i)].cell));
    for (RouteCell const& c : route[static_cast<size_t>(i)])
        if (world.IsInsideGrid(c.x, c.y)) add(static_cast<int>(world.CellIndex(c.x, c.y)));
}

// Walks just the cells listed for link i instead of the whole grid. It must run before the route
// is replaced or committed, or stale claims would stay behind.
void NetworkBuilder::DropClaims(int i)
{
    for (int c : claimed[static_cast<size_t>(i)])
    {
        std::vector<int>& set = claims[static_cast<size_t>(c)];
        auto at = std::lower_bound(set.begin(), set.end(), i);
        if (at != set.end() && *at == i) set.erase(at);
    }
    claimed[static_cast<size_t>(i)].clear();
}

// Takes cell c for the hub and adds cells that were free until now to touched. If c holds a slot,
// the slots and pads touching it are taken as well, since touching objects join without a tube.
void NetworkBuilder::MarkNetwork(int c, int hub, std::vector<int>& touched)
{
    if (owner[static_cast<size_t>(c)] == -1) touched.push_back(c);
    owner[static_cast<size_t>(c)] = hub;
    int k = nodeAt[static_cast<size_t>(c)];
    if (k < 0 || nodes[static_cast<size_t>(k)].kind != TubeNode::kSlot) return;
    std::vector<int> stack(1, c);
    static constexpr int kDx[4] = {-1, 1, 0, 0};
    static constexpr int kDy[4] = {0, 0, -1, 1};
    while (!stack.empty())
    {
        IPoint at = CellOf(stack.back());
        stack.pop_back();
        for (int s = 0; s < 4; s++)
        {
            int nx = at.x + kDx[s];
            int ny = at.y + kDy[s];
            if (!world.IsInsideGrid(nx, ny)) continue;
            int n = static_cast<int>(world.CellIndex(nx, ny));
            int m = nodeAt[static_cast<size_t>(n)];
            if (m < 0 || nodes[static_cast<size_t>(m)].kind == TubeNode::kHub) continue;
            // Cells that have an owner are left alone. As a cell is given its owner before it is
            // pushed, none is pushed twice and the walk ends.
            if (owner[static_cast<size_t>(n)] != -1) continue;
            owner[static_cast<size_t>(n)] = hub;
            touched.push_back(n);
            // A pad is taken but does not pass the network on: from a slot at (3,3) a pad at (4,3)
            // is reached, but a slot at (5,3) behind it is not.
            if (nodes[static_cast<size_t>(m)].kind == TubeNode::kSlot) stack.push_back(n);
        }
    }
}

void NetworkBuilder::CommitLoop()
{
    int const count = static_cast<int>(links.size());
    std::vector<int> touched;
    std::vector<int> affected;
    for (;;)
    {
        int i = -1;
        // Picks the shortest pending route; the strict comparison lets the lowest index win a tie.
        // Lengths 4, 2, 2 are committed in the order 1, 2, 0. The search starts over each round
        // because rerouting may have changed the lengths.
        for (int j = 0; j < count; j++)
            if (pending[static_cast<size_t>(j)] &&
                (i < 0 ||
                 route[static_cast<size_t>(j)].size() < route[static_cast<size_t>(i)].size()))
                i = j;
        if (i < 0) break;
        pending[static_cast<size_t>(i)] = false;
        // A committed link gives up its claims, so it cannot turn up among the affected ones and
        // be rerouted.
        if (found[static_cast<size_t>(i)]) DropClaims(i);
        int const hub = Index(links[static_cast<size_t>(i)].hubCell);
        committed[static_cast<size_t>(i)] = route[static_cast<size_t>(i)];

        touched.clear();
        MarkNetwork(Index(links[static_cast<size_t>(i)].cell), hub, touched);
        owner[static_cast<size_t>(hub)] = hub;
        for (RouteCell const& c : route[static_cast<size_t>(i)])
        {
            if (!world.IsInsideGrid(c.x, c.y)) continue;
            int cell = static_cast<int>(world.CellIndex(c.x, c.y));
            if (cell != hub) MarkNetwork(cell, hub, touched);
        }

        affected.clear();
        // Just the links of other hubs are disturbed by the newly taken cells; links of the same
        // hub may share them.
        for (int c : touched)
            for (int j : claims[static_cast<size_t>(c)])
                if (Index(links[static_cast<size_t>(j)].hubCell) != hub) affected.push_back(j);
        // A link can claim several of the taken cells, so repeats are removed and each link is
        // rerouted once, in index order.
        std::sort(affected.begin(), affected.end());
        affected.erase(std::unique(affected.begin(), affected.end()), affected.end());
        for (int j : affected)
        {
            if (found[static_cast<size_t>(j)]) DropClaims(j);
            // The new route has to avoid the cells just taken. If there is one, the link stays
            // pending with its new length; if not, it is given up for good, as owned cells are
            // never freed.
            found[static_cast<size_t>(j)] = RouteLink(j);
            if (found[static_cast<size_t>(j)])
                Claim(j);
            else
                pending[static_cast<size_t>(j)] = false;
        }
    }
}

void NetworkBuilder::Lay()
{
    for (size_t i = 0; i < links.size(); i++)
    {
        Link& link = links[i];
        std::vector<RouteCell> const& steps = committed[i];
        if (steps.empty()) continue;
        writer.End(link.cell);
        writer.End(link.hubCell);
        writer.Write(steps);
        link.laid = true;
        link.exitSide = ExitSide(IPoint(steps[0].x, steps[0].y), link.cell);
    }
    // Just neighbours of the same owner count, so two hubs' tubes running side by side do not grow
    // together at a junction.
    writer.Junctions([this](size_t n, size_t junction) { return owner[n] == owner[junction]; });
    writer.ClearEnds();
    // Routes may run through slots, so pieces can lie under objects that were not route ends. The
    // cells of all nodes are emptied; FollowTubes connects through the objects themselves.
    if (int8_t* tubes = world.TubeLayer())
        for (TubeNode const& n : nodes) tubes[world.CellIndex(n.x, n.y)] = 0;
}

void NetworkBuilder::LinkObjects()
{
    TubeJoins joins;
    // The links are taken from the tubes as they lie and not from the planned routes, so an object
    // may end up with a hub other than its nearest. With no layer just touching objects join.
    FollowTubes(world.gridWidth, world.gridHeight, reinterpret_cast<const char*>(world.TubeLayer()),
                nodes, joins);
    for (int i = 0; i < world.objects.GetCount(); i++)
    {
        Player* p = ObjectAt(world, i);
        if (p->typeId != kTypeTelematic) continue;
        Telematic* hub = static_cast<Telematic*>(p);
        // Emptied here so that SortTelepads below gets lists without an old closing entry.
        hub->telepads = PointerList<Telepad*>();
        hub->slotsNeeded = 0;
    }
    for (Link const& link : links)
    {
        int k = link.node >= 0 ? joins.hubOf[static_cast<size_t>(link.node)] : -1;
        bool pad = link.object->typeId == kTypeTelepad;
        if (k < 0)
        {
            if (!pad) continue;
            Telepad* telepad = static_cast<Telepad*>(link.object);
            telepad->exitSide = 0;
            // A pad that no system reaches goes into its nearest hub's order but gets no hubCell,
            // so it can be a destination without being powered through this link. A pad in a clash
            // (-2) joins no list.
            if (k == -1)
                if (Telematic* nearest = world.GetTelematic(link.hubCell))
                    nearest->telepads.Add(telepad);
            continue;
        }
        Telematic* hub = static_cast<Telematic*>(objectsOfNodes[static_cast<size_t>(k)]);
        IPoint hubCell(nodes[static_cast<size_t>(k)].x, nodes[static_cast<size_t>(k)].y);
        if (!pad)
        {
            static_cast<Telematic_Slot*>(link.object)->hubCell = hubCell;
            // Just slots that are really connected count, so an unreachable slot does not keep the
            // hub from switching on.
            hub->slotsNeeded += 1;
            continue;
        }
        Telepad* telepad = static_cast<Telepad*>(link.object);
        // The side of the pad's own route holds if that route was laid and leads to the hub found.
        // Otherwise the pad was joined through other tubes or by touch, and the side found by the
        // flood is used.
        telepad->exitSide = link.laid && hubCell == link.hubCell
                                ? link.exitSide
                                : joins.padSide[static_cast<size_t>(link.node)];
        telepad->hubCell = hubCell;
        hub->telepads.Add(telepad);
    }
    // Sorting waits until all links are handed out, because it closes each list with its first
    // pad.
    for (int i = 0; i < world.objects.GetCount(); i++)
    {
        Player* p = ObjectAt(world, i);
        if (p->typeId == kTypeTelematic) static_cast<Telematic*>(p)->SortTelepads();
    }
}

// The order matters: links need nodeAt, and routing needs the touch joins and an owner map that is
// still empty. All first routes are found before any is committed, so they do not hinder each
// other and their lengths can be compared fairly.
void NetworkBuilder::Run()
{
    BuildNodes();
    FollowTubes(world.gridWidth, world.gridHeight, nullptr, nodes, adjacency);
    BuildLinks();
    size_t const n = links.size();
    owner.assign(cellCount, -1);
    route.assign(n, {});
    committed.assign(n, {});
    found.assign(n, false);
    pending.assign(n, false);
    claimed.assign(n, {});
    if (n > 0) claims.assign(cellCount, {});
    for (size_t i = 0; i < n; i++)
    {
        found[i] = RouteLink(static_cast<int>(i));
        if (!found[i]) continue;
        pending[i] = true;
        Claim(static_cast<int>(i));
    }
    CommitLoop();
    Lay();
    LinkObjects();
}

}  // namespace

void World::ConnectTeleporters2()
{
    NetworkBuilder builder(*this);
    builder.Run();
    // Comes after the builder, since it needs the finished tubes and the links stored in the
    // objects.
    SwitchOffBrokenTeleporters();
}
