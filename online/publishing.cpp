// Publishing records, fingerprints and the publishing bookkeeping (see publishing.h).
#include "online/publishing.h"

#include <cstdlib>

#include "engine/zarn_files.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_savegame.h"
#include "engine/zarn_string_std.h"
#include "game/world/world.h"
#include "levels/level_file.h"
#include "levels/level_loading.h"
#include "online/backend_plazzo.h"
#include "online/internal/online_text.h"
#include "online/my_levels.h"
#include "online/plazzo.h"
#include "replay/recording_writer.h"

namespace
{

using onlinetext::UpperAscii;

// Statuses and level names are compared without regard to letter case, so a status stored as
// "Live" still counts as "live".
bool Same(String const& a, char const* b)
{
    return UpperAscii(ToStdString(a)) == UpperAscii(b);
}

bool Same(String const& a, String const& b)
{
    return UpperAscii(ToStdString(a)) == UpperAscii(ToStdString(b));
}

// A value on one line: line feeds become spaces, carriage returns go.
std::string OneLine(std::string const& text)
{
    std::string out;
    for (char c : text)
    {
        if (c == '\r') continue;
        out += c == '\n' ? ' ' : c;
    }
    return out;
}

// Putting the value on one line keeps a line feed in a name or reason from starting a line that
// the reader would take for another key.
void Line(std::string& out, char const* key, std::string const& value)
{
    out += key;
    out += '=';
    out += OneLine(value);
    out += '\n';
}

void Line(std::string& out, char const* key, long long value)
{
    Line(out, key, std::to_string(value));
}

void Flag(std::string& out, char const* key, bool value)
{
    Line(out, key, std::string(value ? "1" : "0"));
}

}  // namespace

bool LevelFingerprint::Matches(LevelFingerprint const& other) const
{
    return hash == other.hash && tags == other.tags && Same(name, other.name);
}

String PublishingRecordFile(String const& name)
{
    return String(kPublishingFolder) + name + String(".txt");
}

// Keys that are absent keep the defaults of the class, and lines with an unknown key are ignored.
// The constructor reads the file but does not change it; changes reach it through Save.
LevelPublishing::LevelPublishing(String recordName) : name(recordName)
{
    std::string text = ReadWholeFile(PublishingRecordFile(name));
    for (std::string const& line : onlinetext::Lines(text))
    {
        // The first '=' ends the key, so a level name that itself holds '=' is read back whole.
        size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string key = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        String valueText(value.c_str());
        // Parsed for each line whether or not the key needs it; a text without a leading number
        // gives 0. The tag masks are 64 bits wide and would not fit, so they are parsed separately
        // with strtoll.
        int number = std::atoi(value.c_str());
        if (key == "live")
            live = number;
        else if (key == "livestatus")
            livestatus = valueText;
        else if (key == "liveworld")
            liveFingerprint.hash = number;
        else if (key == "livename")
            liveFingerprint.name = valueText;
        else if (key == "livetags")
            liveFingerprint.tags = std::strtoll(value.c_str(), nullptr, 10);
        else if (key == "upload")
            upload = number;
        else if (key == "uploadstatus")
            uploadstatus = valueText;
        else if (key == "uploadworld")
            uploadFingerprint.hash = number;
        else if (key == "uploadname")
            uploadFingerprint.name = valueText;
        else if (key == "uploadtags")
            uploadFingerprint.tags = std::strtoll(value.c_str(), nullptr, 10);
        else if (key == "reason")
            reason = valueText;
        else if (key == "reasonshown")
            reasonshown = valueText.ToBool();
        else if (key == "testedworld")
            testedworld = number;
        else if (key == "testedwin")
            testedwin = number;
        else if (key == "testeddied")
            testeddied = valueText.ToBool();
    }
}

