// The page's general commands: diagnostics, sound and music, login session, settings, the
// built-in levels, starting a level, the pause-menu actions, replays, the page's own document,
// pictures for the page and levels opened from outside.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/zarn_console.h"
#include "engine/zarn_files.h"
#include "engine/zarn_gamelog.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_json.h"
#include "game/world.h"
#include "shell/zarn_gamedata.h"
#include "webmenu/internal/webmenu_text.h"
#include "webmenu/webmenu_bridge.h"
#include "webmenu/webmenu_game.h"
#include "webmenu/webmenu_host.h"
#include "webmenu/webmenu_links.h"

using namespace webmenu;

namespace
{

String BuiltinResumeSave(int index)
{
    return Sprintf("RESUME_%s.sav", kBuiltInLevelOrder[index].name);
}


void WriteWhole(String const& path, std::string const& bytes)
{
    IOBuffer buffer;
    if (!bytes.empty())
        buffer.WriteRaw(bytes.data(), (int)bytes.size());
    buffer.CommitFile(path);
}

bool TourNameOK(std::string const& name)
{
    if (name.empty())
        return false;
    for (unsigned char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
            return false;
    return true;
}

// The id of a later answer: strtoll of the message id cut to an int (0 without an id).
int LaterId(Json const& id)
{
    return (int)strtoll(id.text.c_str(), nullptr, 10);
}

// Writes the picture to a plain file; true only when every byte was written and the file closed.
bool WriteTourPicture(std::string const& path, std::string const& png)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = fwrite(png.data(), 1, png.size(), file) == png.size();
    if (fclose(file) != 0)
        ok = false;
    return ok;
}
}  // namespace

char const* WebMenuBuiltinName(int index)
{
    return index >= 0 && index < 11 ? kBuiltInLevelOrder[index].name : "";
}

int WebMenuBuiltinSlot(int index)
{
    return index >= 0 && index < 11 ? kBuiltInLevelOrder[index].slot : -1;
}

std::string WebMenuTimeText(int score)
{
    char text[64];
    if (score >= 180000)
        snprintf(text, sizeof text, "%d:%.2d:%.2d", score / 50 / 3600, score / 50 / 60 % 60, score / 50 % 60);
    else
    {
        int minutes = score / 3000;
        snprintf(text, sizeof text, "%d:%.2d", minutes, score / 50 - 60 * minutes);
    }
    return text;
}

std::string WebMenuCommunityLevelResult(WebMenuCommunityFetch const& fetch)
{
    std::string text = "{level:" + std::to_string(fetch.level) + ",times:[";
    bool first = true;
    for (WebMenuBestTime const& row : fetch.times)
    {
        if (!first)
            text += ",";
        first = false;
        text += "{player:" + JsonQuote(row.player) + ",time:" + JsonQuote(WebMenuTimeText(row.ticks > 0 ? row.ticks : 0)) +
                ",ticks:" + std::to_string(row.ticks) + ",deaths:" + std::to_string(row.deaths) +
                ",run:" + JsonQuote(row.run) + "}";
    }
    text += "],file:" + JsonQuote(fetch.file.empty() ? std::string() : WebMenu_Base64Encode(fetch.file)) + "}";
    return text;
}

