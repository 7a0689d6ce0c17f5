// Settings: entries, the settings file, typed getters and setters.
#include "app/zarn_settings.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "app/zarn_app.h"
#include "app/zarn_app_links.h"
#include "engine/zarn_console.h"
#include "engine/zarn_iobuffer.h"
#include "engine/zarn_string_std.h"
#include "engine/zarn_utils.h"
#include "platform/os_core.h"

namespace
{

// Floats always with six decimals ("%f" of the engine's formatter drops all-zero decimals;
// ".-" keeps them), so 2 is written 2.000000.
constexpr char kFloatText[] = "%.-6f";
constexpr char kPointText[] = "%.-6f,%.-6f";
// The colon parts position from size, and GetRect splits the text at it again.
constexpr char kRectText[] = "%.-6f,%.-6f:%.-6f,%.-6f";

// Only the first two bytes count: a line that starts with a blank and then "//" is no comment, so
// Load keeps it only if it holds an "=".
bool IsComment(String const& name)
{
    return name.Len() >= 2 && name.c()[0] == '/' && name.c()[1] == '/';
}

// Counts by length instead of stopping at a zero byte, so a break behind an embedded zero byte is
// found too.
bool HoldsLineBreak(String const& text)
{
    char const* p = text.c();
    for (int i = 0; i < text.Len(); i++)
        if (p[i] == '\r' || p[i] == '\n') return true;
    return false;
}

// The name and value as the file line that Save writes.
String LineText(String const& name, String const& value)
{
    // Load splits a comment such as "// a=1" at its "=" like any other line, so a comment with a
    // value is joined again here. A setting with an empty value must keep its "=", as Load skips a
    // plain line without one.
    if (!IsComment(name) || value.Len() > 0) return Sprintf("%s=%s", name, value);
    return Sprintf("%s", name);
}

// True when the line, written with this line end, reads back as exactly this one line.
bool ReadsBackAsOneLine(String const& line, char const* end)
{
    // The trial runs the same ReadLine that Load uses, so the answer follows the reader's own line
    // rules instead of a second copy of them.
    IOBuffer written;
    written.WriteRaw(line.c(), line.Len());
    written.WriteRaw(end, static_cast<int>(std::strlen(end)));
    IOBuffer probe;
    probe.SetMemorySource(written.GetData(), written.GetLength());
    String back = probe.ReadLine();
    // Bytes left over mean that the reader ended the line early and would see a second one.
    if (!probe.IsAtEnd()) return false;
    // The lengths are compared first, so memcmp never runs past the shorter text.
    return back.Len() == line.Len() && std::memcmp(back.c(), line.c(), line.Len()) == 0;
}

String WithoutLineBreaks(String const& text)
{
    String out = text;
    out.Replace('\r', ' ', 0);
    out.Replace('\n', ' ', 0);
    return out;
}

int IntOf(String const& value)
{
    return TextToInt(value.c());
}

// The key as the index holds it: the text up to its first zero byte with A-Z lowered, the way
// String::CompareI matches names.
std::string FoldedKey(char const* text)
{
    return FoldedAZ(text ? text : "");
}

uint32_t KeyHash(std::string const& folded)
{
    size_t h = std::hash<std::string>()(folded);
    // Slots keep 32 bits and FindSlot starts from the lowest ones, so the upper half is mixed in.
    // Two names with the same hash do no harm, because FindSlot also compares the text.
    return static_cast<uint32_t>(h ^ (h >> 32));
}

bool NameMatchesKey(String& name, char const* key)
{
    // The stored name decides how strict the match is, not the key that is asked for. The index
    // ignores case for every name, so FindEntry needs this second check on what the index finds.
    return (name.IsCaseSensitive() ? name.CompareS(key) : name.CompareI(key)) == 0;
}

// A byte that no hand-written setting holds: ASCII control bytes other than tab, CR and LF
// (the line rules may leave an LF inside a line), and DEL.
bool IsGarbageByte(unsigned char c)
{
    return (c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F;
}

// Goes by length, so a zero byte inside the text is tested as well and counts as garbage. Load
// drops lines by this test and SetString refuses keys and values by it, so the two must stay in
// step.
bool HoldsGarbageBytes(String const& line)
{
    char const* p = line.c();
    for (int i = 0; i < line.Len(); i++)
        if (IsGarbageByte(static_cast<unsigned char>(p[i]))) return true;
    return false;
}

// Whole-value checks of the typed getters: blanks around the value are allowed, anything else
// that is not part of the number (or flag) makes the value one that does not parse. An empty
// value parses (as 0 or false).
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Checks the form only; the getters convert afterwards. " -12 " passes, while "12px", "1.5" and a
// lone "-" do not.
bool ParsesAsInt(String const& value)
{
    char const* p = value.c();
    while (IsBlank(*p)) ++p;
    if (*p == 0) return true;  // an emptied value reads as 0, as it always has
    if (*p == '-' || *p == '+') ++p;
    if (!IsAsciiDigit(*p)) return false;
    while (IsAsciiDigit(*p)) ++p;
    while (IsBlank(*p)) ++p;
    return *p == 0;
}

bool ParsesAsFloat(String const& value)
{
    char const* p = value.c();
    while (IsBlank(*p)) ++p;
    if (*p == 0) return true;
    if (*p == '-' || *p == '+') ++p;
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
    // "-" fail.
    int digits = 0;
    while (IsAsciiDigit(*p)) ++p, ++digits;
    if (*p == '.') ++p;
    while (IsAsciiDigit(*p)) ++p, ++digits;
    if (digits == 0) return false;
    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '-' || *p == '+') ++p;
        // An exponent mark needs at least one digit after it: "1e-3" passes, "1e" and "1e-" do
        // not.
        if (!IsAsciiDigit(*p)) return false;
        while (IsAsciiDigit(*p)) ++p;
    }
    while (IsBlank(*p)) ++p;
    return *p == 0;
}

}  // namespace

