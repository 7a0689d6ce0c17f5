// Settings: an ordered list of named text values that mirrors one text file, with typed getters
// and setters over it, and program variables bound to keys that are saved automatically when
// they change (zarn_settings_vars.cpp).
//
// The file holds one entry per line, every line ended by LF (a file with CR LF ends reads the
// same; a line that holds a line break, or ends in a byte other than printable ASCII, ends in
// CR LF when only that reads it back whole):
//     name=value          the value is everything after the first "=", kept as written
//     // a comment        a line beginning with "//" stays in its place and is written back
// Keys are matched ignoring the case of A to Z; a key that occurs twice keeps the later value
// at the earlier place. Lines without "=" that are no comments are dropped. Save writes the
// entries the program asked for (read, set or registered) first, each with the comment lines
// just above it, then the lines only the file holds, in their order; a file that would pass
// kMaxFileBytes (so that the reader would cut it) leaves out the lines only the file holds
// beyond that, with one console line, so the program's own keys are always read back.
//
// Typed values are written as "%d" (int, char), "%f" (float), "true"/"false" (bool), the text
// itself (String), "%f,%f" (ZarnPoint), "%d,%d" (IPoint), "%f,%f:%f,%f" (ZarnRect) and
// comma-separated lists (arrays). A value that the int, char or float getter cannot read whole
// ("banana" for a volume) gives the getter's default, and the console names the line; an empty
// value reads as 0.
//
// A damaged file is read with limits: only its first kMaxFileBytes are parsed, and a line that
// cannot be a setting (longer than kMaxLineBytes, holding control bytes other than tab, CR and
// LF, or with an empty key) is dropped. One console line names the file and what was dropped;
// dropped lines never reach the file again. Keys are found through an index, so loading and
// setting n keys takes time linear in n.
//
// Line breaks never reach the file inside a value: a setter refuses a value that holds a CR or
// an LF (the entry keeps its old value and the console says why), so no value can add lines
// to the file. Nor does a line the reader would drop: a setter refuses a key and value longer
// than kMaxLineBytes together or holding control bytes, the same way. Secret variables
// (RegisterSecret) live in the platform's credential store and are never written to the file or its
// cloud copy, whatever entry carries their key.
//
// The application object owns one store (App::mSettingsStore, reached with AppSettings());
// other code may build short-lived stores over files of the same format. Main thread only; the
// store's own lock exists only after ThreadLock(true).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/zarn_cpu.h"
#include "engine/zarn_array.h"
#include "engine/zarn_point.h"
#include "engine/zarn_pointerlist.h"
#include "engine/zarn_rect.h"
#include "engine/zarn_string.h"

class IOBuffer;
class Settings;

// One line of a settings file: its key and its value text.
class SettingEntry
{
public:
    String mName;
    String mValue;
    // The program asked for the key (a getter, a setter or a registered variable): the entry is
    // written before the lines that only the file holds.
    bool mOwn = false;
    // The store that created it; null once that store is destroyed.
    Settings* mOwner = nullptr;
};

class Settings : public CPU
{
public:
    // A program variable bound to a key (see zarn_settings_vars.cpp).
    class RegisteredVariable
    {
    public:
        ~RegisteredVariable();
        // The watched bytes differ from the snapshot.
        bool WatchedBytesChanged() const;
        // Copies the watched bytes into the snapshot (allocated on first use).
        void TakeSnapshot();

        String mName;
        void* mVariable = nullptr;
        int mType = 0;
        bool mChanged = false;
        unsigned char const* mWatched = nullptr;
        int mWatchedSize = 0;
        unsigned char* mSnapshot = nullptr;
        // Kept in the platform's credential store under its key, never in the file.
        bool mSecret = false;
    };

    // Type codes of registered variables.
    enum
    {
        kInt = 0,
        kFloat = 1,
        kPoint = 2,
        kIPoint = 3,
        kChar = 4,
        kBool = 5,
        kString = 6,
        kRect = 7,
        kIntArray = 8,
        kBoolArray = 9,
        kStringArray = 10,
        kCharArray = 11
    };

    // Limits of a settings file (see the top of this file).
    static constexpr int kMaxFileBytes = 4 << 20;
    static constexpr int kMaxLineBytes = 64 * 1024;

    Settings();
    ~Settings() override;

    // --- Files ---
    // Remembers the name (also an empty one) and merges the file's lines into the entries.
    void Load(String name);
    void Load(IOBuffer& buffer);
    // Writes the entries to the named file (or the remembered one for an empty name) through the
    // platform's atomic write; false when nothing was written.
    bool Save(String name);
    // Appends every entry as a line; false when there is no application object or the store is
    // read-only.
    bool Save(IOBuffer& buffer);
    void Reload();
    void Reset();

    // --- Lookup and marks ---
    SmartPointer<SettingEntry> GetEntry(String key);
    bool Exists(String key);
    void Changed();
    void ThreadLock(bool create);
    void ThreadUnlock();
    void Dump(String prefix);

