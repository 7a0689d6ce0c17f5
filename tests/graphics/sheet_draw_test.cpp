// Every sprite of every sheet drawn: each draw reaches the graphics core as one textured quad
// whose texture area on its page holds ink. The pages are the build's own pictures; the quads
// are checked against them pixel by pixel, so an empty or misplaced sprite shows up.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "graphics/zarn_bundle_visit.h"
#include "made_sheets_support.h"
#include "platform/os_picture.h"

namespace
{

// Loads each sheet, draws its sprites one at a time through the recording core and looks up the
// recorded quad's texture area in the page's PNG, decoded separately. DrawAll joins the two sides
// by index: the page whose id in mPages matches the draw's texture is also the picture's place in
// the vector from Pages. A sprite passes when that area has at least one pixel with alpha above
// zero.
struct Page
{
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
};

class SheetDraw : public graphicstest::MadeSheetsTest
{
protected:
    // The sheet's pages as pictures, indexed like the bundle's mPages.
    std::vector<Page> Pages(char const* sheet, int count)
    {
        std::vector<Page> pages;
        for (int i = 0; i < count; i++)
        {
            // Page 0 has the bare sheet name and later ones a number: Play.png, Play-1.png,
            // Play-2.png.
            std::string file =
                mImages + sheet + (i ? "-" + std::to_string(i) : std::string()) + ".png";
            unsigned char* pixels = nullptr;
            Page p;
            EXPECT_TRUE(Graphics_Core::LoadImage_PNG(file.c_str(), &pixels, &p.w, &p.h)) << file;
            if (pixels)
            {
                p.rgba.assign(pixels, pixels + static_cast<size_t>(p.w) * p.h * 4);
                delete[] pixels;
            }
            // Added even when decoding failed, so the later pictures keep the same index as their
            // entries in mPages.
            pages.push_back(std::move(p));
        }
        return pages;
    }

    // Draws every sprite of the bundle and checks what reached the core.
    template <typename Bundle>
    void DrawAll(Bundle& bundle, char const* sheet)
    {
        bundle.Load();
        ASSERT_GT(bundle.mPages.Size(), 0) << sheet;
        std::vector<Page> pages = Pages(sheet, bundle.mPages.Size());
        int drawn = 0;
        // An ASSERT inside the lambda leaves only the lambda, so the remaining sprites are still
        // visited. A negative element marks a member that is not an array.
        VisitSprites(bundle, [&](char const* name, int element, Sprite& s) {
            std::string what = std::string(sheet) + "." + name +
                               (element >= 0 ? "[" + std::to_string(element) + "]" : "");
            // Forgets the previous sprite's draw, so the count of one below belongs to this sprite
            // alone.
            mGraphics.core.Clear();
            s.Center(200.0f, 150.0f);
            // Sends any quad still waiting in the draw buffer to the core before the draws are
            // counted.
            mGraphics.g.FlushDrawBuffer();
            ASSERT_EQ(mGraphics.core.draws.size(), 1u) << what << " drew nothing";
            RecordedDraw const& d = mGraphics.core.draws[0];
            ASSERT_EQ(d.vertices.size(), 4u) << what;
            int page = -1;
            for (int i = 0; i < bundle.mPages.Size(); i++)
                if (bundle.mPages[i] == d.texture) page = i;
            ASSERT_GE(page, 0) << what << " drew with a texture of no page";
            Page const& p = pages[page];
            // The minimums start high and the maximums low, so the vertices replace them whatever
            // their order.
            float u0 = 1, v0 = 1, u1 = 0, v1 = 0, x0 = 1e9f, x1 = -1e9f;
            for (Vertex2D const& v : d.vertices)
            {
                u0 = std::min(u0, v.u);
                u1 = std::max(u1, v.u);
                v0 = std::min(v0, v.v);
                v1 = std::max(v1, v.v);
                x0 = std::min(x0, v.x);
                x1 = std::max(x1, v.x);
            }
            EXPECT_GT(x1 - x0, 0.0f) << what;
            int ink = 0;
            // Rounds outwards so partly covered texels count: on a page 256 wide, u from 0.1 to
            // 0.2 is 25.6 to 51.2 and scans columns 25 to 51.
            for (int y = static_cast<int>(v0 * p.h); y < static_cast<int>(std::ceil(v1 * p.h)); y++)
                for (int x = static_cast<int>(u0 * p.w); x < static_cast<int>(std::ceil(u1 * p.w));
                     x++)
                    if (x >= 0 && y >= 0 && x < p.w && y < p.h &&
                        p.rgba[(static_cast<size_t>(y) * p.w + x) * 4 + 3])
                        ink++;
            EXPECT_GT(ink, 0) << what << " is empty";
            drawn++;
        });
        EXPECT_GT(drawn, 0);
    }
};

TEST_F(SheetDraw, EveryLoaderSpriteDraws)
{
    Bundle_Loader b;
    DrawAll(b, "Loader");
}

TEST_F(SheetDraw, EveryControlsSpriteDraws)
{
    Bundle_Controls b;
    DrawAll(b, "Controls");
}

TEST_F(SheetDraw, EveryFunDialogSpriteDraws)
{
    Bundle_FunDialog b;
    DrawAll(b, "FunDialog");
}

TEST_F(SheetDraw, EveryTileSpriteDraws)
{
    Bundle_Tiles b;
    DrawAll(b, "Tiles");
}

TEST_F(SheetDraw, EveryPlaySpriteDraws)
{
    Bundle_Play b;
    DrawAll(b, "Play");
}

}  // namespace