void AppSettingsLink::Save(String path)
{
    gConsole.Out("No settings store: the settings are not saved%s%s", path.Len() ? " to " : "",
                 path);
}

// The value parameter has no name because it is not used: the message shows the key alone and the
// secret text stays out of the console.
void AppSettingsLink::StoreSecret(String key, String)
{
    gConsole.Out("No settings store: the secret \"%s\" is not kept", key);
}

// The store is a member of the application object, so the pointer is valid only as long as that
// object and must not be deleted.
Settings* AppSettings()
{
    return gAppPtr ? &gAppPtr->mSettingsStore : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Construction, lock and the background list
// ---------------------------------------------------------------------------------------------

Settings::Settings()
{
    CPU::Resize(-1000.0f, -1000.0f, -1.0f, -1.0f);
    mEntries.SetUnique(false);
    // Loops over the entries, as in SyncIndex and Save, dereference each element without a null
    // test.
    mEntries.SetAllowNull(false);
    mEntries.SetGrowable(true);
    mEntries.SetShrink(true);
}

// The order matters: the save needs the entries and Reset still takes the lock, so the lock is
// released only after both.
Settings::~Settings()
{
    // The empty name selects the remembered file. A store that never had a file name writes
    // nothing here.
    if (mDirty) Save(String(""));
    // A SmartPointer held elsewhere can keep an entry alive after this store, so its back pointer
    // is cleared first.
    for (int i = 0; i < mEntries.GetCount(); i++) mEntries[i]->mOwner = nullptr;
    Reset();
    if (mLock != -1 && (!gAppPtr || !gAppPtr->IsQuit())) OS_Core::ReleaseThreadLock(mLock);
    mLock = -1;
    if (gAppPtr) LeaveBackgroundList();
}

void Settings::Lock()
{
    // -1 means that no lock was created; Lock and Unlock then do nothing, and a store without a
    // lock pays only for this test.
    if (mLock != -1) OS_Core::ThreadLock(mLock);
}

void Settings::Unlock()
{
    if (mLock != -1) OS_Core::ThreadUnlock(mLock);
}

// Returns with the lock held, to be paired with ThreadUnlock. With create false and no lock yet it
// does nothing. The creation itself is not guarded, so the first call with true belongs before
// other threads use the store.
void Settings::ThreadLock(bool create)
{
    if (mLock != -1)
    {
        OS_Core::ThreadLock(mLock);
        return;
    }
    if (!create) return;
    mLock = OS_Core::CreateThreadLock();
    OS_Core::ThreadLock(mLock);
}

void Settings::ThreadUnlock()
{
    Unlock();
}

void Settings::JoinBackgroundList()
{
    if (gAppPtr) gAppPtr->mBackgroundObjects.Add(this);
}

void Settings::LeaveBackgroundList()
{
    if (gAppPtr) gAppPtr->mBackgroundObjects.Remove(static_cast<Object*>(this));
}

// ---------------------------------------------------------------------------------------------
// Lookup
// ---------------------------------------------------------------------------------------------

Settings::IndexSlot& Settings::FindSlot(std::string const& folded, uint32_t hash)
{
    // The table starts at 16 slots and only doubles, so its size is a power of two and the mask
    // works as a modulo. The table must not be empty when this is called; the search ends because
    // SyncIndex keeps at least half of the slots free.
    size_t mask = mIndex.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask)
    {
        IndexSlot& slot = mIndex[i];
        // The hash is compared first, so the key text is fetched from mIndexKeys only for a likely
        // match.
        if (slot.key < 0 || (slot.hash == hash && mIndexKeys[slot.key].folded == folded))
            return slot;
    }
}