    // --- Typed getters: the default when no entry matches ---
    int GetInt(String key, int def);
    float GetFloat(String key, float def);
    char GetChar(String key, char def);
    bool GetBool(String key, bool def);
    String GetString(String key, String def);
    ZarnPoint GetPoint(String key, ZarnPoint def);
    IPoint GetIPoint(String key, IPoint def);
    ZarnRect GetRect(String key, ZarnRect def);
    // Append the elements of GetString(key, defaultText) to out.
    void GetIntArray(String key, Array<int>& out, String defaultText);
    void GetBoolArray(String key, Array<bool>& out, String defaultText);
    void GetCharArray(String key, Array<char>& out, String defaultText);
    void GetStringArray(String key, Array<String>& out, String defaultText);

    // --- Typed setters ---
    void SetInt(String key, int value);
    void SetFloat(String key, float value);
    void SetChar(String key, char value);
    void SetBool(String key, bool value);
    void SetString(String key, String value);
    void SetPoint(String key, ZarnPoint value);
    void SetIPoint(String key, IPoint value);
    void SetRect(String key, ZarnRect value);
    void SetIntArray(String key, Array<int>& value);
    void SetBoolArray(String key, Array<bool>& value);
    void SetCharArray(String key, Array<char>& value);
    void SetStringArray(String key, Array<String>& value);

    // --- Registered variables (zarn_settings_vars.cpp) ---
    void RegisterVariable(String key, int& variable, int def);
    void RegisterVariable(String key, float& variable, float def);
    void RegisterVariable(String key, bool& variable, bool def);
    void RegisterVariable(String key, char& variable, char def);
    void RegisterVariable(String key, ZarnPoint& variable, ZarnPoint def);
    void RegisterVariable(String key, IPoint& variable, IPoint def);
    void RegisterVariable(String key, String& variable, String def);
    void RegisterVariable(String key, Array<int>& variable, String defaultText);
    void RegisterVariable(String key, Array<bool>& variable, String defaultText);
    void RegisterVariable(String key, Array<String>& variable, String defaultText);
    void RegisterVariable(String key, Array<char>& variable, String defaultText);
    // A text kept in the platform's credential store under the key: read from it now (a value
    // that an older file still holds under the key moves into the store and leaves the file),
    // written to it when it changes. The key never reaches the file.
    void RegisterSecret(String key, String& variable, String def);
    // Writes a secret to the platform's credential store under the key now (an empty value
    // removes it). The settings file never holds it.
    void StoreSecret(String key, String value);
    void UnregisterVariable(void* variable);
    void UnregisterVariable(String key);
    void MarkRegisteredVariableChanged(String key);
    bool IsChangedEX();
    void LoadRegisteredVariable(SmartPointer<RegisteredVariable> record);
    void SaveRegisteredVariable(SmartPointer<RegisteredVariable> record);
    // The auto-save step, once per application update while in its background list.
    void Update() override;

    // --- State (in the order of the store's fields) ---
    bool mAutoSave = true;
    String mFileName;
    bool mReadOnly = false;
    bool mDirty = false;
    PointerList<SmartPointer<SettingEntry>> mEntries;
    int mCursor = 0;
    PointerList<SmartPointer<RegisteredVariable>> mRegistered;
    int mLock = -1;

private:
    // Brings the key index up to date with the entries (entries appended since the last look
    // are added; a removal or reset makes it start over). Every change of the entries syncs
    // at once, so lookups only read the index (getters may run on other threads).
    void SyncIndex();
    // Rebuilds the index after entries were removed or reordered.
    void ForgetIndex()
    {
        mIndexStale = true;
        SyncIndex();
    }
    // Appends a new entry owned by this store and indexes it.
    SmartPointer<SettingEntry> AppendEntry(String const& name);
    // True when the entry exists and its value parses as the typed getter needs; a value that
    // does not is named on the console (what: what it should be) and the default is kept.
    bool Parses(SmartPointer<SettingEntry> const& entry, bool (*parses)(String const&),
                char const* what);
    // The entry of the key, without marking it as one the program asked for (GetEntry does).
    SmartPointer<SettingEntry> FindEntry(String key);
    // True when the key belongs to a registered secret.
    bool IsSecretKey(String const& key);
    void JoinBackgroundList();
    void LeaveBackgroundList();
    void Lock();
    void Unlock();
    SmartPointer<RegisteredVariable> NewRecord(String const& key, void* variable, int type);
    void Watch(SmartPointer<RegisteredVariable>& record, void const* bytes, int size);

    // Key index: the key with A-Z lowered, to the position of the first entry of that name. The
    // keys are kept in the order they were indexed; an open-addressed table (linear probing, at
    // most half full) of small slots holding a key's hash and number finds them, so that a
    // lookup costs about one memory access however many keys there are.
    struct IndexKey
    {
        std::string folded;
        int position;
    };
    struct IndexSlot
    {
        uint32_t hash = 0;
        int32_t key = -1;  // -1: an empty slot
    };
    std::vector<IndexKey> mIndexKeys;
    std::vector<IndexSlot> mIndex;
    // The slot holding the key, or the empty slot where it would go (the table is never full).
    IndexSlot& FindSlot(std::string const& folded, uint32_t hash);
    int mIndexedCount = 0;
    bool mIndexStale = false;
};

// The application object's store, or null when there is no application object.
Settings* AppSettings();
