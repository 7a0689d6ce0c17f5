// Console: markers, indent, line splitting, standard output line by line, the
// sink, the unformatted banner print and the message boxes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/zarn_console.h"
#include "engine/zarn_links.h"
#include "engine/internal/console_state.h"
#include "engine/zarn_string_std.h"

namespace
{
// The lines that the console handed to its sink, in order. It has no lock, so a test that prints
// from several threads must take the sink out.
std::vector<std::string> gSunk;

void Collect(char const* text)
{
    gSunk.push_back(text);
}

// Sends standard output into a temporary file, and the console sink into
// gSunk, for the life of the object.
class Capture
{
public:
    // Text still in the buffer is flushed first, or it would end up in the temporary file. The
    // descriptor is duplicated before dup2 replaces it, because that copy is the way back to the
    // real output.
    Capture()
    {
        std::fflush(stdout);
        mFile = std::tmpfile();
        mSaved = dup(fileno(stdout));
        dup2(fileno(mFile), fileno(stdout));
        mSink = gConsoleSink;
        gConsoleSink = Collect;
        gSunk.clear();
    }
    ~Capture() { Stop(); }

    // Everything printed so far, as written.
    std::string Stop()
    {
        // A saved descriptor of -1 means that the capture has ended, so Stop can be called again,
        // also by the destructor, and just returns the same text.
        if (mSaved >= 0)
        {
            // The flush must come before the descriptor is switched back, or the last lines would
            // go to the real output instead of the file.
            std::fflush(stdout);
            dup2(mSaved, fileno(stdout));
            close(mSaved);
            mSaved = -1;
            gConsoleSink = mSink;
            // The file shares its offset with the output that was written through it, so it stands
            // at the end and has to be rewound before reading.
            std::rewind(mFile);
            int c;
            while ((c = std::fgetc(mFile)) != EOF) mText += static_cast<char>(c);
            std::fclose(mFile);
        }
        return mText;
    }

private:
    std::FILE* mFile = nullptr;
    int mSaved = -1;
    ConsoleSink mSink = nullptr;
    std::string mText;
};

std::vector<std::string> ConsoleLines(std::string const& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1)
        lines.push_back(text.substr(start, lf - start));
    // After the last line feed start equals the size; any text left over would be a line without
    // its break. Empty output passes and gives no lines.
    EXPECT_EQ(start, text.size()) << "output does not end in a line break";
    return lines;
}

// Restores the console's state after each test.
class ConsoleTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // gConsole and the platform link are global, so a disabled console or an installed
        // recorder would carry over into the next test.
        gConsole.SetEnabled(true);
        gConsole.SetIndentLevel(0);
        InstallEnginePlatformLink(nullptr);
    }
};

using Strings = std::vector<std::string>;
}  // namespace

TEST_F(ConsoleTest, FormattedMessagesFollowMarkersAndLines)
{
    struct Case
    {
        char const* what;
        void (*print)();
        Strings lines;
    };
    // A doubled marker loses one of its two characters and puts a blank line before and after the
    // text; two different marks or a single one are printed as they are. A blank line ends the
    // message, so "\nx" prints nothing, yet an empty format prints one empty line. Arguments are
    // put in before the lines are split, and their percent signs are not formatted again. The last
    // case shows the engine's own rules: 3.0 is written as "3" and %ux gives hexadecimal, where
    // printf would write "3.00" and "4294967295x".
    Case const cases[] = {
        {"doubled marker", [] { gConsole.Out("!!Saved"); }, {"", "!Saved", ""}},
        {"two different marks", [] { gConsole.Out("!?x"); }, {"!?x"}},
        {"one marker", [] { gConsole.Out("$cash"); }, {"$cash"}},
        {"other doubled markers", [] { gConsole.Out("__x"); }, {"", "_x", ""}},
        {"lines formatted once", [] { gConsole.Out("%d\n%d", 1, 2); }, {"1", "2"}},
        {"stops at an empty line", [] { gConsole.Out("one\n\ntwo"); }, {"one"}},
        {"leading line feed", [] { gConsole.Out("\nx"); }, {}},
        {"final line feed", [] { gConsole.Out("a\n"); }, {"a"}},
        {"empty format", [] { gConsole.Out(""); }, {""}},
        {"marker on the format, lines after", [] { gConsole.Out("!!a\nb"); }, {"", "!a", "b"}},
        {"marker on a line", [] { gConsole.Out("$$x\n__y"); }, {"", "$x", "", "_y", ""}},
        {"argument text is not a format", [] { gConsole.Out("%s", "100%d"); }, {"100%d"}},
        {"argument lines are split", [] { gConsole.Out("%s", "a\nb"); }, {"a", "b"}},
        {"engine formatter", [] { gConsole.Out("%.2f|%ux", 3.0, -1); }, {"3|ffffffff"}},
    };
    for (Case const& c : cases)
    {
        // Made anew for each case, which also empties gSunk.
        Capture capture;
        c.print();
        std::string const out = capture.Stop();
        EXPECT_EQ(ConsoleLines(out), c.lines) << c.what;
        EXPECT_EQ(gSunk, c.lines) << c.what;
    }
}