void Settings::SyncIndex()
{
    int count = mEntries.GetCount();
    // Fewer entries than were indexed shows a removal. A removal followed by an equal number of
    // additions does not show in the count, which is why ForgetIndex sets the stale mark.
    if (mIndexStale || mIndexedCount > count)
    {
        mIndex.clear();
        mIndexKeys.clear();
        mIndexedCount = 0;
        mIndexStale = false;
    }
    for (int i = mIndexedCount; i < count; i++)
    {
        // Checked before each insertion: 16 slots take 8 keys, and the ninth (2 * 9 > 16) doubles
        // the table to 32. The very first entry creates the 16 slots.
        if (2 * (mIndexKeys.size() + 1) > mIndex.size())
        {
            // Twice the room: every key moves to its slot in the larger table.
            std::vector<IndexSlot> old(std::max<size_t>(16, 2 * mIndex.size()));
            old.swap(mIndex);
            size_t mask = mIndex.size() - 1;
            for (IndexSlot const& slot : old)
            {
                if (slot.key < 0) continue;
                // The keys in the old table are all different, so the first free slot will do and
                // no text is compared. The key numbers stay valid because mIndexKeys is not
                // touched.
                size_t k = slot.hash & mask;
                while (mIndex[k].key >= 0) k = (k + 1) & mask;
                mIndex[k] = slot;
            }
        }
        std::string folded = FoldedKey(mEntries[i]->mName.c());
        uint32_t hash = KeyHash(folded);
        IndexSlot& slot = FindSlot(folded, hash);
        if (slot.key >= 0) continue;  // the first entry of a name wins
        slot.hash = hash;
        // The number is the place that push_back fills next, so it must be taken before the push.
        slot.key = static_cast<int32_t>(mIndexKeys.size());
        mIndexKeys.push_back({std::move(folded), i});
    }
    mIndexedCount = count;
}

// Marks the entry even for a plain read, which moves its line into the first group that Save
// writes. A missing key gives null and creates nothing.
SmartPointer<SettingEntry> Settings::GetEntry(String key)
{
    SmartPointer<SettingEntry> entry = FindEntry(key);
    if (!entry.IsNull()) entry->mOwn = true;
    return entry;
}

