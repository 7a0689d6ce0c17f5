// The synthesiser lock: one recursive lock shared by every music stream.
//
// The audio thread holds it for every buffer it synthesises; the loading thread holds it while a
// stream's song is replaced, decoded or dropped, while a stream's playback state is reset or its
// per-bar tables are rebuilt, and while a drum wave is built. It also makes the synthesiser's
// shared working tables belong to one synthesis at a time.
#pragma once

#include <mutex>

// Never destroyed: streams owned by static objects still take it while the program exits.
extern std::recursive_mutex& gSynthesizerThreadLock;
