// Graphics: the default font that TempFont hands out.
#include "graphics/zarn_graphics.h"

#if __has_include("graphics/zarn_font.h")
#include "graphics/zarn_font.h"

Font& Graphics::TempFont()
{
    // Made on the first call and kept for the life of the process.
    static Font* aTempFont = new Font;
    return *aTempFont;
}
#endif