SmartPointer<SettingEntry> Settings::FindEntry(String key)
{
    char const* text = key.c();
    SyncIndex();
    // Without any entry the table has no slots, and FindSlot would compute its mask from size
    // zero.
    if (mIndex.empty()) return SmartPointer<SettingEntry>();
    std::string folded = FoldedKey(text);
    IndexSlot const& found = FindSlot(folded, KeyHash(folded));
    if (found.key < 0) return SmartPointer<SettingEntry>();
    int position = mIndexKeys[found.key].position;
    // The list is public and can shrink without the index being told, so the position is checked
    // before use.
    if (position < mEntries.GetCount())
    {
        SmartPointer<SettingEntry>& entry = mEntries[position];
        if (NameMatchesKey(entry->mName, text)) return entry;
    }
    // A name that must match exactly (or a list changed behind the index): look at every entry.
    for (int i = 0; i < mEntries.GetCount(); i++)
        if (NameMatchesKey(mEntries[i]->mName, text)) return mEntries[i];
    return SmartPointer<SettingEntry>();
}

SmartPointer<SettingEntry> Settings::AppendEntry(String const& name)
{
    SettingEntry* fresh = new SettingEntry;
    fresh->mOwner = this;
    fresh->mName = String(name.c());
    SmartPointer<SettingEntry> entry(fresh);
    // Syncing before Add catches an earlier removal. With 5 entries indexed and one removed,
    // adding first would bring the count back to 5 and the old positions would look current.
    SyncIndex();
    mEntries.Add(entry);
    SyncIndex();
    return entry;
}

bool Settings::Exists(String key)
{
    Lock();
    // Uses FindEntry so that merely asking whether a key exists does not mark it as the program's
    // own.
    bool found = !FindEntry(key).IsNull();
    Unlock();
    return found;
}

void Settings::Changed()
{
    // The dirty flag also tells that the store has joined the list already, so repeated changes do
    // not join again until a save clears it.
    if (mDirty) return;
    JoinBackgroundList();
    mDirty = true;
}

void Settings::Dump(String prefix)
{
    gConsole.Out("%sSettings------------------------------", prefix);
    for (int i = 0; i < mEntries.GetCount(); i++)
        gConsole.Out("%sEnter #%d  -->  [%s]=[%s]", prefix, i, mEntries[i]->mName,
                     mEntries[i]->mValue);
    gConsole.Out("%sEnd Settings--------------------------", prefix);
}

// ---------------------------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------------------------

void Settings::Load(String name)
{
    // Stored before reading, because the message about dropped lines names this file and later
    // Save and Reload calls fall back on it.
    mFileName = name;
    IOBuffer buffer;
    buffer.SetFileSource(name.c());
    Load(buffer);
}

