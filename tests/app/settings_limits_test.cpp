// Settings files that are huge or damaged, on real files in a private home: many keys load in
// linear time, lines that cannot be settings are dropped with one console line and never
// written back, and a file past the size limit is read only up to it.
#include <gtest/gtest.h>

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
    EXPECT_EQ(FileText("sandbox://garbage.txt"),
              "Good=1\r\n// a comment stays\r\n//x=1\r\nAlso=4\r\n");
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
    EXPECT_EQ(settingstest::SaveText(store), "A=1\r\nb=3\r\nC=4\r\n");
}

}  // namespace
