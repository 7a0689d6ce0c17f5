// MLBox's worker lifecycle (loads on a worker, deletion while loading, many boxes at once), its
// link buttons and link clicks, and its downloads against a loopback HTTP server.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "engine/zarn_files.h"
#include "engine/zarn_string_std.h"
#include "graphics/loopback_http.h"
#include "graphics/zarn_image.h"
#include "graphics/zarn_sprite.h"
#include "markup_test_support.h"
#include "platform/os_http.h"

namespace
{

using markuptest::MarkupFixture;
using markuptest::Words;

using MarkupLifecycleTest = MarkupFixture;

// A long markup text: formatting it takes a while, so deletions land in the middle.
std::string LongMarkup(int words)
{
    // Words are counted from 0, so words 49, 99, 149 and so on end a line and each other word is
    // followed by a colour tag: 300 words give 6 breaks and 294 colour changes.
    std::string text = "<SETUP borders=4>";
    for (int i = 0; i < words; i++) text += (i % 50 == 49) ? "word<BR>" : "word <COLOR #80FF80>";
    return text;
}

TEST_F(MarkupLifecycleTest, LoadFromStringFormatsOnTheWorkerAndTellsTheMainThread)
{
    struct Watcher : MLBox
    {
        void Changed() override { changes++; }
        int changes = 0;
    };
    Watcher* w = new Watcher;
    // The font must be there before the load starts, because a box asked to format without one
    // gives up for good.
    w->AddFont(normal.get(), "NORMAL");
    app->AddCPU(w);
    w->Resize(0, 0, 300, 200);
    w->LoadFromString("hello there");
    ASSERT_TRUE(WaitReady(w));
    EXPECT_EQ(Words(*w), (std::vector<std::string>{"hello", "there"}));
    // WaitReady ends with an app->Step(), and the one call must have come by then. The further
    // step below shows that a load is reported once and not again on later steps.
    EXPECT_EQ(w->changes, 1);
    app->Step();
    EXPECT_EQ(w->changes, 1);
}

TEST_F(MarkupLifecycleTest, LoadReadsAFileAndAMissingFileGivesAnEmptyPage)
{
    std::string path = testhome::Enter() + "/page.txt";
    // The stream is a temporary that closes at the end of this statement, so the whole text is on
    // disk before Load starts a worker to read it.
    std::ofstream(path) << "from <FONT BIG>file";
    box->Load(FromStdString(path));
    ASSERT_TRUE(WaitReady(box));
    EXPECT_EQ(Words(*box), (std::vector<std::string>{"from", "file"}));
    // The fixture's box is reused, so an empty page has to replace the two words before it. The
    // wait works only if Load drops the ready state before it returns; otherwise WaitReady would
    // stop at once on the old page.
    box->Load("");
    ASSERT_TRUE(WaitReady(box));
    EXPECT_EQ(box->mItems.GetCount(), 0);
    box->LoadFromString("");
    ASSERT_TRUE(WaitReady(box));
    EXPECT_EQ(box->mItems.GetCount(), 0);
}

TEST_F(MarkupLifecycleTest, DeletingBoxesWhileTheyLoadNeverTouchesThemAgain)
{
    std::string text = LongMarkup(4000);
    for (int round = 0; round < 20; round++)
    {
        MLBox* b = NewBox();
        b->LoadFromString(text.c_str());
        // Odd rounds sleep 1, 3, 5 up to 19 milliseconds and even rounds delete at once, so
        // deletions fall both before the worker has got going and at different points of its
        // formatting.
        if (round % 2) std::this_thread::sleep_for(std::chrono::milliseconds(round));
        app->RemoveCPU(b);
        delete b;
    }
    // The registry forgot every one of them; only the fixture's box is left.
    EXPECT_EQ(gMLBoxList.GetCount(), 1);
}

TEST_F(MarkupLifecycleTest, ManyBoxesLoadAtOnceAndEachGetsItsOwnPage)
{
    std::vector<MLBox*> boxes;
    for (int i = 0; i < 12; i++)
    {
        // All twelve loads are started before the first wait below, so they overlap. The first
        // word carries the box's number, which would show a page that landed in the wrong box.
        boxes.push_back(NewBox());
        boxes.back()->LoadFromString(
            FromStdString("box" + std::to_string(i) + " " + LongMarkup(300)));
    }
    for (int i = 0; i < 12; i++)
    {
        ASSERT_TRUE(WaitReady(boxes[i]));
        EXPECT_EQ(Words(*boxes[i]).front(), "box" + std::to_string(i));
    }
}

TEST_F(MarkupLifecycleTest, AReloadWhileFormattingEndsWithTheNewestPage)
{
    box->LoadFromString(LongMarkup(3000).c_str());
    box->LoadFromString("newest");
    ASSERT_TRUE(WaitReady(box));
    // The box may already show while the older, longer page is still being formatted. Waiting for
    // mFormatting to reach 0 gives that page its chance to overwrite the newest one, so the check
    // below would catch it.
    for (int i = 0; i < 60000 && box->mFormatting.load() > 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    app->Step();
    EXPECT_EQ(Words(*box), (std::vector<std::string>{"newest"}));
}

TEST_F(MarkupLifecycleTest, DrawingBeforeTheContentIsReadyCallsThePendingHook)
{
    struct Pending : MLBox
    {
        void DrawPending() override { pending++; }
        int pending = 0;
    };
    Pending* p = new Pending;
    p->AddFont(normal.get(), "NORMAL");
    p->Resize(0, 0, 100, 100);
    app->AddCPU(p);
    // Nothing was loaded, so no worker can change the flag between this line and Draw, and the
    // pending path is taken without a race.
    p->mReady = false;
    p->Draw();
    EXPECT_EQ(p->pending, 1);
}

TEST_F(MarkupLifecycleTest, ABoxWithoutAFontRefusesToFormatForGood)
{
    MLBox* b = new MLBox;
    app->AddCPU(b);
    b->Resize(0, 0, 100, 100);
    b->Preload("text");
    EXPECT_TRUE(b->mAbort);
    EXPECT_EQ(b->mItems.GetCount(), 0);
    // A font that comes after the refusal does not lift it: the load below must leave the box
    // unready.
    b->AddFont(normal.get(), "NORMAL");
    b->LoadFromString("text");
    // WaitReady would poll to its full limit of 60000 rounds here, since the box is never to
    // become ready, so a fixed number of steps is used.
    for (int i = 0; i < 200; i++) app->Step();
    EXPECT_FALSE(b->IsReady());
}

// Records the link messages the box sends its listener.
class LinkListener : public CPU
{
public:
    void Notify(void* slot) override
    {
        // Only a notification about the listener's own mNotifyEvent, holding this one value,
        // counts as a link message. The cast is needed because the constant is larger than a
        // signed 32-bit int can hold. mNotifyData then points to a String, whose text is copied
        // into the list during the call.
        if (slot == &mNotifyEvent && mNotifyEvent == static_cast<int>(0xabcdabcdu))
            links.push_back(reinterpret_cast<String*>(mNotifyData)->c());
    }
    std::vector<std::string> links;
};

TEST_F(MarkupLifecycleTest, LinkedWordsGetButtonsThatReportTheirCommand)
{
    LinkListener* listener = new LinkListener;
    // With no area, the listener covers none of the points pressed below.
    listener->Resize(0, 0, 0, 0);
    app->AddCPU(listener);
    box->mLinkListener = listener;
    Show("xx <LINK CMD=\"say hello\" ID=greet>Hi</LINK> there <LINK CMD=x>go</LINK>");
    ASSERT_EQ(box->mLinkButtons.GetCount(), 2);
    // A command that begins with a quoted word passes only that word.
    static_cast<MLLinkButton*>(box->mLinkButtons[1])->mLinkData->mCommand = "\"go\" now";
    CPU* first = box->mLinkButtons[0];
    EXPECT_EQ(first->mParent, box);
    // "xx" is 20 wide and the space 5, so "Hi" starts at 25 and measures 20 by 16. The button
    // reaches 3 units past the word on each side, which gives (22, -3) and 26 by 22.
    EXPECT_FLOAT_EQ(first->x, 25 - 3);
    EXPECT_FLOAT_EQ(first->y, -3);
    EXPECT_FLOAT_EQ(first->w, 20 + 6);
    EXPECT_FLOAT_EQ(first->h, 16 + 6);
    box->Notify(first);
    box->Notify(box->mLinkButtons[1]);
    box->Notify(listener);  // not a link button: ignored
    EXPECT_EQ(listener->links, (std::vector<std::string>{"say hello", "go"}));
    // A touch released on the word clicks it like any button.
    app->Press(35, 8);
    app->Step();
    app->Release(35, 8);
    app->Step();
    EXPECT_EQ(listener->links.size(), 3u);
    // Words outside the link have none.
    int linked = 0;
    for (int i = 0; i < box->mItems.GetCount(); i++) linked += box->mItems[i]->mLink ? 1 : 0;
    EXPECT_EQ(linked, 2);
}

TEST_F(MarkupLifecycleTest, ReplacingTheContentRetiresTheOldButtonsOnTheMainThread)
{
    // The link names its record before the record appears, so its area can be settled only once
    // the whole page is laid out.
    Show("<LINK CMD=a>one</LINK> <LINKFROMRECORD r b><RECORD r>two</RECORD>");
    ASSERT_EQ(box->mLinkButtons.GetCount(), 2);
    CPU* recordButton = box->mLinkButtons[1];
    // "one" is 30 wide and the space 5, so the record starts at 35. A button over a record takes
    // exactly the record's area, without the 3-unit margin that a linked word's button gets.
    EXPECT_FLOAT_EQ(recordButton->x, 35);
    EXPECT_FLOAT_EQ(recordButton->w, 30);
    Show("plain");
    app->Step();
    EXPECT_EQ(box->mLinkButtons.GetCount(), 0);
    int children = 0;
    // mChildren may be null when the box has no children, so it is tested before the count. The
    // page makes no other children, so 0 means that the buttons have left the box as well as the
    // mLinkButtons list.
    for (int i = 0; box->mChildren && i < box->mChildren->GetCount(); i++) children++;
    EXPECT_EQ(children, 0);
}

TEST_F(MarkupLifecycleTest, AWebAddressLinkLoadsTheBoxAndOthersGoToTheListener)
{
    LinkListener* listener = new LinkListener;
    listener->Resize(0, 0, 0, 0);
    app->AddCPU(listener);
    box->mLinkListener = listener;
    EXPECT_FALSE(box->ClickLink("menu"));
    EXPECT_EQ(listener->links, (std::vector<std::string>{"menu"}));
    // A web address with a port nothing listens on: the box clears and loads it.
    EXPECT_TRUE(box->ClickLink("http://127.0.0.1:9/page"));
    EXPECT_EQ(box->mSource, String("http://127.0.0.1:9/page"));
    ASSERT_TRUE(WaitReady(box));
    EXPECT_EQ(box->mItems.GetCount(), 0);
}

// Downloads against an in-process loopback HTTP server.
class MarkupDownloadTest : public MarkupFixture
{
protected:
    void SetUp() override
    {
        MarkupFixture::SetUp();
        Network_Core::Startup();
        Network_Core::TransferSettings s = Network_Core::GetTransferSettings();
        // Taken before the limits are changed, so that TearDown can put back settings that outlive
        // this test.
        saved = s;
        s.connect_ms = 5000;
        s.transfer_ms = 20000;
        s.low_speed_seconds = 5;
        Network_Core::SetTransferSettings(s);
        ASSERT_TRUE(server.Start());
    }
    void TearDown() override
    {
        server.Stop();
        Network_Core::SetTransferSettings(saved);
        MarkupFixture::TearDown();
    }
    LoopbackHttp server;
    Network_Core::TransferSettings saved;
};

// A 2 by 3 PNG written by the engine and read back as bytes.
std::string SmallPng()
{
    Image image;
    image.MakeBlank(2, 3);
    // Two by three pixels of four bytes make 24 bytes, with values from 0 to 230, so none
    // overflows a byte.
    for (int i = 0; i < 2 * 3 * 4; i++)
        image.GetPixelPtr(0, 0)[i] = static_cast<unsigned char>(i * 10);
    // The name has no ending because ExportPNG adds ".png" itself, as the read below shows.
    std::string path = testhome::Enter() + "/small";
    image.ExportPNG(FromStdString(path));
    std::ifstream in(path + ".png", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(MarkupDownloadTest, CacheNamesStayInTheCacheFolder)
{
    struct Case
    {
        char const* version;
        char const* address;
        char const* name;
    };
    Case const cases[] = {
        {"", "http://host/pics/a.png", "temp://web\\v_host_pics_a.png"},
        {"3", "http://host/a.png", "temp://web\\v3_host_a.png"},
        {"", "http://www.host/a.jpg", "temp://web\\v_www.host_a.jpg"},
        {"", "https://h/x.png", "temp://web\\v_https___h_x.png"},
        {"", "http://h/..\\..\\..\\etc\\passwd", "temp://web\\v_h_.._.._.._etc_passwd"},
        {"../..", "http://h/a", "temp://web\\v.._.._h_a"},
    };
    for (Case const& c : cases)
    {
        box->mVersion = c.version;
        EXPECT_EQ(std::string(box->CacheName(c.address).c()), c.name);
    }
    std::string longAddress = "http://h/" + std::string(1000, 'a');
    String name = box->CacheName(longAddress.c_str());
    EXPECT_LE(name.Len(), 160 + 11);
    EXPECT_EQ(name.Find('/', 7), -1);
}

TEST_F(MarkupDownloadTest, PicturesComeFromTheWebAndTheCacheAndBadOnesAreEmpty)
{
    std::string png = SmallPng();
    ASSERT_GT(png.size(), 8u);
    server.Set("/pic.png", {200, png});
    server.Set("/broken.png", {200, "this is not a picture"});
    server.Set("/huge.png", {200, "", static_cast<size_t>(MLBox::kMaxDownloadBytes) + 1000});
    std::string page = "<IMG " + server.Url("/pic.png") + "> <IMG " + server.Url("/broken.png") +
                       "> <IMG " + server.Url("/missing.png") + "> <IMG " +
                       server.Url("/huge.png") + "> after";
    server.Set("/page", {200, page});
    box->Load(server.Url("/page").c_str());
    ASSERT_TRUE(WaitReady(box));
    std::vector<std::pair<float, float>> sizes;
    for (int i = 0; i < box->mItems.GetCount(); i++)
        if (box->mItems[i]->mKind == kMLImage)
            sizes.push_back({box->mItems[i]->w, box->mItems[i]->h});
    // A picture that fails still keeps its item, with no size, so the four entries stand in page
    // order: good, broken, missing, huge.
    ASSERT_EQ(sizes.size(), 4u);
    EXPECT_EQ(sizes[0], std::make_pair(2.0f, 3.0f));
    for (int i = 1; i < 4; i++) EXPECT_EQ(sizes[i], std::make_pair(0.0f, 0.0f)) << i;
    EXPECT_EQ(Words(*box), (std::vector<std::string>{"after"}));
    // The second load finds the good answers in the cache (the one that is no picture too) and
    // asks again for the two that failed, which left no cache file.
    int before = server.TotalRequests();
    box->Load(server.Url("/page").c_str());
    ASSERT_TRUE(WaitReady(box));
    // The three requests are the page itself, which is fetched anew, the missing picture and the
    // huge one.
    EXPECT_EQ(server.TotalRequests(), before + 3);
    EXPECT_EQ(server.Requests("/pic.png"), 1);
    EXPECT_EQ(server.Requests("/broken.png"), 1);
    EXPECT_EQ(server.Requests("/missing.png"), 2);
    EXPECT_TRUE(DoesFileExist(box->CacheName(server.Url("/pic.png").c_str())));
    EXPECT_FALSE(DoesFileExist(box->CacheName(server.Url("/missing.png").c_str())));
    EXPECT_FALSE(DoesFileExist(box->CacheName(server.Url("/huge.png").c_str())));
}

TEST_F(MarkupDownloadTest, PicturesPastTheBoundAreNotDownloaded)
{
    server.SetDefault({200, SmallPng()});
    // The box's pictures, all but three of the bound, come from the package folder.
    box->Preload(FromStdString([] {
        std::string page;
        for (int i = 0; i < MLBox::kMaxPictures - 3; i++) page += "<IMG ::icons/none.png>";
        return page;
    }()));
    std::string page;
    for (int i = 0; i < 20; i++)
        page += "<IMG " + server.Url("/p" + std::to_string(i) + ".png") + ">";
    box->Preload(FromStdString(page));
    // Twenty pictures are asked for with three places left, and the server would answer them all,
    // so the count shows that the other 17 were never requested. Preload formats on this thread,
    // so the count is final here.
    EXPECT_EQ(server.TotalRequests(), 3);
    EXPECT_EQ(box->mWebImageList.GetCount(), MLBox::kMaxPictures);
}

TEST_F(MarkupDownloadTest, BundlesAreBoundedAndANameIsDownloadedOnce)
{
    server.SetDefault({200, SmallPng()});
    // b0 stands here and again as the loop's first bundle. The repeat must neither use up a place
    // nor cause a request, and of the distinct names the last 8 are past the bound.
    std::string page = "<bundle b0 " + server.Url("/b0.png") + ">";
    for (int i = 0; i < MLBox::kMaxBundles + 8; i++)
        page += "<bundle b" + std::to_string(i) + " " +
                server.Url("/b" + std::to_string(i) + ".png") + ">";
    box->Preload(FromStdString(page));
    EXPECT_EQ(box->mWebBundleList.GetCount(), MLBox::kMaxBundles);
    // A picture and its archive for each bundle made, nothing for the rest.
    EXPECT_EQ(server.TotalRequests(), 2 * MLBox::kMaxBundles);
    EXPECT_EQ(server.Requests("/b0.png"), 1);
}

TEST_F(MarkupDownloadTest, DeletingABoxWhileAPictureDownloadsStopsTheTransfer)
{
    LoopbackHttp::Route held;
    held.body = SmallPng();
    held.hold = true;
    server.Set("/held.png", held);
    MLBox* b = NewBox();
    b->LoadFromString(FromStdString("<IMG " + server.Url("/held.png") + "> text"));
    // Deleting before the request has reached the server would not test a running transfer.
    for (int i = 0; i < 60000 && server.Requests("/held.png") == 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(server.Requests("/held.png"), 1);
    // A helper lets the answer go after three seconds unless the deletion returned first (well
    // before the transfer's own five-second low-speed limit would end it).
    std::mutex m;
    std::condition_variable cv;
    bool deleted = false;
    std::atomic<bool> released{false};
    std::thread helper([&] {
        std::unique_lock<std::mutex> lock(m);
        if (!cv.wait_for(lock, std::chrono::seconds(3), [&] { return deleted; }))
        {
            // Set before the answer is let go: if the deletion was blocked on the transfer, it
            // returns only after Release, and the flag must already be true when it is read.
            released = true;
            server.Release("/held.png");
        }
    });
    app->RemoveCPU(b);
    delete b;
    bool releasedFirst = released.load();
    {
        std::lock_guard<std::mutex> lock(m);
        // Set under the lock so that the helper cannot miss the wake-up between testing the flag
        // and going to sleep.
        deleted = true;
    }
    cv.notify_all();
    // The helper uses this function's locals by reference, and destroying a thread that was not
    // joined would end the program.
    helper.join();
    EXPECT_FALSE(releasedFirst) << "the deletion waited for the transfer";
    server.Release("/held.png");
}

TEST_F(MarkupDownloadTest, DeletingABoxWhileItsPageDownloadsReturnsAtOnce)
{
    LoopbackHttp::Route held;
    held.body = "late";
    held.hold = true;
    server.Set("/slow", held);
    MLBox* b = NewBox();
    b->Load(server.Url("/slow").c_str());
    for (int i = 0; i < 60000 && server.Requests("/slow") == 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    app->RemoveCPU(b);
    delete b;  // the worker is downloading, not formatting: nothing to wait for
    // The answer comes only after the box is gone, so the worker has to finish without touching
    // it.
    server.Release("/slow");
}

TEST_F(MarkupDownloadTest, BundlesWithHostileArchivesRegisterEmptyAndThePageStillShows)
{
    std::string png = SmallPng();
    server.Set("/sheet.png", {200, png});
    // An entry table whose name length claims far more bytes than the archive holds.
    std::string hostile =
        std::string("\xff\xff\xff\x7f", 4) + "name" + std::string("\xff\xff\xff\x7f", 4);
    // The markup names only the picture; the box finds the archive at the same address with the
    // ending ".dyna".
    server.Set("/sheet.dyna", {200, hostile});
    std::string page =
        "<bundle sheet " + server.Url("/sheet.png") + "><IMG sheet:coin> <IMG nothing:here> shown";
    server.Set("/p2", {200, page});
    box->Load(server.Url("/p2").c_str());
    ASSERT_TRUE(WaitReady(box));
    ASSERT_EQ(box->mWebBundleList.GetCount(), 1);
    EXPECT_EQ(Words(*box), (std::vector<std::string>{"shown"}));
    int pictures = 0;
    for (int i = 0; i < box->mItems.GetCount(); i++)
        pictures += box->mItems[i]->mKind == kMLImage ? 1 : 0;
    EXPECT_EQ(pictures, 1);  // the bundle sprite (empty); "nothing" names no bundle
}

}  // namespace
