// The graphics core without an OpenGL context: texture and shape tables, handle rules, colour
// packing, the graphics lock, page multipliers, camera and scissor numbers, queries and device
// presets. Nothing here opens a window; with no context current, no call reaches OpenGL.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "platform/graphics_core.h"
#include "platform/internal/graphics_core_state.h"
#include "platform/internal/os_core_state.h"
#include "platform/internal/render.h"
#include "platform/os_window.h"

namespace
{

// Checks the tables, multipliers, matrices, queries and locking of Graphics_Core on a thread with
// no OpenGL context, along with the fixed data of Render. The fixture's tests share one set of
// global state in Graphics_Core and OS_Core, so the fixture puts it back to a known start before
// and after a test. A typical test calls the public functions and then reads the globals or the
// table slot behind the returned handle. Since nothing can be uploaded, textures and shapes stay
// pending, and a test that needs a live slot writes its flags by hand. The RenderTest cases at the
// end use no fixture, as they read constants and start values.
class GraphicsCoreTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetCore(); }
    void TearDown() override { ResetCore(); }

    // Runs from SetUp, TearDown and inside the preset loop. Globals it does not list, such as the
    // desktop size and the stencil size, carry over to the next test in the process, so a test
    // that changes one of those has to put it back itself.
    static void ResetCore()
    {
        // Unloading comes before Reset because a slot's pixels are freed through its handle, and
        // Reset empties the table. Slots a test has already unloaded are unloaded again here, so
        // unloading a free slot has to be harmless.
        for (int i = 0; i < Graphics_Core::gTextureList.Size(); i++)
            Graphics_Core::UnloadTexture(i);
        for (int i = 0; i < Graphics_Core::gShapeList.Size(); i++) Graphics_Core::UnloadShape(i);
        Graphics_Core::gTextureList.Reset();
        Graphics_Core::gShapeList.Reset();
        // -1 means no texture on the unit. BeginRender writes -2 instead, so a test that starts a
        // frame leaves a different value behind.
        Graphics_Core::gCurrentTexture[0] = -1;
        Graphics_Core::gCurrentTexture[1] = -1;
        Graphics_Core::gFilter = true;
        // Query("recovertextures:yes") turns this on, and a later test expecting live slots to
        // stay live would then fail.
        Graphics_Core::gRecoverGL = false;
        Graphics_Core::gIsRenderToTexture = false;
        // Resolution and page size start equal, which is why the multipliers below are 1: 800 /
        // 800 and 600 / 600.
        OS_Core::gResolutionWidth = 800;
        OS_Core::gResolutionHeight = 600;
        Graphics_Core::gPageWidth = 800;
        Graphics_Core::gPageHeight = 600;
        Graphics_Core::gPageWidthMultiplier = 1.0f;
        Graphics_Core::gPageHeightMultiplier = 1.0f;
        Graphics_Core::gTouchWidthMultiplier = 1.0f;
        Graphics_Core::gTouchHeightMultiplier = 1.0f;
        Graphics_Core::gFakeDevice = 0;
        Graphics_Core::gFakeSmallScreen = false;
        Graphics_Core::gFakeDeviceResolutionX = 0;
        Graphics_Core::gFakeDeviceResolutionY = 0;
        // A depth of 0 gives the 2D projection its default depth scale of 2.0; a depth left over
        // from another test would change that entry.
        Graphics_Core::gZDepth = 0.0f;
        Graphics_Core::gZNear = 0.0f;
        // The shape test ends with this set, and CreateShape answers -1 while it is.
        Graphics_Core::gPaused = false;
        OS_Core::gReserveTopScreen = 0;
        OS_Core::gReserveBottomScreen = 0;
    }
};

// ---------------------------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------------------------

TEST_F(GraphicsCoreTest, CreatedTextureIsPendingWithZeroedPixels)
{
    // The table was just reset, so the first handle is 0.
    int handle = Graphics_Core::CreateTexture(3, 2, 0);
    ASSERT_EQ(handle, 0);
    Graphics_Core::TextureStruct& t = Graphics_Core::gTextureList[handle];
    EXPECT_EQ(t.width, 3);
    EXPECT_EQ(t.height, 2);
    // -1 marks a slot whose OpenGL object has not been made yet. An unloaded slot holds 0 here
    // instead.
    EXPECT_EQ(t.texture, -1);
    EXPECT_EQ(t.framebuffer, -1);
    EXPECT_EQ(t.format, 0);
    EXPECT_EQ(t.flags, Graphics_Core::SLOT_PENDING);
    ASSERT_NE(t.pixels, nullptr);
    // Format 0 takes four bytes a pixel, so 3 by 2 pixels make 24 bytes.
    for (int i = 0; i < 3 * 2 * 4; i++) EXPECT_EQ(t.pixels[i], 0) << i;
}

