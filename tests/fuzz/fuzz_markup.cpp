// The markup language, its tag parser and the layout, over any bytes: one box, formatted on the
// fuzzer's thread with a font in which every printable byte has one advance. Whatever the markup,
// formatting must end with a bounded list of items and never crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/zarn_string_std.h"
#include "graphics/zarn_font.h"
#include "markup/zarn_mlbox.h"

namespace
{

MLBox& Box()
{
    static Font* font = [] {
        Font* f = new Font;
        f->mLineHeight = 16;
        f->CreateCharacter(32)->mAdvance = 5;
        for (int code = 33; code < 127; code++) f->CreateCharacter(code)->mAdvance = 10;
        return f;
    }();
    static MLBox* box = [] {
        MLBox* b = new MLBox;
        b->AddFont(font, "NORMAL");
        b->AddFont(font, "BIG");
        b->Resize(0, 0, 300, 200);
        return b;
    }();
    return *box;
}

}  // namespace

// The registry's lock lives as long as the program, by design.
extern "C" char const* __lsan_default_suppressions()
{
    return "leak:OS_Core::CreateThreadLock";
}

// No HTTP layer is started, so picture and page addresses in the markup download nothing.

// The box and its locks live for the whole run: made before the first input, so that the leak
// check of an input never counts them.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Box().Define("#width", "300.000000");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string text(reinterpret_cast<char const*>(data), size);
    MLBox& box = Box();
    box.Preload(FromStdString(text));
    if (box.mItems.GetCount() > MLBox::kMaxItems) __builtin_trap();
    // One turn of the main loop: the new buttons and controls join the box, the old ones leave.
    box.Core_Update();
    return 0;
}
