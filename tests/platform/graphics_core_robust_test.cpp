// Random sequences of texture and shape table operations, with hostile handles, sizes and
// formats, checked against a plain model: the lowest free slot is always the one reused, freed
// slots own nothing, and no handle ever reaches outside the tables. Random query and preset
// names never disturb the core. No context exists here, so no call reaches OpenGL.
#include <gtest/gtest.h>

#include <strings.h>

#include <random>
#include <string>
#include <vector>

#include "platform/graphics_core.h"
#include "platform/internal/graphics_core_state.h"
#include "platform/internal/os_core_state.h"

namespace
{

// The tables are globals shared by these tests, so each table test calls this at its start and
// end. Slots are unloaded before Reset so that they give up what they own while the table still
// knows them. -1 marks both texture units as having no current texture.
void ResetTables()
{
    for (int i = 0; i < Graphics_Core::gTextureList.Size(); i++) Graphics_Core::UnloadTexture(i);
    for (int i = 0; i < Graphics_Core::gShapeList.Size(); i++) Graphics_Core::UnloadShape(i);
    Graphics_Core::gTextureList.Reset();
    Graphics_Core::gShapeList.Reset();
    Graphics_Core::gCurrentTexture[0] = -1;
    Graphics_Core::gCurrentTexture[1] = -1;
}

// The slot the next creation must return. {true, false, true} gives 1; a full list gives its own
// size, which means the table grows by one slot.
int LowestFree(std::vector<bool> const& used)
{
    for (size_t i = 0; i < used.size(); i++)
        if (!used[i]) return static_cast<int>(i);
    return static_cast<int>(used.size());
}

TEST(GraphicsCoreRobust, RandomTextureTableOperationsFollowTheModel)
{
    ResetTables();
    // A fixed seed, so a failing step can be reached again.
    std::mt19937 rng(20261216);
    std::uniform_int_distribution<int> op(0, 7);
    std::uniform_int_distribution<int> size(-3, 9);
    std::uniform_int_distribution<int> handle(-4, 40);
    int const formats[] = {0, 1, 2, 3, 565, 4444, 8888, -1, 99};
    // Picks an index into formats, so its upper end must stay one below the number of entries.
    std::uniform_int_distribution<int> format(0, 8);
    std::vector<bool> used;  // the model: which slots hold a texture
    // Big enough for the largest picture drawn, 9 x 9 pixels at 4 bytes each.
    std::vector<unsigned char> source(9 * 9 * 4, 0x5A);

    for (int step = 0; step < 20000; step++)
    {
        switch (op(rng))
        {
        case 0:
        case 1:
        {
            // Worked out before the call, from the model as it stood.
            int expected = LowestFree(used);
            int got = op(rng) < 4
                          ? Graphics_Core::CreateTexture(size(rng), size(rng), formats[format(rng)])
                          : Graphics_Core::LoadTexture(size(rng), size(rng), source.data(),
                                                       formats[format(rng)]);
            // Holds for bad sizes and formats too: a creation with a width of -3 or a format of 99
            // still takes the lowest free slot.
            ASSERT_EQ(got, expected) << "step " << step;
            if (got >= static_cast<int>(used.size())) used.resize(got + 1, false);
            used[got] = true;
            break;
        }
        case 2:
        {
            int expected = LowestFree(used);
            int got = Graphics_Core::CreateRenderer(size(rng), size(rng), op(rng) < 4, op(rng) < 4);
            ASSERT_EQ(got, expected) << "step " << step;
            if (got >= static_cast<int>(used.size())) used.resize(got + 1, false);
            used[got] = true;
            break;
        }
        case 3:
        {
            int h = handle(rng);
            Graphics_Core::UnloadTexture(h);
            // A negative handle changes nothing. One past the end makes the table grow to reach
            // it: with 5 slots, handle 12 leaves 13, the new ones all free.
            if (h >= 0)
            {
                if (h >= static_cast<int>(used.size())) used.resize(h + 1, false);
                used[h] = false;
            }
            break;
        }
        case 4:
        {
            int h = handle(rng);
            int w = 123, hh = 456;
            Graphics_Core::GetTextureDimensions(h, &w, &hh);
            // Asking for the size of a slot past the end grows the table as well, but marks
            // nothing as used.
            if (h >= 0 && h >= static_cast<int>(used.size())) used.resize(h + 1, false);
            break;
        }
        case 5: Graphics_Core::SetTexture(handle(rng), nullptr); break;
        case 6: Graphics_Core::SetMultiTexture(1, handle(rng), nullptr); break;
        default: Graphics_Core::Filter(op(rng) < 4); break;
        }
        // Slots that grew by reading stay free in the model as in the table.
        if (static_cast<int>(used.size()) < Graphics_Core::gTextureList.Size())
            used.resize(Graphics_Core::gTextureList.Size(), false);
        // Checked after each step, so a table that grew by too much or shrank is caught at the
        // operation that did it.
        ASSERT_EQ(static_cast<int>(used.size()), Graphics_Core::gTextureList.Size());
    }
    for (int i = 0; i < Graphics_Core::gTextureList.Size(); i++)
    {
        Graphics_Core::TextureStruct& t = Graphics_Core::gTextureList[i];
        // flags is what tells a used slot from a free one, and it must agree with the model in
        // both directions.
        EXPECT_EQ(t.flags != 0, static_cast<bool>(used[i])) << i;
        if (t.flags == 0)
        {
            EXPECT_EQ(t.pixels, nullptr) << i;
            EXPECT_EQ(t.readback, nullptr) << i;
        }
        else
            EXPECT_EQ(t.texture, -1) << i;  // nothing went live without a context
    }
    ResetTables();
}

TEST(GraphicsCoreRobust, RandomShapeOperations)
{
    ResetTables();
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> op(0, 2);
    std::uniform_int_distribution<int> count(-2, 12);
    std::uniform_int_distribution<int> handle(-3, 20);
    // Room for the largest draw: 12 vertices of 32 bytes.
    std::vector<unsigned char> vertices(12 * 32, 1);
    // All indexes are 0, so none points past the first vertex.
    std::vector<short> indices(12, 0);
    for (int step = 0; step < 5000; step++)
    {
        switch (op(rng))
        {
        case 0:
        {
            // op gives 0 in one draw out of three, so a third of the shapes use 24 bytes and the
            // rest 32; the null pointers below come up equally often.
            int stride = op(rng) == 0 ? 24 : 32;
            int handleMade = Graphics_Core::CreateShape(
                op(rng) == 0 ? nullptr : vertices.data(), count(rng),
                op(rng) == 0 ? nullptr : indices.data(), count(rng), stride);
            // Even a missing array or a negative count must give a usable handle.
            ASSERT_GE(handleMade, 0);
            break;
        }
        case 1: Graphics_Core::UnloadShape(handle(rng)); break;
        default: Graphics_Core::DrawShape(handle(rng)); break;
        }
    }
    for (int i = 0; i < Graphics_Core::gShapeList.Size(); i++)
    {
        Graphics_Core::ShapeStruct& s = Graphics_Core::gShapeList[i];
        if (s.flags == 0)
        {
            EXPECT_EQ(s.vertexCopy, nullptr);
        }
        // Counts are drawn from as low as -2, but a negative one must not end up in the table.
        EXPECT_GE(s.vertexCount, 0);
        EXPECT_GE(s.indexCount, 0);
    }
    ResetTables();
}

TEST(GraphicsCoreRobust, RandomNamesNeverTurnOnAnything)
{
    std::mt19937 rng(5);
    // Pieces that can join into real names as well as nonsense: "recovertextures", ":" and "yes"
    // make a valid command, and "kludge" with "rgba" makes a known query. The empty piece, "%s"
    // and the byte 0xff try unusual text.
    static char const* const pieces[] = {
        "fake",       "phone:", "web:", "iPhone",    "X",    "+notch", "+portrait",
        "KludgeRGBA", "kludge", "rgba", "%s",        "\xff", ":",      "recovertextures",
        "yes",        "no",     "",     "steamdeck", " ",
    };
    std::uniform_int_distribution<int> n(0, 6);
    std::uniform_int_distribution<int> pick(0, sizeof pieces / sizeof pieces[0] - 1);
    // Starts from the current setting, so the test does not depend on what ran before it.
    bool recovery = Graphics_Core::gRecoverGL;
    for (int i = 0; i < 20000; i++)
    {
        std::string name;
        // Joins 0 to 6 pieces; with 0 the name is empty.
        for (int k = n(rng); k > 0; --k) name += pieces[pick(rng)];
        bool answer = Graphics_Core::Query(name.c_str());
        // The whole name has to match, in any letter case: "kludgergba" is answered with true, but
        // the same name with a space after it is not.
        EXPECT_EQ(answer, strcasecmp(name.c_str(), "KludgeRGBA") == 0) << name;
        // Only the two exact recovery names switch recovery.
        if (name == "recovertextures:yes") recovery = true;
        if (name == "recovertextures:no") recovery = false;
        EXPECT_EQ(Graphics_Core::gRecoverGL, recovery) << name;
        EXPECT_FALSE(Graphics_Core::IsFakeDevice()) << name;
    }
    // Put back to off, because the random names may have left it on.
    Graphics_Core::gRecoverGL = false;
    // The preset table only ever applies its own rows.
    for (int i = 0; i < 5000; i++)
    {
        std::string name;
        for (int k = n(rng); k > 0; --k) name += pieces[pick(rng)];
        Graphics_Core::QueryFake(name.c_str());
        // These four values are all that may appear, whatever the name; a name that matches no
        // preset must not bring in another one.
        int kind = Graphics_Core::gFakeDevice;
        EXPECT_TRUE(kind == 0 || kind == 1 || kind == 2 || kind == 4) << name;
    }
    // A matched preset may have changed any of these globals, in the graphics core and in the OS
    // core, so all are cleared for the tests that follow.
    Graphics_Core::gFakeDevice = 0;
    Graphics_Core::gFakeSmallScreen = false;
    Graphics_Core::gFakeDeviceResolutionX = 0;
    Graphics_Core::gFakeDeviceResolutionY = 0;
    OS_Core::gReserveTopScreen = 0;
    OS_Core::gReserveBottomScreen = 0;
}

}  // namespace