TEST_F(GraphicsCoreTest, LoadTextureConvertsEachFormat)
{
    // One RGBA pixel going in and the bytes expected in the slot after conversion.
    struct Case
    {
        int format;
        unsigned char in[4];
        // How many bytes of out are compared. The 16-bit formats fill two, and the rest of out is
        // zero padding that is not checked.
        int bytes;
        unsigned char out[4];
    };
    // For 565 the pixel 0x12, 0x34, 0x56 keeps 5, 6 and 5 bits: 2, 13 and 10, packed as 0x11AA and
    // stored low byte first as AA 11. For 4444 the high nibbles 1, 3, 5 and 7 make 0x1357, stored
    // as 57 13. The green row has alpha 0 and still gives full green, as 565 drops alpha.
    Case const cases[] = {
        // Red in the top bits of the little-endian words, as OpenGL reads them.
        {565, {255, 0, 0, 255}, 2, {0x00, 0xF8}},
        {1, {255, 0, 0, 255}, 2, {0x00, 0xF8}},
        {565, {0, 0, 255, 255}, 2, {0x1F, 0x00}},
        {565, {0, 255, 0, 0}, 2, {0xE0, 0x07}},
        {565, {0x12, 0x34, 0x56, 0x78}, 2, {0xAA, 0x11}},
        {4444, {255, 0, 0, 255}, 2, {0x0F, 0xF0}},
        {2, {0x12, 0x34, 0x56, 0x78}, 2, {0x57, 0x13}},
        {0, {1, 2, 3, 4}, 4, {1, 2, 3, 4}},
        {8888, {9, 8, 7, 6}, 4, {9, 8, 7, 6}},
    };
    for (Case const& c : cases)
    {
        unsigned char source[4];
        std::memcpy(source, c.in, 4);
        int handle = Graphics_Core::LoadTexture(1, 1, source, c.format);
        Graphics_Core::TextureStruct& t = Graphics_Core::gTextureList[handle];
        // The code is stored as the caller gave it: 1 and 565 pack alike, yet the slot keeps
        // whichever was passed.
        EXPECT_EQ(t.format, c.format);
        for (int i = 0; i < c.bytes; i++)
            EXPECT_EQ(t.pixels[i], c.out[i]) << "format " << c.format << " byte " << i;
        // Frees the slot so that the next row can take it again and the table does not grow with
        // the number of cases.
        Graphics_Core::UnloadTexture(handle);
    }
}

TEST_F(GraphicsCoreTest, LoadTextureLeavesTheCallersPixels)
{
    unsigned char source[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    int handle = Graphics_Core::LoadTexture(2, 1, source, 0);
    Graphics_Core::TextureStruct& t = Graphics_Core::gTextureList[handle];
    // The source is an array on the stack, so a slot that kept this pointer would be left with a
    // dangling one once the caller returned.
    EXPECT_NE(t.pixels, source);
    EXPECT_EQ(std::memcmp(t.pixels, source, 8), 0);
    EXPECT_EQ(source[0], 1);
}

TEST_F(GraphicsCoreTest, AdoptedPixelsBecomeTheSlotsOwnWithoutACopy)
{
    // The block comes from new[] because the slot takes ownership and frees it. The test must not
    // delete it, and after UnloadTexture the pointer is dead.
    unsigned char* block = new unsigned char[8]{1, 2, 3, 4, 5, 6, 7, 8};
    int handle = Graphics_Core::AdoptTexture(2, 1, block);
    Graphics_Core::TextureStruct& t = Graphics_Core::gTextureList[handle];
    EXPECT_EQ(t.pixels, block);
    EXPECT_EQ(t.width, 2);
    EXPECT_EQ(t.height, 1);
    EXPECT_EQ(t.format, 0);
    EXPECT_EQ(t.texture, -1);
    EXPECT_EQ(t.flags, Graphics_Core::SLOT_PENDING);
    EXPECT_EQ(t.pixels[7], 8);
    // Unloading frees the adopted block (the sanitizer build checks it is freed as allocated).
    Graphics_Core::UnloadTexture(handle);
    EXPECT_EQ(Graphics_Core::gTextureList[handle].pixels, nullptr);

    // No block: the slot LoadTexture makes without pixels.
    int empty = Graphics_Core::AdoptTexture(0, 0, nullptr);
    Graphics_Core::TextureStruct& e = Graphics_Core::gTextureList[empty];
    EXPECT_EQ(e.flags, Graphics_Core::SLOT_PENDING);
    // Even at 0 by 0 the pixel pointer is not null, which tells this pending slot from an unloaded
    // one, whose pointer is null.
    EXPECT_NE(e.pixels, nullptr);
    Graphics_Core::UnloadTexture(empty);
}

TEST_F(GraphicsCoreTest, UnloadFreesTheSlotAndTheLowestFreeSlotIsReused)
{
    int a = Graphics_Core::CreateTexture(1, 1, 0);
    int b = Graphics_Core::CreateTexture(1, 1, 0);
    int c = Graphics_Core::CreateTexture(1, 1, 0);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 2);
    // The higher slot is freed first on purpose: reuse in the order of freeing would hand out 2
    // before 0, while the search by lowest index gives 0 and then 2.
    Graphics_Core::UnloadTexture(c);
    Graphics_Core::UnloadTexture(a);
    Graphics_Core::TextureStruct& freed = Graphics_Core::gTextureList[a];
    // A free slot is all zeros, including the OpenGL names, so flags of 0 is what marks it as
    // available.
    EXPECT_EQ(freed.flags, 0);
    EXPECT_EQ(freed.texture, 0);
    EXPECT_EQ(freed.framebuffer, 0);
    EXPECT_EQ(freed.pixels, nullptr);
    EXPECT_EQ(Graphics_Core::CreateTexture(4, 4, 0), a);
    EXPECT_EQ(Graphics_Core::CreateTexture(4, 4, 0), c);
    // Slots 0 to 2 are in use again, so this one has to come from growing the table.
    EXPECT_EQ(Graphics_Core::CreateTexture(4, 4, 0), 3);
}