TEST_F(ConsoleTest, EachLineReachesStandardOutputWithItsLineBreak)
{
    Capture capture;
    gConsole.Out("%d\n%d", 1, 2);
    EXPECT_EQ(capture.Stop(), "1\n2\n");
    EXPECT_EQ(gSunk, (Strings{"1", "2"}));  // the sink gets no line breaks
}

TEST_F(ConsoleTest, ALineLongerThanTheLimitIsCutWithTheCountLeftOut)
{
    struct Case
    {
        char const* what;
        std::string text;
        std::string line;
    };
    std::string const limit(kConsoleLineMaxBytes, 'a');
    std::string const error = "{\"error\":\"" + std::string(1 << 20, 'e') + "\"}";
    // A two-byte character across the limit is not cut in half.
    std::string const straddling = std::string(kConsoleLineMaxBytes - 1, 'b') + "\xC3\xA9tail";
    // In the last case the two-byte character starts on the last byte that would fit. The cut
    // moves back to before it, so 2 bytes for the character and 4 for "tail" are left out, 6 in
    // all. The count in the note is in bytes, and a text of exactly the limit gets no note.
    Case const cases[] = {
        {"at the limit", limit, limit},
        {"one byte over", limit + "z", limit + "... [1 bytes left out]"},
        {"an error page", error,
         error.substr(0, kConsoleLineMaxBytes) + "... [" +
             std::to_string(error.size() - kConsoleLineMaxBytes) + " bytes left out]"},
        {"a character across the limit", straddling,
         std::string(kConsoleLineMaxBytes - 1, 'b') + "... [6 bytes left out]"},
    };
    for (Case const& c : cases)
    {
        Capture capture;
        gConsole.OutText(c.text.c_str());
        EXPECT_EQ(capture.Stop(), c.line + "\n") << c.what;
        EXPECT_EQ(gSunk, (Strings{c.line})) << c.what;
    }
}

TEST_F(ConsoleTest, IndentGoesAfterALeadingMarker)
{
    struct Case
    {
        int level;
        char const* text;
        Strings lines;
    };
    // Level 2 with the default of two blanks puts four after the "*", so the marker stays in the
    // first column. Empty lines are indented too, including the blank ones round a doubled marker,
    // and each part of a split text gets its own indent.
    Case const cases[] = {
        {2, "*Note", {"*    Note"}},
        {1, "plain", {"  plain"}},
        {1, ".dot", {".  dot"}},
        {1, "", {"  "}},
        {1, "!!x", {"  ", "!  x", "  "}},
        {3, "a\nb", {"      a", "      b"}},
        {0, "x", {"x"}},
    };
    for (Case const& c : cases)
    {
        gConsole.SetIndentLevel(c.level);
        Capture capture;
        gConsole.OutText(c.text);
        EXPECT_EQ(ConsoleLines(capture.Stop()), c.lines) << c.level << " " << c.text;
    }
    EXPECT_STREQ(gConsole.GetIndentText(), "  ");
    gConsole.SetIndentText("-");
    gConsole.SetIndentLevel(2);
    {
        Capture capture;
        gConsole.Out("!x");
        EXPECT_EQ(capture.Stop(), "!--x\n");
    }
    // Null brings back the default of two blanks. It also undoes the "-" for later tests, since
    // TearDown resets the level but not the indent text.
    gConsole.SetIndentText(nullptr);
    EXPECT_STREQ(gConsole.GetIndentText(), "  ");
    gConsole.SetIndentLevel(0);
    // At level 0 Unindent has no effect, so the level does not go negative and the following
    // Indent gives 1.
    gConsole.Unindent();
    EXPECT_EQ(gConsole.GetIndentLevel(), 0);
    gConsole.Indent();
    EXPECT_EQ(gConsole.GetIndentLevel(), 1);
}

