// Settings: program variables bound to keys, noticed by polling and saved automatically.
//
// A registered variable is watched through a few bytes compared with a snapshot: the variable
// itself for numbers, points and characters; the text pointer of a String, which every
// assignment of a new text replaces; the element storage pointer of an array, which only
// growing into new storage or assignment replaces (an element changed in place goes unnoticed
// until MarkRegisteredVariableChanged marks the key).
#include <cstring>

#include "app/zarn_app.h"
#include "app/zarn_settings.h"
#include "platform/os_credentials.h"

namespace
{

// Reach the storage pointers that String and Array keep protected, so that their addresses can
// be watched.
struct StringPeek : String
{
    // The member pointer is named through the derived class, which grants access to the protected
    // member, but it applies to any plain String; no StringPeek object is ever made. The result is
    // the address of the pointer itself, not of the text, so it stays the same when the text is
    // replaced.
    static void const* TextPointerAddress(String& s) { return &(s.*(&StringPeek::mData)); }
};

template <class T>
struct ArrayPeek : Array<T>
{
    // Same technique as StringPeek; the qualified name is needed because the base class depends on
    // T.
    static void const* StorageAddress(Array<T>& a) { return &(a.*(&ArrayPeek::mArray)); }
};

// The first name's own flag decides whether case counts; the flag of the key is not looked at.
// Callers therefore pass the recorded name first and the searched key second.
bool NameMatches(String& name, String const& key)
{
    int result = name.IsCaseSensitive() ? name.CompareS(key.c()) : name.CompareI(key.c());
    return result == 0;
}

// The result of Get is ignored, so the text starts out empty rather than unset for the case that
// nothing is stored.
String ReadSecret(String const& key)
{
    String value("");
    OS_Credentials::Get(key.c(), value);
    return value;
}

// An empty value removes the credential instead of storing an empty one.
void WriteSecret(String const& key, String const& value)
{
    if (value.Len() == 0)
        OS_Credentials::Remove(key.c());
    else
        OS_Credentials::Set(key.c(), value.c());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------------

Settings::RegisteredVariable::~RegisteredVariable()
{
    delete[] mSnapshot;
}

// Compares raw bytes, so for a String or an array this sees a different pointer, not different
// contents. With no snapshot yet the variable counts as changed; with nothing to watch it never
// does.
bool Settings::RegisteredVariable::WatchedBytesChanged() const
{
    if (!mWatched || mWatchedSize <= 0) return false;
    if (!mSnapshot) return true;
    return std::memcmp(mWatched, mSnapshot, static_cast<size_t>(mWatchedSize)) != 0;
}

void Settings::RegisteredVariable::TakeSnapshot()
{
    if (!mWatched || mWatchedSize <= 0) return;
    // The buffer is allocated once and reused, so the watched size of a record must not grow after
    // its first snapshot.
    if (!mSnapshot) mSnapshot = new unsigned char[mWatchedSize];
    std::memcpy(mSnapshot, mWatched, static_cast<size_t>(mWatchedSize));
}

// Adds the record to the list before its watch is set up; until Watch runs, the caller still has
// to fill the variable. The name is rebuilt from the key's characters, so it does not share the
// key's case flag. Only the address of the variable is kept: the variable must stay in place until
// it is unregistered.
SmartPointer<Settings::RegisteredVariable> Settings::NewRecord(String const& key, void* variable,
                                                               int type)
{
    SmartPointer<RegisteredVariable> record(new RegisteredVariable);
    mRegistered.Add(record);
    record->mType = type;
    record->mName = String(key.c());
    record->mVariable = variable;
    return record;
}

// Called last in each registration, once the variable has its starting value. The snapshot then
// holds that value, and loading it is not mistaken for a change by the program.
void Settings::Watch(SmartPointer<RegisteredVariable>& record, void const* bytes, int size)
{
    record->mWatched = static_cast<unsigned char const*>(bytes);
    record->mWatchedSize = size;
    record->TakeSnapshot();
    record->mChanged = false;
    // Update leaves the background list when it has nothing to do, so each registration joins it
    // again.
    JoinBackgroundList();
}

// Knows a key as secret only while a secret record for it is registered; before RegisterSecret or
// after unregistering, the answer is false.
bool Settings::IsSecretKey(String const& key)
{
    for (int i = 0; i < mRegistered.GetCount(); i++)
    {
        RegisteredVariable& record = *mRegistered[i];
        if (record.mSecret && NameMatches(record.mName, key)) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Registering
// ---------------------------------------------------------------------------------------------

void Settings::RegisterVariable(String key, int& variable, int def)
{
    // The order of these three steps is shared by the overloads below: record, value, watch. For
    // example, if GetInt yields 7, both variable and snapshot hold 7; when the program later
    // assigns 8, the bytes differ and the change is noticed.
    SmartPointer<RegisteredVariable> record = NewRecord(key, &variable, kInt);
    variable = GetInt(key, def);
    Watch(record, &variable, sizeof(int));
}

void Settings::RegisterVariable(String key, float& variable, float def)
{
    // Floats are compared by their bits, so going from 0.0 to -0.0 counts as a change although the
    // two are equal.
    SmartPointer<RegisteredVariable> record = NewRecord(key, &variable, kFloat);
    variable = GetFloat(key, def);
    Watch(record, &variable, sizeof(float));
}

void Settings::RegisterVariable(String key, ZarnPoint& variable, ZarnPoint def)
{
    SmartPointer<RegisteredVariable> record = NewRecord(key, &variable, kPoint);
    variable = GetPoint(key, def);
    Watch(record, &variable, sizeof(ZarnPoint));
}

void Settings::RegisterVariable(String key, IPoint& variable, IPoint def)
{
    SmartPointer<RegisteredVariable> record = NewRecord(key, &variable, kIPoint);
    variable = GetIPoint(key, def);
    Watch(record, &variable, sizeof(IPoint));
}

void Settings::RegisterVariable(String key, char& variable, char def)
{
    SmartPointer<RegisteredVariable> record = NewRecord(key, &variable, kChar);
    variable = GetChar(key, def);
    Watch(record, &variable, sizeof(char));
}

void Settings::RegisterVariable(String key, bool& variable, bool def)
{
    SmartPointer<RegisteredVariable> record = NewRecord(key, &variable, kBool);
    variable = GetBool(key, def);
    Watch(record, &variable, sizeof(bool));
}

void Settings::RegisterVariable(String key, String& variable, String def)
{
    SmartPointer<RegisteredVariable> record = NewRecord(key, &variable, kString);
    variable = GetString(key, def);
    // Watches the pointer inside the String, so the size is that of a pointer whatever the length
    // of the text.
    Watch(record, StringPeek::TextPointerAddress(variable), sizeof(char*));
}

void Settings::RegisterVariable(String key, Array<int>& variable, String defaultText)
{
    SmartPointer<RegisteredVariable> record = NewRecord(key, &variable, kIntArray);
    // The array is filled in place, which may move its storage, so the pointer is recorded only
    // afterwards.
    GetIntArray(key, variable, defaultText);
    Watch(record, ArrayPeek<int>::StorageAddress(variable), sizeof(int*));
}

void Settings::RegisterVariable(String key, Array<bool>& variable, String defaultText)
{
    SmartPointer<RegisteredVariable> record = NewRecord(key, &variable, kBoolArray);
    GetBoolArray(key, variable, defaultText);
    Watch(record, ArrayPeek<bool>::StorageAddress(variable), sizeof(bool*));
}

void Settings::RegisterVariable(String key, Array<String>& variable, String defaultText)
{
    SmartPointer<RegisteredVariable> record = NewRecord(key, &variable, kStringArray);
    GetStringArray(key, variable, defaultText);
    Watch(record, ArrayPeek<String>::StorageAddress(variable), sizeof(String*));
}

void Settings::RegisterVariable(String key, Array<char>& variable, String defaultText)
{
    SmartPointer<RegisteredVariable> record = NewRecord(key, &variable, kCharArray);
    GetCharArray(key, variable, defaultText);
    Watch(record, ArrayPeek<char>::StorageAddress(variable), sizeof(char*));
}

// Finds the starting value in three places, in this order: the credential store, an entry read
// from the settings file, the default. A default is not written to the credential store here; that
// waits for the variable to be saved.
void Settings::RegisterSecret(String key, String& variable, String def)
{
    SmartPointer<RegisteredVariable> record = NewRecord(key, &variable, kString);
    record->mSecret = true;
    String stored;
    if (OS_Credentials::Get(key.c(), stored))
    {
        variable = stored;
    }
    else
    {
        SmartPointer<SettingEntry> entry = GetEntry(key);
        // The order of the tests matters: the entry must exist before its name is read, and the
        // name must have a character before the first one is looked at. A leading slash rules out
        // a comment line.
        if (!entry.IsNull() && entry->mName.Len() > 0 && entry->mName.c()[0] != '/')
        {
            // A file written before secrets moved out of it: the value goes to the credential
            // store and the next save leaves it out.
            variable = entry->mValue;
            WriteSecret(key, variable);
        }
        else
        {
            variable = def;
        }
    }
    // Whatever entry carries the key stays out of the file; drop it from memory too.
    for (int i = mEntries.GetCount() - 1; i >= 0; i--)
    {
        String& name = mEntries[i]->mName;
        // Comment lines are kept as entries too, with a name starting with two slashes; they must
        // survive this clean-up.
        bool comment = name.Len() >= 2 && name.c()[0] == '/' && name.c()[1] == '/';
        if (!comment && NameMatches(name, key))
        {
            // The loop runs from the end, so a removal shifts only entries already checked. With
            // matches at 2 and 3, removing 3 first leaves 2 where it was.
            mEntries.Remove(i);
            ForgetIndex();
        }
    }
    Watch(record, StringPeek::TextPointerAddress(variable), sizeof(char*));
}

// Writes only to the credential store. A variable registered under the key keeps its value, and
// saving that variable later writes its own value over this one.
void Settings::StoreSecret(String key, String value)
{
    WriteSecret(key, value);
}

// Compares addresses, so it needs the same variable that was registered. Only the first match
// goes: a variable registered under two keys needs two calls. Nothing is saved on the way out.
void Settings::UnregisterVariable(void* variable)
{
    for (int i = 0; i < mRegistered.GetCount(); i++)
        if (mRegistered[i]->mVariable == variable)
        {
            mRegistered.Remove(i);
            return;
        }
}

void Settings::UnregisterVariable(String key)
{
    for (int i = 0; i < mRegistered.GetCount(); i++)
        if (NameMatches(mRegistered[i]->mName, key))
        {
            mRegistered.Remove(i);
            return;
        }
}

// Marks every record of that key, which forces a save even when the watched bytes are equal, as
// after changing an array element in place.
void Settings::MarkRegisteredVariableChanged(String key)
{
    for (int i = 0; i < mRegistered.GetCount(); i++)
        if (NameMatches(mRegistered[i]->mName, key)) mRegistered[i]->mChanged = true;
}

bool Settings::IsChangedEX()
{
    // With auto-save on, Update does the noticing and saving, so nothing is reported as waiting
    // here.
    if (mAutoSave) return false;
    if (mDirty) return true;
    // Checks all records at once, unlike Update, and leaves mDirty and the snapshots as they are,
    // so asking has no effect on later saves.
    for (int i = 0; i < mRegistered.GetCount(); i++)
    {
        RegisteredVariable& record = *mRegistered[i];
        if (record.mChanged || record.WatchedBytesChanged()) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Storing and re-reading
// ---------------------------------------------------------------------------------------------

void Settings::SaveRegisteredVariable(SmartPointer<RegisteredVariable> record)
{
    RegisteredVariable& r = *record;
    String& key = r.mName;
    void* v = r.mVariable;
    if (r.mSecret)
    {
        WriteSecret(key, *static_cast<String*>(v));
    }
    else
    {
        // The variable is held as an untyped pointer, so mType must name its real type, or the
        // cast reads the wrong memory. A new type needs a case here and in LoadRegisteredVariable.
        switch (r.mType)
        {
        case kInt: SetInt(key, *static_cast<int*>(v)); break;
        case kFloat: SetFloat(key, *static_cast<float*>(v)); break;
        case kPoint: SetPoint(key, *static_cast<ZarnPoint*>(v)); break;
        case kIPoint: SetIPoint(key, *static_cast<IPoint*>(v)); break;
        case kChar: SetChar(key, *static_cast<char*>(v)); break;
        case kBool: SetBool(key, *static_cast<bool*>(v)); break;
        case kString: SetString(key, *static_cast<String*>(v)); break;
        case kRect: SetRect(key, *static_cast<ZarnRect*>(v)); break;
        case kIntArray: SetIntArray(key, *static_cast<Array<int>*>(v)); break;
        case kBoolArray: SetBoolArray(key, *static_cast<Array<bool>*>(v)); break;
        case kStringArray: SetStringArray(key, *static_cast<Array<String>*>(v)); break;
        case kCharArray: SetCharArray(key, *static_cast<Array<char>*>(v)); break;
        default: break;
        }
    }
    r.TakeSnapshot();
    r.mChanged = false;
}

// The reverse of SaveRegisteredVariable: overwrites the variable, including changes not yet saved.
// The record does not receive the default given at registration, so the fallbacks here are zero,
// false or empty.
void Settings::LoadRegisteredVariable(SmartPointer<RegisteredVariable> record)
{
    RegisteredVariable& r = *record;
    String& key = r.mName;
    void* v = r.mVariable;
    if (r.mSecret)
    {
        *static_cast<String*>(v) = ReadSecret(key);
    }
    else
    {
        switch (r.mType)
        {
        case kInt: *static_cast<int*>(v) = GetInt(key, 0); break;
        case kFloat: *static_cast<float*>(v) = GetFloat(key, 0.0f); break;
        case kPoint: *static_cast<ZarnPoint*>(v) = GetPoint(key, ZarnPoint()); break;
        case kIPoint: *static_cast<IPoint*>(v) = GetIPoint(key, IPoint()); break;
        case kChar: *static_cast<char*>(v) = GetChar(key, 0); break;
        case kBool: *static_cast<bool*>(v) = GetBool(key, false); break;
        case kString: *static_cast<String*>(v) = GetString(key, String("")); break;
        case kRect: *static_cast<ZarnRect*>(v) = GetRect(key, ZarnRect()); break;
        case kIntArray: GetIntArray(key, *static_cast<Array<int>*>(v), String("")); break;
        case kBoolArray: GetBoolArray(key, *static_cast<Array<bool>*>(v), String("")); break;
        case kStringArray: GetStringArray(key, *static_cast<Array<String>*>(v), String("")); break;
        case kCharArray: GetCharArray(key, *static_cast<Array<char>*>(v), String("")); break;
        default: break;
        }
    }
    // The snapshot follows the load, so the values just read do not count as changes.
    r.TakeSnapshot();
    r.mChanged = false;
}

// ---------------------------------------------------------------------------------------------
// The auto-save step
// ---------------------------------------------------------------------------------------------

void Settings::Update()
{
    if (mAutoSave)
    {
        // One record is checked per call, which keeps each step cheap; with n records a change is
        // noticed within n calls. The remainder also brings the cursor back into range after
        // records were removed: with mCursor 2 and n now 2, the next index is 3 % 2 = 1.
        int n = mRegistered.GetCount();
        if (n > 0)
        {
            mCursor = (mCursor + 1) % n;
            RegisteredVariable& record = *mRegistered[mCursor];
            if (record.mChanged || record.WatchedBytesChanged()) mDirty = true;
        }
        // A save covers a change found just now as well as one flagged earlier. While variables
        // are registered the object stays in the list, since polling is the only way to notice
        // their changes.
        if (mDirty)
            Save(String(""));
        else if (gAppPtr && mRegistered.IsEmpty())
            LeaveBackgroundList();
        return;
    }
    // Without auto-save the records are not polled; only a change already flagged leads to a save.
    if (mDirty)
        Save(String(""));
    else
        LeaveBackgroundList();
}
