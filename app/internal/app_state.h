// Module state that several source files of the application framework share. Only app/ sources
// and their tests include this header; other subsystems go through the functions of the public
// headers (CPU::GetCurrentCPU, CPU::GetUserFocus, DelaySound, ThrottleLock and the rest).
#pragma once

#include <atomic>

class AssetLoader;
class CPU;

// The recursive lock held around each turn of the main loop; -1 until it is first made. (Handle
// 0 is a valid lock, so it cannot stand for "none".)
extern int gThrottleThreadlock;

// Next unique object id; the application seeds it with its start-up tick.
extern int gObjectUID;
// Address of the block the last Object::operator new handed out (null after a delete).
extern void* gWantHeap;

// The CPU whose hook is running.
extern CPU* gCurrentCPU;
// The CPU that received the last touch start.
extern CPU* gCurrentUserFocus;

// A pending delay in updates for the next play (DelaySound).
extern int gSoundDelay;

// The live asset loader, or null. Workers check it (and their loader's state) before touching
// the loader.
extern std::atomic<AssetLoader*> gLoader;
