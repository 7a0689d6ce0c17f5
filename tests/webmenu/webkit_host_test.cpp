// The WebKitGTK host with the small test page of tests/webmenu/page/: the scheme's answers,
// messages both ways, evaluation, a snapshot, the page's transparent pixels over a drawn game
// frame, a click and typed text, a foreign frame's messages refused, navigation refused and a
// crashed web process reloaded. They run only inside the CTest's own Xvfb (BRINDLEMARK_XVFB).
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "app/zarn_cpu.h"
#include "engine/zarn_json.h"
#include "engine/zarn_math.h"
#include "graphics/zarn_graphics.h"
#include "graphics/graphics_recorder.h"
#include "platform/graphics_core.h"
#include "platform/os_events.h"
#include "platform/platform_test_display.h"
#include "platform/os_picture.h"
#include "webmenu/page_engine/webmenu_gtk.h"

#include <gdk/gdk.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include "webmenu/webmenu_overlay.h"
#include "webmenu/webmenu_program.h"

// The X11 id of a GDK window (declared here: GDK's X11 header brings Xlib's macros with it).
extern "C" unsigned long gdk_x11_window_get_xid(GdkWindow* window);

namespace
{
constexpr int kWidth = 400;
constexpr int kHeight = 300;
// The game window of the pixel test; the page covers its top-left part.
constexpr int kWebkitHostWindowW = 800;
constexpr int kWebkitHostWindowH = 600;

class WebKitHostXvfbTest : public ::testing::Test
{
protected:
    static WebKitMenuHost* sHost;
    static std::vector<std::string> sOpened;
    // A window standing for the game's, which the page's own dialogs belong to.
    static GtkWidget* sGameWindow;

    static void SetUpTestSuite()
    {
        if (!HaveTestDisplay() || !WebKitMenuHost::Available()) return;
        sGameWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(sGameWindow), 900, 700);
        gtk_window_move(GTK_WINDOW(sGameWindow), 150, 100);
        gtk_widget_show(sGameWindow);
        WebKitMenuHost::Options options;
        options.parentWindow = gdk_x11_window_get_xid(gtk_widget_get_window(sGameWindow));
        options.width = kWidth;
        options.height = kHeight;
        options.folder = BRINDLEMARK_TEST_DIR "/page";
        options.openExternally = [](std::string const& url) { sOpened.push_back(url); };
        sHost = new WebKitMenuHost(options);
        InstallWebMenuHost(sHost);
        WebMenu_Open();
    }
    static void TearDownTestSuite()
    {
        InstallWebMenuHost(nullptr);
        delete sHost;
        sHost = nullptr;
        if (sGameWindow) gtk_widget_destroy(sGameWindow);
        sGameWindow = nullptr;
    }
    void SetUp() override
    {
        if (!HaveTestDisplay()) GTEST_SKIP() << "needs the X server of the xvfb-run test";
        ASSERT_NE(sHost, nullptr) << "GTK could not start";
        ASSERT_TRUE(WaitFor([] { return sHost->Loaded(); })) << "the page did not load";
    }

