// The seams through which the application object reaches the subsystems built above or beside
// it: the drawing interface, the audio and input services, the settings store, the asset
// loader, the local score boards and the cloud queue. Each subsystem installs its link on the
// application (App::SetGraphicsLink and the rest) when it exists; until then the application
// uses the base links here, which stand for "no such subsystem": nothing is drawn, the page is
// empty, nothing is played, loaded or saved.
//
// Three links are installed while the program runs rather than at its start: the key injection
// of the input service (the shell's gamepad-to-key injection, replaced by a replay's recorded
// keys while a recording runs), the loop's fast forward (installed by the replay viewer while it
// skips ahead) and the loop's rest (installed by the menu page once its engine runs). Installing
// null means "none".
//
// The platform link carries the few calls of the platform layer that the main loop makes every
// turn (the event pump, the quit flag, sleeping and the frame clock), so that the loop can run
// headless against a scripted clock.
#pragma once

#include <cstdint>

#include "engine/zarn_point.h"
#include "engine/zarn_rect.h"
#include "engine/zarn_string.h"

class App;
class AppPlatformLink;
class CPU;

class AppGraphicsLink
{
public:
    virtual ~AppGraphicsLink() = default;
    virtual void Go() {}
    virtual void Stop() {}
    // Lets loader threads create textures.
    virtual void Threading() {}
    // Page size in page units and the reserved margins.
    virtual int PageWidth() { return 0; }
    virtual int PageHeight() { return 0; }
    virtual float ReservedMarginX() { return 0.0f; }
    virtual float ReservedMarginY() { return 0.0f; }
    // The graphics lock around each frame.
    virtual void ThreadLock(bool lock) {}
    virtual void BeginRender() {}
    virtual void EndRender() {}
    virtual void Show() {}
    virtual void PushClip() {}
    virtual void Clip(ZarnRect r) {}
    virtual void PopClip() {}
    virtual void PushTranslate() {}
    virtual void PopTranslate() {}
    virtual void PushColor() {}
    virtual void PopColor() {}
    virtual void Translate(float x, float y) {}
    virtual ZarnRect GetClipRect() { return ZarnRect(); }
    virtual ZarnPoint GetTranslate() { return ZarnPoint(); }
    virtual void SetTranslate(ZarnPoint p) {}
    virtual ZarnPoint GetBaseTranslate() { return ZarnPoint(); }
    virtual void SetBaseTranslate(ZarnPoint p) {}
    virtual void Multitasking(bool active) {}
    virtual void SystemNotify(String text) {}
    // Switches between fullscreen and a window at the current resolution.
    virtual void ToggleFullscreen() {}
    // True on a phone-sized screen; no drawing layer means no such screen.
    virtual bool IsSmallScreen() { return false; }
    virtual bool IsTimeBeforeVSync(uint32_t lastDraw, uint32_t lastDrawTime) { return true; }
    virtual void Screenshot() {}
};

class AppAudioLink
{
public:
    virtual ~AppAudioLink() = default;
    virtual void Go() {}
    virtual void Stop() {}
    virtual void Pause(bool pause) {}
    virtual void Multitasking(bool active) {}
    // Writes the volumes into the settings.
    virtual void Save() {}
    virtual void StopAllSound() {}
    virtual void StopAllMusic() {}
};

class AppInputLink
{
public:
    virtual ~AppInputLink() = default;
    virtual void Go() {}
    virtual void Stop() {}
    virtual void Multitasking(bool active) {}
};

class AppSettingsLink
{
public:
    virtual ~AppSettingsLink() = default;
    virtual void Load(String path) {}
    // The empty name saves to the file the store was loaded from. Without a settings store
    // nothing is saved, and the console says so.
    virtual void Save(String path);
    virtual void ThreadLock(bool create) {}
    virtual void ThreadUnlock() {}
    virtual void SetString(String key, String value) {}
    // Binds program variables to keys. A secret one is kept in the platform's credential store
    // and never written to the settings file.
    virtual void RegisterString(String key, String* variable, String def, bool secret) {}
    virtual void RegisterInt(String key, int* variable, int def) {}
    virtual void RegisterBool(String key, bool* variable, bool def) {}
    // Registering must not cause a save.
    virtual void ClearDirty() {}
    // Marks the store changed, so that the registered values are saved.
    virtual void Changed() {}
    // Hands a secret (a password, a session token) to the platform's credential store under
    // the key; it never reaches the settings file. Without a settings store the secret is
    // not kept, and the console says so (without the secret).
    virtual void StoreSecret(String key, String value);
};

class AppLoaderLink
{
public:
    virtual ~AppLoaderLink() = default;
    // A new heap-owned asset loader CPU (in reload mode after a reboot), or null.
    virtual CPU* CreateLoader(bool reload) { return nullptr; }
    // The loader's progress, 0 to 1.
    virtual float GetLoadComplete(CPU* loader) { return 0.0f; }
    // A loader worker's calls for one queued asset (kind as AssetLoader::Kind, the target and
    // the name it is loaded from): whether the target is in memory already (asked in reload mode
    // only) and the load itself. They run on the worker's thread. The base link loads nothing
    // and says so on the console.
    virtual bool IsAssetLoaded(int kind, void* target) { return false; }
    virtual void LoadAsset(int kind, void* target, String name);
};

class AppSocialLink
{
public:
    virtual ~AppSocialLink() = default;
    virtual void Go() {}
    virtual void Stop() {}
    // The platform's score service, pumped once per update.
    virtual void Pump() {}
    // Sends the cloud saves waiting in the queue.
    virtual void DispatchCloudQueue(bool now) {}
};

// The last word on the key states of an update: the input service calls it with the current
// key-state table (512 bytes, one per key code) after every keyboard poll, and it may rewrite
// the table. Held by the input service (Input::SetKeyInjectLink).
class AppKeyInjectLink
{
public:
    virtual ~AppKeyInjectLink() = default;
    virtual void InjectKeys(char* keys) {}
};

// While it answers true, the main loop runs updates back to back for up to 30 ms between drawn
// frames. Held by the application (App::SetFastForwardLink).
class AppFastForwardLink
{
public:
    virtual ~AppFastForwardLink() = default;
    virtual bool FastForward() { return false; }
};

// How the main loop rests after a turn, for work that reaches the program from outside between
// its updates: the menu page's engine, whose web process sends each picture it paints and
// paints the next one only once that was taken. Resting through this link takes such work the
// moment it arrives instead of at the next update, and a turn draws a frame, due update or not,
// when the work brought a new picture to show. Held by the application (App::SetRestLink); null
// means the loop only sleeps.
class AppRestLink
{
public:
    virtual ~AppRestLink() = default;
    // Rests for ms milliseconds (0: only takes what is ready), running the work that arrives
    // meanwhile; may end early once that work brought a new picture. The base link sleeps.
    virtual void Rest(AppPlatformLink& platform, int ms);
    // Whether a new picture waits to be shown: the turn draws a frame then.
    virtual bool HasNewPicture() { return false; }
};

class AppPlatformLink
{
public:
    virtual ~AppPlatformLink() = default;
    // Drains the window system's events into the OS message queue.
    virtual void Pump();
    virtual bool WantShutdown();
    virtual void RequestShutdown();
    virtual void Sleep(int ms);
    // Milliseconds of a monotonic clock for the update schedule and frame timing (it wraps).
    virtual uint32_t FrameTick();
};
