// The level maker: the source reader's refusals, the joined terrain pieces, the file written
// through the world's save code and read back by the game's loader, the songs, the solution
// format and the headless player; the made built-in levels and the new-level template load as
// the game loads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "assets/level_sources_support.h"
#include "assets/levels/level_build.h"
#include "assets/levels/level_play.h"
#include "assets/levels/level_songs.h"
#include "assets/levels/level_source.h"
#include "engine/engine_links_support.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_links.h"
#include "engine/zarn_string_std.h"
#include "game/game_links.h"
#include "game/items/pickup.h"
#include "game/items/wumble.h"
#include "game/robot/robot.h"
#include "game/world/block_codes.h"
#include "game/world/game_state.h"
#include "game/world/world.h"
#include "levels/level_loading.h"
#include "levels/levels_links.h"
#include "music/song.h"

namespace
{

std::string const kTiny = R"(# a comment
name TINY
legend j pickup.jump
radio r HELLO THERE   # the comment is not part of the text
song 1 key=D mode=minor tempo=6 mood=tense seed=9
grid
000000000
0R.j.r.W0
0000~0000
end
)";

// Files held in memory for the engine ("data://" and "sandbox://" names); the maker also asks
// whether a file exists.
class MemoryFiles : public enginetest::MemoryPlatformLink
{
public:
    bool DoesFileExist(char const* path) override { return files.count(path ? path : "") > 0; }
};

class LevelMakerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGameGlobals();
        InstallEnginePlatformLink(&files);
        InstallLevelsLinks();
    }
    void TearDown() override
    {
        InstallGameLevelsLink(nullptr);
        InstallEnginePlatformLink(nullptr);
        ResetGameGlobals();
    }
    // A world loaded from the bytes as the game loads a built-in level (or a version-16 one).
    World* Load(std::string const& bytes, bool builtIn = true)
    {
        files.files["data://level.wumble"] = bytes;
        World* world = new World;
        world->scratch = true;
        LoadLevelInto(*world, "data://level.wumble", builtIn);
        return world;
    }
    MemoryFiles files;
};