    // Pumps until the condition holds or 20 s passed, keeping every message in sMessages.
    static bool WaitFor(std::function<bool()> const& done, double seconds = 20)
    {
        auto until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
        for (;;)
        {
            WebMenu_Pump();
            std::string m;
            while (WebMenu_Poll(&m)) Messages().push_back(m);
            if (done()) return true;
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> messages;
        return messages;
    }
    static bool Got(std::string const& text)
    {
        for (auto const& m : Messages())
            if (m.find(text) != std::string::npos) return true;
        return false;
    }
    static bool WaitForMessage(std::string const& text, double seconds = 20)
    {
        return WaitFor([&] { return Got(text); }, seconds);
    }
};
WebKitMenuHost* WebKitHostXvfbTest::sHost = nullptr;
std::vector<std::string> WebKitHostXvfbTest::sOpened;
GtkWidget* WebKitHostXvfbTest::sGameWindow = nullptr;

TEST_F(WebKitHostXvfbTest, MessagesBothWaysAndEvaluation)
{
    ASSERT_TRUE(WaitForMessage("\"cmd\":\"second\""));
    // Only strings are queued, in the order posted.
    std::vector<std::string> startup;
    for (auto const& m : Messages())
        if (m == "{}" || m.find("hello") != std::string::npos ||
            m.find("second") != std::string::npos || m.find("object") != std::string::npos ||
            m == "5")
            startup.push_back(m);
    ASSERT_EQ(startup.size(), 3u);
    EXPECT_EQ(startup[0], "{}");
    EXPECT_EQ(startup[1], "{\"cmd\":\"hello\",\"id\":1}");
    EXPECT_EQ(startup[2], "{\"cmd\":\"second\",\"id\":2}");

    EXPECT_EQ(sHost->Uri(), "vzd://app/index.html");
    WebMenu_Call("vzdReply", "{id:7,result:{game:false,viewing:false,state:0}}", false);
    ASSERT_TRUE(WaitForMessage("reply:{\\\"id\\\":7,\\\"result\\\":{\\\"game\\\":false"));
    // A function the page lacks still shows the page.
    WebMenu_Show(false);
    EXPECT_FALSE(sHost->IsVisible());
    WebMenu_Call("noSuchFunction", "{}", true);
    ASSERT_TRUE(WaitFor([] { return sHost->IsVisible(); }));
}

TEST_F(WebKitHostXvfbTest, SchemeAnswers)
{
    WebMenu_Call(
        "checkScheme",
        "['/','/index.html','/empty.txt','/pic.PNG','/missing.css','/style.css','/a..b.png']",
        false);
    std::map<std::string, std::string> want = {
        {"/", "\"status\":200,\"type\":\"text/html\""},
        {"/index.html", "\"status\":200,\"type\":\"text/html\""},
        {"/empty.txt", "\"status\":200,\"type\":\"application/octet-stream\",\"length\":0"},
        {"/pic.PNG", "\"status\":200,\"type\":\"application/octet-stream\",\"length\":1"},
        {"/missing.css", "\"status\":404,\"type\":\"text/css\""},
        {"/style.css", "\"status\":200,\"type\":\"text/css\""},
        {"/a..b.png", "\"status\":404,\"type\":\"image/png\""},
    };
    for (auto const& [path, answer] : want)
    {
        std::string key = "{\"cmd\":\"scheme\",\"args\":{\"path\":\"" + path + "\"," + answer;
        EXPECT_TRUE(WaitForMessage(key, 10)) << key;
    }
    if (HasFailure())
        for (auto const& m : Messages())
            if (m.find("scheme") != std::string::npos) ADD_FAILURE() << "got " << m;
}

TEST_F(WebKitHostXvfbTest, ForeignFrameCannotPost)
{
    // The data: frame ran, found no handler and could not reach the page's document.
    ASSERT_TRUE(WaitForMessage("iframe-ran:no handler,no parent"));
    WaitFor([] { return false; }, 0.5);
    EXPECT_FALSE(Got("session.get"));
    EXPECT_FALSE(Got("\"id\":99"));
    EXPECT_FALSE(Got("\"id\":98"));
}

TEST_F(WebKitHostXvfbTest, SnapshotIsAPng)
{
    std::string png;
    bool done = false;
    WebMenu_Snapshot([&](std::string const& bytes) {
        png = bytes;
        done = true;
    });
    EXPECT_FALSE(done);
    ASSERT_TRUE(WaitFor([&] { return done; }));
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(WebKitHostXvfbTest, ClickAndTypedTextReachThePage)
{
    // Let the page settle so the pointer reaches laid-out elements.
    WaitFor([] { return sHost->PaintSerial() > 0; });
    sHost->MouseMove(250, 45);
    sHost->MouseButton(250, 45, 1, true);
    sHost->MouseButton(250, 45, 1, false);
    ASSERT_TRUE(WaitForMessage("{\"cmd\":\"clicked\"}"));

    sHost->MouseButton(260, 135, 1, true);
    sHost->MouseButton(260, 135, 1, false);
    WaitFor([] { return false; }, 0.3);
    sHost->Text("hi é");
    ASSERT_TRUE(WaitForMessage("{\"cmd\":\"typed\",\"args\":{\"text\":\"hi \xC3\xA9\"}}"));
}

// The program's view of the page hands the platform's keys on as the page needs them: Return
// (sent as 13), Escape (the back key), Backspace (the character 8) and the arrows.
TEST_F(WebKitHostXvfbTest, TheViewHandsThePlatformsKeysToThePage)
{
    WaitFor([] { return sHost->PaintSerial() > 0; });
    CPU* view = NewPageView(*sHost);
    view->KeyDown(13);
    ASSERT_TRUE(WaitForMessage("{\"cmd\":\"key\",\"args\":{\"key\":\"Enter\"}}"));
    view->Back();
    ASSERT_TRUE(WaitForMessage("{\"cmd\":\"key\",\"args\":{\"key\":\"Escape\"}}"));
    view->Char(8);
    ASSERT_TRUE(WaitForMessage("{\"cmd\":\"key\",\"args\":{\"key\":\"Backspace\"}}"));
    view->KeyDown(82);
    ASSERT_TRUE(WaitForMessage("{\"cmd\":\"key\",\"args\":{\"key\":\"ArrowUp\"}}"));
    delete view;
}

// The view made at start-up stands for the loading screen until the page has shown a picture:
// no key, typed text or click reaches the page the player does not see yet. Once the page was
// drawn, its keys reach it.
TEST_F(WebKitHostXvfbTest, TheStartUpViewPassesNoPressOnUntilThePageWasShown)
{
    WaitFor([] { return sHost->PaintSerial() > 0; });
    WaitFor([] { return false; }, 0.3);
    Messages().clear();
    CPU* view = NewPageView(*sHost, true);
    view->KeyDown(13);
    view->Char('x');
    view->KeyDown(82);
    view->TouchStart(20, 20);
    view->TouchEnd(20, 20);
    WaitFor([] { return false; }, 0.5);
    EXPECT_FALSE(Got("\"cmd\":\"key\"")) << "a key reached the unseen page";
    EXPECT_FALSE(Got("\"cmd\":\"mouse\"")) << "a click reached the unseen page";
    delete view;
}

// Ctrl with a letter reaches the page as that key with the control modifier (the editor's undo,
// redo and save, select all in a text field) and types nothing.
TEST_F(WebKitHostXvfbTest, TheViewHandsCtrlLettersToThePageWithControl)
{
    WaitFor([] { return sHost->PaintSerial() > 0; });
    CPU* view = NewPageView(*sHost);
    view->KeyDown(OS_Core::kKeyControlLetter + 'z');
    ASSERT_TRUE(WaitForMessage("{\"cmd\":\"key\",\"args\":{\"key\":\"Control+z\"}}"));
    view->KeyDown(OS_Core::kKeyControlLetter + 'Z');
    ASSERT_TRUE(WaitForMessage("{\"cmd\":\"key\",\"args\":{\"key\":\"Control+Shift+Z\"}}"));
    view->KeyDown(OS_Core::kKeyControlLetter + 'y');
    ASSERT_TRUE(WaitForMessage("{\"cmd\":\"key\",\"args\":{\"key\":\"Control+y\"}}"));
    view->KeyDown(OS_Core::kKeyControlLetter + 's');
    ASSERT_TRUE(WaitForMessage("{\"cmd\":\"key\",\"args\":{\"key\":\"Control+s\"}}"));
    // The platform's own codes for Ctrl+C and Ctrl+V.
    view->KeyDown(65538);
    ASSERT_TRUE(WaitForMessage("{\"cmd\":\"key\",\"args\":{\"key\":\"Control+c\"}}"));
    view->KeyDown(65537);
    ASSERT_TRUE(WaitForMessage("{\"cmd\":\"key\",\"args\":{\"key\":\"Control+v\"}}"));

    // In the text field Ctrl+A selects everything, so the next character replaces it.
    sHost->MouseButton(260, 135, 1, true);
    sHost->MouseButton(260, 135, 1, false);
    WaitFor([] { return false; }, 0.3);
    // Typed characters go to the page at the view's update.
    view->Char('q');
    view->Update();
    ASSERT_TRUE(WaitFor([] {
        return !Messages().empty() && Messages().back().find("q\"}}") != std::string::npos;
    }));
    size_t mark = Messages().size();
    view->KeyDown(OS_Core::kKeyControlLetter + 'a');
    ASSERT_TRUE(WaitForMessage("{\"cmd\":\"key\",\"args\":{\"key\":\"Control+a\"}}"));
    view->Char('x');
    view->Update();
    ASSERT_TRUE(WaitForMessage("{\"cmd\":\"typed\",\"args\":{\"text\":\"x\"}}"));
    for (size_t i = mark; i < Messages().size(); ++i)
    {
        if (Messages()[i].find("typed") != std::string::npos)
            EXPECT_EQ(Messages()[i], "{\"cmd\":\"typed\",\"args\":{\"text\":\"x\"}}");
    }
    delete view;
}

// A move with a button held is a drag with that button, as in a browser (a grid painted by
// dragging, a scroll bar dragged); the right button arrives as the right one.
TEST_F(WebKitHostXvfbTest, ADragCarriesItsButtonAndTheRightButtonIsTheRightOne)
{
    WaitFor([] { return sHost->PaintSerial() > 0; });
    sHost->MouseMove(20, 150);
    sHost->MouseButton(20, 150, 1, true);
    ASSERT_TRUE(WaitForMessage(
        "{\"cmd\":\"mouse\",\"args\":{\"what\":\"down\",\"button\":0,\"buttons\":1}}"));
    // Each move is awaited before the next: the web process, like a browser, may fold moves
    // that reach it together into one.
    sHost->MouseMove(40, 150);
    ASSERT_TRUE(
        WaitForMessage("{\"cmd\":\"mouse\",\"args\":{\"what\":\"drag\",\"buttons\":1,\"x\":40}}"));
    sHost->MouseMove(60, 150);
    ASSERT_TRUE(
        WaitForMessage("{\"cmd\":\"mouse\",\"args\":{\"what\":\"drag\",\"buttons\":1,\"x\":60}}"));
    sHost->MouseButton(60, 150, 1, false);
    ASSERT_TRUE(WaitForMessage("{\"cmd\":\"mouse\",\"args\":{\"what\":\"up\",\"button\":0}}"));

    Messages().clear();
    sHost->MouseButton(30, 150, 3, true);
    ASSERT_TRUE(WaitForMessage(
        "{\"cmd\":\"mouse\",\"args\":{\"what\":\"down\",\"button\":2,\"buttons\":2}}"));
    sHost->MouseMove(50, 150);
    ASSERT_TRUE(
        WaitForMessage("{\"cmd\":\"mouse\",\"args\":{\"what\":\"drag\",\"buttons\":2,\"x\":50}}"));
    sHost->MouseButton(50, 150, 3, false);
    ASSERT_TRUE(WaitForMessage("{\"cmd\":\"mouse\",\"args\":{\"what\":\"up\",\"button\":2}}"));
    // Once released, a move is no drag.
    Messages().clear();
    sHost->MouseMove(70, 150);
    WaitFor([] { return false; }, 0.3);
    EXPECT_FALSE(Got("\"drag\""));
}

// The wheel reaches the element under the pointer, with Control as held (the editor's zoom), and
// scrolls a scrolling box by itself.
TEST_F(WebKitHostXvfbTest, TheWheelReachesThePageWithItsModifiers)
{
    WaitFor([] { return sHost->PaintSerial() > 0; });
    sHost->MouseMove(50, 150);
    sHost->Scroll(50, 150, -1);
    ASSERT_TRUE(WaitForMessage("{\"cmd\":\"wheel\",\"args\":{\"down\":true,\"ctrl\":false}}"));
    sHost->Scroll(50, 150, 1, GDK_CONTROL_MASK);
    ASSERT_TRUE(WaitForMessage("{\"cmd\":\"wheel\",\"args\":{\"down\":false,\"ctrl\":true}}"));

    // The program's view hands the application's wheel steps on (up for a positive step).
    CPU* view = NewPageView(*sHost);
    view->Spin(-20);
    ASSERT_TRUE(WaitFor([] {
        return !Messages().empty() &&
               Messages().back() == "{\"cmd\":\"wheel\",\"args\":{\"down\":true,\"ctrl\":false}}";
    }));
    view->Spin(20);
    ASSERT_TRUE(WaitFor([] {
        return !Messages().empty() &&
               Messages().back() == "{\"cmd\":\"wheel\",\"args\":{\"down\":false,\"ctrl\":false}}";
    }));
    delete view;

    sHost->MouseMove(370, 60);
    for (int i = 0; i < 3; ++i) sHost->Scroll(370, 60, -1);
    ASSERT_TRUE(WaitFor([] {
        for (auto const& m : Messages())
            if (m.find("\"scrolled\"") != std::string::npos &&
                m.find("\"top\":0}") == std::string::npos)
                return true;
        WebMenu_Call("reportScroll", "", false);
        WaitFor([] { return false; }, 0.1);
        return false;
    })) << "the wheel did not scroll the list";
}

// Typed text arrives whole and at once, whatever characters it holds, in its place among the
// keys typed around it.
TEST_F(WebKitHostXvfbTest, TypedTextArrivesWholeAndInOrderWithTheKeys)
{
    WaitFor([] { return sHost->PaintSerial() > 0; });
    sHost->MouseMove(260, 135);
    sHost->MouseButton(260, 135, 1, true);
    sHost->MouseButton(260, 135, 1, false);
    WaitFor([] { return false; }, 0.3);
    CPU* view = NewPageView(*sHost);
    view->KeyDown(OS_Core::kKeyControlLetter + 'a');
    view->Char(8);  // the field empty
    // Letters of a keyboard mapping, then keys and text close together: "ab", Backspace, "c".
    for (char32_t c : {U'\u00fc', U'\u00f6', U'\u00df', U' ', U'\u00e7', U'a', U'b'})
        view->Char(int(c));
    view->Char(8);
    view->Char('c');
    view->Update();
    std::string want =
        "\xC3\xBC\xC3\xB6\xC3\x9F \xC3\xA7"
        "ac";
    ASSERT_TRUE(WaitFor([&] {
        WebMenu_Call("reportField", "", false);
        WaitFor([] { return false; }, 0.05);
        return Got("{\"cmd\":\"field\",\"args\":{\"text\":\"" + want + "\"}}");
    })) << "the field's text";

    // A long text goes in as one piece (one input event), not one key press per character, which
    // WebKit takes one at a time, each after the web process answered the one before.
    view->KeyDown(OS_Core::kKeyControlLetter + 'a');
    view->Char(8);
    WaitFor([] { return false; }, 0.3);
    std::string many;
    for (int i = 0; i < 2000; ++i)
    {
        view->Char('a' + i % 26);
        many += char('a' + i % 26);
    }
    size_t mark = Messages().size();
    view->Update();
    ASSERT_TRUE(WaitFor([&] {
        WebMenu_Call("reportField", "", false);
        WaitFor([] { return false; }, 0.05);
        return Got("{\"cmd\":\"field\",\"args\":{\"text\":\"" + many + "\"}}");
    })) << "the long text";
    int inputs = 0;
    for (size_t i = mark; i < Messages().size(); ++i)
        if (Messages()[i].find("\"typed\"") != std::string::npos) ++inputs;
    EXPECT_EQ(inputs, 1);
    delete view;
}

// Resting on the engine runs its work as it arrives and ends as soon as the page painted, well
// before the rest's end: the game takes a new picture when it comes, not at its next update. A
// host that is not open has nothing to rest on and says so at once.
TEST_F(WebKitHostXvfbTest, ARestOnTheEngineEndsOnceThePagePainted)
{
    WaitFor([] { return sHost->PaintSerial() > 0; });
    WaitFor([] { return false; }, 0.3);
    uint64_t before = sHost->PaintSerial();
    WebMenu_Call(
        "(function(c){var d=document.createElement('div');d.id='restdot';"
        "d.style.cssText='position:absolute;left:2px;top:2px;width:6px;height:6px;"
        "background:'+c;document.body.appendChild(d);})",
        "'#f0f'", false);
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(sHost->Wait(20000));
    std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
    EXPECT_NE(sHost->PaintSerial(), before) << "the rest ended without a paint";
    EXPECT_LT(taken.count(), 10.0) << "the rest did not end with the page's paint";
    WebMenu_Call("(function(){var d=document.getElementById('restdot');if(d)d.remove();})", "",
                 false);
    WaitFor([] { return false; }, 0.3);

    WebKitMenuHost::Options options;
    options.folder = BRINDLEMARK_TEST_DIR "/page";
    WebKitMenuHost closed(options);
    EXPECT_FALSE(closed.Wait(5));
}

// A smaller page is laid out again at the smaller size, not cropped.
TEST_F(WebKitHostXvfbTest, ThePageFollowsASmallerSize)
{
    sHost->Resize(kWidth / 2, kHeight / 2);
    ASSERT_TRUE(WaitFor([] {
        WebMenu_Call("reportSize", "", false);
        WaitFor([] { return false; }, 0.05);
        return Got("{\"cmd\":\"size\",\"args\":{\"w\":200,\"h\":150}}");
    })) << "the page kept its larger size";
    sHost->Resize(kWidth, kHeight);
    ASSERT_TRUE(WaitFor([] {
        WebMenu_Call("reportSize", "", false);
        WaitFor([] { return false; }, 0.05);
        return Got("{\"cmd\":\"size\",\"args\":{\"w\":400,\"h\":300}}");
    }));
}

// A file input opens the desktop's file chooser as a dialog of the game's window: transient for
// it, modal and centred on it, never a window of its own somewhere on the screen. The page takes
// no input while it is open; the file chosen reaches the page, and a cancel leaves it as it was.
TEST_F(WebKitHostXvfbTest, TheFileChooserBelongsToTheGameWindow)
{
    WaitFor([] { return sHost->PaintSerial() > 0; });
    std::string level = std::string(g_get_tmp_dir()) + "/webkit-host-chosen.zibble";
    g_file_set_contents(level.c_str(), "VZDL", 4, nullptr);
    for (bool choose : {false, true})
    {
        Messages().clear();
        sHost->MouseMove(240, 180);
        sHost->MouseButton(240, 180, 1, true);
        sHost->MouseButton(240, 180, 1, false);
        ASSERT_TRUE(WaitFor([] { return sHost->FileChooser() != nullptr; }))
            << "no file chooser opened";
        GtkWidget* chooser = sHost->FileChooser();
        EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(chooser)));
        GdkWindow* own = gtk_widget_get_window(chooser);
        ASSERT_NE(own, nullptr);
        GdkAtom type = nullptr;
        gint format = 0, length = 0;
        guchar* data = nullptr;
        ASSERT_TRUE(gdk_property_get(own, gdk_atom_intern_static_string("WM_TRANSIENT_FOR"),
                                     gdk_atom_intern_static_string("WINDOW"), 0, 1, FALSE, &type,
                                     &format, &length, &data));
        ASSERT_EQ(format, 32);
        EXPECT_EQ(*reinterpret_cast<unsigned long*>(data),
                  gdk_x11_window_get_xid(gtk_widget_get_window(sGameWindow)));
        g_free(data);
        // Centred on the game's window: their middles within a few pixels.
        WaitFor([] { return false; }, 0.3);
        int gx = 0, gy = 0, gw = 0, gh = 0, cx = 0, cy = 0, cw = 0, ch = 0;
        gtk_window_get_position(GTK_WINDOW(sGameWindow), &gx, &gy);
        gtk_window_get_size(GTK_WINDOW(sGameWindow), &gw, &gh);
        gtk_window_get_position(GTK_WINDOW(chooser), &cx, &cy);
        gtk_window_get_size(GTK_WINDOW(chooser), &cw, &ch);
        EXPECT_NEAR(cx + cw / 2, gx + gw / 2, 4);
        EXPECT_NEAR(cy + ch / 2, gy + gh / 2, 4);
        // The page's own input waits for the dialog.
        sHost->MouseMove(250, 45);
        sHost->MouseButton(250, 45, 1, true);
        sHost->MouseButton(250, 45, 1, false);
        WaitFor([] { return false; }, 0.3);
        EXPECT_FALSE(Got("{\"cmd\":\"clicked\"}")) << "the page took a click behind the dialog";
        if (choose)
        {
            gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(chooser), level.c_str());
            ASSERT_TRUE(WaitFor([&] {
                gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
                bool same = chosen && level == chosen;
                g_free(chosen);
                return same;
            })) << "the chooser did not take the file";
        }
        gtk_dialog_response(GTK_DIALOG(chooser),
                            choose ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL);
        ASSERT_EQ(sHost->FileChooser(), nullptr);
        if (choose)
            ASSERT_TRUE(WaitForMessage(
                "{\"cmd\":\"file\",\"args\":{\"names\":[\"webkit-host-chosen.zibble\"]}}"));
        else
            EXPECT_FALSE(WaitForMessage("\"cmd\":\"file\"", 0.5));
    }
    g_remove(level.c_str());
}