// Merges instead of replacing: a key in the text overwrites the entry of that name, and entries
// the text does not mention stay as they are.
void Settings::Load(IOBuffer& buffer)
{
    Lock();
    // The byte limit is counted from here, so a buffer that was partly read before still gets the
    // full allowance.
    int start = buffer.GetCursor();
    int dropped = 0;
    bool cut = false;
    while (!buffer.IsAtEnd() && buffer.GetData() && !buffer.IsError())
    {
        // Reached when earlier lines used up the limit exactly and more data follows. Those lines
        // are complete and stay.
        if (buffer.GetCursor() - start >= kMaxFileBytes)
        {
            cut = true;
            break;
        }
        String line = buffer.ReadLine();
        if (buffer.GetCursor() - start > kMaxFileBytes)
        {
            // The line runs past the limit: it may be cut short, so it is not kept.
            cut = true;
            break;
        }
        // Only the first "=" splits. "a=b=c" has it at 1, so the name is "a" and the value is the
        // 5 - 1 - 1 = 3 bytes "b=c".
        int equals = line.Find('=', 0);
        bool comment = IsComment(line);
        // Blank lines and stray text are skipped silently and do not count as dropped in the
        // message below.
        if (equals < 0 && !comment) continue;
        if (line.Len() > kMaxLineBytes || HoldsGarbageBytes(line) || (equals == 0 && !comment))
        {
            dropped++;
            continue;
        }
        String name = equals < 0 ? line : line.GetSubString(0, equals);
        String value =
            equals < 0 ? String("") : line.GetSubString(equals + 1, line.Len() - equals - 1);
        SmartPointer<SettingEntry> entry;
        // Comments are never looked up: two equal comment lines are separate entries, each in its
        // own place.
        if (!comment) entry = FindEntry(name);
        if (entry.IsNull()) entry = AppendEntry(name);
        // The spelling of the later line wins: "Volume=1" and then "VOLUME=2" leave one entry,
        // "VOLUME" with value 2, at the first place. The index stays right because both names fold
        // to the same key.
        entry->mName = name;
        entry->mValue = value;
    }
    if (dropped > 0 || cut)
    {
        // One line for the whole file, however much of it is dropped.
        String file = mFileName.Len() > 0 ? mFileName : String("the settings text");
        String what;
        if (cut) what = Sprintf("only its first %d bytes read", kMaxFileBytes);
        if (dropped > 0)
        {
            if (cut) what += "; ";
            what += Sprintf(
                "%d line(s) that cannot be settings (control bytes, no key or over %d "
                "bytes) dropped",
                dropped, kMaxLineBytes);
        }
        gConsole.Out("Settings: %s: %s; the rest is not written back", file, what);
    }
    // Done after the last line, so a bound variable sees the final value of a key that occurs
    // twice.
    for (int i = 0; i < mRegistered.GetCount(); i++) LoadRegisteredVariable(mRegistered[i]);
    Unlock();
}