TEST_F(GraphicsCoreTest, RendererIsARenderTargetWithOptionalReadback)
{
    int withAlpha = Graphics_Core::CreateRenderer(4, 3, true, true);
    Graphics_Core::TextureStruct& a = Graphics_Core::gTextureList[withAlpha];
    EXPECT_EQ(a.format, 0);
    // The render target flag sits beside the state flag, so code that tests for a pending slot has
    // to mask the bit and not compare the whole value.
    EXPECT_EQ(a.flags, Graphics_Core::SLOT_PENDING | Graphics_Core::SLOT_RENDER_TARGET);
    // The last argument asks for a readback buffer, which is set aside at creation and not at the
    // first read.
    EXPECT_NE(a.readback, nullptr);

    int opaque = Graphics_Core::CreateRenderer(4, 3, false, false);
    Graphics_Core::TextureStruct& b = Graphics_Core::gTextureList[opaque];
    // Without alpha the target gets format 1, a two-byte format by Render::BytesPerPixel.
    EXPECT_EQ(b.format, 1);
    EXPECT_EQ(b.readback, nullptr);
    // Without drawing into a target there are no pixels to read back.
    EXPECT_EQ(Graphics_Core::GetRenderTargetPixels(), nullptr);
}

TEST_F(GraphicsCoreTest, DimensionsPastTheTableGrowItAndAnswerZero)
{
    // Start values of -1 show that the call really writes zeros and does not just leave the
    // outputs alone.
    int w = -1, h = -1;
    Graphics_Core::GetTextureDimensions(5, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    // Asking about handle 5 makes slots 0 to 5 exist, which is six. A mere query can therefore
    // change the size of the table.
    EXPECT_EQ(Graphics_Core::gTextureList.Size(), 6);
    int handle = Graphics_Core::CreateTexture(7, 9, 0);
    EXPECT_EQ(handle, 0);  // the grown slots are free
    Graphics_Core::GetTextureDimensions(handle, &w, &h);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 9);
}

TEST_F(GraphicsCoreTest, SetTextureRecordsTheHandleAndLeavesTheSlotPendingWithoutAContext)
{
    unsigned char pixel[4] = {1, 2, 3, 4};
    int handle = Graphics_Core::LoadTexture(1, 1, pixel, 0);
    Graphics_Core::SetTexture(handle, nullptr);
    // The handle is recorded although the bind itself could not happen, so this entry tells what
    // was asked for and not what OpenGL has bound.
    EXPECT_EQ(Graphics_Core::gCurrentTexture[0], handle);
    // No context on this thread: no OpenGL object is made and the pixels stay for the upload.
    Graphics_Core::TextureStruct& t = Graphics_Core::gTextureList[handle];
    EXPECT_EQ(t.texture, -1);
    EXPECT_EQ(t.flags, Graphics_Core::SLOT_PENDING);
    EXPECT_NE(t.pixels, nullptr);
    // MakeLive reports failure when there is no context, and the checks above show that the slot
    // keeps its pixels for a later try.
    EXPECT_FALSE(t.MakeLive());

    // Stage 7 is recorded in entry 1, the second of the two units, and not at index 7.
    Graphics_Core::SetMultiTexture(7, handle, nullptr);
    EXPECT_EQ(Graphics_Core::gCurrentTexture[1], handle);
    // -1 is the one negative handle that is stored, as it means no texture.
    Graphics_Core::SetTexture(-1, nullptr);
    EXPECT_EQ(Graphics_Core::gCurrentTexture[0], -1);
    // Other negative handles are not textures and are ignored.
    Graphics_Core::SetTexture(-5, nullptr);
    EXPECT_EQ(Graphics_Core::gCurrentTexture[0], -1);
}

TEST_F(GraphicsCoreTest, UnloadingTheBoundTexturesClearsBothUnits)
{
    int a = Graphics_Core::CreateTexture(1, 1, 0);
    int b = Graphics_Core::CreateTexture(1, 1, 0);
    Graphics_Core::SetTexture(a, nullptr);
    Graphics_Core::SetMultiTexture(1, b, nullptr);
    // Handles are reused, so an entry left behind would name whatever texture gets this slot next.
    // Unit 0 holds another handle and must stay as it is.
    Graphics_Core::UnloadTexture(b);
    EXPECT_EQ(Graphics_Core::gCurrentTexture[0], a);
    EXPECT_EQ(Graphics_Core::gCurrentTexture[1], -1);
    Graphics_Core::UnloadTexture(a);
    EXPECT_EQ(Graphics_Core::gCurrentTexture[0], -1);
}

TEST_F(GraphicsCoreTest, FilterAfterAFrameStartRebindsNothing)
{
    int a = Graphics_Core::CreateTexture(1, 1, 0);
    Graphics_Core::SetTexture(a, nullptr);
    Graphics_Core::BeginRender();
    // -2 matches neither a handle nor -1, so after a frame start neither entry can pass for a
    // binding that still holds.
    EXPECT_EQ(Graphics_Core::gCurrentTexture[0], -2);
    EXPECT_EQ(Graphics_Core::gCurrentTexture[1], -2);
    // The new filter value is stored, but with both units at -2 there is no texture to bind again,
    // and the markers must survive the call.
    Graphics_Core::Filter(false);
    EXPECT_FALSE(Graphics_Core::gFilter);
    EXPECT_EQ(Graphics_Core::gCurrentTexture[0], -2);
    EXPECT_EQ(Graphics_Core::gCurrentTexture[1], -2);
}

