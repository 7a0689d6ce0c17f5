// The audio service's two settings keys, read from and written to the application's settings
// store.
#include "app/zarn_audio.h"
#include "app/zarn_settings.h"

// A value that is no number leaves value (the default) as it is.
bool AudioReadSetting(String const& key, float& value)
{
    Settings* store = AppSettings();
    if (!store || !store->Exists(key)) return false;
    value = store->GetFloat(key, value);
    return true;
}

void AudioWriteSetting(String const& key, float value)
{
    if (Settings* store = AppSettings()) store->SetFloat(key, value);
}
