// The application's link to its settings store: forwards the calls that App makes at start-up
// and on saving to the store it owns.
#pragma once

#include "app/zarn_app_links.h"
#include "app/zarn_settings.h"

// Lets App reach its settings through the AppSettingsLink interface. It holds only a reference and
// copies or deletes nothing, so the Settings object must outlive the link.
class SettingsStoreLink : public AppSettingsLink
{
public:
    explicit SettingsStoreLink(Settings& store) : mStore(store) {}

    void Load(String path) override { mStore.Load(path); }
    void Save(String path) override { mStore.Save(path); }
    void ThreadLock(bool create) override { mStore.ThreadLock(create); }
    void ThreadUnlock() override { mStore.ThreadUnlock(); }
    void SetString(String key, String value) override { mStore.SetString(key, value); }
    void RegisterString(String key, String* variable, String def, bool secret) override
    {
        // The secret flag picks the route: RegisterSecret goes through the credential store,
        // RegisterVariable through the settings entries. The pointer is dereferenced either way
        // and must not be null.
        if (secret)
            mStore.RegisterSecret(key, *variable, def);
        else
            mStore.RegisterVariable(key, *variable, def);
    }
    void RegisterInt(String key, int* variable, int def) override
    {
        mStore.RegisterVariable(key, *variable, def);
    }
    void RegisterBool(String key, bool* variable, bool def) override
    {
        mStore.RegisterVariable(key, *variable, def);
    }
    // Resets the flag directly, so pending changes made up to here no longer cause a save by
    // themselves.
    void ClearDirty() override { mStore.mDirty = false; }
    void Changed() override { mStore.Changed(); }
    void StoreSecret(String key, String value) override { mStore.StoreSecret(key, value); }

    Settings& Store() { return mStore; }

private:
    Settings& mStore;
};
