// The pause menu's map view: the level as the robot has seen it, 11 page units per cell,
// centred on the robot, scrolled by dragging, with the arrow keys or with the gamepad stick. A
// tap, the map key or the pad's A closes the whole menu and play resumes; back (Escape, the
// pad's B) returns to the pause screen. Its help lines speak of the device last used. It reads
// the world and changes nothing in it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/zarn_app.h"
#include "app/zarn_input.h"
#include "app/zarn_services.h"
#include "engine/cr_trig.h"
#include "engine/zarn_math.h"
#include "engine/zarn_truncate.h"
#include "game/devices/crate.h"
#include "game/game_links.h"
#include "game/items/pickup.h"
#include "game/robot/robot.h"
#include "game/teleporters/teleporter_pad.h"
#include "game/world/block_codes.h"
#include "game/world/world.h"
#include "graphics/zarn_bundle_sounds.h"
#include "graphics/zarn_bundle_tiles.h"
#include "graphics/zarn_graphics.h"
#include "shell/internal/zarn_menu_services.h"
#include "shell/internal/zarn_menu_text.h"
#include "shell/zarn_myapp.h"
#include "shell/zarn_pausemenu.h"

namespace
{

// Draws the level as a grid of coloured cells and turns drags, keys and the pad into one offset,
// mMapScroll, which DrawMap reads. The touch handlers add to the offset directly, while MapPad and
// MapKeys go through PanMap, which also pulls it back into bounds. The input handlers note their
// device in mMapDevice, and MapHelpTexts picks the wording from it. There are two ways out: Close
// starts the fade that ends the whole menu, while MapBack clears mMapMode and returns to a pause
// screen.
constexpr float kCell = 11.0f;

// The eight neighbours in drawing order and the edge piece each one outlines (x, y, w, h
// within the cell).
struct Edge
{
    int dc, dr;
    float x, y, w, h;
};
Edge const kEdges[8] = {{-1, -1, 0, 0, 4, 4}, {0, -1, 0, 0, 11, 4}, {1, -1, 7, 0, 4, 4},
                        {-1, 0, 0, 0, 4, 11}, {1, 0, 7, 0, 4, 11},  {-1, 1, 0, 7, 4, 4},
                        {0, 1, 0, 7, 11, 4},  {1, 1, 7, 7, 4, 4}};

struct Rgb
{
    float r, g, b;
};

Rgb TerrainColour(int byte)
{
    switch (byte)
    {
    case 2: return {1.0f, 0.0f, 0.0f};
    case 98: return {0.6f, 1.0f, 0.25f};
    case 32:
    case 37: return {1.0f, 0.8f, 0.0f};
    case 18: return {0.25f, 0.65f, 1.0f};
    case 14: return {1.0f, 0.75f, 0.25f};
    case 16: return {0.25f, 1.0f, 0.25f};
    case 59:
    case 60: return {1.0f, 0.0f, 1.0f};
    default: return {0.0f, 0.8f, 0.0f};
    }
}

// The bar of a teleport pad facing direction 0-3; false for other directions.
bool PadBar(int direction, float& x, float& y, float& w, float& h)
{
    // Bars two units thick along the bottom, top, right and left side of the cell, in the order of
    // the directions.
    switch (direction)
    {
    case 0: x = 0, y = 9, w = 11, h = 2; return true;
    case 1: x = 0, y = 0, w = 11, h = 2; return true;
    case 2: x = 9, y = 0, w = 2, h = 11; return true;
    case 3: x = 0, y = 0, w = 2, h = 11; return true;
    default: return false;
    }
}

// Gives -1 where GetMapPtr has no cell. That differs from any stored byte, so cells at the border
// of the grid get their outline without a range check in the caller.
int MapByte(World& world, int c, int r)
{
    uint8_t* p = world.GetMapPtr(c, r);
    return p ? *p : -1;
}

void DrawTube(World& world, int c, int r, float a)
{
    int t = world.tubes[world.CellIndex(c, r)];
    // Tube numbers start at 1 and the sprites at 0, so a value of 5 draws mTubes[4]; 0 and values
    // without a sprite draw nothing. The caller must already know that the tubes array covers the
    // grid.
    if (t < 1 || t > 63 || !gBundle_Tiles || t - 1 >= gBundle_Tiles->mTubes.Size()) return;
    gGraphicsPtr->SetColor(0.5f, 1.0f, 0.5f, a);
    gBundle_Tiles->mTubes[t - 1].DrawScaled(kCell * c + 5.5f, kCell * r + 5.5f, 0.25f);
}

}  // namespace

