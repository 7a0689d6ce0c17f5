// The application without a display: a headless MyApp loads, starts a built-in level and plays it
// with no window, no OpenGL context, no audio device and no platform input, its graphics core is
// never asked to draw and it makes no sprite effects; its storage stays in memory.
#include <SDL2/SDL.h>
#include <sys/stat.h>

#include <set>
#include <string>

#include "game/effects/anim_effect.h"
#include "game/game_links.h"
#include "game/world/world.h"
#include "levels/game_session.h"
#include "platform/os_core.h"
#include "platform/os_paths.h"
#include "platform/os_sound.h"
#include "platform/os_window.h"
#include "shell/zarn_myapp.h"
#include "shell_fixture.h"

namespace
{

class HeadlessAppTest : public ShellAppTest
{
protected:
    void TearDown() override
    {
        app->Cleanup();
        OS_Core::KeepStorageInMemory(false);
        ShellAppTest::TearDown();
    }
};

TEST_F(HeadlessAppTest, PlaysALevelWithoutWindowContextAudioOrDrawing)
{
    // Other tests of this program may have started SDL's pad subsystems already.
    Uint32 const sdlBefore = SDL_WasInit(0);
    OS_Core::KeepStorageInMemory(true);
    app->MakeHeadless(&recorded->core);
    ASSERT_TRUE(app->IsHeadless());
    app->Go(false);
    ASSERT_TRUE(app->mLoadComplete);  // nothing to load: loading ends inside Go

    Game* game = app->GoNewGame(String("data://NOVICELEVEL.wumble"));
    app->AddCPU(game);
    ASSERT_NE(gWorld, nullptr);
    for (int i = 0; i < 300; i++) app->Throttle();
    EXPECT_GE(gWorld->updateCount, 290);

    // No window, context, audio device or platform input was started; the core drew nothing.
    EXPECT_EQ(SDL_WasInit(0), sdlBefore);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO | SDL_INIT_AUDIO), 0u);
    EXPECT_EQ(OS_Core::GetGLContext(), nullptr);
    EXPECT_FALSE(Sound_Core::IsStarted());
    EXPECT_FALSE(app->mInputService.HasPlatformInput());
    // The Graphics started on its core (a HeadlessWindowCore in the program, which does nothing
    // then), and never asked it for a frame, a texture or a draw.
    for (char const* call : {"BeginRender", "EndRender", "Show", "Clear", "LoadTexture",
                             "SetTexture", "SetRenderTarget"})
        EXPECT_EQ(recorded->core.Count(call), 0) << call;
    EXPECT_TRUE(recorded->core.draws.empty());
    // The effects link is the null one: no sprite effect was made.
    EXPECT_FALSE(GameEffects().MakesEffects());
    for (ObjectManager* list : {&gWorld->frontEffects, &gWorld->midEffects, &gWorld->backEffects})
        EXPECT_EQ(list->GetCount(), 0);
    ASSERT_NE(gWorld->robot, nullptr);
    EXPECT_EQ(gWorld->robot->effects.GetCount(), 0);
    EXPECT_EQ(Anim_Particle::Count(), 0);
}

// The storage kept in memory: files written, read back, listed, renamed and removed there, and
// nothing of them on the disk.
TEST_F(HeadlessAppTest, StorageInMemoryKeepsFilesOffTheDisk)
{
    OS_Core::SetAppName("Brindlemark");
    std::string folder = Common::FixPath("sandbox://").c();
    OS_Core::KeepStorageInMemory(true);
    ASSERT_TRUE(OS_Core::WriteFile("sandbox://saves/a.sav", "abc", 3));
    ASSERT_TRUE(OS_Core::WriteFile("sandbox://b.txt", "", 0));
    int size = 0;
    char* data = OS_Core::ReadFile("sandbox://saves/a.sav", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data, static_cast<size_t>(size)), "abc");
    delete[] data;
    EXPECT_TRUE(OS_Core::DoesFileExist("sandbox://b.txt"));
    EXPECT_TRUE(OS_Core::IsDirectory("sandbox://saves"));
    EXPECT_EQ(OS_Core::FileSize("sandbox://saves/a.sav"), 3);
    Array<char*> names;
    OS_Core::EnumDirectory("sandbox://", names, true);
    std::set<std::string> listed;
    for (int i = 0; i < names.Size(); i++)
    {
        listed.insert(names[i]);
        delete[] names[i];
    }
    EXPECT_EQ(listed, (std::set<std::string>{"::saves", "b.txt"}));
    EXPECT_TRUE(OS_Core::RenameFile("sandbox://b.txt", "sandbox://c.txt"));
    EXPECT_FALSE(OS_Core::DoesFileExist("sandbox://b.txt"));
    OS_Core::DeleteDirectory("sandbox://saves");
    EXPECT_FALSE(OS_Core::DoesFileExist("sandbox://saves/a.sav"));
    struct stat info;
    EXPECT_NE(stat((folder + "c.txt").c_str(), &info), 0);
    EXPECT_NE(stat((folder + "saves").c_str(), &info), 0);
    // Off again: the files in memory are gone, and the disk is used as before.
    OS_Core::KeepStorageInMemory(false);
    EXPECT_FALSE(OS_Core::DoesFileExist("sandbox://c.txt"));
}

// The verifier opens a player's own recording by its file-system path while the storage is in
// memory: such a path is read from the disk; the program's own paths and every write are not.
TEST_F(HeadlessAppTest, AFileNamedByItsOwnPathIsReadFromTheDiskWhileStorageIsInMemory)
{
    OS_Core::SetAppName("Brindlemark");
    std::string folder = Common::FixPath("sandbox://").c();
    ASSERT_TRUE(OS_Core::WriteFile("sandbox://recordings/run.vzdrec", "disk", 4));
    ASSERT_TRUE(OS_Core::WriteFile("sandbox://settings.txt", "k=1\n", 4));
    std::string own = folder + "recordings/run.vzdrec";
    OS_Core::KeepStorageInMemory(true);

    auto read = [](char const* path) {
        int size = 0;
        char* data = OS_Core::ReadFile(path, &size);
        std::string text = data ? std::string(data, static_cast<size_t>(size)) : "(none)";
        delete[] data;
        return text;
    };
    EXPECT_EQ(read(own.c_str()), "disk");
    EXPECT_TRUE(OS_Core::DoesFileExist(own.c_str()));
    EXPECT_EQ(OS_Core::FileSize(own.c_str()), 4);
    char* part = OS_Core::ReadPartialFile(own.c_str(), 2);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(std::string(part, 2), "di");
    delete[] part;
    // The program's own paths stay in memory: its settings are not read from the disk.
    EXPECT_EQ(read("sandbox://settings.txt"), "(none)");
    EXPECT_EQ(read("sandbox://recordings/run.vzdrec"), "(none)");
    // A write by that path goes to memory, and is what it reads from then on.
    ASSERT_TRUE(OS_Core::WriteFile(own.c_str(), "memory", 6));
    EXPECT_EQ(read(own.c_str()), "memory");
    OS_Core::KeepStorageInMemory(false);
    EXPECT_EQ(read(own.c_str()), "disk");
}

}  // namespace
