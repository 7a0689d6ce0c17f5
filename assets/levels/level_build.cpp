/*
 * Turns a level source into file bytes by building a real World, having it save itself into a
 * SaveGame, and then pruning the saved chunk tree before it is committed. The header is synced
 * ahead of the world so that it becomes the root's first child, which is where ReadLevelHeader
 * expects it. The game's globals are reset before the world is made and again after it is deleted.
 */
#include "level_build.h"

#include <stdexcept>

#include "engine/zarn_iobuffer.h"
#include "engine/zarn_savegame.h"
#include "engine/zarn_string.h"
#include "engine/zarn_string_std.h"
#include "game/items/wumble.h"
#include "game/robot/robot.h"
#include "game/world/game_state.h"
#include "game/world/world.h"

namespace
{

// The root's children the level keeps: the header chunk and the world's first four sections.
constexpr int kLevelChunks = 5;

// The header chunk's values, in their order; one routine writes and reads them.
void SyncHeader(SaveGame& save, LevelHeader& header)
{
    // The save object's mode decides the direction, so this order of calls is the format itself:
    // moving one line changes both what is written and how existing files are read.
    save.StartChunk();
    save.Sync(&header.value);
    // The name travels through an engine String: on saving it carries header.name in, on loading
    // it brings the stored name out.
    String name(header.name.c_str());
    save.Sync(&name);
    // c() can be null, and a std::string must not be assigned from a null pointer.
    header.name = name.c() ? name.c() : "";
    save.Sync(&header.tags);
    save.Sync(&header.v4);
    save.Sync(&header.v5);
    save.Sync(&header.v6);
    save.Sync(&header.v7);
    save.EndChunk();
}

// Builds the world a source describes: grid, robot, goal, radio texts, songs, belt speed.
void FillWorld(World& world, LevelSource const& source, std::vector<std::string> const& songTexts)
{
    int h = static_cast<int>(source.rows.size());
    // The first row sets the width for the whole grid. The caller has already made sure that this
    // row exists and isn't empty.
    int w = static_cast<int>(source.rows[0].size());
    world.InitializeGrid(w, h);
    std::vector<uint32_t> words = LevelCellWords(source);
    for (int row = 0; row < h; row++)
        for (int col = 0; col < w; col++)
        {
            // The legend is looked up with at(), so a grid character without an entry throws
            // instead of adding an empty one.
            LevelLegendEntry const& e =
                source.legend.at(source.rows[static_cast<size_t>(row)][static_cast<size_t>(col)]);
            *world.GetGridPtr(col, row) =
                words[static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(col)];
            if (e.kind == LevelLegendEntry::Kind::kRobot)
            {
                Robot* robot = new Robot;
                robot->position = world.GridToWorld(col, row);
                // The robot is reachable both through this pointer and through the object list;
                // both must name the same object.
                world.robot = robot;
                world.objects.Add(robot);
                world.camera = robot->position;
            }
            else if (e.kind == LevelLegendEntry::Kind::kGoal)
            {
                Wumble* goal = new Wumble;
                goal->position = world.GridToWorld(col, row);
                world.goal = goal;
                world.objects.Add(goal);
            }
            else if (e.kind == LevelLegendEntry::Kind::kRadio)
            {
                auto* text = new World::RadioText;
                text->cell = IPoint(col, row);
                text->text = FromStdString(e.text);
                world.radioTexts.Add(SmartPointer<World::RadioText>(text));
            }
        }
    // Texts after the third are ignored, and with fewer than three the remaining slots stay as the
    // World set them up.
    for (size_t i = 0; i < songTexts.size() && i < 3; i++)
        world.songs[i] = FromStdString(songTexts[i]);
    world.beltSpeed = source.beltSpeed;
    world.beltTargetSpeed = source.beltSpeed;
}

}  // namespace

std::string BuildLevelFile(LevelSource const& source, std::vector<std::string> const& songTexts)
{
    if (source.rows.empty() || source.rows[0].empty())
        throw std::runtime_error(source.fileName + ": no grid");

    ResetGameGlobals();
    World* world = new World;
    FillWorld(*world, source, songTexts);

    SaveGame save;
    save.SetVersion(source.version);
    save.Saving(String());
    LevelHeader header;
    header.value = source.headerValue;
    header.name = source.name;
    header.tags = source.tags;
    SyncHeader(save, header);
    world->Sync(save);
    delete world;
    ResetGameGlobals();

    // The level part: the world's sections after its fourth are state of a running game, and
    // a false "more" flag tells the loader to place the objects from the grid.
    SaveGame::Chunk* root = save.GetRoot();
    // The pruning below relies on this exact shape: at least five children, and a single root
    // value equal to 1, which is the flag about to be cleared.
    if (!root || root->mChildren.GetCount() < kLevelChunks || root->mValues.GetLength() != 1 ||
        root->mValues.GetData()[0] != 1)
        throw std::runtime_error(source.fileName +
                                 ": the world's save code wrote an unexpected layout");
    root->mValues.GetData()[0] = 0;
    // Chunks go from the end, so the kept ones don't move: with eight children, 7, 6 and 5 are
    // removed and 0 to 4 stay. The pointer is fetched before Remove, because the slot is gone
    // afterwards.
    while (root->mChildren.GetCount() > kLevelChunks)
    {
        int last = root->mChildren.GetCount() - 1;
        SaveGame::Chunk* chunk = root->mChildren[last];
        root->mChildren.Remove(last);
        delete chunk;
    }

    IOBuffer data;
    data.WriteInt(source.version);
    if (!save.Commit(data))
        throw std::runtime_error(source.fileName + ": the container could not be written");
    // The length is passed explicitly because the data is binary and may hold zero bytes.
    return std::string(data.GetData(), static_cast<size_t>(data.GetLength()));
}

bool ReadLevelHeader(std::string const& bytes, int version, LevelHeader& header)
{
    IOBuffer data;
    data.SetMemorySource(const_cast<char*>(bytes.data()), static_cast<int>(bytes.size()));
    SaveGame save;
    save.SetVersion(version);
    // The order matters: the root is looked at after loading has succeeded, and one child must
    // exist for SyncHeader to read. On failure the caller's header is left unchanged.
    if (!save.Loading(data) || !save.GetRoot() || save.GetRoot()->mChildren.GetCount() < 1)
        return false;
    SyncHeader(save, header);
    return true;
}