TEST_F(GraphicsCoreTest, ReloadWithoutRecoveryChangesNothing)
{
    int a = Graphics_Core::CreateTexture(1, 1, 0);
    // With no context a slot cannot become live by itself, so the flag is set by hand.
    Graphics_Core::gTextureList[a].flags = Graphics_Core::SLOT_LIVE;  // as if uploaded
    ReloadEverything();
    Graphics_Core::Multitasking(true);
    Graphics_Core::Multitasking(false);
    EXPECT_EQ(Graphics_Core::gTextureList[a].flags, Graphics_Core::SLOT_LIVE);

    // With recovery on, live slots become pending again (render targets keep their flag).
    int target = Graphics_Core::CreateRenderer(2, 2, true, false);
    Graphics_Core::gTextureList[target].flags =
        Graphics_Core::SLOT_LIVE | Graphics_Core::SLOT_RENDER_TARGET;
    // The query does its work and still answers false, so its result does not tell whether it was
    // understood.
    EXPECT_FALSE(Graphics_Core::Query("recovertextures:yes"));
    EXPECT_TRUE(Graphics_Core::gRecoverGL);
    // Passing false is enough to trigger the recovery. The flag has to be on beforehand, as the
    // same call changed nothing earlier in this test.
    Graphics_Core::Multitasking(false);
    EXPECT_EQ(Graphics_Core::gTextureList[a].flags, Graphics_Core::SLOT_PENDING);
    EXPECT_EQ(Graphics_Core::gTextureList[target].flags,
              Graphics_Core::SLOT_PENDING | Graphics_Core::SLOT_RENDER_TARGET);
    EXPECT_FALSE(Graphics_Core::Query("recovertextures:no"));
    EXPECT_FALSE(Graphics_Core::gRecoverGL);
}

TEST_F(GraphicsCoreTest, ShapesCopyTheirDataAndFreeTheSlotOnUnload)
{
    // Three vertices at a stride of 24 bytes make 72 bytes, which is 18 floats. The three short
    // indices take 6 bytes.
    float vertices[18] = {};
    for (int i = 0; i < 18; i++) vertices[i] = static_cast<float>(i);
    short indices[3] = {0, 1, 2};
    int handle = Graphics_Core::CreateShape(vertices, 3, indices, 3, 24);
    ASSERT_EQ(handle, 0);
    Graphics_Core::ShapeStruct& s = Graphics_Core::gShapeList[handle];
    EXPECT_EQ(s.flags, Graphics_Core::SLOT_PENDING);
    EXPECT_EQ(s.vertexCount, 3);
    EXPECT_EQ(s.indexCount, 3);
    EXPECT_EQ(s.stride, 24);
    EXPECT_EQ(std::memcmp(s.vertexCopy, vertices, 72), 0);
    EXPECT_EQ(std::memcmp(s.indexCopy, indices, 6), 0);
    EXPECT_EQ(s.vertexBuffer, -1);

    Graphics_Core::DrawShape(99);  // past the table: ignored, the table stays as it is
    Graphics_Core::DrawShape(-1);
    // Unlike GetTextureDimensions, drawing with a handle past the end does not grow its table.
    EXPECT_EQ(Graphics_Core::gShapeList.Size(), 1);

    Graphics_Core::UnloadShape(handle);
    // The reference s still reads the slot here because unloading clears it in place and does not
    // take it out of the table.
    EXPECT_EQ(s.flags, 0);
    EXPECT_EQ(s.vertexCopy, nullptr);
    EXPECT_EQ(s.vertexBuffer, 0);
    EXPECT_EQ(Graphics_Core::CreateShape(vertices, 3, indices, 3, 24), handle);

    // While paused, creation is refused with -1 even though the data is valid.
    Graphics_Core::gPaused = true;
    EXPECT_EQ(Graphics_Core::CreateShape(vertices, 3, indices, 3, 24), -1);
}

// ---------------------------------------------------------------------------------------------
// The graphics lock
// ---------------------------------------------------------------------------------------------

TEST_F(GraphicsCoreTest, GraphicsLockIsRecursiveAndExcludesOtherThreads)
{
    Graphics_Core::EnableThreadGraphics();
    EXPECT_TRUE(Graphics_Core::gThreadsEnabled);
    // Two locks need two unlocks, and the checks below look at the state after each unlock.
    Graphics_Core::ThreadLock();
    Graphics_Core::ThreadLock();  // recursive on one thread

    // Atomic because the worker writes it while the main thread reads it without holding the lock.
    std::atomic<bool> entered{false};
    std::thread worker([&] {
        Graphics_Core::ThreadLock();
        entered = true;
        Graphics_Core::CreateTexture(2, 2, 0);  // a loader making a texture under the lock
        Graphics_Core::ThreadUnlock();
    });
    // Gives the worker time to reach the lock. A slow machine cannot fail the test here, since the
    // flag is expected to be false; it would just make the check weaker.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered.load());
    Graphics_Core::ThreadUnlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered.load());  // still held once
    Graphics_Core::ThreadUnlock();
    // Joining comes before the table is read, so slot 0 is sure to hold the worker's texture by
    // then.
    worker.join();
    EXPECT_TRUE(entered.load());
    EXPECT_EQ(Graphics_Core::gTextureList[0].texture, -1);  // no OpenGL on the worker

    // An unlock without a lock is ignored rather than releasing another thread's hold.
    Graphics_Core::ThreadUnlock();
}