bool WebMenuBridge::GeneralCommand(std::string const& cmd, Json const& args, Json const& id,
                                   std::string& result, std::string& error, bool& answered)
{
    WebMenuGame& game = WebMenuGameInstalled();
    WebMenuOnlineLink& online = WebMenuOnline();

    if (cmd == "log")
    {
        std::string text = ArgText(args, "text");
        // One page line never floods the console or the game log.
        if (text.size() > kMaxLogTextBytes)
            text = text.substr(0, kMaxLogTextBytes) + " ... (" + std::to_string(text.size() - kMaxLogTextBytes) +
                   " more bytes cut)";
        fprintf(stderr, "WEBMENU %s\n", text.c_str());
        if (gConsoleSink)
            gConsoleSink(("Web menus: " + text).c_str());
    }
    else if (cmd == "info")
        result = "{platform:'mac',version:\"10.0\",release:\"v0.0.53\"}";
    else if (cmd == "sound")
    {
        if (ArgText(args, "name") == "click")
            game.PlaySound("click", 1.0f, 1.0f);
        else
            game.PlaySound("select", 1.25f, 1.0f);
    }
    else if (cmd == "music")
    {
        std::string name = ArgText(args, "name");
        game.FadeInMusic(name == "erase" ? "erase" : name == "title" ? "title" : "", 0.5f);
    }
    else if (cmd == "session.get")
        result = "{token:" + Quote(game.Token()) + ",name:" + Quote(game.UserName()) + "}";
    else if (cmd == "session.set")
    {
        game.SetToken(String(ArgText(args, "token").c_str()));
        game.SetUserName(String(ArgText(args, "name").c_str()));
        game.SaveSettings();
    }
    else if (cmd == "settings.get")
    {
        result = "{sound:" + JsonFormatFixed(game.SoundVolume(), 6) + ",music:" +
                 JsonFormatFixed(game.MusicVolume(), 6) + ",tagFilter:" + Quote(game.TagFilter()) +
                 ",noFlashes:" + Bool(game.Flag("NoFlashes")) +
                 ",restartConfirm:" + Bool(game.Flag("RestartWindow")) +
                 ",touch:" + Bool(game.Flag("TouchControls")) + ",fullscreen:" + Bool(game.Fullscreen()) + "}";
    }
    else if (cmd == "settings.set")
    {
        auto present = [&args](char const* key) { return !args[key].IsNull(); };
        // A volume is a number from 0 to 1: one outside is clamped, one that is no number
        // (NaN, infinity, text) changes nothing.
        auto volume = [&args](char const* key, float& value)
        {
            double v = atof(ArgText(args, key).c_str());
            if (!std::isfinite(v))
                return false;
            value = (float)std::min(std::max(v, 0.0), 1.0);
            return true;
        };
        float level = 0.0f;
        if (present("sound") && volume("sound", level))
            game.SetSoundVolume(level);
        if (present("music") && volume("music", level))
            game.SetMusicVolume(level);
        if (present("tagFilter"))
            game.SetTagFilter(String(ArgText(args, "tagFilter").c_str()));
        if (present("noFlashes"))
            game.SetFlag("NoFlashes", ArgTrue(args, "noFlashes"));
        if (present("restartConfirm"))
            game.SetFlag("RestartWindow", ArgTrue(args, "restartConfirm"));
        if (present("fullscreen"))
        {
            std::string f = ArgText(args, "fullscreen");
            if (f == "true")
                game.SetFullscreen(true);
            else if (f == "false")
                game.SetFullscreen(false);
        }
        game.SaveSettings();
    }
    else if (cmd == "controls")
    {
        if (game.ToggleSettingsDialog())
            WebMenu_Show(false);
    }
    else if (cmd == "builtin.list")
    {
        result = "[";
        for (int i = 0; i < 11; ++i)
        {
            int slot = kBuiltInLevelOrder[i].slot;
            if (i)
                result += ",";
            result += "{won:" + Bool(game.BuiltinWon(slot)) +
                      ",resume:" + Bool(game.ResumeSaveExists(String("sandbox://") + BuiltinResumeSave(i))) + ",times:[";
            for (int place = 0; place < 3; ++place)
            {
                int score = game.BuiltinScore(slot, place);
                if (score / 50 == 0)
                    break;
                if (place)
                    result += ",";
                result += JsonQuote(WebMenuTimeText(score));
            }
            result += "]}";
        }
        result += "]";
    }
    else if (cmd == "builtin.reset")
    {
        long long index = ArgNumber(args, "index");
        if (index >= 0 && index <= 10)
            RemoveFile(String("sandbox://") + BuiltinResumeSave((int)index));
    }
    else if (cmd == "resume.exists")
        result = Bool(game.ResumeSaveExists(Sprintf("sandbox://PZRESUME-%d.sav", (int)ArgNumber(args, "id"))));
    else if (cmd == "play")
    {
        if (gWebMenuState == 0)
            Play(args);
    }
    else if (cmd == "issue.level")
    {
        if (gLevelShot.empty())
            result = "null";
        else
            result = "{width:" + std::to_string(gLevelShotWidth) + ",height:320,pixels:" +
                     JsonQuote(WebMenu_Base64Encode(gLevelShot)) + "}";
    }
    else if (cmd == "issue.log")
    {
        std::string tail = GameLogTail(262144);
        result = !tail.empty() ? JsonQuote(WebMenu_Base64Encode(tail)) : "null";
    }
    else if (cmd == "runs.waiting")
        result = std::to_string(online.HighscoresWaiting());
    else if (cmd == "runs.drop")
        online.HighscoresDropWaiting();
    else if (cmd == "wins.get")
    {
        // The page gets the parsed document written back, never the file's own text.
        std::string text = webmenu::ReadWhole(String("sandbox://wins.json"));
        Json doc;
        result = !text.empty() && ParseJson(text, doc) ? WebMenuWriteJson(doc) : "null";
    }
    else if (cmd == "wins.set")
        WriteWhole("sandbox://wins.json", ArgText(args, "text"));
    else if (cmd == "issue.screen")
    {
        answered = true;
        int later = LaterId(id);
        WebMenu_Snapshot([later](std::string const& png) {
            std::string text = "{id:" + std::to_string(later) + ",result:" +
                               (png.empty() ? std::string("null") : JsonQuote(WebMenu_Base64Encode(png))) + "}";
            WebMenu_Call("vzdReply", text, false);
        });
    }
    else if (cmd == "tour.shot")
    {
        char const* folder = getenv("VZD_TOUR_DIR");
        std::string name = ArgText(args, "name");
        if (!folder || !TourNameOK(name))
            result = "false";
        else
        {
            answered = true;
            int later = LaterId(id);
            std::string path = std::string(folder) + "/" + name + ".png";
            WebMenu_Snapshot([later, path](std::string const& png) {
                bool ok = !png.empty() && WriteTourPicture(path, png);
                WebMenu_Call("vzdReply", "{id:" + std::to_string(later) + ",result:" + Bool(ok) + "}", false);
            });
        }
    }
    else if (cmd == "pause")
    {
        World* world = game.CurrentWorld();
        if (gWebMenuState == 2 && world)
            world->Notify(static_cast<void*>(world->backButton));
    }
    else if (cmd == "resume")
    {
        if (gWebMenuState == 3)
        {
            WebMenu_Show(false);
            if (World* world = game.CurrentWorld())
                world->Pause(false);
            game.RefreshTouches();
            gWebMenuState = 2;
        }
    }
    else if (cmd == "restart")
    {
        World* world = game.CurrentWorld();
        if (gWebMenuState == 3 && game.SessionExists() && world)
        {
            WebMenu_Show(false);
            world->controlsMusic = false;
            game.RestartLevel();
            game.RefreshTouches();
            gWebMenuState = 2;
        }
    }
    else if (cmd == "map")
    {
        World* world = game.CurrentWorld();
        if (gWebMenuState == 3 && world)
        {
            WebMenu_Show(false);
            game.OpenMapMenu(*world);
            gWebMenuState = 2;
        }
    }
    else if (cmd == "quit")
    {
        if (gWebMenuState == 3 || gWebMenuState == 4)
            LeaveLevel();
        else if (gWebMenuState == 2 || gWebMenuState == 6)
        {
            // The page is hidden in both: the menu comes back in front, never a hidden page
            // over an empty window.
            if (World* world = game.CurrentWorld())
                world->Pause(true);
            WebMenu_Show(true);
            gWebMenuState = 3;
            LeaveLevel();
        }
    }
    else if (cmd == "watch")
    {
        if (gWebMenuState != 0 || game.ReplayViewerBusy())
            result = "false";
        else
        {
            WebMenu_Show(false);
            gWebMenuState = 5;
            if (!game.WatchRun(ArgText(args, "run")) && gWebMenuState == 5)
            {
                // No viewer could be made: the menu stays in front.
                gWebMenuState = 0;
                WebMenu_Show(true);
                result = "false";
            }
        }
    }
    else if (cmd == "runs.mine")
    {
        result = "[";
        bool first = true;
        for (RecordingSummary const& run : game.Recordings())
        {
            if (!first)
                result += ",";
            first = false;
            result += "{file:" + JsonQuote(run.file) + ",title:" + JsonQuote(run.title) +
                      ",level:" + JsonQuote(run.levelFile) + ",started:" + std::to_string(run.started) +
                      ",won:" + Bool(run.won) + ",ticks:" + std::to_string(run.ticks) +
                      ",deaths:" + std::to_string(run.deaths) + ",watchable:" + Bool(run.watchable) + "}";
        }
        result += "]";
    }
    else if (cmd == "runs.watch")
    {
        LocalRun run;
        if (gWebMenuState != 0 || game.ReplayViewerBusy())
            result = "false";
        else
            switch (game.FindRecording(ArgText(args, "file"), run))
            {
            case LocalRunFound::kNoSuchRecording:
                error = "no such recording";
                break;
            case LocalRunFound::kLevelGone:
                error = "the level this run was played on has changed or is gone";
                break;
            case LocalRunFound::kFound:
            {
                String player = game.UserName();
                run.player = player.Len() > 0 ? Str(player) : std::string("YOU");
                WebMenu_Show(false);
                gWebMenuState = 5;
                if (!game.WatchRecording(run) && gWebMenuState == 5)
                {
                    // No viewer could be made: the menu stays in front.
                    gWebMenuState = 0;
                    WebMenu_Show(true);
                    result = "false";
                }
                break;
            }
            }
    }
    else if (cmd == "community.on")
        result = Bool(online.CommunityOn());
    else if (cmd == "community.level")
    {
        // Answered from the update once the fetch is done (with an id of 0 when none was sent).
        answered = true;
        communityFetches.emplace_back(LaterId(id), online.FetchCommunityLevel(ArgNumber(args, "id")));
    }
    else if (cmd == "leave")
        game.ReplayViewerLeave();
    else if (cmd == "state")
        result = "{game:" + Bool(game.SessionExists()) + ",viewing:" + Bool(game.ReplayViewing()) +
                 ",state:" + std::to_string(gWebMenuState) + "}";
    else if (cmd == "opened.next")
    {
        if (!gOpenedLevels.empty() && OpenedCanBeAsked())
        {
            OpenedLevel const& level = gOpenedLevels.front();
            result = "{file:" + Quote(level.file) + ",name:" + Quote(level.name) +
                     ",existing:" + Quote(online.LevelImportExisting(level.name)) +
                     ",check:" + std::to_string(online.LevelImportCheck(level.bytes, level.name)) + "}";
        }
        else
            result = "null";
    }
    else if (cmd == "opened.take")
    {
        int code = 0;
        if (!gOpenedLevels.empty())
        {
            OpenedLevel level = gOpenedLevels.front();
            gOpenedLevels.pop_front();
            if (ArgTrue(args, "add"))
                code = online.LevelImport(level.bytes, level.name);
        }
        result = std::to_string(code);
    }
    else
        return false;
    return true;
}

