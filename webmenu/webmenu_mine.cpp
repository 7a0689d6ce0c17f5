// The page's own-level commands: the editor and the list of the player's own levels; their table
// closes the file.
//
// Every level name the page sends passes the level-name check before anything builds a path
// from it; a name that fails is answered as a level that does not exist.
#include <cstdio>

#include "engine/zarn_files.h"
#include "engine/zarn_iobuffer.h"
#include "levels/level_loading.h"
#include "webmenu/internal/webmenu_commands.h"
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
    // The two ends close in on the text, and b never passes a, so text made only of blanks gives
    // an empty string. The casts matter for UTF-8: a byte above 127 could otherwise count as
    // negative and be trimmed.
    size_t a = 0;
    while (a < text.size() && (unsigned char)text[a] <= 32) ++a;
    size_t b = text.size();
    while (b > a && (unsigned char)text[b - 1] <= 32) --b;
    return text.substr(a, b - a);
}

// Folds only the ASCII letters a to z; other bytes, those of UTF-8 characters included, must match
// exactly.
bool EqualIgnoringCase(std::string const& a, std::string const& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = (char)(x - 32);
        if (y >= 'a' && y <= 'z') y = (char)(y - 32);
        if (x != y) return false;
    }
    return true;
}

bool EndsWithZibble(String const& path)
{
    std::string p = ToStdString(path);
    // The length test comes first because size() - 7 would wrap around for a shorter path.
    return p.size() >= 7 && EqualIgnoringCase(p.substr(p.size() - 7), ".zibble");
}

char const kBadNameMessage[] =
    "A LEVEL'S NAME CAN'T HAVE ANY OF THESE IN IT: / \\ ? % * : | \" < > . [ ]";
}  // namespace

std::string WebMenuBridge::MineInfo(String const& name)
{
    return MineInfo(ToStdString(name));
}

// Every name gets a full object. One that fails the check keeps the default record (state 0, ids
// -1), testSaved false and physics 1, and is never put into a path or handed to the link.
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
        // The file name must keep the same pattern as the save that TestFromEditor hands to Start,
        // or testSaved would look for the wrong file.
        testSaved =
            WebMenuGameInstalled().ResumeSaveExists(Sprintf("sandbox://MLTEST-%s.sav", n.c_str()));
        // An empty path, as the null link returns, also counts as 1.
        physics = EndsWithZibble(online.MyLevelFile(name)) ? 2 : 1;
    }
    return PageObject()
        .Text("name", n)
        .Number("state", record.state)
        .Number("id", record.publishedID)
        .Number("liveID", record.liveID)
        .Text("liveStatus", record.liveStatus)
        .Number("uploadID", record.uploadID)
        .Text("uploadStatus", record.uploadStatus)
        .Text("reason", record.reason)
        .Bool("tested", record.tested)
        .Number("winUpdate", record.testedWin)
        .Bool("died", record.testedDied)
        .Number("minWin", 50)
        .Text("tags", record.tags)
        .Bool("testSaved", testSaved)
        .Number("physics", physics)
        .Done();
}

std::string WebMenuBridge::MyLevels()
{
    PageList out;
    for (String const& entry : WebMenuOnline().MyLevelFilesInOrder())
    {
        std::string name = ToStdString(entry);
        if (name.empty()) continue;
        // A name that still holds ".wumble" (any case) is cut before the first exact ".wumble".
        std::string upper = name;
        for (char& c : upper)
            if (c >= 'a' && c <= 'z') c = (char)(c - 32);
        if (upper.find(".WUMBLE") != std::string::npos)
        {
            // "Hill.wumble" becomes "Hill" and "Hill.wumble.bak" does too, while "Hill.WUMBLE"
            // passes the outer test, finds no exact match and stays whole.
            size_t at = name.find(".wumble");
            if (at != std::string::npos) name = name.substr(0, at);
        }
        // MineInfo checks the name again, so an entry that fails the check is still listed, with
        // default values.
        out.Add(MineInfo(FromStdString(name)));
    }
    return out.Done();
}

