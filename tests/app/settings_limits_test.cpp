// Settings files that are huge or damaged, on real files in a private home: many keys load in
// linear time, lines that cannot be settings are dropped with one console line and never
// written back, a file past the size limit is read only up to it, and the file the store writes
// is never one the reader would cut: the program's keys come first.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/settings_test_support.h"
#include "app/zarn_app.h"
#include "app/zarn_services.h"
#include "app/zarn_settings.h"
#include "platform/platform_test_home.h"

namespace
{

using settingstest::ConsoleLines;
using settingstest::FileText;

class SettingsLimitsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testhome::Enter();
        settingstest::CaptureConsole();
    }
    void TearDown() override { settingstest::ReleaseConsole(); }

    // Writes the bytes to the file behind the program path.
    static void WriteFile(char const* path, std::string const& bytes)
    {
        std::string real = ResolvePath(String(path)).c();
        ASSERT_FALSE(real.empty());
        std::filesystem::create_directories(std::filesystem::path(real).parent_path());
        std::ofstream out(real, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << real;
    }

    // The console lines that mention the file.
    static int LinesNaming(std::string const& path)
    {
        int n = 0;
        for (std::string const& line : ConsoleLines())
            if (line.find(path) != std::string::npos) n++;
        return n;
    }

    App app;
};

TEST_F(SettingsLimitsTest, AHundredThousandKeysLoad)
{
    // A quadratic lookup makes this load take about a minute; the index keeps it well under
    // a second (bench_app_settings measures it).
    std::string text;
    for (int i = 0; i < 100000; i++)
        text += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    WriteFile("sandbox://many.txt", text);
    Settings store;
    store.Load(String("sandbox://many.txt"));
    ASSERT_EQ(store.mEntries.GetCount(), 100000);
    EXPECT_EQ(store.GetInt("key0", -1), 0);
    EXPECT_EQ(store.GetInt("KEY99999", -1), 99999);
    EXPECT_EQ(store.GetInt("Key100000", -1), -1);
    store.SetInt("key50000", 7);  // an existing key stays in its place
    store.SetInt("Fresh", 8);     // a new one is appended
    EXPECT_EQ(store.mEntries.GetCount(), 100001);
    EXPECT_EQ(store.mEntries[50000]->mValue, "7");
    EXPECT_EQ(store.GetInt("fresh", -1), 8);
    EXPECT_TRUE(ConsoleLines().empty());
}

TEST_F(SettingsLimitsTest, LinesThatCannotBeSettingsAreDroppedAndNeverWrittenBack)
{
    std::string text = "Good=1\r\n";
    text += "// a comment stays\r\n";
    text += "//x=1\r\n";
    text += "Bell\x07Key=2\r\n";                                           // a control byte
    text += std::string("Zero") + '\0' + "Key=3\r\n";                      // a zero byte
    text += "=no key\r\n";                                                 // no key
    text += "Long=" + std::string(Settings::kMaxLineBytes, 'a') + "\r\n";  // too long
    text += "Esc=\x1b[31m\r\n";                                            // an escape sequence
    text += "Also=4\r\n";
    WriteFile("sandbox://garbage.txt", text);

    Settings store;
    store.Load(String("sandbox://garbage.txt"));
    EXPECT_EQ(LinesNaming("sandbox://garbage.txt"), 1);
    ASSERT_EQ(ConsoleLines().size(), 1u);
    EXPECT_NE(ConsoleLines()[0].find("5 line(s)"), std::string::npos) << ConsoleLines()[0];
    EXPECT_EQ(store.mEntries.GetCount(), 4);
    EXPECT_EQ(store.GetInt("Good", 0), 1);
    EXPECT_EQ(store.GetInt("Also", 0), 4);

    ASSERT_TRUE(store.Save(String("")));
    EXPECT_EQ(FileText("sandbox://garbage.txt"), "Good=1\n// a comment stays\n//x=1\nAlso=4\n");
    // The clean file loads without a word.
    ConsoleLines().clear();
    Settings again;
    again.Load(String("sandbox://garbage.txt"));
    EXPECT_TRUE(ConsoleLines().empty());
    EXPECT_EQ(again.mEntries.GetCount(), 4);
}