TEST_F(WebKitHostXvfbTest, NavigationAwayIsRefused)
{
    int refused = sHost->Refused();
    sHost->MouseMove(40, 215);
    sHost->MouseButton(40, 215, 1, true);
    sHost->MouseButton(40, 215, 1, false);
    ASSERT_TRUE(WaitFor([&] { return sHost->Refused() > refused; }));
    EXPECT_EQ(sOpened, (std::vector<std::string>{"https://example.com/away"}));
    // Script navigation without a click is refused and opens nothing.
    WebMenu_Call("location.assign", "'http://example.com/script'", false);
    ASSERT_TRUE(WaitFor([&] { return sHost->Refused() > refused + 1; }));
    WaitFor([] { return false; }, 0.5);
    EXPECT_EQ(sOpened.size(), 1u);
    EXPECT_EQ(sHost->Uri(), "vzd://app/index.html");
}

TEST_F(WebKitHostXvfbTest, PagePixelsOverAGameFrame)
{
    ASSERT_TRUE(WaitFor([] {
        std::vector<uint8_t> px;
        return sHost->Pixels(px) && px[3] == 255 && px[0] > 200;
    })) << "the page's red box never showed";

    OpenTestWindow(kWebkitHostWindowW, kWebkitHostWindowH, true);
    gMath.Go();
    MemorySettings settings;
    Graphics graphics(nullptr, &settings);
    Graphics* previous = gGraphicsPtr;
    gGraphicsPtr = &graphics;
    graphics.SetPageSize(kWebkitHostWindowW, kWebkitHostWindowH);
    graphics.BeginRender();
    // The game's frame: blue everywhere, a green block under the page's left half.
    graphics.Clear(0, 0, 1, 1);
    graphics.SetColor(0, 1, 0, 1);
    graphics.FillRect(100, 100, 60, 60);
    graphics.SetColor(1, 1, 1, 1);
    WebMenuOverlay overlay(*sHost);
    overlay.Draw(ZarnRect(0, 0, kWidth, kHeight));
    graphics.EndRender();
    std::vector<unsigned char> frame = ReadBack(kWebkitHostWindowW, kWebkitHostWindowH);
    if (char const* folder = std::getenv("BRINDLEMARK_ARTEFACTS"))
    {
        mkdir(folder, 0755);
        Graphics_Core::SaveImage_PNG((std::string(folder) + "/page_over_game.png").c_str(),
                                     frame.data(), kWebkitHostWindowW, kWebkitHostWindowH);
    }
    gGraphicsPtr = previous;
    CloseTestWindow();

    ASSERT_TRUE(overlay.HasPicture());
    auto at = [&](int x, int y) {
        unsigned char const* p = &frame[((size_t)y * kWebkitHostWindowW + x) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(50, 50), (std::vector<int>{255, 0, 0})) << "the page's opaque box";
    EXPECT_EQ(at(130, 130), (std::vector<int>{0, 255, 0})) << "the game through the page";
    EXPECT_EQ(at(600, 400), (std::vector<int>{0, 0, 255})) << "the game beside the page";
    EXPECT_EQ(at(150, 280), (std::vector<int>{0, 0, 255})) << "the game through the page";
}

// Only what the page painted is read: a page that stands still hands nothing on, a change of one
// box hands on about that box, and a page shown again first hands on the whole page.
TEST_F(WebKitHostXvfbTest, OnlyThePaintedPartOfThePageIsTaken)
{
    PageRect rect;
    std::vector<uint8_t> rgba;
    // Whatever was painted before (a caret may blink in the text field: keep it out; a list the
    // wheel scrolled fades its scroll bar out; the pointer may rest over a button): taken until
    // the page has painted nothing for 0.3 s.
    WebMenu_Call("(function(){document.activeElement&&document.activeElement.blur();})", "", false);
    sHost->MouseMove(kWidth - 1, kHeight - 1);
    WaitFor([&] {
        sHost->TakePainted(rect, rgba);
        WaitFor([] { return false; }, 0.3);
        return !sHost->HasPainted();
    });
    EXPECT_FALSE(sHost->TakePainted(rect, rgba)) << "a page that stands still painted";

    WebMenu_Call("(function(){document.getElementById('box').style.background='rgb(0,0,255)';})",
                 "", false);
    ASSERT_TRUE(WaitFor([&] { return sHost->TakePainted(rect, rgba); }));
    EXPECT_LE(rect.x, 50);
    EXPECT_LE(rect.y, 50);
    EXPECT_GT(rect.x + rect.width, 50);
    EXPECT_GT(rect.y + rect.height, 50);
    EXPECT_LE(rect.width * rect.height, kWidth * kHeight / 4) << "more than the box was read";
    ASSERT_EQ(rgba.size(), size_t(rect.width) * rect.height * 4);
    uint8_t const* p = &rgba[((size_t)(50 - rect.y) * rect.width + (50 - rect.x)) * 4];
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{0, 0, 255, 255}));

    // Hidden: nothing; shown again: the whole page, once it has painted (or a moment passed).
    WebMenu_Show(false);
    EXPECT_FALSE(sHost->HasPainted());
    EXPECT_FALSE(sHost->TakePainted(rect, rgba));
    WebMenu_Show(true);
    ASSERT_TRUE(WaitFor([&] { return sHost->TakePainted(rect, rgba); }));
    EXPECT_EQ(rect.x, 0);
    EXPECT_EQ(rect.y, 0);
    EXPECT_EQ(rect.width, kWidth);
    EXPECT_EQ(rect.height, kHeight);
    WebMenu_Call("(function(){document.getElementById('box').style.background='rgb(255,0,0)';})",
                 "", false);
    WaitFor([&] { return sHost->TakePainted(rect, rgba); });
}