// Starts a test run of an own level and tells the page. A bad name or a level without a file path
// returns before any state is changed, and the page gets no event.
void WebMenuBridge::TestFromEditor(String const& name)
{
    WebMenuOnlineLink& online = WebMenuOnline();
    std::string n = ToStdString(name);
    if (!LevelNameOK(n)) return;
    String level = online.MyLevelFile(name);
    if (level.Len() == 0) return;
    // This run is neither a community level nor a built-in one, so both numbers are cleared before
    // Start; values left from an earlier run would otherwise remain set during the test.
    online.SetCommunityLevelID(-1);
    online.SetTestPlayLevel(name);
    gWebMenuBuiltin = -1;
    String saveName = Sprintf("MLTEST-%s.sav", n.c_str());
    // The save of an earlier test goes before Start is given the same file name, so the new test
    // doesn't find it.
    RemoveFile(String("sandbox://") + saveName);
    Start(level, saveName);
    // With show false the event leaves the page's visibility as it is.
    WebMenu_Call("vzdEvent", PageObject().Word("ev", "editorTest").Text("name", name).Done(),
                 false);
}

namespace
{
// The level name a command names in its "name" argument, and whether it passed the check.
struct NamedLevel
{
    // A name that failed the check is still stored in text and name, so a handler must look at ok
    // before it lets name reach a path.
    explicit NamedLevel(BridgeCall const& call)
        : text(ArgText(call.args, "name")), ok(LevelNameOK(text)), name(text.c_str())
    {
    }
    // The members are initialised in the order they are declared, and both ok and name are made
    // from text, so text must stay first.
    std::string const text;
    bool const ok;
    String const name;
};

// The new name of "mine.create" and "mine.rename", trimmed; the message that refuses it, or an
// empty one.
String CheckNewName(std::string const& trimmed, String const& oldName)
{
    // The link's own message wins; LevelNameOK is asked only when the link has no objection. An
    // empty name gets no message from the second test, so both callers handle it themselves.
    String message = WebMenuOnline().CheckNewLevelName(FromStdString(trimmed), oldName);
    if (message.Len() == 0 && !trimmed.empty() && !LevelNameOK(trimmed)) message = kBadNameMessage;
    return message;
}

void MineList(BridgeCall& call)
{
    call.result = call.bridge.MyLevels();
}

void MineInfoCommand(BridgeCall& call)
{
    // The raw text is enough here because MineInfo does its own check.
    call.result = call.bridge.MineInfo(NamedLevel(call).text);
}

void MineExists(BridgeCall& call)
{
    NamedLevel level(call);
    // The && stops a name that failed the check before a path is asked for.
    call.result = Bool(level.ok && DoesFileExist(WebMenuOnline().MyLevelFile(level.name)));
}

void MineCreate(BridgeCall& call)
{
    WebMenuOnlineLink& online = WebMenuOnline();
    std::string trimmed = Trim(ArgText(call.args, "name"));
    String newName(trimmed.c_str());
    // There is no old name for a new level, so the empty string stands in its place.
    String message = CheckNewName(trimmed, String(""));
    if (message.Len() > 0)
        call.error = ToStdString(message);
    else if (trimmed.empty() || !online.CreateMyLevel(newName))
        call.error = "the new level couldn't be made";
    else
    {
        // Reached only after the level was made, so a failed creation leaves the recent list
        // alone.
        online.SetMostRecentLevel(newName);
        call.result = call.bridge.MineInfo(newName);
    }
}

void EditorOpen(BridgeCall& call)
{
    // MineRename replaces this name when the level being edited is renamed.
    gEditorLevel = NamedLevel(call).name;
    NudgeOpened();
}

void MineExport(BridgeCall& call)
{
    call.error = "only in the iOS app";
}

void EditorTest(BridgeCall& call)
{
    NamedLevel level(call);
    // A bad name starts nothing and sets no error.
    if (level.ok) call.bridge.TestFromEditor(level.name);
}

void MineRead(BridgeCall& call)
{
    WebMenuOnlineLink& online = WebMenuOnline();
    NamedLevel level(call);
    // Both stay empty for a bad name, so the page then receives two empty strings and no error.
    std::string file, recording;
    if (level.ok)
    {
        file = ReadWholeFile(online.MyLevelFile(level.name));
        recording = ReadWholeFile(online.ValidationRecordingFile(level.name));
    }
    call.result = PageObject()
                      .Text("file", WebMenu_Base64Encode(file))
                      .Text("recording", WebMenu_Base64Encode(recording))
                      .Done();
}

void MineWrite(BridgeCall& call)
{
    WebMenuOnlineLink& online = WebMenuOnline();
    NamedLevel level(call);
    // Text that isn't strict base64 decodes to nothing and so ends in the "no level file" answer
    // below.
    std::string bytes = WebMenu_Base64Decode(ArgText(call.args, "file"));
    std::string reason;
    if (!level.ok || !DoesFileExist(online.MyLevelFile(level.name)))
        call.error = "no such level";
    else if (bytes.size() <= 4)
        call.error = "no level file";
    // Only a level the game can load replaces the stored one.
    else if (!CheckLevelBytes(bytes, &reason))
        call.error = "the level can't be played: " + reason;
    else
        online.WriteMyLevelFile(level.name, bytes);
}

void MineUpgrade(BridgeCall& call)
{
    NamedLevel level(call);
    // The refusal has the same wording as the null link's answer, and both take the error branch,
    // since only an empty message means success.
    String message =
        level.ok ? WebMenuOnline().UpgradeMyLevel(level.name) : String("NO SUCH LEVEL.");
    if (message.Len() > 0)
        call.error = ToStdString(message);
    else
        call.result = call.bridge.MineInfo(level.text);
}

void MineHistory(BridgeCall& call)
{
    NamedLevel level(call);
    // The result is a bare JSON string, not an object; a bad name gives an empty one.
    call.result = JsonQuote(
        level.ok ? WebMenu_Base64Encode(ReadWholeFile(WebMenuOnline().UndoHistoryFile(level.name)))
                 : "");
}

void MineKeepHistory(BridgeCall& call)
{
    WebMenuOnlineLink& online = WebMenuOnline();
    NamedLevel level(call);
    // The level file must exist, so no history is stored for a level that isn't there.
    if (level.ok && DoesFileExist(online.MyLevelFile(level.name)))
        online.KeepUndoHistory(level.name, WebMenu_Base64Decode(ArgText(call.args, "file")));
    else
        call.error = "no such level";
}

void MineRename(BridgeCall& call)
{
    WebMenuOnlineLink& online = WebMenuOnline();
    NamedLevel level(call);
    std::string trimmed = Trim(ArgText(call.args, "newName"));
    String newName(trimmed.c_str());
    // Problems with the new name are reported first, then a missing one, and only then a bad old
    // name.
    String message = CheckNewName(trimmed, level.name);
    if (message.Len() > 0)
        call.error = ToStdString(message);
    else if (trimmed.empty())
        call.error = "PLEASE ENTER A NAME FOR YOUR LEVEL!";
    else if (!level.ok)
        call.error = "no such level";
    else
    {
        // A new name that moved nothing is told to the page; the level keeps its name.
        String failed("");
        // A name that differs only in ASCII letter case asks for no rename: "hill" to "Hill"
        // leaves failed empty and goes on to the success branch, where the answer carries the new
        // spelling.
        if (!EqualIgnoringCase(level.text, trimmed))
            failed = online.RenameMyLevelFile(level.name, newName);
        if (failed.Len() > 0)
            call.error = ToStdString(failed);
        else
        {
            // The editor's level must follow the rename. The test uses the old name, and it runs
            // only after success, so a failed rename leaves the editor where it was.
            if (WebMenuEditing(level.name)) gEditorLevel = newName;
            call.result = call.bridge.MineInfo(newName);
        }
    }
}

void MineTrash(BridgeCall& call)
{
    WebMenuOnlineLink& online = WebMenuOnline();
    NamedLevel level(call);
    if (!level.ok) return;
    String path = online.MyLevelFile(level.name);
    // RemoveFile is skipped without a path, yet the publishing record and the recent list are
    // still told, so a level whose file is already gone can be cleared from both.
    if (path.Len() > 0) RemoveFile(path);
    online.PublishingTrashed(level.name);
    online.RemoveFromRecentLevels(level.name);
}

void MineImport(BridgeCall& call)
{
    NamedLevel level(call);
    // A bad name imports nothing, and the page gets no error for it.
    if (level.ok)
        WebMenuOnline().PublishingImport(
            level.name, WebMenu_Base64Decode(ArgText(call.args, "file")),
            (int)ArgNumber(call.args, "id"), ArgTrue(call.args, "reset"));
}

void MineSent(BridgeCall& call)
{
    NamedLevel level(call);
    // The record is updated before MineInfo reads it, so the answer already reflects the
    // submission. For a bad name only the default information comes back.
    if (level.ok) WebMenuOnline().PublishingSent(level.name, (int)ArgNumber(call.args, "id"));
    call.result = call.bridge.MineInfo(level.text);
}

void MineWithdrawn(BridgeCall& call)
{
    NamedLevel level(call);
    // Same order as in MineSent: the withdrawal is recorded first, then read back for the answer.
    if (level.ok) WebMenuOnline().PublishingWithdrawn(level.name, (int)ArgNumber(call.args, "id"));
    call.result = call.bridge.MineInfo(level.text);
}

void MineHeard(BridgeCall& call)
{
    NamedLevel level(call);
    // Packs the verdict into the tagged text that PublishingHeard takes. Id 12 with status "live"
    // and no reason gives "[ID]12[/ID][STATUS]live[/STATUS][STATUSREASON][/STATUSREASON]". The
    // temporary strings behind c_str() live until the whole call has ended.
    if (level.ok)
        WebMenuOnline().PublishingHeard(
            level.name,
            Sprintf("[ID]%d[/ID][STATUS]%s[/STATUS][STATUSREASON]%s[/STATUSREASON]",
                    (int)ArgNumber(call.args, "id"), ArgText(call.args, "status").c_str(),
                    ArgText(call.args, "reason").c_str()));
    call.result = call.bridge.MineInfo(level.text);
}

// clang-format off
BridgeCommand const kMineCommands[] = {
    // name               handler           runs in     refused  message bound (else small)
    {"mine.list",         MineList,         kAnyState,  "true"},
    {"mine.info",         MineInfoCommand,  kAnyState,  "true"},
    {"mine.exists",       MineExists,       kAnyState,  "true"},
    {"mine.create",       MineCreate,       kAnyState,  "true"},
    {"editor.open",       EditorOpen,       kAnyState,  "true"},
    {"mine.export",       MineExport,       kAnyState,  "true"},
    {"editor.test",       EditorTest,       kAnyState,  "true"},
    {"mine.read",         MineRead,         kAnyState,  "true"},
    {"mine.write",        MineWrite,        kAnyState,  "true", kLevelMessageBytes},
    {"mine.upgrade",      MineUpgrade,      kAnyState,  "true"},
    {"mine.history",      MineHistory,      kAnyState,  "true"},
    {"mine.keepHistory",  MineKeepHistory,  kAnyState,  "true", kLevelMessageBytes},
    {"mine.rename",       MineRename,       kAnyState,  "true"},
    {"mine.trash",        MineTrash,        kAnyState,  "true"},
    {"mine.import",       MineImport,       kAnyState,  "true", kLevelMessageBytes},
    {"mine.sent",         MineSent,         kAnyState,  "true"},
    {"mine.withdrawn",    MineWithdrawn,    kAnyState,  "true"},
    {"mine.heard",        MineHeard,        kAnyState,  "true"},
};
// clang-format on
}  // namespace

std::span<BridgeCommand const> webmenu::MineCommands()
{
    // The table has static storage, so the span stays valid after the return, and its length
    // follows the rows by itself.
    return kMineCommands;
}
