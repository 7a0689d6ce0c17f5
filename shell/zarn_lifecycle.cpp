// Starting and ending levels, the final save, going to the background, dropped files and the
// first screen the player goes on from.
#include "shell/zarn_lifecycle.h"

#include <set>
#include <string>

#include "app/zarn_app.h"
#include "engine/zarn_console.h"
#include "engine/zarn_files.h"
#include "engine/zarn_iobuffer.h"
#include "game/game_links.h"
#include "game/world/world.h"
#include "graphics/zarn_graphics.h"
#include "levels/game_session.h"
#include "levels/level_file.h"
#include "levels/level_loading.h"
#include "platform/os_gamepad.h"
#include "shell/internal/zarn_loadingscreen.h"
#include "shell/internal/zarn_menu_services.h"
#include "shell/zarn_myapp.h"
#include "shell/zarn_pausemenu.h"
#include "shell/zarn_shell_links.h"
#include "shell/zarn_wonoverlay.h"

char const* const kPlayerLevelsFolder = "sandbox://EXTRALEVELS64/";

namespace
{

template <typename T>
void KillAndClear(T*& global)
{
    if (!global) return;
    T* object = global;
    global = nullptr;
    object->Kill();
}

}  // namespace

MyApp* TheApp()
{
    return dynamic_cast<MyApp*>(gAppPtr);
}

void MyApp::Cleanup()
{
    KillAndClear(gGame);
    KillAndClear(gWorld);
    MenuKillControlGadget();
    KillAndClear(gInGameMenu);
    KillAndClear(gWin);
}

void MyApp::GoIdle()
{
    Cleanup();
}

Game* MyApp::GoNewGame(String level)
{
    Cleanup();
    Game* game = new Game();
    game->saveName = String(gTempSaveName.c());
    if (gTempSaveName.Len() > 0 && ResumeSaveExists(String("sandbox://") + gTempSaveName))
        game->Load();
    else
        game->StartLevel(level);
    return game;
}

void MyApp::LeaveLevel()
{
    Cleanup();
    FadeInMusic(mTitleMusic, 1.0f);
    if (!gFirstScreen) AddCPU(new FirstScreen());
}

void MyApp::StartRunning()
{
    // The first screen after the loading takes the player's keys from here on.
    EndLoadingScreenInput();
    if (ShellWebMenu().WebMenuOn())
    {
        ShellWebMenu().StartWebMenu();
        return;
    }
    if (ShellReplay().StartReplayViewer()) return;
    if (!gFirstScreen) AddCPU(new FirstScreen());
}

void MyApp::Stop()
{
    // The one final save, while every service still runs: the running game, the game data and
    // the settings.
    if (!mFinalSaveDone && mLoadComplete)
    {
        mFinalSaveDone = true;
        if (gGame) gGame->Save();
        SaveGameData();
    }
    App::Stop();
}

void MyApp::Multitasking(bool foreground)
{
    PadLog("APP multitasking foreground=%d", foreground ? 1 : 0);
    if (foreground) return;
    if (gGame) gGame->Save();
    SaveSettings();
    if (mPauseInBackground) new MyPauseOverlay();
}

String FreeLevelFileName(String const& folder, String const& name, String const& extension)
{
    // A level's name is taken by a file of either form, in any letter case: the game opens a
    // level by its name from whichever file there is.
    Array<String> files;
    EnumDirectoryFiles(folder, files);
    std::set<std::string> taken;
    for (int i = 0; i < files.Size(); i++)
    {
        String file = GetFilenameFromPath(files[i]);
        file.Lowercase();
        std::string text(file.c());
        for (char const* form : {".zibble", ".wumble"})
            if (text.size() > 7 && text.compare(text.size() - 7, 7, form) == 0)
                taken.insert(text.substr(0, text.size() - 7));
    }
    auto isTaken = [&taken](String candidate) {
        candidate.Lowercase();
        return taken.count(candidate.c()) > 0;
    };
    String base = name;
    for (int n = 2; isTaken(base) && n < 100000; n++) base = name + Sprintf(" (%d)", n);
    return folder + base + extension;
}

void MyApp::DroppedFile(String path)
{
    // A file larger than any level is refused by its size before a byte is read, so a drop
    // never holds the window for long.
    long long const size = GetFileSize(path);
    if (size > static_cast<long long>(kLevelFileMaxBytes))
    {
        gConsole.Out(
            "Dropped file %s is too large to be a level (%lld bytes, a level has at most %lld); no level "
            "was added",
            path.c(), size, static_cast<long long>(kLevelFileMaxBytes));
        return;
    }
    IOBuffer bytes;
    bytes.SetFileSource(path.c());
    if (bytes.GetLength() <= 0)
    {
        gConsole.Out("Dropped file %s could not be read; no level was added", path.c());
        return;
    }
    // Only a level the game can load and play is added.
    std::string reason;
    if (!CheckLevelBytes(std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength())),
                         &reason))
    {
        gConsole.Out("Dropped file %s is not a level that can be played (%s); no level was added",
                     path.c(), reason.c_str());
        return;
    }
    String file = GetFilenameFromPath(path);
    String name = file;
    for (int i = file.Len() - 1; i >= 0; i--)
    {
        if (file.c()[i] == '.')
        {
            name = file.GetSegment(0, i);
            break;
        }
    }
    MakeDirectory(String(kPlayerLevelsFolder));
    bool level = IsLevelFile(bytes.GetData(), bytes.GetLength());
    String extension = String(level ? ".zibble" : ".wumble");
    String wanted = String(kPlayerLevelsFolder) + name + extension;
    // An existing level of the same name is the player's: the new one goes beside it.
    String target = FreeLevelFileName(String(kPlayerLevelsFolder), name, extension);
    if (!(target == wanted))
        gConsole.Out("Dropped level: %s exists already, stored as %s", wanted.c(), target.c());
    if (level)
    {
        if (!bytes.CommitFile(target))
            gConsole.Out("Dropped level could not be written to %s", target.c());
        return;
    }
    MakeDirectory(String("temp://"));
    bytes.CommitFile(String("temp://convert.wumble"));
    if (!ShellOnline().RewriteWumble(String("temp://convert.wumble"), target, String(""), -1))
        gConsole.Out("Dropped file %s is not a level that can be read; no level was added",
                     path.c());
}

void ReturnToPlazzo(CPU*)
{
    if (ShellWebMenu().WebMenuOn()) ShellWebMenu().WebMenuLeftLevel();
}

void MyPauseOverlay::Draw()
{
    if (w <= 0.0f || h <= 0.0f || !gGraphicsPtr) return;
    Graphics& g = *gGraphicsPtr;
    float cw = w / 15.0f;
    float ch = h / 12.0f;
    for (int row = 0; row < 12; row++)
    {
        for (int col = 0; col < 15; col++)
        {
            g.SetColor(0.0f, 0.0f, 0.0f, (col + row) % 2 ? 0.48f : 0.5f);
            g.FillRect(cw * col, ch * row, cw, ch);
        }
    }
    g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
}