TEST_F(GraphicsCoreTest, UnloadOnAThreadWithoutTheContextQueuesTheNames)
{
    int handle = Graphics_Core::CreateTexture(1, 1, 0);
    Graphics_Core::TextureStruct& t = Graphics_Core::gTextureList[handle];
    // As if the drawing thread had uploaded it.
    // Names no context hands out soon, in case a later test in this process has one.
    t.texture = 0x7FFFFF01;
    t.framebuffer = 0x7FFFFF02;
    t.flags = Graphics_Core::SLOT_LIVE;
    // The worker has no context, so it must not delete the OpenGL names itself. It can still clear
    // the slot.
    std::thread worker([handle] { Graphics_Core::UnloadTexture(handle); });
    worker.join();
    // The slot is free at once, without waiting for the names to be deleted, so its handle can be
    // reused in the meantime.
    EXPECT_EQ(Graphics_Core::gTextureList[handle].texture, 0);
    EXPECT_EQ(Graphics_Core::gTextureList[handle].flags, 0);
    Graphics_Core::DeleteQueuedObjects();  // no context here: the names stay queued
}

// ---------------------------------------------------------------------------------------------
// Resolution, page and conversions
// ---------------------------------------------------------------------------------------------

TEST_F(GraphicsCoreTest, WindowChangedSetsAllFourMultipliers)
{
    // The page is 800 by 600 from the reset, so the factors are 1600 / 800 and 1200 / 600.
    Graphics_Core::WindowChanged(1600, 1200, false);
    EXPECT_EQ(Graphics_Core::gPageWidthMultiplier, 2.0f);
    EXPECT_EQ(Graphics_Core::gPageHeightMultiplier, 2.0f);
    EXPECT_EQ(Graphics_Core::gTouchWidthMultiplier, 2.0f);
    EXPECT_EQ(Graphics_Core::gTouchHeightMultiplier, 2.0f);
    EXPECT_TRUE(Graphics_Core::IsZoomed());
    Graphics_Core::WindowChanged(800, 600, true);
    EXPECT_FALSE(Graphics_Core::IsZoomed());
    // The size and the fullscreen state stay the window's: the graphics core keeps no copy.
    EXPECT_EQ(OS_Core::gResolutionWidth, 800);
    EXPECT_FALSE(OS_Core::IsFullscreen());
}

TEST_F(GraphicsCoreTest, ConversionsCutTowardZero)
{
    Graphics_Core::WindowChanged(1200, 900, false);  // multipliers 1.5
    int x = 100, y = 47;
    // Divides by the touch multiplier: 100 / 1.5 is 66.67 and gives 66, and 47 / 1.5 is 31.33 and
    // gives 31.
    Graphics_Core::ConvertTouchResolutionToPage(&x, &y);
    EXPECT_EQ(x, 66);
    EXPECT_EQ(y, 31);
    x = 3;
    y = -3;
    // Multiplies: 3 * 1.5 is 4.5 and gives 4, and -4.5 gives -4. Rounding down would give -5, so
    // the negative value is what tells the two apart.
    Graphics_Core::ConvertPageToResolution(&x, &y);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, -4);
    x = 10;
    y = 20;
    // Leaves both numbers as they are, even with multipliers of 1.5.
    Graphics_Core::ConvertResolutionToPage(&x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
}

TEST_F(GraphicsCoreTest, TooBigForWindowedLeavesRoomBelow)
{
    // ResetCore does not touch the desktop size, so it is saved here and put back at the end.
    int savedW = Graphics_Core::gDesktopWidth, savedH = Graphics_Core::gDesktopHeight;
    Graphics_Core::gDesktopWidth = 1920;
    Graphics_Core::gDesktopHeight = 1080;
    // The height fits the 1080 of the desktop but leaves just 80 pixels, which is too few, while
    // the 100 left by 980 are enough. The width may fill the desktop exactly, and one pixel more
    // is too big.
    EXPECT_TRUE(Graphics_Core::IsTooBigForWindowed(1920, 1000));
    EXPECT_FALSE(Graphics_Core::IsTooBigForWindowed(1920, 980));
    EXPECT_TRUE(Graphics_Core::IsTooBigForWindowed(1921, 500));
    int w = 0, h = 0;
    Graphics_Core::GetDesktopSize(&w, &h);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
    Graphics_Core::gDesktopWidth = savedW;
    Graphics_Core::gDesktopHeight = savedH;
}

TEST_F(GraphicsCoreTest, ResolutionListKeepsOneEntryPerSize)
{
    Array<Array<int> > list;
    Graphics_Core::AppendResolution(list, 1920, 1080);
    Graphics_Core::AppendResolution(list, 1920, 1080);  // the same size at another refresh rate
    Graphics_Core::AppendResolution(list, 1280, 720);
    // This repeat does not follow its twin directly, so comparing with the last entry alone would
    // let it in.
    Graphics_Core::AppendResolution(list, 1920, 1080);
    ASSERT_EQ(list.Size(), 2);
    EXPECT_EQ(list[0][0], 1920);
    EXPECT_EQ(list[0][1], 1080);
    EXPECT_EQ(list[1][0], 1280);
    EXPECT_EQ(list[1][1], 720);
}