void InGameMenu::DrawMap()
{
    World* world = gWorld;
    if (!world || !gGraphicsPtr) return;
    Graphics& g = *gGraphicsPtr;
    float pageW = static_cast<float>(g.GetPageWidth());
    float pageH = static_cast<float>(g.GetPageHeight());
    g.SetColor(0.0f, 0.0f, 0.0f, 0.5f);
    g.FillRect(0.0f, 0.0f, pageW, pageH);
    g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);

    float visible = pageW - g.GetReservedMargins().x;
    Robot* robot = world->robot;
    ZarnPoint robotPos = robot ? robot->position : ZarnPoint(0.0f, 0.0f);
    IPoint robotCell = World::WorldToGrid(robotPos);
    const float k = 3.6666667f;
    // k turns the scroll from page units into world distance. The result only chooses which cells
    // are visited; where they land is set by the translations below. The scroll is subtracted
    // because pushing the picture right brings cells further left to the middle.
    IPoint view = World::WorldToGrid(robotPos.x - mMapScroll.x * k, robotPos.y - mMapScroll.y * k);
    int half = TruncateToInt((visible / 2.0f) / kCell);
    int full = TruncateToInt(visible / kCell);
    int x0 = view.x - half;
    // With 569 visible units half is 25 and full is 51, so the columns run from 27 left of the
    // view cell to 27 right of it, and the rows 14 each way. The limits are cut to the grid, which
    // the CellIndex lookups below rely on.
    int c0 = std::max(x0 - 2, 0);
    int c1 = std::min(x0 + full + 2, world->gridWidth);
    int r0 = std::max(view.y - 14, 0);
    int r1 = std::min(view.y + 15, world->gridHeight);

    g.PushTranslate();
    // Together the two translations put the corner of the robot's cell at the middle of the menu
    // when the scroll is 0. Below them, cell (c, r) is simply drawn at 11c, 11r.
    g.Translate(w / 2.0f + mMapScroll.x, h / 2.0f + mMapScroll.y);
    g.Translate(-kCell * robotCell.x, -kCell * robotCell.y);

    bool v2 = world->physicsVersion >= 2;
    auto alphaOf = [&](int c, int r) { return v2 && !world->InMapWindow(c, r) ? 0.45f : 1.0f; };
    // DrawTube does not check its index, so tubes are drawn only when there is an entry for each
    // cell. The product is formed in size_t so that it cannot overflow an int.
    bool haveTubes =
        !world->tubes.empty() &&
        world->tubes.size() >= static_cast<size_t>(world->gridWidth) * world->gridHeight;

    // Terrain.
    for (int r = r0; r < r1; r++)
    {
        for (int c = c0; c < c1; c++)
        {
            int byte = MapByte(*world, c, r);
            if (byte <= 0 || byte == 63 || byte == 99 || byte >= 128) continue;
            float a = alphaOf(c, r);
            Rgb col = TerrainColour(byte);
            float cx = kCell * c;
            float cy = kCell * r;
            g.SetColor(col.r, col.g, col.b, a * 0.5f);
            g.FillRect(cx, cy, kCell, kCell);
            // The outline is dimmed through its colour and stays opaque: its pieces overlap at the
            // corners, and translucent ones would be blended twice there.
            g.SetColor(col.r * a, col.g * a, col.b * a, 1.0f);
            // Only sides that face a different byte are outlined, so equal neighbours merge into
            // one shape. The diagonal pieces fill the inner corner where both straight neighbours
            // match and only the diagonal one differs.
            for (Edge const& e : kEdges)
                if (MapByte(*world, c + e.dc, r + e.dr) != byte)
                    g.FillRect(cx + e.x, cy + e.y, e.w, e.h);
            if (!v2 && haveTubes)
            {
                g.RenderWhite(true);
                DrawTube(*world, c, r, a);
                g.RenderWhite(false);
            }
        }
    }

    uint32_t n = static_cast<uint32_t>(gAppPtr ? gAppPtr->mUpdateCount : 0);
    // Three degrees per update: the absolute sine repeats every 180 degrees, so every 60 updates,
    // and peaks at update 30. blink below switches every 3 updates.
    float pulse = std::fabs(cr_sinf(static_cast<float>(n) * 3.0f * gMath.mPI / 180.0f));
    float blink = ((n / 3) % 2 == 1) ? 1.0f : 0.0f;

    if (v2)
    {
        size_t cells =
            static_cast<size_t>(world->gridWidth) * static_cast<size_t>(world->gridHeight);
        if (world->markers.size() == cells && cells > 0)
        {
            if (haveTubes)
            {
                g.RenderWhite(true);
                // Here the tubes come after the whole terrain, and only in cells whose marker has
                // its top bit set. The low seven bits hold the mark that the next loop reads.
                for (int r = r0; r < r1; r++)
                    for (int c = c0; c < c1; c++)
                        if (world->markers[world->CellIndex(c, r)] & 0x80)
                            DrawTube(*world, c, r, alphaOf(c, r));
                g.RenderWhite(false);
                g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
            }
            for (int r = r0; r < r1; r++)
            {
                for (int c = c0; c < c1; c++)
                {
                    int byte = MapByte(*world, c, r);
                    int mark = world->markers[world->CellIndex(c, r)] & 0x7f;
                    // Marks 1 to 13 are drawn, and a cell whose map byte is 0 stays blank even if
                    // it is marked.
                    if (byte <= 0 || mark == 0 || mark >= 14) continue;
                    float a = alphaOf(c, r);
                    float bx = 0, by = 0, bw = kCell, bh = kCell;
                    switch (mark)
                    {
                    case 1: g.SetColor(1.0f, 0.5f, 0.0f, a * pulse); break;
                    case 2: g.SetColor(0.5f, 0.5f, 0.5f, a); break;
                    case 3:
                    case 4:
                    case 5:
                    case 6:
                        g.SetColor(0.5f, 1.0f, 0.5f, a);
                        // Marks 3 to 6 become directions 0 to 3, so PadBar finds a bar each time
                        // and its result is not needed.
                        PadBar(mark - 3, bx, by, bw, bh);
                        break;
                    case 7: g.SetColor(0.75f, 0.5f, 0.75f, a); break;
                    case 8: g.SetColor(0.75f, 0.0f, 0.75f, a); break;
                    case 9: g.SetColor(0.75f, 0.75f, 0.75f, a); break;
                    case 10: g.SetColor(0.25f, 1.0f, 0.25f, a * pulse); break;
                    case 11: g.SetColor(1.0f, 0.75f, 0.25f, a * pulse); break;
                    case 12: g.SetColor(0.25f, 0.65f, 1.0f, a * pulse); break;
                    default: g.SetColor(1.0f, 1.0f, 0.0f, a * pulse); break;
                    }
                    g.FillRect(kCell * c + bx, kCell * r + by, bw, bh);
                }
            }
        }
        if (!world->crates.empty() && cells > 0)
        {
            // One flag per cell lets the outline test look at neighbours directly instead of
            // searching the crate list. Crates side by side share one outline, and several in one
            // cell are drawn once.
            std::vector<uint8_t> flags(cells, 0);
            for (Crate* crate : world->crates)
            {
                if (!crate || crate->IsKilled()) continue;
                IPoint cell = World::WorldToGrid(crate->position);
                if (world->IsInsideGrid(cell.x, cell.y))
                    flags[world->CellIndex(cell.x, cell.y)] = 1;
            }
            auto flagAt = [&](int c, int r) {
                return world->IsInsideGrid(c, r) && flags[world->CellIndex(c, r)] != 0;
            };
            for (int r = r0; r < r1; r++)
            {
                for (int c = c0; c < c1; c++)
                {
                    if (MapByte(*world, c, r) <= 0 || !flagAt(c, r)) continue;
                    float a = alphaOf(c, r);
                    g.SetColor(0.0f, 0.8f, 0.0f, a * 0.5f);
                    g.FillRect(kCell * c, kCell * r, kCell, kCell);
                    g.SetColor(0.0f, 0.8f * a, 0.0f, 1.0f);
                    for (Edge const& e : kEdges)
                        if (!flagAt(c + e.dc, r + e.dr))
                            g.FillRect(kCell * c + e.x, kCell * r + e.y, e.w, e.h);
                }
            }
        }
        if (robot)
        {
            g.SetColor(1.0f, 1.0f, 1.0f, blink);
            g.FillRect(kCell * robotCell.x, kCell * robotCell.y, kCell, kCell);
        }
    }
    else
    {
        // Below physics version 2 the marks come from the object list instead of the markers, in
        // the colours of the marker switch. A continue inside this switch goes on to the next
        // object, so types not named here draw nothing.
        for (int i = 0; i < world->objects.GetCount(); i++)
        {
            Player* object = static_cast<Player*>(world->objects[i]);
            if (!object) continue;
            IPoint cell = World::WorldToGrid(object->position);
            if (MapByte(*world, cell.x, cell.y) <= 0) continue;
            float bx = 0, by = 0, bw = kCell, bh = kCell;
            switch (object->typeId)
            {
            case kTypeRobot: g.SetColor(1.0f, 1.0f, 1.0f, blink); break;
            case kTypeWumble: g.SetColor(1.0f, 0.5f, 0.0f, pulse); break;
            case kTypePickup:
            {
                int kind = static_cast<Pickup*>(object)->kind;
                if (kind == 7)
                    g.SetColor(1.0f, 0.75f, 0.25f, pulse);
                else if (kind == 8)
                    g.SetColor(0.25f, 1.0f, 0.25f, pulse);
                else if (kind == 9)
                    g.SetColor(0.25f, 0.65f, 1.0f, pulse);
                else
                    g.SetColor(1.0f, 1.0f, 0.0f, pulse);
                break;
            }
            case kTypeComputron:
            case kTypeTelematic: g.SetColor(0.5f, 0.5f, 0.5f, 1.0f); break;
            case kTypeComputer: g.SetColor(0.75f, 0.75f, 0.75f, 1.0f); break;
            case kTypeTelematicSlot: g.SetColor(0.75f, 0.5f, 0.75f, 1.0f); break;
            case kTypeTelepad:
                g.SetColor(0.5f, 1.0f, 0.5f, 1.0f);
                if (!PadBar(static_cast<Telepad*>(object)->exitSide, bx, by, bw, bh)) continue;
                break;
            case kTypeLever:
            case kTypeRadio: g.SetColor(0.75f, 0.0f, 0.75f, 1.0f); break;
            default: continue;
            }
            g.FillRect(kCell * cell.x + bx, kCell * cell.y + by, bw, bh);
        }
    }
    // The bars and help lines are placed in page units, so the map's translation has to be undone
    // first.
    g.PopTranslate();

    g.SetColor(0.0f, 0.3f, 0.0f, 1.0f);
    g.FillRect(0.0f, 0.0f, visible, 30.0f);
    g.FillRect(0.0f, 290.0f, visible, 30.0f);
    g.SetColor(0.0f, 0.8f, 0.0f, 1.0f);
    g.FillRect(0.0f, 30.0f, visible, 2.0f);
    g.FillRect(0.0f, 288.0f, visible, 2.0f);
    g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    MyApp* app = TheApp();
    String mapKey, menuKey;
    if (app && gInputPtr)
    {
        mapKey = gInputPtr->GetKeyName(app->mKeyMap);
        menuKey = gInputPtr->GetKeyName(app->mKeyMenu);
    }
    MapHelp help =
        MapHelpTexts(mMapDevice, UsesTouchWords(app && app->mTouchControls), mapKey, menuKey);
    DrawMenuText(help.move, w / 2.0f, 20.0f);
    DrawMenuText(help.resume, w / 2.0f, 313.0f);
}