TEST_F(ConsoleTest, OutTextNeverFormats)
{
    Capture capture;
    // The percent signs come through as they are; with a formatter, "%s" and "%n" would look for
    // arguments that do not exist. Markers still work in OutText, as the next call shows.
    gConsole.OutText("100%d %s %n");
    gConsole.OutText(String("!!kept"));
    EXPECT_EQ(ConsoleLines(capture.Stop()), (Strings{"100%d %s %n", "", "!kept", ""}));
}

TEST_F(ConsoleTest, OutPlainFramesAlarmsAndSkipsTheSink)
{
    std::string const banner(72, '*');
    gConsole.SetIndentLevel(0);
    {
        Capture capture;
        // Four exclamation marks in the text bring a frame: an empty line and 72 stars before it,
        // the stars and an empty line after it. The frame lines reach the sink but the text itself
        // does not, hence four entries there against five printed lines.
        gConsole.OutPlain("a !!!! b");
        EXPECT_EQ(ConsoleLines(capture.Stop()), (Strings{"", banner, "a !!!! b", banner, ""}));
        EXPECT_EQ(gSunk, (Strings{"", banner, banner, ""}));
    }
    {
        gConsole.SetIndentLevel(1);
        Capture capture;
        gConsole.OutPlain("!!x %d");  // no markers, no formatting; the indent goes first
        EXPECT_EQ(ConsoleLines(capture.Stop()), (Strings{"  !!x %d"}));
        EXPECT_TRUE(gSunk.empty());
    }
}

TEST_F(ConsoleTest, PrintingClearsNoOutput)
{
    gNoOutput = true;
    Capture capture;
    gConsole.Out("x");
    EXPECT_FALSE(gNoOutput);
    // Set again so that OutPlain is shown to clear the flag by itself.
    gNoOutput = true;
    gConsole.OutPlain("y");
    EXPECT_FALSE(gNoOutput);
}

namespace
{
std::vector<std::string> gBoxes;

// A platform whose message boxes are recorded.
class BoxRecorder : public EnginePlatformLink
{
public:
    int MessageBox(char const* title, char const* text, int kind) override
    {
        // Title, text and kind are joined into one string, so a single comparison covers the whole
        // call.
        gBoxes.push_back(std::string(title) + "|" + text + "|" + std::to_string(kind));
        return 1;
    }
};
BoxRecorder gBoxRecorder;

// A platform that resolves every prefixed path under "/r/".
class PrefixResolver : public EnginePlatformLink
{
public:
    String FixPath(char const* path) override { return FromStdString(std::string("/r/") + path); }
};
}  // namespace

TEST_F(ConsoleTest, AlertShowsABoxAndPrintsNothing)
{
    gBoxes.clear();
    InstallEnginePlatformLink(&gBoxRecorder);
    Capture capture;
    // The argument "100%s" must arrive unchanged, which shows that the finished text is not
    // formatted a second time.
    gConsole.Alert("lost %d of %s", 3, "100%s");
    EXPECT_EQ(capture.Stop(), "");
    EXPECT_TRUE(gSunk.empty());
    EXPECT_EQ(gBoxes, (Strings{"CONSOLE ALERT|lost 3 of 100%s|0"}));
}