TEST_F(GraphicsCoreTest, SelectorQueryStoresPageAndResolution)
{
    // The page size comes first and the resolution second: 1200 / 400 gives 3 and 600 / 300 gives
    // 2, so the two axes may scale differently.
    EXPECT_EQ(Graphics_Core::Query(1234LL, 400, 300, 1200, 600), 0);
    int w = 0, h = 0;
    OS_Core::GetResolution(&w, &h);
    EXPECT_EQ(w, 1200);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(Graphics_Core::GetPageWidth(), 400);
    EXPECT_EQ(Graphics_Core::GetPageHeight(), 300);
    EXPECT_EQ(Graphics_Core::gPageWidthMultiplier, 3.0f);
    EXPECT_EQ(Graphics_Core::gTouchHeightMultiplier, 2.0f);
}

// ---------------------------------------------------------------------------------------------
// Queries and presets
// ---------------------------------------------------------------------------------------------

TEST_F(GraphicsCoreTest, OnlyKludgeRGBAIsAnsweredYes)
{
    // Upper and lower case do not matter, but the whole name has to match: an extra letter at the
    // end is answered no.
    EXPECT_TRUE(Graphics_Core::Query("KludgeRGBA"));
    EXPECT_TRUE(Graphics_Core::Query("KLUDGERGBA"));
    EXPECT_TRUE(Graphics_Core::Query("kludgergba"));
    EXPECT_FALSE(Graphics_Core::Query("maxtexturesize"));
    EXPECT_FALSE(Graphics_Core::Query("NoShaders"));
    EXPECT_FALSE(Graphics_Core::Query("fakephone:iPhone"));
    EXPECT_FALSE(Graphics_Core::Query("KludgeRGBAx"));
    EXPECT_FALSE(Graphics_Core::Query(nullptr));
    EXPECT_FALSE(Graphics_Core::IsFakeDevice());  // the OS core's preset names change nothing
}

TEST_F(GraphicsCoreTest, FakePresetsApplyEveryMatchingRowInOrder)
{
    // One string sets the device kind, the size and the small screen flag here, and the reserved
    // strips in OS_Core, which is why ResetCore clears those as well.
    EXPECT_EQ(Graphics_Core::QueryFake("fakephone:iPhoneX+notch+portrait"), 0);
    EXPECT_EQ(Graphics_Core::gFakeDevice, 1);
    EXPECT_TRUE(Graphics_Core::IsFakeDevice());
    EXPECT_TRUE(Graphics_Core::IsFakePhone());
    EXPECT_FALSE(Graphics_Core::IsFakeWeb());
    EXPECT_TRUE(Graphics_Core::IsSmallScreen());
    EXPECT_EQ(Graphics_Core::GetFakeDeviceResolutionX(), 414);
    EXPECT_EQ(Graphics_Core::GetFakeDeviceResolutionY(), 896);
    EXPECT_EQ(OS_Core::gReserveTopScreen, 44);
    EXPECT_EQ(OS_Core::gReserveBottomScreen, 34);
}

TEST_F(GraphicsCoreTest, FakePresetTable)
{
    struct Case
    {
        char const* name;
        // The value expected in gFakeDevice: 1 for the phone names, 2 for the web names and 4 for
        // fakesteamdeck.
        int kind;
        bool small;
        int w, h;
    };
    Case const cases[] = {
        {"fakephone:ipod", 1, true, 568, 320},
        {"fakephone:iPadPro", 1, false, 683, 512},
        {"FAKEWEB:tarvomelixbig", 2, true, 1108, 503},
        {"fakeweb:tarvomelixsmall", 2, true, 922, 487},
        {"fakesteamdeck", 4, false, 1280, 800},  // small screen unchanged
    };
    for (Case const& c : cases)
    {
        // A preset may leave a setting alone, so without this reset the small screen flag from the
        // web rows would still be on for fakesteamdeck and fail its row.
        ResetCore();
        Graphics_Core::QueryFake(c.name);
        EXPECT_EQ(Graphics_Core::gFakeDevice, c.kind) << c.name;
        EXPECT_EQ(Graphics_Core::IsSmallScreen(), c.small) << c.name;
        EXPECT_EQ(Graphics_Core::GetFakeDeviceResolutionX(), c.w) << c.name;
        EXPECT_EQ(Graphics_Core::GetFakeDeviceResolutionY(), c.h) << c.name;
        EXPECT_EQ(OS_Core::gReserveTopScreen, 0) << c.name;
    }
    ResetCore();
    // The table showed the flag staying off. Starting with it on shows that the preset does not
    // clear it either.
    Graphics_Core::gFakeSmallScreen = true;
    Graphics_Core::QueryFake("fakesteamdeck");
    EXPECT_TRUE(Graphics_Core::IsSmallScreen());
    EXPECT_TRUE(Graphics_Core::IsFakeWeb() == false);
}

