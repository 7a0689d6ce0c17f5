// The audio service's two settings keys, read from and written to the application's settings.
#include "app/zarn_app.h"
#include "app/zarn_audio.h"

bool AudioReadSetting(String const& key, float& value)
{
    // The settings link offers no reads: nothing is stored, the defaults stay.
    (void)key;
    (void)value;
    return false;
}

void AudioWriteSetting(String const& key, float value)
{
    if (!gAppPtr) return;
    gAppPtr->Settings().SetString(key, FloatToString(value));
}