// Rewrites the whole file from the fields, so a block whose condition no longer holds disappears
// with its details. After Heard sets upload to -1, for example, the next Save drops all upload
// lines, including the reason.
void LevelPublishing::Save()
{
    String file = PublishingRecordFile(name);
    if (live < 0 && upload < 0 && testedworld == 0)
    {
        RemoveFile(file);
        return;
    }
    std::string text;
    if (live >= 0)
    {
        Line(text, "live", live);
        Line(text, "livestatus", ToStdString(livestatus));
        Line(text, "liveworld", liveFingerprint.hash);
        Line(text, "livename", ToStdString(liveFingerprint.name));
        Line(text, "livetags", liveFingerprint.tags);
    }
    if (upload >= 0)
    {
        Line(text, "upload", upload);
        Line(text, "uploadstatus", ToStdString(uploadstatus));
        Line(text, "uploadworld", uploadFingerprint.hash);
        Line(text, "uploadname", ToStdString(uploadFingerprint.name));
        Line(text, "uploadtags", uploadFingerprint.tags);
        Line(text, "reason", ToStdString(reason));
        Flag(text, "reasonshown", reasonshown);
    }
    if (testedworld != 0)
    {
        Line(text, "testedworld", testedworld);
        Line(text, "testedwin", testedwin);
        Flag(text, "testeddied", testeddied);
    }
    MakeDirectory(String(kPublishingFolder));
    WriteFileChecked(file, text);
}

int LevelPublishing::PublishedID() const
{
    return Same(livestatus, "live") ? live : -1;
}

bool LevelPublishing::Tested(LevelFingerprint const& fp) const
{
    // The test for 0 is needed because testedworld is 0 in an untested record: without it, an
    // unreadable level with hash 0 would match that record. The recording must exist as well,
    // since the record alone does not prove the win.
    return fp.hash != 0 && fp.hash == testedworld && DoesFileExist(ValidationRecordingFile(name));
}

// The order of the checks decides when several hold: a pending upload comes before live, and live
// before tested. With live 40 at hash 7 and pending upload 41 at hash 9, a level with hash 9 gives
// 2 and one with hash 7 gives 3, if name and tags match too. Another hash gives 1 or 0, depending
// on the test play.
int LevelPublishing::State(LevelFingerprint const& fp) const
{
    if (upload >= 0 && Same(uploadstatus, "pending") && fp.Matches(uploadFingerprint)) return 2;
    if (Same(livestatus, "live") && live >= 0 && fp.Matches(liveFingerprint)) return 3;
    if (Tested(fp)) return 1;
    // The content that went live needs no new test play when just the name or tags differ, or when
    // the level was withdrawn. A replaced level loses this, and hash 0 is shut out as in Tested.
    if (live >= 0 && !Same(livestatus, "replaced") && fp.hash != 0 &&
        fp.hash == liveFingerprint.hash)
        return 1;
    return 0;
}

int LevelPublishing::State() const
{
    return State(MyLevelFingerprint(name));
}

// Changes the fields in memory and leaves saving to the caller. An answer without a positive ID or
// without a status is ignored, as is one whose ID is neither the upload nor the live level. The
// upload is checked first, because going live moves its ID into the live fields.
bool LevelPublishing::Heard(String const& answer)
{
    String text = answer;
    int id = std::atoi(ToStdString(text.GetZML(String("ID"))).c_str());
    String status = text.GetZML(String("STATUS"));
    if (id <= 0 || status.Len() == 0) return false;
    if (id == upload)
    {
        // With live 40 and upload 41, the answer "live" for 41 makes live 41 and upload -1. The
        // fingerprint moves along, so State then compares the level with the version that was
        // uploaded, not with later edits.
        if (Same(status, "live"))
        {
            live = upload;
            livestatus = String("live");
            liveFingerprint = uploadFingerprint;
            upload = -1;
            uploadstatus = String("");
            reason = String("");
            return true;
        }
        // A repeated rejection reports no change, which keeps reasonshown from being reset.
        if (Same(status, "rejected") && !Same(uploadstatus, "rejected"))
        {
            uploadstatus = String("rejected");
            reason = text.GetZML(String("STATUSREASON"));
            reasonshown = false;
            return true;
        }
        if (Same(status, "withdrawn") || Same(status, "replaced"))
        {
            upload = -1;
            uploadstatus = String("");
            return true;
        }
        return false;
    }
    if (id == live)
    {
        if (Same(status, livestatus)) return false;
        // Other statuses for the live level, such as "pending", leave the record unchanged.
        if (Same(status, "live") || Same(status, "withdrawn") || Same(status, "replaced"))
        {
            livestatus = FromStdString(ToStdString(status));
            return true;
        }
    }
    return false;
}