MapHelp MapHelpTexts(int device, bool touch, String const& mapKey, String const& menuKey)
{
    if (device == InGameMenu::kMapPad)
        return {String("STICK TO MOVE MAP"), String("A TO RESUME GAME   B TO GO BACK")};
    if (device == InGameMenu::kMapMouse)
    {
        if (touch) return {String("SWIPE TO MOVE MAP"), String("TAP TO RESUME GAME")};
        return {String("DRAG TO MOVE MAP"), String("CLICK TO RESUME GAME")};
    }
    // With the names m and escape the line reads M TO RESUME GAME   ESCAPE TO GO BACK. An empty
    // name drops its part, and two empty names leave the line blank.
    String resume = mapKey.Len() > 0 ? mapKey + " TO RESUME GAME" : String("");
    if (menuKey.Len() > 0)
        resume =
            resume.Len() > 0 ? resume + "   " + menuKey + " TO GO BACK" : menuKey + " TO GO BACK";
    resume.Uppercase();
    return {String("ARROWS TO MOVE MAP"), resume};
}

void InGameMenu::CloseMap()
{
    if (gSounds) gSounds->mSndSelect.PlayPitched(1.0f, 1.0f);
    // A step of -1 takes the fade from 1 to 0 in a single update, which then kills the menu and
    // unpauses the world.
    Close(-1.0f, 0);
}

