/*
 * Draws one application frame into an off-screen sprite while it holds the graphics thread lock,
 * and copies the pixels out before the normal target is put back. The optional PNG is written from
 * that copy, after the lock is given up.
 */
#include "shell/pixel_frame.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "app/zarn_app.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_rendertosprite.h"
#include "platform/graphics_core.h"

std::vector<unsigned char> RenderAppFrame(App& app, int width, int height, float r, float g,
                                          float b, char const* name)
{
    Graphics& graphics = *gGraphicsPtr;
    graphics.ThreadLock(true);
    graphics.BeginRender();
    RenderToSprite target;
    target.Go(width, height, true, true);
    EXPECT_TRUE(target.mLoaded);
    target.GoLive(true);
    graphics.RenderTo(target);
    graphics.Clear(r, g, b, 1.0f);
    app.Render();
    unsigned char* pixels = graphics.GetRenderToPixels();
    std::vector<unsigned char> copy;
    // A null read-back leaves the copy empty: the size check then fails and no PNG is written.
    // Four bytes a pixel make 569 * 320 * 4 = 728320.
    if (pixels) copy.assign(pixels, pixels + size_t(width) * height * 4);
    graphics.RenderTo();
    graphics.EndRender();
    graphics.ThreadLock(false);
    EXPECT_EQ(copy.size(), size_t(width) * height * 4);
    if (char const* folder = std::getenv("BRINDLEMARK_ARTEFACTS"))
        if (*folder && !copy.empty())
        {
            mkdir(folder, 0755);
            std::string path = std::string(folder) + "/" + name + ".png";
            Graphics_Core::SaveImage_PNG(path.c_str(), copy.data(), width, height);
        }
    return copy;
}