TEST_F(GraphicsCoreTest, FixedAnswers)
{
    EXPECT_TRUE(Graphics_Core::IsTimeBeforeVSync(0, 0));
    int w = 5, h = 5;
    EXPECT_EQ(Graphics_Core::ScreenshotToMemory(&w, &h), nullptr);
    Array<char*> globals;
    EXPECT_EQ(Graphics_Core::CreateShader(nullptr, nullptr, globals), -1);
    EXPECT_EQ(Graphics_Core::GetShaderGlobalRef(0, 0, nullptr), -1);
    // With a null pointer as second argument this is a different overload from the one that takes
    // vertices, a count, indices, a count and a stride.
    EXPECT_EQ(Graphics_Core::CreateShape(0, nullptr, 0, nullptr, 0), -1);
    EXPECT_EQ(Graphics_Core::CreateShapeN(nullptr, 0, nullptr, 0, 32), -1);
    EXPECT_EQ(Graphics_Core::CreateShapeMT(nullptr, 0, nullptr, 0, 32), -1);
    EXPECT_GT(Graphics_Core::GetVRAM(), 0);
    // 1048576 is 1024 * 1024, so the answer is a whole number of megabytes, and it is above zero
    // even without a context.
    EXPECT_EQ(Graphics_Core::GetVRAM() % 1048576, 0);
}

// ---------------------------------------------------------------------------------------------
// Matrices, cameras and clipping
// ---------------------------------------------------------------------------------------------

TEST_F(GraphicsCoreTest, TwoDCameraSetsMultipliersAndItsProjection)
{
    OS_Core::gResolutionWidth = 1600;
    OS_Core::gResolutionHeight = 1200;
    Graphics_Core::Set2DCamera(800, 600);
    EXPECT_EQ(Graphics_Core::gPageWidthMultiplier, 2.0f);
    EXPECT_EQ(Graphics_Core::gPageHeightMultiplier, 2.0f);
    EXPECT_EQ(Graphics_Core::gTouchWidthMultiplier, 2.0f);
    float p[16];
    // The projection maps x from 0 to 799.5 onto -1 to 1, and y from 0 to 599.5 onto 1 down to -1,
    // so the page origin is at the top left. The offsets sit in entries 12 to 14.
    Graphics_Core::Make2DProjection(800, 600, p);
    float const expected[16] = {2.0f / 799.5f, 0, 0,  0, 0, -2.0f / 599.5f, 0, 0, 0, 0, 2.0f, 0,
                                -1.0f,         1, -1, 1};
    for (int i = 0; i < 16; i++) EXPECT_EQ(p[i], expected[i]) << i;

    // A depth that is set replaces the default scale in entry 10: 2 / 4 gives 0.5.
    Graphics_Core::gZDepth = 4.0f;
    Graphics_Core::Make2DProjection(800, 600, p);
    EXPECT_EQ(p[10], 0.5f);
}

TEST_F(GraphicsCoreTest, RenderTargetCameraDoesNotFlipAndLeavesTouchAlone)
{
    float p[16];
    // Here the full size is used, without the half pixel taken off, and y rises: 0 maps to -1 and
    // 128 to 1.
    Graphics_Core::Make2DRenderToProjection(256, 128, p);
    float const expected[16] = {2.0f / 256, 0, 0,    0, 0,  2.0f / 128, 0,  0,
                                0,          0, 2.0f, 0, -1, -1,         -1, 1};
    for (int i = 0; i < 16; i++) EXPECT_EQ(p[i], expected[i]) << i;

    // The multipliers come from the last two arguments over the 800 by 600 of the reset: 400 / 800
    // is 0.5 and 150 / 600 is 0.25.
    Graphics_Core::Set2DRenderToCamera(256, 128, 400, 150);
    EXPECT_EQ(Graphics_Core::gPageWidthMultiplier, 0.5f);
    EXPECT_EQ(Graphics_Core::gPageHeightMultiplier, 0.25f);
    EXPECT_EQ(Graphics_Core::gTouchWidthMultiplier, 1.0f);
}

TEST_F(GraphicsCoreTest, ClipRectangles)
{
    int r[4];
    OS_Core::gResolutionHeight = 1200;
    Graphics_Core::gPageWidthMultiplier = 2.0f;
    Graphics_Core::gPageHeightMultiplier = 2.0f;
    // Takes two corners and gives x, y, width and height, with y counted from the bottom as OpenGL
    // scissors need. At factor 2 the lower edge 70 becomes 140, so y is 1200 - 140 = 1060, and the
    // size is 220 - 20 by 140 - 40.
    Graphics_Core::ClipRectangle(10, 20, 110, 70, r);
    EXPECT_EQ(r[0], 20);
    EXPECT_EQ(r[1], 1060);
    EXPECT_EQ(r[2], 200);
    EXPECT_EQ(r[3], 100);

    // Each product is cut on its own before the difference.
    Graphics_Core::gPageWidthMultiplier = 1.5f;
    Graphics_Core::gPageHeightMultiplier = 1.5f;
    OS_Core::gResolutionHeight = 900;
    // The edges 1.5 and 6 become 1 and 6, so the size is 5. Cutting the difference of 4.5 would
    // give 4 and lose a pixel.
    Graphics_Core::ClipRectangle(1, 1, 4, 4, r);
    EXPECT_EQ(r[0], 1);
    EXPECT_EQ(r[1], 894);
    EXPECT_EQ(r[2], 5);
    EXPECT_EQ(r[3], 5);

    // Into a render target: target pixels, no scaling, no flip.
    Graphics_Core::gIsRenderToTexture = true;
    // The edges are cut before the difference here too: 70 - 20 gives 50, where 70.1 - 20.2 is
    // 49.9 and would give 49.
    Graphics_Core::ClipRectangle(10.7f, 20.2f, 110.9f, 70.1f, r);
    EXPECT_EQ(r[0], 10);
    EXPECT_EQ(r[1], 20);
    EXPECT_EQ(r[2], 100);
    EXPECT_EQ(r[3], 50);
}