void InGameMenu::MapTouchStart(int x, int y)
{
    mMapDevice = kMapMouse;
    gScrollAccum = 0.0f;
    gScrollSpot = ZarnPoint(static_cast<float>(x), static_cast<float>(y));
    gScrolling = true;
}

void InGameMenu::MapTouchMove(int x, int y)
{
    mMapDevice = kMapMouse;
    if (!gScrolling) return;
    ZarnPoint p(static_cast<float>(x), static_cast<float>(y));
    float dx = p.x - gScrollSpot.x;
    float dy = p.y - gScrollSpot.y;
    // Adds up the length of the path, not the distance from the start, so 6 units out and 6 back
    // make 12 and do not pass for a tap.
    gScrollAccum += std::sqrt(dx * dx + dy * dy);
    // The offset is not limited here; the PanMap call in the next update of the open map pulls it
    // back into bounds.
    mMapScroll.x += dx;
    mMapScroll.y += dy;
    gScrollSpot = p;
}

void InGameMenu::MapTouchEnd(int, int)
{
    if (gScrollAccum < 10.0f)
    {
        if (gSounds) gSounds->mSndSelect.PlayPitched(1.0f, 1.0f);
        mMapMode = false;
        Close(-1.0f, 0);
        return;
    }
    gScrolling = false;
}

