// App: the application object. This file holds the services it offers the rest of the program:
// the storage-location hook of the path resolver, portable mode, platform facts, the pointer-lock
// CPU and the crash information. The main loop, the CPU tree and the settings join it later.
#pragma once

#include <cstdint>

#include "engine/zarn_string.h"

class CPU;

class App
{
public:
    // Makes this the application object (gAppPtr), the path resolver's source of storage
    // locations for prefixes it does not know and the engine's tick; installs the platform's
    // seams into the engine.
    App();
    virtual ~App();

    // The platform's millisecond tick (it wraps).
    static uint32_t Tick();

    // The folder or program path that stands for an unlisted prefix; this base answers with the
    // prefix itself, so such a prefix stays in the resolved path.
    virtual String GetStorageLocation(String prefix);

    // Portable mode: every writable prefix maps under "local://userdata/" (and the log file and
    // the fake cloud store move to the package folder's "userdata/"); turning it off removes the
    // aliases again.
    void SetPortableApp(bool portable);
    bool IsPortable() const { return mPortable; }

    bool IsTouchDevice();
    bool IsRetinaDevice() { return false; }
    String GetOSName() { return String("linux"); }
    bool HasCloud();
    void OverrideBackButton(bool on);
    String GetLoadFilename(String first, String second);
    String GetSaveFilename(String first, String second);
    String GetOSVersion();
    String GetAppID();
    void Minimize();
    bool DoesCloudDataExist();

    // While set, raw pointer moves go to this CPU and the platform reports relative motion.
    void SetFPSCursor(CPU* cpu);
    CPU* GetFPSCursor() const { return mPointerLockCPU; }
    void SetCursorPos(int x, int y) {}

    void SetCrashInfo(String info);
    String GetCrashInfo();
    void CatchCrashes(String) {}

protected:
    bool mPortable = false;
    String mUserName;
    String mUserPassword;
    String mSessionToken;
    String mComputerName;
    String mIPAddress;
    CPU* mPointerLockCPU = nullptr;
    String mCrashInfo;
    int mCrashInfoLock = -1;
};

// The one application object, or null.
extern App* gAppPtr;