void WebMenuBridge::Play(Json const& args)
{
    WebMenuOnlineLink& online = WebMenuOnline();
    WebMenuGame& game = WebMenuGameInstalled();
    online.SetCommunityLevelID(-1);
    online.SetTestPlayLevel(String(""));
    gWebMenuBuiltin = -1;

    std::string kind = ArgText(args, "kind");
    String level;
    String saveName;
    if (kind == "builtin")
    {
        long long index = ArgNumber(args, "index");
        if (index < 0 || index > 10)
            return;
        gWebMenuBuiltin = (int)index;
        game.SetBuiltinSlot(kBuiltInLevelOrder[index].slot, (int)index);
        level = Sprintf("data://%s.wumble", kBuiltInLevelOrder[index].name);
        saveName = BuiltinResumeSave((int)index);
    }
    else if (kind == "community")
    {
        int levelID = (int)ArgNumber(args, "id");
        online.SetCommunityLevelID(levelID);
        online.BackendRememberLevel(levelID, {{"NAME", ArgText(args, "name")},
                                              {"AUTHOR", ArgText(args, "author")},
                                              {"PLAZID", ArgText(args, "plazID")},
                                              {"TAGS", ArgTrue(args, "oneUp") ? "9223372036854775808" : "0"}});
        std::string bytes = WebMenu_Base64Decode(ArgText(args, "file"));
        bool zibble = bytes.size() >= 5 && bytes.compare(0, 4, "VZDL") == 0;
        level = zibble ? "sandbox://downloaded.zibble" : "sandbox://downloaded.wumble";
        WriteWhole(level, bytes);
        saveName = Sprintf("PZRESUME-%d.sav", levelID);
    }
    else if (kind == "mine")
    {
        std::string name = ArgText(args, "name");
        if (!LevelNameOK(name))
            return;
        online.SetTestPlayLevel(String(name.c_str()));
        level = online.MyLevelFile(String(name.c_str()));
        if (level.Len() == 0)
            return;
        saveName = Sprintf("MLTEST-%s.sav", name.c_str());
    }
    else
        return;

    if (args["resume"].text == "false")
        RemoveFile(String("sandbox://") + saveName);
    Start(level, saveName);
}