bool Settings::Save(IOBuffer& buffer)
{
    mDirty = false;
    if (!gAppPtr || mReadOnly) return false;
    Lock();
    for (int i = 0; i < mRegistered.GetCount(); i++)
    {
        SmartPointer<RegisteredVariable> record = mRegistered[i];
        // A variable counts as changed when it was marked or when its watched bytes differ from
        // the last snapshot; the others keep the entry text they have.
        if (!record->mChanged && !record->WatchedBytesChanged()) continue;
        record->TakeSnapshot();
        record->mChanged = false;
        SaveRegisteredVariable(record);
    }
    // A setter called while the variables are saved would raise the flag again, although its value
    // is about to be written.
    mDirty = false;
    // The program's own entries first (each with the comments just above it), then the lines
    // only the file holds: the reader never cuts the program's keys off.
    std::vector<String> own;
    std::vector<String> other;
    std::vector<String> comments;
    for (int i = 0; i < mEntries.GetCount(); i++)
    {
        SettingEntry& entry = *mEntries[i];
        bool comment = IsComment(entry.mName);
        // Secrets live in the credential store only.
        if (!comment && IsSecretKey(entry.mName)) continue;
        // Lines end in LF. The reader keeps an LF that follows some bytes (a tab, a byte
        // above 127) in the value, so a line that holds a line break or ends in a byte other
        // than printable ASCII ends in CR LF when only that reads it back whole; else the
        // breaks become spaces.
        String line = LineText(entry.mName, entry.mValue);
        char const* end = "\n";
        unsigned char last =
            line.Len() > 0 ? static_cast<unsigned char>(line.c()[line.Len() - 1]) : 'x';
        // Most lines end in plain ASCII and skip the trial reads, which build two buffers each.
        if (HoldsLineBreak(entry.mName) || HoldsLineBreak(entry.mValue) || last < 0x20 ||
            last >= 0x7F)
        {
            if (!ReadsBackAsOneLine(line, "\n"))
                end = ReadsBackAsOneLine(line, "\r\n") ? "\r\n" : nullptr;
        }
        if (!end)
        {
            gConsole.Out(
                "Settings: the entry \"%s\" holds a line break; written with spaces in "
                "its place",
                WithoutLineBreaks(entry.mName));
            line = WithoutLineBreaks(line);
            end = "\n";
        }
        line += end;
        if (comment)
        {
            // Comments wait here until the next setting decides their group. With "// a", x, "//
            // b", y and only y asked for by the program, the file gets "// b", y, "// a", x.
            comments.push_back(line);
            continue;
        }
        std::vector<String>& group = entry.mOwn ? own : other;
        group.insert(group.end(), comments.begin(), comments.end());
        comments.clear();
        group.push_back(line);
    }
    // Comments after the last setting have no entry to follow and go to the end of the file.
    other.insert(other.end(), comments.begin(), comments.end());
    long long written = 0;
    for (String const& line : own)
    {
        // The program's own lines are written without a limit check, but they use up the room that
        // the other lines get.
        buffer.WriteRaw(line.c(), line.Len());
        written += line.Len();
    }
    int left = 0;
    for (String const& line : other)
    {
        // A line that does not fit is passed over, not the end of the loop: with 100 bytes left, a
        // line of 150 is left out and a later one of 80 is still written.
        if (written + line.Len() > kMaxFileBytes)
        {
            left++;
            continue;
        }
        buffer.WriteRaw(line.c(), line.Len());
        written += line.Len();
    }
    if (left > 0)
    {
        String file = mFileName.Len() > 0 ? mFileName : String("the settings text");
        gConsole.Out(
            "Settings: %s: %d line(s) the program does not use left out, so that the "
            "file stays within %d bytes",
            file, left, kMaxFileBytes);
    }
    // With registered variables the store has to stay in the list, as their changes are found by
    // comparing bytes during updates and not by a call.
    if (gAppPtr && mRegistered.IsEmpty()) LeaveBackgroundList();
    Unlock();
    mDirty = false;
    return true;
}

bool Settings::Save(String name)
{
    mDirty = false;
    // Tested before the name is taken over, so a refused save does not change the remembered file.
    if (mReadOnly || !gAppPtr) return false;
    if (name.Len() > 0) mFileName = name;
    if (mFileName.Len() == 0) return false;
    // The whole text is built in memory before the file is written.
    IOBuffer buffer;
    bool result = Save(buffer);
    buffer.CommitFile(mFileName.c());
    return result;
}

void Settings::Reload()
{
    // The entries are not emptied first: values set since the last load survive unless the file
    // holds their key.
    if (mFileName.Len() > 0) Load(mFileName);
}

// Drops the variable bindings along with the entries, but keeps the file name, so a Reload
// afterwards starts from the file alone.
void Settings::Reset()
{
    Lock();
    // Assignment empties a list (releasing its references and, as both lists shrink, their
    // storage) and keeps its flags.
    mEntries = PointerList<SmartPointer<SettingEntry>>();
    mRegistered = PointerList<SmartPointer<RegisteredVariable>>();
    ForgetIndex();
    Unlock();
}

// ---------------------------------------------------------------------------------------------
// Typed getters
// ---------------------------------------------------------------------------------------------

String Settings::GetString(String key, String def)
{
    Lock();
    SmartPointer<SettingEntry> entry = GetEntry(key);
    // An entry with an empty value gives the empty text; the default is for a missing entry only.
    // The copy is made before the lock is given up.
    String result = entry.IsNull() ? def : entry->mValue;
    Unlock();
    return result;
}