// A fatal alert ends the process as a failure, never with the exit code of success.
TEST_F(ConsoleTest, XAlertEndsTheProcessAsAFailure)
{
    // The statement runs in a child process, so the link installed there does not reach this one.
    // If XAlert returned, _Exit(3) would end the child with 3 instead of the expected 1, and the
    // test would fail.
    EXPECT_EXIT(
        {
            InstallEnginePlatformLink(&gBoxRecorder);
            gConsole.XAlert("fatal %d", 7);
            std::_Exit(3);
        },
        testing::ExitedWithCode(1), "");
    // Without a platform the text goes to standard error.
    EXPECT_EXIT(
        {
            InstallEnginePlatformLink(nullptr);
            gConsole.XAlert("no box %d", 8);
            std::_Exit(3);
        },
        testing::ExitedWithCode(1), "CONSOLE ALERT: no box 8");
}

TEST_F(ConsoleTest, DisabledConsoleDoesNothing)
{
    gBoxes.clear();
    InstallEnginePlatformLink(&gBoxRecorder);
    gConsole.SetEnabled(false);
    // Still true at the end, which shows that a disabled console returns before it touches even
    // this flag.
    gNoOutput = true;
    Capture capture;
    gConsole.Out("!!x");
    gConsole.OutText("y");
    gConsole.OutPlain("a !!!! b");
    gConsole.Alert("z");
    gConsole.XAlert("still here");  // returns
    EXPECT_EQ(capture.Stop(), "");
    EXPECT_TRUE(gSunk.empty());
    EXPECT_TRUE(gBoxes.empty());
    EXPECT_TRUE(gNoOutput);
}

TEST_F(ConsoleTest, LinesOfDifferentThreadsNeverMix)
{
    Capture capture;
    gConsoleSink = nullptr;  // gSunk is for one thread; Stop restores the sink
    std::vector<std::thread> threads;
    // Four threads print 200 lines each, so 800 whole lines must arrive.
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) gConsole.Out("thread %d line %d of the test", t, i);
        });
    }
    for (std::thread& thread : threads) thread.join();
    Strings const lines = ConsoleLines(capture.Stop());
    ASSERT_EQ(lines.size(), 800u);
    std::vector<int> next(4, 0);
    for (std::string const& line : lines)
    {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d of the test", &t, &i), 2) << line;
        ASSERT_TRUE(t >= 0 && t < 4);
        // Lines of different threads may alternate freely, but within one thread the numbers must
        // run 0, 1, 2 and so on. A lost, repeated or swapped line breaks that run.
        EXPECT_EQ(i, next[t]++);  // each thread's lines in order
    }
}

TEST_F(ConsoleTest, MarkupErrorsGoThroughTheConsole)
{
    Capture capture;
    // The closing tag does not match the opening one, which makes ParseXML fail and report. The
    // text must reach both standard output and the sink, so it went through gConsole.
    String markup("<a></b>");
    String name, body;
    EXPECT_FALSE(markup.ParseXML(name, body));
    EXPECT_EQ(capture.Stop(), "PARSEXML Error: Too many closing tags found.\n");
    EXPECT_EQ(gSunk, (Strings{"PARSEXML Error: Too many closing tags found."}));
}

TEST(DiagnosticPaths, ResolveThroughThePlatform)
{
    InstallEnginePlatformLink(nullptr);
    // Without a platform nothing can resolve the prefix, so the result is empty; a path without a
    // prefix is returned unchanged.
    EXPECT_EQ(ResolveDiagnosticPath("sandbox://x.txt"), "");
    EXPECT_EQ(ResolveDiagnosticPath("/tmp/x.txt"), "/tmp/x.txt");
    PrefixResolver resolver;
    InstallEnginePlatformLink(&resolver);
    EXPECT_EQ(ResolveDiagnosticPath("sandbox://x.txt"), "/r/sandbox://x.txt");
    // The resolver is a local object and this test has no fixture to clean up, so the link must be
    // cleared before the resolver goes out of scope.
    InstallEnginePlatformLink(nullptr);
}