std::string ReadFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(LevelSource, RefusalsNameTheFileAndLine)
{
    struct Case
    {
        char const* text;
        char const* expected;
    };
    Case const cases[] = {
        {"name A\ngrid\n#R#\n#W?\nend\n", "x.level:4: no legend entry for '?' (column 2)"},
        {"name A\ngrid\n#R#\n#W\nend\n",
         "x.level:4: every grid row has the first row's 3 characters"},
        {"name A\ngrid\n#R#\nend\n", "x.level:1: the grid holds 0 goal items"},
        {"name A\ngrid\nRRW\nend\n", "x.level:1: the grid holds 2 robots"},
        {"name A\nlegend q bogus\ngrid\nRW\nend\n", "x.level:2: no block code is named 'bogus'"},
        {"name A\nlegend qq solid\ngrid\nRW\nend\n",
         "x.level:2: a legend character is one printable character"},
        {"name A\nsong 4 key=C\ngrid\nRW\nend\n", "x.level:2: a song line starts with its number"},
        {"name A\nsong 1 tempo=15\ngrid\nRW\nend\n",
         "x.level:2: unknown or bad song setting 'tempo=15'"},
        {"name A\nterrain t 10\ngrid\nRW\nend\n", "x.level:2: terrain CHARACTER SET(0-9)"},
        {"name A\nlegend r radio\ngrid\nRW\nend\n", "x.level:2: a radio is given by a radio line"},
        {"name A\ngrid\nRW\n", "x.level:2: the grid has no 'end' line"},
        {"name A/B\ngrid\nRW\nend\n", "x.level:1: a level name is one word"},
        {"grid\nRW\nend\n", "x.level:1: the level has no name line"},
        {"name A\nfrobnicate\n", "x.level:2: unknown line 'frobnicate'"},
        {"name A\nversion 5\n", "x.level:2: the version is 1 or 16"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.text);
        try
        {
            ReadLevelSource(c.text, "x.level");
            ADD_FAILURE() << "accepted";
        }
        catch (LevelSourceError const& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST(LevelSource, ReadsLegendRadiosSongsAndGrid)
{
    LevelSource s = ReadLevelSource(kTiny, "TINY.level");
    EXPECT_EQ(s.name, "TINY");
    EXPECT_EQ(s.version, 1);
    ASSERT_EQ(s.rows.size(), 3u);
    EXPECT_EQ(s.legend.at('j').code, 4);
    EXPECT_EQ(s.legend.at('r').kind, LevelLegendEntry::Kind::kRadio);
    EXPECT_EQ(s.legend.at('r').text, "HELLO THERE");
    ASSERT_EQ(s.songs.size(), 1u);
    EXPECT_EQ(s.songs[0].key, "D");
    EXPECT_EQ(s.songs[0].mode, "minor");
    EXPECT_EQ(s.songs[0].tempo, 6);
    EXPECT_EQ(s.songs[0].mood, "tense");
    EXPECT_EQ(s.songs[0].seed, 9);
    // Every name reads back as its code; numbers are codes too.
    for (auto const& [code, name] : LevelBlockNames())
        EXPECT_EQ(LevelBlockCodeOfName(name), code) << name;
    EXPECT_EQ(LevelBlockCodeOfName("100"), 100);
    EXPECT_EQ(LevelBlockCodeOfName("128"), -1);
}

TEST(LevelSource, TerrainPiecesFollowTheSheetsOrder)
{
    // The 47 pieces: 0 stands alone, 46 is joined all round; corners without both edges do
    // not count.
    EXPECT_EQ(TerrainVariant(0), 0);
    EXPECT_EQ(TerrainVariant(255), 46);
    EXPECT_EQ(TerrainVariant(2), 0);
    EXPECT_EQ(TerrainVariant(1), 1);
    EXPECT_EQ(TerrainVariant(1 | 2 | 4), TerrainVariant(1 | 2 | 4 | 32));
    std::set<int> variants;
    for (int m = 0; m < 256; m++) variants.insert(TerrainVariant(m));
    EXPECT_EQ(variants.size(), 47u);

    LevelSource s = ReadLevelSource("name T\nterrain a 3\ngrid\naaa\naRW\nend\n", "T.level");
    std::vector<uint32_t> words = LevelCellWords(s);
    // The middle top cell: joined W, E, the edge above (N, NE, NW) and nothing below.
    uint32_t w = words[1];
    EXPECT_TRUE(w & Cell::kPaintedBit);
    EXPECT_EQ(w & Cell::kBlockCode, 1u);
    int tile = static_cast<int>((w & Cell::kTileIndex) >> Cell::kTileIndexShift);
    EXPECT_EQ(tile / 47, 3);
    EXPECT_EQ(tile % 47, TerrainVariant(1 | 2 | 4 | 64 | 128));
    EXPECT_EQ(words[4], 0u);  // the robot's cell is empty
}

TEST_F(LevelMakerTest, TheGameLoadsWhatTheMakerWrote)
{
    LevelSource s = ReadLevelSource(kTiny, "TINY.level");
    std::vector<std::string> songs = ComposeLevelSongs(s);
    ASSERT_EQ(songs.size(), 3u);
    std::string bytes = BuildLevelFile(s, songs);
    EXPECT_EQ(bytes, BuildLevelFile(s, songs)) << "the output is the same every time";

    LevelHeader header;
    ASSERT_TRUE(ReadLevelHeader(bytes, 1, header));
    EXPECT_EQ(header.value, 0);
    EXPECT_EQ(header.name, "TINY");

    World* world = Load(bytes);
    EXPECT_FALSE(world->refused);
    EXPECT_EQ(world->physicsVersion, 1);
    EXPECT_EQ(world->gridWidth, 9);
    EXPECT_EQ(world->gridHeight, 3);
    ASSERT_NE(world->robot, nullptr);
    ASSERT_NE(world->goal, nullptr);
    EXPECT_EQ(World::WorldToGrid(world->goal->position), IPoint(7, 1));
    EXPECT_EQ(World::WorldToGrid(world->robot->position).x, 1);
    EXPECT_EQ(std::string(world->GetRadioMessage(IPoint(5, 1)).c()), "HELLO THERE");
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(std::string(world->songs[i].c()), songs[static_cast<size_t>(i)]);
    EXPECT_EQ(world->GetGrid(4, 2), kBlockGoo);
    // The objects come from the grid once: one pickup, one radio, the robot and the goal.
    int pickups = 0, radios = 0;
    for (int i = 0; i < world->objects.GetCount(); i++)
    {
        Player* o = static_cast<Player*>(world->objects[i]);
        pickups += o->typeId == kTypePickup;
        radios += o->typeId == kTypeRadio;
    }
    EXPECT_EQ(pickups, 1);
    EXPECT_EQ(radios, 1);
    EXPECT_EQ(world->objects.GetCount(), 4);
    EXPECT_EQ(world->GetGrid(3, 1), 0) << "the pickup's block left the grid";
    delete world;

    // A changed name leaves the content hash alone; a changed grid changes it.
    files.files["data://a.wumble"] = bytes;
    s.name = "OTHER";
    files.files["data://b.wumble"] = BuildLevelFile(s, songs);
    s.rows[1][2] = '#';
    files.files["data://c.wumble"] = BuildLevelFile(s, songs);
    EXPECT_EQ(HashLevelContent("data://a.wumble"), HashLevelContent("data://b.wumble"));
    EXPECT_NE(HashLevelContent("data://a.wumble"), HashLevelContent("data://c.wumble"));
}

TEST_F(LevelMakerTest, TheMadeBuiltInLevelsLoadUnderPhysicsOne)
{
    std::string data = std::string(BRINDLEMARK_PACKAGE_DIR) + "/data/";
    std::vector<std::string> names =
        LevelFileNames(std::string(BRINDLEMARK_SOURCE_DIR) + "/assets/levels/src", ".level");
    for (std::string const& name : names)
    {
        SCOPED_TRACE(name);
        std::string bytes = ReadFile(data + name + ".wumble");
        ASSERT_FALSE(bytes.empty()) << "not made";
        LevelHeader header;
        ASSERT_TRUE(ReadLevelHeader(bytes, 1, header));
        EXPECT_EQ(header.name, name);
        World* world = Load(bytes);
        EXPECT_FALSE(world->refused) << world->messageSubtext.c();
        EXPECT_EQ(world->physicsVersion, 1);
        EXPECT_NE(world->robot, nullptr);
        EXPECT_NE(world->goal, nullptr);
        for (int i = 0; i < 3; i++) EXPECT_GT(world->songs[i].Len(), 0) << "song " << i + 1;
        delete world;
    }
}

TEST_F(LevelMakerTest, TheTemplateConvertsThroughTheOldLevelUpgrade)
{
    std::string bytes = ReadFile(std::string(BRINDLEMARK_PACKAGE_DIR) + "/data/new_level.wumble");
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x10\0\0\0", 4)) << "version 16";
    LevelHeader header;
    ASSERT_TRUE(ReadLevelHeader(bytes, 16, header));
    EXPECT_EQ(header.value, -1);

    files.files["sandbox://EXTRALEVELS64/mine.wumble"] = bytes;
    std::string world;
    std::string message;
    World* running = gWorld;
    EXPECT_TRUE(UpgradeWumbleWorld("sandbox://EXTRALEVELS64/mine.wumble", world, &message))
        << message;
    EXPECT_FALSE(world.empty());
    EXPECT_EQ(gWorld, running);

    World* loaded = Load(bytes, false);
    EXPECT_FALSE(loaded->refused);
    ASSERT_NE(loaded->robot, nullptr);
    ASSERT_NE(loaded->goal, nullptr);
    EXPECT_LT(loaded->robot->position.x, loaded->goal->position.x);
    delete loaded;

    // A new level can be won as it comes: roll right to the goal item, under either physics.
    InstallEnginePlatformLink(nullptr);
    std::string path = std::string(BRINDLEMARK_PACKAGE_DIR) + "/data/new_level.wumble";
    for (int physics : {1, 2})
    {
        PlayOptions options;
        options.builtIn = false;
        options.physics = physics;
        PlayOutcome outcome =
            PlayLevel(path, "", std::vector<uint32_t>(200, World::kActionRight), options);
        EXPECT_TRUE(outcome.Passed()) << "physics " << physics << ": " << outcome.summary;
    }
    InstallEnginePlatformLink(&files);
}

TEST(LevelSongs, EveryMoodWritesASongTheGameDecodes)
{
    std::set<std::string> texts;
    for (std::string const& mood : LevelSongMoods())
        for (char const* mode : {"major", "minor", "dorian", "mixolydian", "lydian", "phrygian"})
            for (char const* key : {"C", "F#", "Bb"})
            {
                LevelSongSettings settings;
                settings.number = 1;
                settings.mood = mood;
                settings.mode = mode;
                settings.key = key;
                std::string text = WriteSongText(ComposeLevelSketch(settings, "SONGTEST"));
                BeepBoxSong song;
                EXPECT_TRUE(song.Load(FromStdString(text))) << mood << " " << mode << " " << key;
                EXPECT_EQ(text, WriteSongText(ComposeLevelSketch(settings, "SONGTEST")));
                texts.insert(text);
            }
    EXPECT_EQ(texts.size(), LevelSongMoods().size() * 18) << "every setting makes another song";

    LevelSongSettings bad;
    bad.mood = "grumpy";
    EXPECT_THROW(ComposeLevelSketch(bad, "X"), std::runtime_error);
    bad.mood = "calm";
    bad.key = "H";
    EXPECT_THROW(ComposeLevelSketch(bad, "X"), std::runtime_error);
}

TEST(LevelSolution, RunLengthTextReadsBack)
{
    std::vector<uint32_t> ticks = ReadSolution("# c\nR 3\nRJ 1  # jump\n- 2\n0x12 2\nLS 1\n", "s");
    std::vector<uint32_t> expected = {2, 2, 2, 6, 0, 0, 0x12, 0x12, 9};
    EXPECT_EQ(ticks, expected);
    EXPECT_EQ(ReadSolution(WriteSolution(ticks), "s"), ticks);
    for (char const* bad : {"X 3\n", "R\n", "R 0\n", "R 2 3\n", "0x40 1\n"})
        EXPECT_THROW(ReadSolution(bad, "s"), LevelSourceError) << bad;
}

// Every key script of the built-in levels (solutions, reward runs, detours) can be played with
// keys: the game lends a script's jump as a key press of one tick, so a jump bit straight after
// another is refused there ("holds the jump of the tick before"), although the headless player,
// like the physics checks, takes it as a held jump.
TEST(LevelSolution, NoKeyScriptHoldsAJumpOverTwoTicks)
{
    int scripts = 0;
    for (char const* folder : {"solutions", "rewards", "detours"})
    {
        std::string dir = std::string(BRINDLEMARK_SOURCE_DIR) + "/assets/levels/" + folder;
        for (auto const& entry : std::filesystem::directory_iterator(dir))
        {
            if (entry.path().extension() != ".solution") continue;
            scripts++;
            std::vector<uint32_t> ticks = ReadSolutionFile(entry.path().string());
            for (size_t i = 1; i < ticks.size(); i++)
                if ((ticks[i] & 4u) && (ticks[i - 1] & 4u))
                {
                    ADD_FAILURE() << entry.path().string() << ": tick " << i
                                  << " holds the jump of the tick before";
                    break;
                }
        }
    }
    EXPECT_GT(scripts, 0);
}

// The player runs the simulation as the game does, angles included: a Phage creeps up on a robot
// whose back is turned and bites it, and drifts to a stop while the robot faces it.
TEST(LevelSolution, ThePlayersPhagesChaseAndStopAsInTheGame)
{
    std::string level = std::string(LEVEL_EXAMPLES_DIR) + "/PHAGECHASE.wumble";
    PlayOptions options;
    options.every = 0;
    options.grace = 0;
    options.stopAtDeath = true;
    PlayOutcome turned =
        PlayLevel(level, "", std::vector<uint32_t>(600, World::kActionLeft), options);
    EXPECT_EQ(turned.deaths, 1) << turned.summary;
    EXPECT_EQ(turned.firstDeathCause, "hurt by a phage") << turned.summary;

    std::vector<uint32_t> facing(600, 0);
    facing[0] = World::kActionRight;
    PlayOutcome faced = PlayLevel(level, "", facing, options);
    EXPECT_EQ(faced.deaths, 0) << faced.summary;
}

TEST(LevelSolution, ThePlayerReportsWinsDeathsAndStalls)
{
    std::string level = std::string(LEVEL_EXAMPLES_DIR) + "/TINYEXAMPLE.wumble";
    std::string solution =
        std::string(BRINDLEMARK_SOURCE_DIR) + "/assets/levels/examples/TINYEXAMPLE.solution";
    std::ostringstream trace;
    PlayOptions options;
    options.trace = &trace;
    options.every = 10;
    PlayOutcome won = PlayLevel(level, "", ReadSolutionFile(solution), options);
    EXPECT_TRUE(won.Passed()) << won.summary << "\n" << trace.str();
    EXPECT_NE(trace.str().find("tick 10: cell"), std::string::npos);

    // Standing still stalls; walking right without ever jumping ends in the goo.
    options.trace = nullptr;
    options.grace = 100;
    PlayOutcome idle = PlayLevel(level, "", std::vector<uint32_t>(50, 0), options);
    EXPECT_FALSE(idle.won);
    EXPECT_EQ(idle.summary.rfind("STALLED", 0), 0u) << idle.summary;
    PlayOutcome walk =
        PlayLevel(level, "", std::vector<uint32_t>(200, World::kActionRight), options);
    EXPECT_EQ(walk.summary.rfind("DIED at tick", 0), 0u) << walk.summary;
    EXPECT_EQ(walk.firstDeathCause, "goo");
}