// A missing entry fails silently, a bad value with a console line at every call. The entry is not
// corrected, so the text the user typed is kept for the next save.
bool Settings::Parses(SmartPointer<SettingEntry> const& entry, bool (*parses)(String const&),
                      char const* what)
{
    if (entry.IsNull()) return false;
    if (parses(entry->mValue)) return true;
    String file = mFileName.Len() > 0 ? mFileName : String("the settings text");
    gConsole.Out("Settings: %s: \"%s=%s\" is not %s; the default is kept", file, entry->mName,
                 entry->mValue, what);
    return false;
}

int Settings::GetInt(String key, int def)
{
    SmartPointer<SettingEntry> entry = GetEntry(key);
    // With a default of 7, "12" gives 12, while "12px" and a missing key both give 7.
    return Parses(entry, ParsesAsInt, "a whole number") ? IntOf(entry->mValue) : def;
}

float Settings::GetFloat(String key, float def)
{
    Lock();
    SmartPointer<SettingEntry> entry = GetEntry(key);
    float result = Parses(entry, ParsesAsFloat, "a number")
                       ? static_cast<float>(TextToDouble(entry->mValue.c()))
                       : def;
    Unlock();
    return result;
}

char Settings::GetChar(String key, char def)
{
    Lock();
    SmartPointer<SettingEntry> entry = GetEntry(key);
    // Keeps the low eight bits and reads them as signed, so both spellings of a byte work: 200 and
    // -56 give the same char. SetChar writes the signed form.
    char result = Parses(entry, ParsesAsInt, "a whole number")
                      ? static_cast<char>(static_cast<signed char>(
                            static_cast<unsigned>(IntOf(entry->mValue)) & 0xFF))
                      : def;
    Unlock();
    return result;
}

bool Settings::GetBool(String key, bool def)
{
    Lock();
    SmartPointer<SettingEntry> entry = GetEntry(key);
    // There is no Parses step here: any text that is present goes to ToBool, and the default
    // counts only when there is no entry.
    bool result = entry.IsNull() ? def : entry->mValue.ToBool();
    Unlock();
    return result;
}

ZarnPoint Settings::GetPoint(String key, ZarnPoint def)
{
    Lock();
    SmartPointer<SettingEntry> entry = GetEntry(key);
    ZarnPoint result = def;
    if (!entry.IsNull()) entry->mValue.ToPoint(result.x, result.y);
    Unlock();
    return result;
}

IPoint Settings::GetIPoint(String key, IPoint def)
{
    Lock();
    SmartPointer<SettingEntry> entry = GetEntry(key);
    IPoint result = def;
    if (!entry.IsNull())
    {
        // Starts from zero, not from the default, once an entry exists. The casts cut toward zero,
        // so "3.9,-3.9" gives 3 and -3.
        float x = 0.0f;
        float y = 0.0f;
        entry->mValue.ToPoint(x, y);
        result = IPoint(static_cast<int32_t>(x), static_cast<int32_t>(y));
    }
    Unlock();
    return result;
}

ZarnRect Settings::GetRect(String key, ZarnRect def)
{
    Lock();
    SmartPointer<SettingEntry> entry = GetEntry(key);
    ZarnRect result = def;
    if (!entry.IsNull())
    {
        String& value = entry->mValue;
        // In "1,2:3,4" the colon is at 3, so the origin is "1,2" and the size is the 7 - 3 - 1 = 3
        // bytes "3,4". Without a colon the whole text is the origin and the size text is empty.
        int colon = value.Find(':', 0);
        String origin = colon < 0 ? value : value.GetSubString(0, colon);
        String size =
            colon < 0 ? String("") : value.GetSubString(colon + 1, value.Len() - colon - 1);
        origin.ToPoint(result.x, result.y);
        size.ToPoint(result.w, result.h);
    }
    Unlock();
    return result;
}

void Settings::GetIntArray(String key, Array<int>& out, String defaultText)
{
    // The default is list text too and takes the same path as a stored value. GetString does the
    // locking.
    Utils::CSVToArray(GetString(key, defaultText), out, ',');
}