TEST_F(GraphicsCoreTest, WorldTimesViewIsTheModelView)
{
    float world[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1};
    float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 7, 0, 1};
    // The order of the product shows in the offsets: world times view gives 10 + 5 = 15 and 20 + 7
    // = 27, while view times world would give 20 and 41.
    Graphics_Core::SetMatrix(Graphics_Core::MATRIX_WORLD, world);
    Graphics_Core::SetMatrix(Graphics_Core::MATRIX_VIEW, view);
    // Row i of the product: sum over k of world[i][k] times row k of view.
    float const expected[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 15, 27, 0, 1};
    for (int i = 0; i < 16; i++) EXPECT_EQ(Graphics_Core::gWorkMatrix[i], expected[i]) << i;

    float out[16];
    Graphics_Core::GetMatrix(Graphics_Core::MATRIX_WORLD, out);
    EXPECT_EQ(std::memcmp(out, world, sizeof(out)), 0);
    Graphics_Core::GetMatrix(Graphics_Core::MATRIX_VIEW, out);
    EXPECT_EQ(std::memcmp(out, view, sizeof(out)), 0);
    float untouched[16] = {7};
    // 9 names no matrix, so the output array is left untouched and the caller must not count on it
    // being filled.
    Graphics_Core::GetMatrix(9, untouched);
    EXPECT_EQ(untouched[0], 7.0f);

    // A null texture matrix is the identity.
    Graphics_Core::SetMatrix(Graphics_Core::MATRIX_TEXTURE1, world);
    Graphics_Core::GetMatrix(Graphics_Core::MATRIX_TEXTURE1, out);
    EXPECT_EQ(out[12], 10.0f);
}

TEST_F(GraphicsCoreTest, DepthRequestsOnlyStore)
{
    // The second argument is the one GetZDepth returns; the first goes to gZNear.
    Graphics_Core::WantZBuffer(1.0f, 100.0f);
    EXPECT_EQ(Graphics_Core::GetZDepth(), 100.0f);
    EXPECT_EQ(Graphics_Core::gZNear, 1.0f);
    Graphics_Core::WantStencilBuffer(8);
    EXPECT_EQ(Graphics_Core::gStencilSize, 8);
    // Puts the size back to 0 by hand, as ResetCore does not cover it.
    Graphics_Core::WantStencilBuffer(0);
    // Without a context nothing turns the depth test on.
    Graphics_Core::gZDepth = 0.0f;
    Graphics_Core::EnableZBuffer();
    EXPECT_FALSE(Graphics_Core::gZBuffer);
}

// ---------------------------------------------------------------------------------------------
// The renderer's fixed data
// ---------------------------------------------------------------------------------------------

TEST(RenderTest, ShaderSourcesHaveTheirExactLengths)
{
    // A change to either shader text, even to its white space, has to be matched by a new length
    // here. Both end in a newline, at index length - 1.
    EXPECT_EQ(std::strlen(Render::kVertexShaderSource), 389u);
    EXPECT_EQ(std::strlen(Render::kFragmentShaderSource), 669u);
    EXPECT_EQ(Render::kVertexShaderSource[388], '\n');
    EXPECT_EQ(Render::kFragmentShaderSource[668], '\n');
}

TEST(RenderTest, BytesPerPixelOfEachFormatCode)
{
    struct Case
    {
        int format, bytes;
    };
    // The last two rows are codes with no format of their own, and they fall back to four bytes.
    Case const cases[] = {{0, 4}, {8888, 4}, {1, 2}, {565, 2}, {2, 2}, {4444, 2}, {3, 4}, {-1, 4}};
    for (Case const& c : cases) EXPECT_EQ(Render::BytesPerPixel(c.format), c.bytes) << c.format;
}

TEST(RenderTest, StartValues)
{
    // The start values hold just until the renderer has run, and tests share a process, so the
    // test steps aside when a program already exists.
    if (Render::gProgram) GTEST_SKIP() << "the renderer has started in this process";
    EXPECT_EQ(Render::gSaturation, 1.0f);
    for (int i = 0; i < 16; i++)
    {
        // Entries 0, 5, 10 and 15 are the diagonal of a 4 by 4 matrix, and they are the multiples
        // of 5 below 16.
        float identity = (i % 5 == 0) ? 1.0f : 0.0f;
        EXPECT_EQ(Render::gProjection[i], identity);
        EXPECT_EQ(Render::gModelView[i], identity);
    }
    // These are OpenGL names, where 0 means nothing bound, unlike the handles in gCurrentTexture,
    // which use -1.
    EXPECT_EQ(Render::gBoundTexture[0], 0u);
    EXPECT_EQ(Render::gBoundTexture[1], 0u);
}

}  // namespace
