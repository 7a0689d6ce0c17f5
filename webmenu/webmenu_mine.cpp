// The page's own-level commands: the editor and the list of the player's own levels.
//
// Every level name the page sends passes the level-name check before anything builds a path
// from it; a name that fails is answered as a level that does not exist.
#include <cstdio>

#include "engine/zarn_files.h"
#include "engine/zarn_iobuffer.h"
#include "levels/level_loading.h"
#include "webmenu/internal/webmenu_text.h"
#include "webmenu/webmenu_bridge.h"
#include "webmenu/webmenu_game.h"
#include "webmenu/webmenu_host.h"
#include "webmenu/webmenu_links.h"

using namespace webmenu;

namespace
{

// Leading and trailing bytes of code 32 or below removed.
std::string Trim(std::string text)
{
    size_t a = 0;
    while (a < text.size() && (unsigned char)text[a] <= 32)
        ++a;
    size_t b = text.size();
    while (b > a && (unsigned char)text[b - 1] <= 32)
        --b;
    return text.substr(a, b - a);
}

bool EqualIgnoringCase(std::string const& a, std::string const& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = (char)(x - 32);
        if (y >= 'a' && y <= 'z')
            y = (char)(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

bool EndsWithZibble(String const& path)
{
    std::string p = Str(path);
    return p.size() >= 7 && EqualIgnoringCase(p.substr(p.size() - 7), ".zibble");
}

char const kBadNameMessage[] = "A LEVEL'S NAME CAN'T HAVE ANY OF THESE IN IT: / \\ ? % * : | \" < > . [ ]";
}  // namespace

std::string WebMenuBridge::MineInfo(String const& name)
{
    return MineInfo(Str(name));
}

std::string WebMenuBridge::MineInfo(std::string const& n)
{
    WebMenuOnlineLink& online = WebMenuOnline();
    String const name(n.c_str());
    WebMenuLevelRecord record;
    bool testSaved = false;
    int physics = 1;
    if (LevelNameOK(n))
    {
        record = online.LevelRecord(name);
        testSaved = WebMenuGameInstalled().ResumeSaveExists(Sprintf("sandbox://MLTEST-%s.sav", n.c_str()));
        physics = EndsWithZibble(online.MyLevelFile(name)) ? 2 : 1;
    }
    return "{name:" + JsonQuote(n) + ",state:" + std::to_string(record.state) + ",id:" +
           std::to_string(record.publishedID) + ",liveID:" + std::to_string(record.liveID) +
           ",liveStatus:" + Quote(record.liveStatus) + ",uploadID:" + std::to_string(record.uploadID) +
           ",uploadStatus:" + Quote(record.uploadStatus) + ",reason:" + Quote(record.reason) +
           ",tested:" + Bool(record.tested) + ",winUpdate:" + std::to_string(record.testedWin) +
           ",died:" + Bool(record.testedDied) + ",minWin:50,tags:" + Quote(record.tags) +
           ",testSaved:" + Bool(testSaved) + ",physics:" + std::to_string(physics) + "}";
}

std::string WebMenuBridge::MyLevels()
{
    std::string out = "[";
    bool first = true;
    for (String const& entry : WebMenuOnline().MyLevelFilesInOrder())
    {
        std::string name = Str(entry);
        if (name.empty())
            continue;
        // A name that still holds ".wumble" (any case) is cut before the first exact ".wumble".
        std::string upper = name;
        for (char& c : upper)
            if (c >= 'a' && c <= 'z')
                c = (char)(c - 32);
        if (upper.find(".WUMBLE") != std::string::npos)
        {
            size_t at = name.find(".wumble");
            if (at != std::string::npos)
                name = name.substr(0, at);
        }
        if (!first)
            out += ",";
        first = false;
        out += MineInfo(String(name.c_str()));
    }
    return out + "]";
}

void WebMenuBridge::TestFromEditor(String const& name)
{
    WebMenuOnlineLink& online = WebMenuOnline();
    std::string n = Str(name);
    if (!LevelNameOK(n))
        return;
    String level = online.MyLevelFile(name);
    if (level.Len() == 0)
        return;
    online.SetCommunityLevelID(-1);
    online.SetTestPlayLevel(name);
    gWebMenuBuiltin = -1;
    String saveName = Sprintf("MLTEST-%s.sav", n.c_str());
    RemoveFile(String("sandbox://") + saveName);
    Start(level, saveName);
    WebMenu_Call("vzdEvent", "{ev:'editorTest',name:" + Quote(name) + "}", false);
}

bool WebMenuBridge::MineCommand(std::string const& cmd, Json const& args, std::string& result,
                                std::string& error)
{
    WebMenuOnlineLink& online = WebMenuOnline();
    std::string const nameText = ArgText(args, "name");
    bool const nameOK = LevelNameOK(nameText);
    String const name(nameText.c_str());

    if (cmd == "mine.list")
        result = MyLevels();
    else if (cmd == "mine.info")
        result = MineInfo(nameText);
    else if (cmd == "mine.exists")
        result = Bool(nameOK && DoesFileExist(online.MyLevelFile(name)));
    else if (cmd == "mine.create")
    {
        std::string trimmed = Trim(nameText);
        String newName(trimmed.c_str());
        String message = online.CheckNewLevelName(newName, String(""));
        if (message.Len() == 0 && !trimmed.empty() && !LevelNameOK(trimmed))
            message = kBadNameMessage;
        if (message.Len() > 0)
            error = Str(message);
        else if (trimmed.empty() || !online.CreateMyLevel(newName))
            error = "the new level couldn't be made";
        else
        {
            online.SetMostRecentLevel(newName);
            result = MineInfo(newName);
        }
    }
    else if (cmd == "editor.open")
    {
        gEditorLevel = name;
        NudgeOpened();
    }
    else if (cmd == "mine.export")
        error = "only in the iOS app";
    else if (cmd == "editor.test")
    {
        if (nameOK)
            TestFromEditor(name);
    }
    else if (cmd == "mine.read")
    {
        std::string file, recording;
        if (nameOK)
        {
            file = webmenu::ReadWhole(online.MyLevelFile(name));
            recording = webmenu::ReadWhole(online.ValidationRecordingFile(name));
        }
        result = "{file:" + JsonQuote(WebMenu_Base64Encode(file)) +
                 ",recording:" + JsonQuote(WebMenu_Base64Encode(recording)) + "}";
    }
    else if (cmd == "mine.write")
    {
        std::string bytes = WebMenu_Base64Decode(ArgText(args, "file"));
        std::string reason;
        if (!nameOK || !DoesFileExist(online.MyLevelFile(name)))
            error = "no such level";
        else if (bytes.size() <= 4)
            error = "no level file";
        // Only a level the game can load replaces the stored one.
        else if (!CheckLevelBytes(bytes, &reason))
            error = "the level can't be played: " + reason;
        else
            online.WriteMyLevelFile(name, bytes);
    }
    else if (cmd == "mine.upgrade")
    {
        String message = nameOK ? online.UpgradeMyLevel(name) : String("NO SUCH LEVEL.");
        if (message.Len() > 0)
            error = Str(message);
        else
            result = MineInfo(nameText);
    }
    else if (cmd == "mine.history")
        result = JsonQuote(nameOK ? WebMenu_Base64Encode(webmenu::ReadWhole(online.UndoHistoryFile(name))) : "");
    else if (cmd == "mine.keepHistory")
    {
        if (nameOK && DoesFileExist(online.MyLevelFile(name)))
            online.KeepUndoHistory(name, WebMenu_Base64Decode(ArgText(args, "file")));
        else
            error = "no such level";
    }
    else if (cmd == "mine.rename")
    {
        std::string trimmed = Trim(ArgText(args, "newName"));
        String newName(trimmed.c_str());
        String message = online.CheckNewLevelName(newName, name);
        if (message.Len() == 0 && !trimmed.empty() && !LevelNameOK(trimmed))
            message = kBadNameMessage;
        if (message.Len() > 0)
            error = Str(message);
        else if (trimmed.empty())
            error = "PLEASE ENTER A NAME FOR YOUR LEVEL!";
        else if (!nameOK)
            error = "no such level";
        else
        {
            // A new name that moved nothing is told to the page; the level keeps its name.
            String failed("");
            if (!EqualIgnoringCase(nameText, trimmed))
                failed = online.RenameMyLevelFile(name, newName);
            if (failed.Len() > 0)
                error = Str(failed);
            else
            {
                if (WebMenuEditing(name))
                    gEditorLevel = newName;
                result = MineInfo(newName);
            }
        }
    }
    else if (cmd == "mine.trash")
    {
        if (nameOK)
        {
            String path = online.MyLevelFile(name);
            if (path.Len() > 0)
                RemoveFile(path);
            online.PublishingTrashed(name);
            online.RemoveFromRecentLevels(name);
        }
    }
    else if (cmd == "mine.import")
    {
        if (nameOK)
            online.PublishingImport(name, WebMenu_Base64Decode(ArgText(args, "file")),
                                    (int)ArgNumber(args, "id"), ArgTrue(args, "reset"));
    }
    else if (cmd == "mine.sent")
    {
        if (nameOK)
            online.PublishingSent(name, (int)ArgNumber(args, "id"));
        result = MineInfo(nameText);
    }
    else if (cmd == "mine.withdrawn")
    {
        if (nameOK)
            online.PublishingWithdrawn(name, (int)ArgNumber(args, "id"));
        result = MineInfo(nameText);
    }
    else if (cmd == "mine.heard")
    {
        if (nameOK)
            online.PublishingHeard(name, Sprintf("[ID]%d[/ID][STATUS]%s[/STATUS][STATUSREASON]%s[/STATUSREASON]",
                                                 (int)ArgNumber(args, "id"), ArgText(args, "status").c_str(),
                                                 ArgText(args, "reason").c_str()));
        result = MineInfo(nameText);
    }
    else
        return false;
    return true;
}