// The picture taken is always the page's current one: over the level, an opaque screen over the
// whole page that goes leaves the page transparent around its box again, not showing what the
// opaque screen left there; also after the page was looked at in other sizes and back, as a
// player resizing the window does.
TEST_F(WebKitHostXvfbTest, AScreenTurningTransparentLeavesNothingBehind)
{
    // What the game holds: each taken part laid into a picture of the whole page.
    std::vector<uint8_t> taken((size_t)kWidth * kHeight * 4, 0);
    auto take = [&] {
        PageRect rect;
        std::vector<uint8_t> part;
        while (sHost->TakePainted(rect, part))
        {
            if (sHost->Width() != kWidth || sHost->Height() != kHeight) continue;
            for (int y = 0; y < rect.height; ++y)
                memcpy(&taken[((size_t)(rect.y + y) * kWidth + rect.x) * 4],
                       &part[(size_t)y * rect.width * 4], (size_t)rect.width * 4);
        }
    };
    auto alphaAt = [&](int x, int y) { return int(taken[((size_t)y * kWidth + x) * 4 + 3]); };
    WebMenu_Call("(function(){document.body.classList.add('over-level');})", "", false);
    for (bool resized : {false, true})
    {
        SCOPED_TRACE(resized ? "after other sizes" : "in its own size");
        WebMenu_Call(
            "(function(){var d=document.createElement('div');d.id='cover';"
            "d.style.cssText='position:fixed;left:0;top:0;right:0;bottom:0;"
            "background:rgb(0,128,0)';document.body.appendChild(d);})",
            "", false);
        ASSERT_TRUE(WaitFor([&] {
            take();
            return alphaAt(150, 250) == 255 && alphaAt(kWidth - 5, kHeight - 5) == 255;
        }));
        if (resized)
            for (auto [w, h] :
                 {std::pair{kWidth * 569 / 736, kHeight * 320 / 414},
                  std::pair{kWidth * 2, kHeight * 2},
                  std::pair{kWidth * 1024 / 736, kHeight * 768 / 414}, std::pair{kWidth, kHeight}})
            {
                sHost->Resize(w, h);
                WaitFor([&] { return take(), false; }, 0.4);
            }
        WebMenu_Call("(function(){document.getElementById('cover').remove();})", "", false);
        EXPECT_TRUE(WaitFor([&] {
            take();
            return alphaAt(150, 250) == 0 && alphaAt(kWidth - 5, kHeight - 5) == 0;
        })) << "the cover stayed in the page's picture";
        uint8_t const* box = &taken[((size_t)50 * kWidth + 50) * 4];
        EXPECT_EQ((std::vector<int>{box[0], box[1], box[2], box[3]}),
                  (std::vector<int>{255, 0, 0, 255}))
            << "the page's box";
    }
    WebMenu_Call("(function(){document.body.classList.remove('over-level');})", "", false);
}

TEST_F(WebKitHostXvfbTest, CrashedWebProcessIsReloaded)
{
    Messages().clear();
    sHost->CrashWebProcess();
    ASSERT_TRUE(WaitFor([] { return sHost->Reloads() > 0; }));
    ASSERT_TRUE(WaitForMessage("\"cmd\":\"hello\""));
    EXPECT_EQ(sHost->Uri(), "vzd://app/index.html");
}
}  // namespace