void Settings::GetBoolArray(String key, Array<bool>& out, String defaultText)
{
    Utils::CSVToArray(GetString(key, defaultText), out, ',');
}

void Settings::GetCharArray(String key, Array<char>& out, String defaultText)
{
    Utils::CSVToArray(GetString(key, defaultText), out, ',');
}

void Settings::GetStringArray(String key, Array<String>& out, String defaultText)
{
    Utils::CSVToArray(GetString(key, defaultText), out, ',');
}

// ---------------------------------------------------------------------------------------------
// Typed setters
// ---------------------------------------------------------------------------------------------

void Settings::SetString(String key, String value)
{
    // Every typed setter ends here, so these checks cover them all. They come before any change of
    // state: a refused call leaves the entries and the dirty flag alone.
    if (mReadOnly) return;
    if (HoldsLineBreak(key) || HoldsLineBreak(value))
    {
        // A line break would end the line in the file and start another entry there.
        gConsole.Out(
            "Settings: a line break in the key or value of \"%s\" is refused; the entry "
            "keeps its value",
            WithoutLineBreaks(key));
        return;
    }
    // The 1 is the "=" between them. The limit is 65536, so a key of 5 bytes can carry a value of
    // 65530 and no more, which matches what Load accepts.
    if (key.Len() + 1 + value.Len() > kMaxLineBytes || HoldsGarbageBytes(key) ||
        HoldsGarbageBytes(value))
    {
        // The reader drops such a line: it is never written.
        gConsole.Out(
            "Settings: the value of \"%s\" is refused (over %d bytes or control bytes); the entry "
            "keeps its value",
            WithoutLineBreaks(key), kMaxLineBytes);
        return;
    }
    // The new value is not compared with the old one, so setting an equal value also schedules a
    // save.
    if (!mDirty)
    {
        JoinBackgroundList();
        mDirty = true;
    }
    Lock();
    SmartPointer<SettingEntry> entry = GetEntry(key);
    if (entry.IsNull()) entry = AppendEntry(key);
    // GetEntry has marked an entry it found; this covers one that was just appended.
    entry->mOwn = true;
    entry->mValue = value;
    Unlock();
}

void Settings::SetInt(String key, int value)
{
    SetString(key, Sprintf("%d", value));
}

void Settings::SetFloat(String key, float value)
{
    SetString(key, Sprintf(kFloatText, value));
}

void Settings::SetChar(String key, char value)
{
    // Goes through signed char so that the text is the same where plain char is unsigned: the byte
    // 0xC8 is written as -56.
    SetString(key, Sprintf("%d", static_cast<int>(static_cast<signed char>(value))));
}

void Settings::SetBool(String key, bool value)
{
    SetString(key, String(value ? "true" : "false"));
}

void Settings::SetPoint(String key, ZarnPoint value)
{
    SetString(key, Sprintf(kPointText, value.x, value.y));
}

void Settings::SetIPoint(String key, IPoint value)
{
    SetString(key, Sprintf("%d,%d", value.x, value.y));
}

void Settings::SetRect(String key, ZarnRect value)
{
    // A rectangle at 0,0 of 640 by 480 becomes "0.000000,0.000000:640.000000,480.000000".
    SetString(key, Sprintf(kRectText, value.x, value.y, value.w, value.h));
}

void Settings::SetIntArray(String key, Array<int>& value)
{
    SetString(key, Utils::ArrayToCSV(value, ','));
}

void Settings::SetBoolArray(String key, Array<bool>& value)
{
    SetString(key, Utils::ArrayToCSV(value, ','));
}

void Settings::SetCharArray(String key, Array<char>& value)
{
    SetString(key, Utils::ArrayToCSV(value, ','));
}

void Settings::SetStringArray(String key, Array<String>& value)
{
    // The list is stored as one value, so a line break in a single element makes SetString refuse
    // the whole array.
    SetString(key, Utils::ArrayToCSV(value, ','));
}
