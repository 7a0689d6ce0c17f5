// The host's parts that need no web view: the null host, base64, the scheme's answers and the
// page's address.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "webmenu/webmenu_program.h"
#include "webmenu/webmenu_scheme.h"
#include "webmenu/webmenu_test_support.h"

using namespace webmenutest;

namespace
{
// Decoding has one failure result, the empty string, which is also the right answer for empty
// input, so a caller cannot tell the two apart by the result alone.
TEST(WebMenuBase64, StrictStandardForm)
{
    EXPECT_EQ(WebMenu_Base64Decode(""), "");
    EXPECT_EQ(WebMenu_Base64Encode("abc"), "YWJj");
    EXPECT_EQ(WebMenu_Base64Decode("YWJj"), "abc");
    // A trailing line break makes the whole text invalid; it is not skipped.
    EXPECT_EQ(WebMenu_Base64Decode("YWJj\n"), "");
    struct
    {
        char const* text;
        // Null marks text that must be refused. "YR==" is such a case: R is 010001, so its low
        // four bits, which belong to no byte, are not zero. "YQ==" gives the same byte with those
        // bits clear and is the one accepted spelling.
        char const* bytes;
    } const cases[] = {
        {"YQ==", "a"},     {"YWI=", "ab"},    {"YWJjZA==", "abcd"}, {"+/+/", "\xfb\xff\xbf"},
        {"YWJ", nullptr},  {"YW=j", nullptr}, {"Y===", nullptr},    {"YQ==YWJj", nullptr},
        {"YW J", nullptr}, {"YWJ-", nullptr}, {"YR==", nullptr},    {"YWJ\0", nullptr},
        {"====", nullptr},
    };
    for (auto const& c : cases)
    {
        std::string decoded = WebMenu_Base64Decode(c.text);
        if (c.bytes)
        {
            EXPECT_EQ(decoded, c.bytes) << c.text;
            EXPECT_EQ(WebMenu_Base64Encode(decoded), c.text);
        }
        else
            EXPECT_EQ(decoded, "") << c.text;
    }
    // All 256 byte values, zero included, must survive the round trip. They encode to 344
    // characters, long enough for an encoder that wraps its lines to show a line break.
    std::string all;
    for (int i = 0; i < 256; ++i) all += (char)i;
    EXPECT_EQ(WebMenu_Base64Decode(WebMenu_Base64Encode(all)), all);
    EXPECT_EQ(WebMenu_Base64Encode(all).find('\n'), std::string::npos);
}

TEST(WebMenuNullHost, QueueShowsAndLaterPictures)
{
    RecordingHost host;
    InstallWebMenuHost(&host);
    // The starting text shows that a poll with nothing queued leaves the output alone.
    std::string out = "unchanged";
    EXPECT_FALSE(WebMenu_Poll(&out));
    EXPECT_EQ(out, "unchanged");
    // Before opening: no call, no picture, a show only switches text input.
    bool pictured = false;
    WebMenu_Snapshot([&](std::string const&) { pictured = true; });
    WebMenu_Show(false);
    EXPECT_TRUE(host.textInput);
    EXPECT_FALSE(host.IsVisible());
    WebMenu_Pump();
    EXPECT_FALSE(pictured);

    WebMenu_Open();
    EXPECT_TRUE(host.IsVisible());
    EXPECT_FALSE(host.textInput);
    WebMenu_Open();
    host.Queue("{}");
    host.Queue("second");
    ASSERT_TRUE(WebMenu_Poll(&out));
    EXPECT_EQ(out, "{}");
    ASSERT_TRUE(WebMenu_Poll(&out));
    EXPECT_EQ(out, "second");
    EXPECT_FALSE(WebMenu_Poll(&out));

    // Starts non-empty so that the empty picture is seen to arrive. The callback runs inside the
    // pump, so what it captures by reference must live until then.
    std::string picture = "x";
    WebMenu_Snapshot([&](std::string const& png) {
        pictured = true;
        picture = png;
    });
    EXPECT_FALSE(pictured);
    WebMenu_Pump();
    EXPECT_TRUE(pictured);
    EXPECT_EQ(picture, "");

    // A call with show shows the page once it has completed.
    WebMenu_Show(false);
    WebMenu_Call("missing", "{}", true);
    EXPECT_FALSE(host.IsVisible());
    WebMenu_Pump();
    EXPECT_TRUE(host.IsVisible());
    // The host is a local object, so it is uninstalled before it goes out of scope.
    InstallWebMenuHost(nullptr);
}

class SchemeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array.
        char pattern[] = "/tmp/webmenu-scheme-XXXXXX";
        folder = mkdtemp(pattern);
        Write("index.html", "<html></html>");
        Write("empty.js", "");
        Write("pic.PNG", "P");
        Write("a..b.png", "dots");
        // The folder has to exist before the font is written, as ofstream creates no directories.
        mkdir((folder + "/sub").c_str(), 0700);
        Write("sub/font.ttf", "T");
    }
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // test reads it.
    void Write(char const* name, char const* text) { std::ofstream(folder + "/" + name) << text; }

    std::string folder;
};