// Closing wins over going back, and both win over panning. With the stick at rest the keys get
// their turn, and if they do nothing PanMap runs with zero. Each path pans at most once, so the
// hold count cannot grow twice in one update.
void InGameMenu::MapPad()
{
    MyApp* app = TheApp();
    if (MenuPadPressed(0) || (app && MenuPadPressed(app->mPadMap2)))
    {
        mMapDevice = kMapPad;
        CloseMap();
        return;
    }
    if (MenuPadPressed(1))
    {
        mMapDevice = kMapPad;
        MapBack();
        return;
    }
    ZarnPoint s = MenuPadStick();
    if (s.x != 0.0f || s.y != 0.0f)
    {
        mMapDevice = kMapPad;
        PanMap(s);
        return;
    }
    if (!MapKeys()) PanMap(s);
}

bool InGameMenu::MapKeys()
{
    MyApp* app = TheApp();
    Input* in = gInputPtr;
    if (!app || !in) return false;
    auto held = [in](int a, int b) { return in->KeyState(a) || in->KeyState(b); };
    ZarnPoint s(0.0f, 0.0f);
    // Opposite keys cancel out; the method then returns false, and the caller's zero pan resets
    // the speed.
    if (held(80, app->mKeyLeft)) s.x -= 1.0f;
    if (held(79, app->mKeyRight)) s.x += 1.0f;
    if (held(82, app->mKeyUp)) s.y -= 1.0f;
    if (held(81, app->mKeyDown)) s.y += 1.0f;
    if (s.x == 0.0f && s.y == 0.0f) return false;
    // The pad's d-pad and stick arrive as the direction keys too.
    mMapDevice = app->mPadInUse ? kMapPad : kMapKeys;
    PanMap(s);
    return true;
}

void InGameMenu::MapBack()
{
    if (gSounds) gSounds->mSndSelect.PlayPitched(1.25f, 1.0f);
    gScrolling = false;
    mMapMode = false;
    mStickHold = 0;
    // The press that went back is spent: the pause screen does not take it again.
    MyApp* app = TheApp();
    if (app && gInputPtr) gInputPtr->TakeKey(app->mKeyMenu);
    if (GameWebMenu().Playing())
    {
        // The map of a level of the menu page: the page's own pause screen comes back, and the
        // world stays paused under it.
        Kill();
        GameWebMenu().Pause();
        return;
    }
    mFocus = kMap;
    // Without an active pad, the frame around the Map button is drawn only if the keys were used
    // last.
    mKeyFocus = mMapDevice == kMapKeys;
}

void InGameMenu::PanMap(ZarnPoint s)
{
    if (s.x != 0.0f || s.y != 0.0f)
        mStickHold = std::min(mStickHold, 119) + 1;
    else
        mStickHold = 0;
    // The hold count stops at 120, so the speed climbs from 4.08 units in the first update to
    // 13.6.
    float speed = static_cast<float>(mStickHold) * 0.08f + 4.0f;
    mMapScroll.x -= s.x * speed;
    mMapScroll.y -= s.y * speed;
    if (World* world = gWorld)
    {
        IPoint rc = world->robot ? World::WorldToGrid(world->robot->position) : IPoint(0, 0);
        // Either end of the grid can reach the middle of the menu but not pass it. For a robot in
        // column 10 of 50 the range is -440 to 110: at 110 the left edge of column 0 is in the
        // middle, at -440 the right edge of column 49.
        mMapScroll.x = std::max(static_cast<float>((rc.x - world->gridWidth) * 11),
                                std::min(static_cast<float>(rc.x * 11), mMapScroll.x));
        mMapScroll.y = std::max(static_cast<float>((rc.y - world->gridHeight) * 11),
                                std::min(static_cast<float>(rc.y * 11), mMapScroll.y));
    }
}
