#pragma once
// A String that lets tests read and place its token cursor and see its UTF-8 block.

#include "engine/internal/string_state.h"

class CursorString : public String
{
public:
    using String::String;
    int CursorOffset() const { return mCursor ? int(mCursor - mData) : -1; }
    void SetCursorOffset(int off) { mCursor = mData + off; }
    bool HasUTF8Block() const { return mUTF8Block != nullptr; }
};