TEST_F(SchemeTest, Answers)
{
    // The type follows the name even on a 404, and the ending is compared with case, so "pic.PNG"
    // is no image/png. "a..b.png" exists but is refused for its two dots alone, and a directory is
    // answered like a missing file.
    struct
    {
        char const* path;
        int status;
        char const* type;
        char const* body;
    } const cases[] = {
        {"", 200, "text/html", "<html></html>"},
        {"/", 200, "text/html", "<html></html>"},
        {"/index.html", 200, "text/html", "<html></html>"},
        {"/empty.js", 200, "text/javascript", ""},
        {"/pic.PNG", 200, "application/octet-stream", "P"},
        {"/a..b.png", 404, "image/png", ""},
        {"/../etc/passwd", 404, "application/octet-stream", ""},
        {"/missing.css", 404, "text/css", ""},
        {"/sub/font.ttf", 200, "font/ttf", "T"},
        {"/sub", 404, "application/octet-stream", ""},
    };
    for (auto const& c : cases)
    {
        WebMenuSchemeAnswer a = WebMenuServe(folder, c.path);
        EXPECT_EQ(a.status, c.status) << c.path;
        EXPECT_EQ(a.contentType, c.type) << c.path;
        EXPECT_EQ(a.body, c.body) << c.path;
    }
}

// The right mouse button reaches the page as the right one (the editor picks with it, and never
// paints with the left button's tool), the middle one as the middle one.
TEST(WebMenuPageView, EachMouseButtonReachesThePageAsItself)
{
    EXPECT_EQ(PageMouseButton(-1), 1);
    EXPECT_EQ(PageMouseButton(0), 2);
    EXPECT_EQ(PageMouseButton(1), 3);
}

TEST(WebMenuPageAddress, QueryItemsFromTheEnvironment)
{
    char const* vars[] = {"VZD_WEBMENU_API", "VZD_WEBMENU_CHECK", "VZD_WEBMENU_TOUR",
                          "VZD_WEBMENU_STILL"};
    for (char const* v : vars) unsetenv(v);
    EXPECT_EQ(WebMenuPageAddress(), "vzd://app/index.html");
    // The value "1" gives the item without a value; other text is percent-encoded, so the "&"
    // below cannot begin a new item.
    setenv("VZD_WEBMENU_TOUR", "1", 1);
    EXPECT_EQ(WebMenuPageAddress(), "vzd://app/index.html?tour=");
    setenv("VZD_WEBMENU_TOUR", "step 2&x", 1);
    EXPECT_EQ(WebMenuPageAddress(), "vzd://app/index.html?tour=step%202%26x");
    // Being set is what counts here: "0" still adds "still=", and the empty check adds "check=".
    // The items keep a fixed order, whatever the order of these calls.
    setenv("VZD_WEBMENU_STILL", "0", 1);
    setenv("VZD_WEBMENU_API", "http://h/", 1);
    setenv("VZD_WEBMENU_CHECK", "", 1);
    EXPECT_EQ(WebMenuPageAddress(),
              "vzd://app/index.html?api=http%3A%2F%2Fh%2F&check=&tour=step%202%26x&still=");
    // The environment belongs to the whole process, so later tests would otherwise see these
    // values.
    for (char const* v : vars) unsetenv(v);
}
}  // namespace
