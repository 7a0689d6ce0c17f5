// The world's state in the older save form: the world part of older level files and of the
// saves of games that run with physics version 1. One routine writes and reads it through the
// SaveGame container; the objects store themselves through their own Sync.
//
// Reading checks every size and count against what the chunk could hold before it allocates or
// makes objects, so a damaged or crafted file costs no more than its own size; a file that
// fails a check stops the read and leaves the reason in syncRefusal.
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/zarn_random.h"
#include "engine/zarn_savegame.h"
#include "game/items/wumble.h"
#include "game/monsters/drip.h"
#include "game/monsters/phage.h"
#include "game/robot/robot.h"
#include "game/world/block_codes.h"
#include "game/world/player.h"
#include "game/world/world.h"

namespace
{

int64_t BytesLeft(SaveGame& save)
{
    SaveGame::Chunk* chunk = save.GetCurrent();
    return chunk ? std::max(chunk->mValues.GetBytesLeft(), 0) : 0;
}

// A stored count while loading: false when it is negative or more records of bytesEach bytes
// than the chunk has left.
bool CountFits(SaveGame& save, int count, int64_t bytesEach)
{
    return save.IsSaving() ||
           (count >= 0 && static_cast<int64_t>(count) * bytesEach <= BytesLeft(save));
}

// The region's pieces as a list, and a region rebuilt from one.
std::vector<ZarnRect> Pieces(RectComplex const& region)
{
    std::vector<ZarnRect> pieces;
    for (int i = 0; i < region.GetCount(); i++) pieces.push_back(*region.GetPiece(i));
    return pieces;
}

RectComplex FromPieces(std::vector<ZarnRect> const& pieces)
{
    RectComplex region;
    for (ZarnRect const& r : pieces) region.AppendRect(r.x, r.y, r.w, r.h);
    return region;
}

// The index of an object in the stored list, -1 for the robot, -2 for the goal; false for an
// object in neither.
bool OrderCode(std::unordered_map<Player*, int> const& indexOf, World const& world, Player* o,
               int& code)
{
    if (o == world.robot)
        code = -1;
    else if (o == world.goal)
        code = -2;
    else
    {
        auto it = indexOf.find(o);
        if (it == indexOf.end()) return false;
        code = it->second;
    }
    return true;
}

Player* ObjectOfCode(World& world, std::vector<Player*> const& stored, int code)
{
    if (code == -1) return world.robot;
    if (code == -2) return world.goal;
    if (code >= 0 && code < static_cast<int>(stored.size()))
        return stored[static_cast<size_t>(code)];
    return nullptr;
}

// One int list: a count, then the values (loading: checked, then resized and filled).
bool SyncIntList(SaveGame& save, std::vector<int>& list)
{
    int n = save.Sync(static_cast<int>(list.size()));
    if (!CountFits(save, n, 4)) return false;
    if (!save.IsSaving()) list.assign(static_cast<size_t>(n), 0);
    for (int& v : list) save.Sync(&v);
    return true;
}

// A door region: a count, then its pieces.
bool SyncRegion(SaveGame& save, RectComplex& region, std::vector<ZarnRect>& pieces)
{
    pieces = Pieces(region);
    int n = save.Sync(static_cast<int>(pieces.size()));
    if (!CountFits(save, n, 16)) return false;
    if (!save.IsSaving() && pieces.size() < static_cast<size_t>(n))
        pieces.resize(static_cast<size_t>(n));
    for (ZarnRect& r : pieces) save.Sync(&r);
    if (!save.IsSaving()) region = FromPieces(pieces);
    return true;
}

}  // namespace

