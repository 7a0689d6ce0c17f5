// Helpers shared by the markup box's source files.
#pragma once

#include "engine/zarn_iobuffer.h"
#include "engine/zarn_string.h"

// A blocking GET of at most maxBytes bytes into the buffer; nothing when it fails, when the answer
// is longer (with a console line) or when the application has not started the HTTP layer.
void MLDownload(String url, int maxBytes, IOBuffer& buffer);

// True for names that start with "http:\\", "http://" or "www." (ignoring the case of A-Z
// unless the name is case-sensitive).
bool MLIsWebAddress(String const& name);

// Empties a PointerList, releasing its shared references.
template <class List>
void EmptyList(List& list)
{
    list = List();
}
