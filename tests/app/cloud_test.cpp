// Cloud keys through the conversion table, and the backup and restore steps over the fake
// cloud store.
#include <gtest/gtest.h>

#include "app/zarn_app.h"
#include "app/zarn_cloud.h"
#include "engine/zarn_files.h"
#include "engine/zarn_iobuffer.h"
#include "platform/os_core.h"
#include "platform/platform_test_home.h"

namespace
{

// The conversion table is not part of the fixture, so it is set again before and after each test;
// otherwise the specs one test installs would decide the keys of the next.
class CloudKeyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testhome::Enter();
        app = std::make_unique<App>();
        SetCloudConversions(String(""));
    }
    void TearDown() override
    {
        SetCloudConversions(String(""));
        app.reset();
    }
    std::unique_ptr<App> app;
};

TEST_F(CloudKeyTest, TheDefaultTable)
{
    // The prefix is matched without regard to case and replaced by a slash, and backslashes become
    // slashes, while the rest keeps its case. A name no entry matches comes back unchanged.
    struct Case
    {
        char const* name;
        char const* key;
    } const cases[] = {
        {"sandbox://settings.txt", "/settings.txt"},
        {"SANDBOX://settings.txt", "/settings.txt"},
        {"sandbox://EXTRALEVELS64\\Castle.zibble", "/EXTRALEVELS64/Castle.zibble"},
        {"cloud://notes.txt", "cloud://notes.txt"},
    };
    for (Case const& c : cases)
    {
        EXPECT_STREQ(CloudKeyOfFilename(String(c.name)).c(), c.key) << c.name;
        // The engine's derivation goes through the application's link.
        EXPECT_STREQ(FilenameToCloudKey(String(c.name)).c(), c.key) << c.name;
    }
}

TEST_F(CloudKeyTest, ConversionSpecs)
{
    // A spec is a list of from=>to pairs separated by semicolons, and it is also read backwards to
    // turn a key into a filename.
    SetCloudConversions(String("sandbox://=>/s/;cloud://=>/c/"));
    EXPECT_STREQ(CloudKeyOfFilename(String("sandbox://a.txt")).c(), "/s/a.txt");
    EXPECT_STREQ(CloudKeyOfFilename(String("cloud://b.txt")).c(), "/c/b.txt");
    EXPECT_STREQ(FilenameOfCloudKey(String("/c/b.txt")).c(), "cloud://b.txt");
    // An empty entry ends the list, so the cloud pair after the double semicolon has no effect.
    SetCloudConversions(String("sandbox://=>/s/;;cloud://=>/c/"));
    EXPECT_STREQ(CloudKeyOfFilename(String("cloud://b.txt")).c(), "cloud://b.txt");
    // An entry without an arrow converts nothing.
    SetCloudConversions(String("sandbox://"));
    EXPECT_STREQ(CloudKeyOfFilename(String("sandbox://x")).c(), "sandbox://x");
}

TEST_F(CloudKeyTest, BackupStepsSkipNoCloudFilesAndDeleteRecords)
{
    CloudStepProcessor processor(CloudBackupStep);
    IOBuffer data;
    data.WriteLine("hello");
    // Two records are stored so that the deletion can be seen to take one and spare the other.
    data.CloudSave(String("/old.txt"), true);
    data.CloudSave(String("/keep.txt"), true);
    // A leading minus marks a key whose cloud record is to be deleted, not a file to back up.
    CloudBackupStep(processor, String("-/old.txt"));
    CloudBackupStep(processor, String("sandbox://x.nocloud.txt"));
    Array<String> records;
    IOBuffer::EnumCloud(records);
    bool oldThere = false;
    bool keepThere = false;
    for (int i = 0; i < records.Size(); i++)
    {
        // Searching for part of the name keeps the check independent of the exact form in which
        // the store lists its keys.
        std::string name = records[i].c();
        oldThere = oldThere || name.find("old") != std::string::npos;
        keepThere = keepThere || name.find("keep") != std::string::npos;
    }
    EXPECT_FALSE(oldThere);
    EXPECT_TRUE(keepThere);
}

}  // namespace