void World::Sync(SaveGame& save)
{
    bool saving = save.IsSaving();
    if (!saving) syncRefusal = String();
    // Gives up on a damaged file: the chunk opened last is closed and the reason kept.
    auto refuse = [&](char const* reason) {
        syncRefusal = reason;
        save.EndChunk();
    };

    // Saving without a goal: an inert stand-in is written in its place (the world keeps none).
    Wumble* standInGoal = nullptr;
    Player* goalToWrite = goal;
    if (saving && !goal)
    {
        standInGoal = new Wumble;
        standInGoal->position = ZarnPoint(-10000, -10000);
        standInGoal->placeholder = true;
        goalToWrite = standInGoal;
    }
    struct StandInDeleter
    {
        Wumble*& p;
        ~StandInDeleter() { delete p; }
    } deleteStandIn{standInGoal};

    // 1. The grid, its map bytes and the radio texts.
    save.StartChunk();
    {
        int w = save.Sync(gridWidth);
        int h = save.Sync(gridHeight);
        int64_t n = static_cast<int64_t>(w) * static_cast<int64_t>(h);
        if (!saving)
        {
            // A level has a grid of at least one cell, and the file holds its cells.
            if (w < 1 || h < 1) return refuse("the level has no grid");
            if (n > kLevelMaxGridCells) return refuse("the grid is too large");
            if (n * 5 > BytesLeft(save)) return refuse("the grid's size is wrong");
            InitializeGrid(w, h);
        }
        if (n > 0)
        {
            save.Sync(cells.data(), static_cast<int>(n * 4));
            save.Sync(mapBytes.data(), static_cast<int>(n));
        }
        save.StartChunk();
        int count = save.Sync(radioTexts.GetCount());
        // An entry is at least a cell and an empty text.
        if (!CountFits(save, count, 12))
        {
            save.EndChunk();
            return refuse("the level is damaged");
        }
        while (!saving && radioTexts.GetCount() < count)
            radioTexts.Add(SmartPointer<RadioText>(new RadioText));
        for (int i = 0; i < radioTexts.GetCount(); i++)
        {
            RadioText* entry = radioTexts[i].GetPointer();
            save.Sync(&entry->cell);
            save.Sync(&entry->text);
        }
        save.EndChunk();
    }
    save.EndChunk();

    // 2. and 3. The robot's and the goal's positions.
    save.StartChunk();
    {
        if (!saving)
        {
            robot = new Robot;
            objects.Add(robot);
        }
        ZarnPoint p = robot ? robot->position : ZarnPoint();
        save.Sync(&p.x);
        save.Sync(&p.y);
        if (!saving)
        {
            robot->position = p;
            camera = p;
        }
    }
    save.EndChunk();
    save.StartChunk();
    {
        if (!saving)
        {
            goal = new Wumble;
            objects.Add(goal);
            goalToWrite = goal;
        }
        ZarnPoint p = goalToWrite->position;
        save.Sync(&p.x);
        save.Sync(&p.y);
        if (!saving) goal->position = p;
    }
    save.EndChunk();

    // 4. Screen and counters.
    save.StartChunk();
    save.Sync(&messageText);
    save.Sync(&messageSubtext);
    save.Sync(&messageTime);
    save.Sync(&respawnPoint);
    save.Sync(&flash);
    save.Sync(&shake);
    save.Sync(&zoom);
    save.Sync(&cameraOffset);
    save.Sync(&respawnTrack);
    save.Sync(&hasDied);
    save.Sync(&coinsTaken);
    save.Sync(&coinsTotal);
    save.Sync(&coinCheckCountdown);
    save.Sync(&goalLost);
    save.Sync(&beltSpeed);
    save.Sync(&beltTargetSpeed);
    if (beltSpeed == 0.0f) beltSpeed = 0.5f;
    if (beltTargetSpeed == 0.0f) beltTargetSpeed = beltSpeed;
    beltTargetSpeed = std::min(std::max(beltTargetSpeed, -1.1f), 1.1f);
    for (String& song : songs) save.Sync(&song);
    save.EndChunk();

    // 5. Whether the rest follows.
    if (!save.Sync(true)) return;

    // 6. Music, timer, the boss-kill queue and the door regions.
    save.StartChunk();
    {
        save.Sync(&controlsMusic);
        save.Sync(&respawnPoint);
        save.Sync(&respawnTrack);
        save.Sync(&musicTrack);
        save.Sync(&musicChangePending);
        save.Sync(&pendingTrack);
        save.Sync(&musicHold);
        IPoint unused(0, 0);
        save.Sync(&unused);
        save.Sync(&bossBlockCountdown);
        save.Sync(&fade);
        save.Sync(&fadeRate);
        save.Sync(&shownTime);
        save.Sync(&rawTime);
        save.Sync(&timePenalty);
        save.Sync(&timeBonus);
        save.Sync(&won);
        save.Sync(&timeCatchUp);
        save.Sync(&coinCheckCountdown);
        // Physics 2 writes the real queue. Physics 1 writes the count, then as many (0, 0)
        // cells, and the live queue keeps those zeros: a boss door still pending when the game
        // is saved (a respawn saves it) opens the boss door nearest cell (0, 0) instead of the
        // killed boss's own, the old rule set's door glitch that its recorded runs replay.
        int n = save.Sync(bossBlockQueue.Size());
        if (!CountFits(save, n, 8)) return refuse("the level is damaged");
        if (!saving || physicsVersion < 2)
        {
            bossBlockQueue.Reset();
            for (int i = 0; i < n; i++) bossBlockQueue.Add(IPoint(0, 0));
        }
        for (int i = 0; i < n; i++) save.Sync(&bossBlockQueue[i]);
        std::vector<ZarnRect> pieces;
        if (!SyncRegion(save, computerDoorRegions, pieces) ||
            !SyncRegion(save, virusDoorRegions, pieces))
            return refuse("the level is damaged");
    }
    save.EndChunk();

    // 7. and 8. The robot's and the goal's state.
    save.StartChunk();
    if (!saving)
    {
        objects.Remove(static_cast<Object*>(robot));
        delete robot;
        robot = new Robot;
        objects.Add(robot);
    }
    if (robot)
        robot->Sync(save);
    else
        Robot().Sync(save);
    save.EndChunk();
    save.StartChunk();
    if (!saving)
    {
        objects.Remove(static_cast<Object*>(goal));
        delete goal;
        goal = new Wumble;
        objects.Add(goal);
        goalToWrite = goal;
    }
    goalToWrite->Sync(save);
    save.EndChunk();

    // 9. The other objects.
    std::vector<Player*> stored;
    std::unordered_map<Player*, int> indexOf;
    save.StartChunk();
    {
        if (saving)
        {
            auto consider = [&](Object* object) {
                Player* o = static_cast<Player*>(object);
                if (!o || o->IsKilled() || o == robot || o == goal || o->typeId == 0) return;
                indexOf.emplace(o, static_cast<int>(stored.size()));
                stored.push_back(o);
            };
            for (int i = 0; i < objects.GetCount(); i++) consider(objects[i]);
            for (int i = 0; i < pausedObjects.GetCount(); i++) consider(pausedObjects[i]);
        }
        int count = save.Sync(static_cast<int>(stored.size()));
        // Each entry holds at least its type id here.
        if (!CountFits(save, count, 4)) return refuse("the level is damaged");
        for (int i = 0; i < count; i++)
        {
            if (saving)
            {
                Player* o = stored[static_cast<size_t>(i)];
                // A Phage of physics 1 carries the Radio's type id; its entry names the Phage,
                // so it reads back as one.
                save.Sync(dynamic_cast<Phage*>(o) ? static_cast<int>(kTypePhage) : o->typeId);
                o->Sync(save);
                continue;
            }
            int type = save.Sync(0);
            Player* o = type >= 0 && type < kTypeCount ? CreatePlayerByID(type) : nullptr;
            if (!o)
            {
                // The state's length is not stored: nothing after an unknown type can be read.
                for (Player* made : stored) delete made;
                return refuse("an object of a type this game doesn't have");
            }
            o->Sync(save);
            indexOf.emplace(o, static_cast<int>(stored.size()));
            stored.push_back(o);
        }
        if (!saving)
            for (Player* o : stored) objects.AddNew(o);  // each made just above
    }
    save.EndChunk();

    // 10. The queued explosions.
    save.StartChunk();
    {
        int n = save.Sync(exploders.GetCount());
        if (!CountFits(save, n, 12)) return refuse("the level is damaged");
        for (int i = 0; i < n; i++)
        {
            Exploder* e = saving ? exploders[i] : new Exploder;
            save.Sync(&e->cell);
            save.Sync(&e->countdown);
            if (!saving) exploders.Add(e);
        }
    }
    save.EndChunk();

    // 11. The tube layer.
    std::vector<int8_t> readTubes;
    save.StartChunk();
    bool tubesPresent = save.Sync(!tubes.empty());
    if (tubesPresent)
    {
        int64_t n = static_cast<int64_t>(gridWidth) * static_cast<int64_t>(gridHeight);
        if (saving)
        {
            if (static_cast<int64_t>(tubes.size()) == n)
                save.Sync(tubes.data(), static_cast<int>(n));
            else
            {
                std::vector<int8_t> layer(static_cast<size_t>(n), 0);
                std::copy_n(tubes.begin(), std::min<size_t>(tubes.size(), layer.size()),
                            layer.begin());
                save.Sync(layer.data(), static_cast<int>(n));
            }
        }
        else
        {
            if (n > BytesLeft(save)) return refuse("the grid's tubes don't fit its size");
            readTubes.assign(static_cast<size_t>(n), 0);
            if (n > 0) save.Sync(readTubes.data(), static_cast<int>(n));
        }
    }
    save.EndChunk();

    // 12. Physics 2: the camera and running state, the cracks and the list orders.
    std::vector<int> mainOrder, pausedOrder, phageOrder, acidDrips;
    bool physics2 = physicsVersion >= 2;
    if (physics2)
    {
        save.StartChunk();
        save.Sync(&camera);
        save.Sync(&cameraRate);
        save.Sync(&cameraSettled);
        save.Sync(&wakeCountdown);
        save.Sync(&viewRect);
        save.Sync(&activeRect);
        save.Sync(&wakeRect);
        save.Sync(&beltPhase);
        save.Sync(&updateCount);
        save.Sync(&redBossSerial);
        save.Sync(&monsters.redChildren);
        int n = save.Sync(crackedBricks.GetCount());
        if (!CountFits(save, n, 12)) return refuse("the level is damaged");
        for (int i = 0; i < n; i++)
        {
            struct Crack* c = saving ? crackedBricks[i] : new struct Crack;
            save.Sync(&c->cell);
            save.Sync(&c->hits);
            if (!saving) crackedBricks.Add(c);
        }
        if (saving)
        {
            int code = 0;
            for (int i = 0; i < objects.GetCount(); i++)
                if (OrderCode(indexOf, *this, static_cast<Player*>(objects[i]), code))
                    mainOrder.push_back(code);
            for (int i = 0; i < pausedObjects.GetCount(); i++)
                if (OrderCode(indexOf, *this, pausedObjects[i], code)) pausedOrder.push_back(code);
            PointerList<Phage*>& phages = monsters.phageList;
            for (int i = 0; i < phages.GetCount(); i++)
            {
                auto it = indexOf.find(phages[i]);
                if (it != indexOf.end()) phageOrder.push_back(it->second);
            }
            for (Player* o : stored)
            {
                if (o->typeId != kTypeAcid) continue;
                Drip* drip = static_cast<Acid*>(o)->owner;
                auto it = drip ? indexOf.find(drip) : indexOf.end();
                acidDrips.push_back(it != indexOf.end() ? it->second : -1);
            }
        }
        if (!SyncIntList(save, mainOrder) || !SyncIntList(save, pausedOrder) ||
            !SyncIntList(save, phageOrder) || !SyncIntList(save, acidDrips))
            return refuse("the level is damaged");
        save.EndChunk();
    }

    // 13. Loading: the grid's objects, the tubes and, under physics 2, the lists' orders.
    if (!saving)
    {
        RectComplex computerDoors = computerDoorRegions;
        RectComplex virusDoors = virusDoorRegions;
        PositionPlayers(true);
        tubes = std::move(readTubes);
        if (physics2)
        {
            computerDoorRegions = computerDoors;
            virusDoorRegions = virusDoors;
            std::vector<Object*> before;
            for (int i = 0; i < objects.GetCount(); i++) before.push_back(objects[i]);
            for (int i = 0; i < pausedObjects.GetCount(); i++) before.push_back(pausedObjects[i]);
            while (objects.GetCount() > 0) objects.Remove(objects.GetCount() - 1);
            pausedObjects = PointerList<Player*>();
            for (int code : mainOrder)
                if (Player* o = ObjectOfCode(*this, stored, code)) objects.Add(o);
            for (int code : pausedOrder)
                if (Player* o = ObjectOfCode(*this, stored, code)) pausedObjects.Add(o);
            // A robot or goal that the orders leave out is kept in the main list, except the
            // inert stand-in of a world saved without a goal, which goes (the world had none);
            // any other object left out (only a damaged file does that) is deleted, not leaked.
            auto listed = [&](Object* o) {
                return objects.Find(o) >= 0 || pausedObjects.Find(static_cast<Player*>(o)) >= 0;
            };
            // (The stand-in is still in the list before, so the walk below deletes it.)
            if (goal && !listed(goal) && static_cast<Wumble*>(goal)->placeholder) goal = nullptr;
            for (Player* keep : {static_cast<Player*>(robot), goal})
                if (keep && !listed(keep)) objects.Add(keep);
            for (Object* o : before)
                if (o != robot && o != goal && !listed(o)) delete o;
            for (Player* o : stored)
                if (Phage* phage = dynamic_cast<Phage*>(o)) phage->Unlist();
            for (int code : phageOrder)
                if (Phage* phage = dynamic_cast<Phage*>(ObjectOfCode(*this, stored, code)))
                    phage->List();
            size_t next = 0;
            for (Player* o : stored)
            {
                if (o->typeId != kTypeAcid) continue;
                int code = next < acidDrips.size() ? acidDrips[next] : -1;
                next++;
                Player* drip = code >= 0 ? ObjectOfCode(*this, stored, code) : nullptr;
                static_cast<Acid*>(o)->owner = dynamic_cast<Drip*>(drip);
            }
        }
    }

    // 14. The music goes back to the world unless a menu took it over for good.
    if (!musicOverride) controlsMusic = true;
}
