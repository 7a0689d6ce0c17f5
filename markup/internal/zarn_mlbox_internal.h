// Helpers shared by the markup box's source files.
#pragma once

#include <atomic>

#include "engine/zarn_iobuffer.h"
#include "engine/zarn_string.h"

// A blocking GET of at most maxBytes bytes into the buffer; true for a good answer (a 2xx status
// with a body). Nothing when it fails, when the answer is longer (with a console line), when the
// application has not started the HTTP layer, or when *abort becomes true while it runs: then it
// returns within a few milliseconds and the transfer is told to stop and ends on its own thread.
bool MLDownload(String url, int maxBytes, IOBuffer& buffer,
                std::atomic<bool> const* abort = nullptr);

// True for names that start with "http:\\", "http://" or "www." (ignoring the case of A-Z
// unless the name is case-sensitive).
bool MLIsWebAddress(String const& name);

// Empties a PointerList, releasing its shared references.
template <class List>
void EmptyList(List& list)
{
    list = List();
}