// Reads either of the two level formats and takes the name from inside the file, not from the
// parameter. The hash is set last in both branches, so each early return leaves it at 0, the mark
// of an unreadable level.
LevelFingerprint MyLevelFingerprint(String const& name)
{
    LevelFingerprint fp;
    String path = MyLevelFile(name);
    std::string bytes = ReadWholeFile(path);
    if (bytes.size() < 5) return fp;
    if (IsLevelFile(bytes.data(), static_cast<int>(bytes.size())))
    {
        LevelFileParts parts;
        if (!ReadLevelFile(bytes, parts, nullptr)) return fp;
        std::vector<std::string> const& names = TagListNames();
        // Bit i stands for the i-th name of TagListNames: tags at positions 0 and 2 give 1 + 4 =
        // 5. A tag missing from that list sets no bit. Stored masks thus depend on the order of
        // the list.
        long long tags = 0;
        for (std::string const& tag : parts.tags)
            for (size_t i = 0; i < names.size(); ++i)
                if (names[i] == tag) tags |= 1ll << i;
        fp.name = FromStdString(parts.name);
        fp.tags = tags;
        fp.hash = HashLevelContent(path);
        return fp;
    }
    SaveGame game;
    game.SetVersion(16);
    IOBuffer data;
    data.WriteRaw(bytes.data(), static_cast<int>(bytes.size()));
    data.SeekBeginning();
    if (!game.Loading(data)) return fp;
    game.StartChunk();
    // This value is read just to get past it; the Sync calls must follow the order in which the
    // chunk was stored.
    int value = 0;
    game.Sync(&value);
    String stored;
    game.Sync(&stored);
    long long tags = 0;
    game.Sync(&tags);
    game.EndChunk();
    fp.name = stored.IsUnset() ? String("") : stored;
    // Clearing the top bit keeps the mask from being negative.
    fp.tags = tags & ~(1ll << 63);
    fp.hash = HashLevelContent(path);
    return fp;
}

// Only takes notes, because the recording of the win is still being written at this point;
// HarvestTestWin does the file work later. A second win before the harvest overwrites the first.
// Nothing is noted outside a test play or without a recording folder.
void PublishingTestWon(World* world)
{
    if (!gPlazzo || !world || gPlazzo->testPlayLevel.Len() == 0 || Rec3Folder().Len() == 0) return;
    gPlazzo->testWinRecording = Rec3OpenName();
    gPlazzo->testWinLevel = gPlazzo->testPlayLevel;
    gPlazzo->testWinUpdates = world->updateCount;
    gPlazzo->testWinDied = world->hasDied;
    // The version that was won: the file may change (the editor saves) before the harvest.
    gPlazzo->testWinHash = MyLevelFingerprint(gPlazzo->testPlayLevel).hash;
}

void HarvestTestWin()
{
    if (!gPlazzo || gPlazzo->testWinRecording.Len() == 0) return;
    std::string noted = ToStdString(gPlazzo->testWinRecording);
    // While the recorder still has this file open and has not reported it finished, the win stays
    // noted and a later call tries again.
    if (ToStdString(Rec3OpenName()) == noted && ToStdString(Rec3LastFinished()) != noted) return;
    // The recording's name comes from the recorder; it is still only taken as a plain name.
    bool plain = noted.find_first_of("/\\") == std::string::npos && noted != "." && noted != "..";
    std::string bytes = plain
                            ? ReadWholeFile(Rec3Folder() + String("/") + gPlazzo->testWinRecording)
                            : std::string();
    // An unreadable recording, or a win whose level had no readable fingerprint, leaves the record
    // as it was.
    if (!bytes.empty() && gPlazzo->testWinHash != 0)
    {
        MakeDirectory(String(kPublishingFolder));
        // The recording is stored before the record, so a failed write does not leave the record
        // claiming a win without its recording.
        if (WriteFileChecked(ValidationRecordingFile(gPlazzo->testWinLevel), bytes))
        {
            // Starting from the stored record keeps its live and upload blocks through the Save.
            LevelPublishing record(gPlazzo->testWinLevel);
            record.testedworld = gPlazzo->testWinHash;
            record.testedwin = gPlazzo->testWinUpdates;
            record.testeddied = gPlazzo->testWinDied;
            record.Save();
        }
    }
    // Cleared after a failure too, so a finished recording is tried once and not again on each
    // update.
    gPlazzo->testWinRecording = String("");
}

bool CopyPublishingFile(String const& from, String const& to)
{
    // An empty result creates no target file, yet returns true, so the caller may go on to remove
    // the source.
    std::string bytes = ReadWholeFile(from);
    if (bytes.empty()) return true;
    return WriteFileChecked(to, bytes);
}

