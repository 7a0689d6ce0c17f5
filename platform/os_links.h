// Everything the platform layer may ask of the layers above it, in one place: one link per
// higher subsystem (docs/seams.md). The higher subsystem derives from its link, installs it once
// at start-up and keeps ownership; until then (and in any test or tool that never installs one)
// the base class answers, meaning "that layer is not there".
//
// Installing and reading a link are safe from any thread; install before other threads use it.
#pragma once

#include "engine/zarn_string.h"

// What the platform asks of the application framework.
class PlatformAppLink
{
public:
    virtual ~PlatformAppLink() = default;
    // The application's update count (the pad log's line prefix); -1: no application.
    virtual int UpdateCount() { return -1; }
    // The application's folder for a path prefix the platform does not know ("game://" and the
    // like) in answer; false without an application: the prefix is dropped and the rest of the
    // path is resolved on its own.
    virtual bool StorageLocation(String const& prefix, String& answer) { return false; }
};

// What the platform tells the graphics layer.
class PlatformGraphicsLink
{
public:
    virtual ~PlatformGraphicsLink() = default;
    // A picture file decode starts (starting true, before the decoder reads) or has ended (false,
    // after the pixels are copied out), on the decoding thread, with the resolved path. Nothing
    // is done without a graphics layer.
    virtual void PictureDecoding(char const* path, bool starting) {}
};

// The installed links, or the null ones when nothing is installed.
PlatformAppLink& PlatformApp();
PlatformGraphicsLink& PlatformGraphics();
// Install a link (nullptr puts the null link back). The caller keeps ownership.
void InstallPlatformAppLink(PlatformAppLink* link);
void InstallPlatformGraphicsLink(PlatformGraphicsLink* link);
