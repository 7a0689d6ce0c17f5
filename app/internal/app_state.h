// Module state that several source files of the application framework share. Only app/ sources
// and their tests include this header; other subsystems go through the functions of the public
// headers (DelaySound, ThrottleLock and the rest).
#pragma once

#include <atomic>

class AssetLoader;

// The recursive lock held around each turn of the main loop; -1 until it is first made. (Handle
// 0 is a valid lock, so it cannot stand for "none".)
extern int gThrottleThreadlock;

// Next unique object id; the application seeds it with its start-up tick.
extern int gObjectUID;
// Address of the block the last Object::operator new handed out (null after a delete).
extern void* gWantHeap;

// A pending delay in updates for the next play (DelaySound).
extern int gSoundDelay;

// The live asset loader, or null. Workers check it (and their loader's state) before touching
// the loader.
extern std::atomic<AssetLoader*> gLoader;