void PublishingRenamed(String const& oldName, String const& newName)
{
    String const kinds[3][2] = {
        {PublishingRecordFile(oldName), PublishingRecordFile(newName)},
        {ValidationRecordingFile(oldName), ValidationRecordingFile(newName)},
        {UndoHistoryFile(oldName), UndoHistoryFile(newName)}};
    for (auto const& kind : kinds)
    {
        if (!DoesFileExist(kind[0])) continue;
        MakeDirectory(String(kPublishingFolder));
        // Read before the copy and compared after it: the source is removed only if copying left
        // its bytes unchanged. If both names lead to one file, as with a change of letter case on
        // Windows, IsSameFile prevents deleting the sole copy.
        std::string oldBytes = ReadWholeFile(kind[0]);
        // The old file goes only once its copy is there (and not when both names are one file).
        if (CopyPublishingFile(kind[0], kind[1]) && !IsSameFile(kind[0], kind[1]) &&
            ReadWholeFile(kind[0]) == oldBytes)
            RemoveFile(kind[0]);
    }
    // Loading and saving under the new name writes the record afresh, and removes its file if it
    // holds no block.
    LevelPublishing record(newName);
    record.name = newName;
    record.Save();
    // The test-play save is dropped, not carried over to the new name.
    RemoveFile(TestPlaySaveFile(oldName));
}

void PublishingTrashed(String const& name)
{
    RemoveFile(PublishingRecordFile(name));
    RemoveFile(ValidationRecordingFile(name));
    RemoveFile(UndoHistoryFile(name));
    RemoveFile(TestPlaySaveFile(name));
}

// The level file must already be in place, because its fingerprint becomes the live one.
// Everything kept under this name is removed first, so with an ID of 0 or less the level ends up
// without a record.
void PublishingCopiedToEdit(String const& name, int id)
{
    PublishingTrashed(name);
    if (id <= 0) return;
    LevelPublishing record(name);
    record.live = id;
    String status = BackendPlazzoListing(id, "STATUS");
    // An empty status from the listing counts as "live", so State then gives 3 until the level is
    // edited.
    record.livestatus = status.Len() > 0 ? status : String("live");
    record.liveFingerprint = MyLevelFingerprint(name);
    record.Save();
}

// Writes the level in the format its bytes have, then brings the record into line. With reset the
// live ID is kept and given the new fingerprint, while upload and test results go; otherwise
// PublishingCopiedToEdit starts a new record from the ID.
void PublishingImport(String const& name, std::string const& bytes, int id, bool reset)
{
    if (IsLevelFile(bytes.data(), static_cast<int>(bytes.size())))
    {
        LevelFileParts parts;
        // Returning before the first write leaves the present level and its record untouched when
        // the bytes can't be read.
        if (!ReadLevelFile(bytes, parts, nullptr)) return;
        // The copy takes the name it is stored under here, and does not bring along a session from
        // the imported file.
        parts.name = ToStdString(name);
        parts.hasSession = false;
        parts.session.clear();
        parts.hasMarker = true;
        parts.marker.clear();
        MakeDirectory(String(kMyLevelsFolder));
        // The older file goes only once the new one is written.
        if (!WriteMyZibble(name, parts)) return;
        RemoveFile(MyLevelWumblePath(name));
    }
    else
    {
        MakeDirectory(String(kMyLevelsFolder));
        String scratch("sandbox://editcopy.wumble");
        // The bytes go through a scratch file because RewriteWumble works from a path. If the
        // scratch write fails, the rewrite is not tried, and the scratch file is removed either
        // way.
        bool stored = WriteFileChecked(scratch, bytes) &&
                      RewriteWumble(scratch, MyLevelWumblePath(name), name, -1);
        RemoveFile(scratch);
        // Bytes that are no level change nothing: the level and its publishing files stay.
        if (!stored) return;
        RemoveFile(MyLevelZibblePath(name));
    }
    if (reset)
    {
        LevelPublishing record(name);
        // Taken after the new file is written, so that it describes the imported content.
        record.liveFingerprint = MyLevelFingerprint(name);
        RemoveFile(ValidationRecordingFile(name));
        RemoveFile(TestPlaySaveFile(name));
        record.testedworld = 0;
        record.upload = -1;
        record.uploadstatus = String("");
        // If live is -1, no block is left at this point and Save removes the record file. The undo
        // history stays on this path, whereas PublishingCopiedToEdit removes it.
        record.Save();
        return;
    }
    PublishingCopiedToEdit(name, id);
}