TEST_F(SettingsLimitsTest, AFilePastTheLimitIsReadOnlyUpToIt)
{
    struct Case
    {
        char const* name;
        std::string text;
    };
    std::string lines;
    for (int i = 0; static_cast<int>(lines.size()) < Settings::kMaxFileBytes + 4096; i++)
        lines += "K" + std::to_string(i) + "=" + std::string(40, 'v') + "\r\n";
    lines += "Beyond=1\r\n";
    Case const cases[] = {
        // Lines past the limit are not read; the one that straddles it is dropped.
        {"sandbox://big.txt", lines},
        // One line of 10 MB is no setting.
        {"sandbox://line.txt", "A=1\r\nHuge=" + std::string(10 << 20, 'x') + "\r\n"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        ConsoleLines().clear();
        WriteFile(c.name, c.text);
        Settings store;
        store.Load(String(c.name));
        // Every line that ends within the limit is kept.
        int kept = 0;
        for (size_t end = c.text.find("\r\n");
             end != std::string::npos && end + 2 <= Settings::kMaxFileBytes;
             end = c.text.find("\r\n", end + 2))
            kept++;
        EXPECT_EQ(store.mEntries.GetCount(), kept);
        EXPECT_EQ(LinesNaming(c.name), 1);
        EXPECT_FALSE(store.Exists("Beyond"));
        EXPECT_FALSE(store.Exists("Huge"));
        ASSERT_TRUE(store.Save(String("")));
        std::string saved = FileText(c.name);
        EXPECT_LE(saved.size(), static_cast<size_t>(Settings::kMaxFileBytes));
        EXPECT_EQ(saved.find("Beyond"), std::string::npos);
        EXPECT_EQ(saved.find("Huge"), std::string::npos);
    }
}

TEST_F(SettingsLimitsTest, TheWrittenFileIsNeverCutAndTheProgramsKeysComeFirst)
{
    struct Case
    {
        char const* name;
        int foreignBytes;  // short LF lines the program never asks for
        bool leftOut;      // some of them are left out of the written file
    };
    Case const cases[] = {
        {"sandbox://under.txt", Settings::kMaxFileBytes - 64, false},
        {"sandbox://full.txt", Settings::kMaxFileBytes - 32, true},
        {"sandbox://over.txt", Settings::kMaxFileBytes + 64, true},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string text;
        for (int i = 0; static_cast<int>(text.size()) < c.foreignBytes - 40; i++)
            text += "Other." + std::to_string(i) + "=v\n";
        text += "Pad=" + std::string(c.foreignBytes - text.size() - 5, 'p') + "\n";
        // The game's own keys at the end, where the writer used to leave them.
        text += "WIN_3=true\nHilite_Level=7\n";
        WriteFile(c.name, text);
        ConsoleLines().clear();
        {
            Settings store;
            store.Load(String(c.name));
            store.GetBool("WIN_3", false);
            store.GetInt("Hilite_Level", 0);
            store.SetBool("WIN_3", true);
            store.SetInt("Hilite_Level", 7);
            store.SetInt("Game.Startups", 2);
            ConsoleLines().clear();
            ASSERT_TRUE(store.Save(String("")));
            EXPECT_EQ(LinesNaming(c.name), c.leftOut ? 1 : 0);
        }
        std::string saved = FileText(c.name);
        EXPECT_LE(saved.size(), static_cast<size_t>(Settings::kMaxFileBytes));
        EXPECT_EQ(saved.find('\r'), std::string::npos) << "lines end in LF";
        std::string const head = "WIN_3=true\nHilite_Level=7\nGame.Startups=2\nOther.0=v\n";
        EXPECT_EQ(saved.substr(0, head.size()), head);
        // Read back whole, with every key the program wrote.
        ConsoleLines().clear();
        Settings again;
        again.Load(String(c.name));
        EXPECT_EQ(LinesNaming(c.name), 0);
        EXPECT_TRUE(again.GetBool("WIN_3", false));
        EXPECT_EQ(again.GetInt("Hilite_Level", 0), 7);
        EXPECT_EQ(again.GetInt("Game.Startups", 0), 2);
        EXPECT_TRUE(again.Exists("Other.0"));
        // Saved again, it stays the same.
        ASSERT_TRUE(again.Save(String("")));
        EXPECT_EQ(FileText(c.name), saved);
    }
}

TEST_F(SettingsLimitsTest, AValueThatDoesNotParseKeepsTheDefaultAndIsNamed)
{
    // clang-format off
    struct Case
    {
        char const* line;
        char const* type;  // "int", "float" or "char"
        double expected;   // with the default 5
        bool named;        // the console names the line
    } const cases[] = {
        {"Audio.SoundVolume=banana", "float", 5,    true},
        {"v=0.25",                   "float", 0.25, false},
        {"v= -1.5e2 ",               "float", -150, false},
        {"v=1.5.2",                  "float", 5,    true},
        {"v=.",                      "float", 5,    true},
        {"v=",                       "float", 0,    false},
        {"v=42",                     "int",   42,   false},
        {"v= -8 ",                   "int",   -8,   false},
        {"v=x12",                    "int",   5,    true},
        {"v=12abc",                  "int",   5,    true},
        {"v=1.5",                    "int",   5,    true},
        {"v=",                       "int",   0,    false},
        {"v=65",                     "char",  65,   false},
        {"v=A",                      "char",  5,    true},
    };
    // clang-format on
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.line);
        Settings store;
        settingstest::LoadText(store, std::string(c.line) + "\n");
        std::string key(c.line, std::strchr(c.line, '=') - c.line);
        ConsoleLines().clear();
        double got = 0;
        if (std::strcmp(c.type, "float") == 0) got = store.GetFloat(String(key.c_str()), 5.0f);
        if (std::strcmp(c.type, "int") == 0) got = store.GetInt(String(key.c_str()), 5);
        if (std::strcmp(c.type, "char") == 0) got = store.GetChar(String(key.c_str()), 5);
        EXPECT_EQ(got, c.expected);
        bool named = false;
        for (std::string const& line : ConsoleLines())
            if (line.find(std::string("\"") + c.line + "\"") != std::string::npos) named = true;
        EXPECT_EQ(named, c.named);
    }
}

TEST_F(SettingsLimitsTest, LookupsStayRightAfterEntriesAreRemoved)
{
    // Registering a secret takes its entry out of the list; keys after it must still be found.
    Settings store;
    settingstest::LoadText(store, "A=1\r\nGame.Token=abc\r\nB=2\r\nb=3\r\n");
    String token;
    store.RegisterSecret("Game.Token", token, String(""));
    EXPECT_EQ(token, "abc");
    EXPECT_EQ(store.mEntries.GetCount(), 2);
    EXPECT_EQ(store.GetInt("a", 0), 1);
    EXPECT_EQ(store.GetInt("B", 0), 3);  // the later value at the earlier place
    store.SetInt("C", 4);
    EXPECT_EQ(store.GetInt("c", 0), 4);
    EXPECT_FALSE(store.Exists("Game.Token"));
    EXPECT_EQ(settingstest::SaveText(store), "A=1\nb=3\nC=4\n");
}

}  // namespace
