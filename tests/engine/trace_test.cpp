// Trace file: every line rewrites the file through IOBuffer::CommitFile, CR LF line ends,
// the default name, the final write and the cloud copy. Files live in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/zarn_cloudqueue.h"
#include "engine/zarn_trace.h"
#include "engine_links_support.h"

namespace
{
namespace fs = std::filesystem;

std::string gRoot;

// Maps "sandbox://" into a private folder for the life of the object.
class TraceFolder
{
public:
    TraceFolder() : mInstalled(&mLink) { gRoot = mLink.Root() + "/sandbox"; }
    std::string File(char const* name) const
    {
        return mLink.Contents((std::string("sandbox://") + name).c_str());
    }

private:
    enginetest::FolderPlatformLink mLink;
    enginetest::ScopedPlatformLink mInstalled;
};

// An application with the "AutoCloud" setting on and a cloud store.
class AutoCloudApp : public EngineAppLink
{
public:
    bool Exists() override { return true; }
    bool AutoCloud() override { return true; }
    bool HasCloud() override { return true; }
};
}  // namespace

TEST(Tracer, EachLineRewritesTheDefaultFile)
{
    TraceFolder folder;
    Tracer tracer;
    EXPECT_EQ(tracer.GetFileName().Len(), 0);
    tracer.Out("x=%d", 5);
    EXPECT_STREQ(tracer.GetFileName().c(), "sandbox://trace.txt");
    EXPECT_EQ(folder.File("trace.txt"), "x=5\r\n");
    tracer.Out("%s and %.2f", "100%d", 2.5);
    EXPECT_EQ(folder.File("trace.txt"), "x=5\r\n100%d and 2.50\r\n");
    tracer.OutText("plain %s");
    EXPECT_EQ(folder.File("trace.txt"), "x=5\r\n100%d and 2.50\r\nplain %s\r\n");
    EXPECT_FALSE(fs::exists(gRoot + "/trace.txt.tmp"));
}

TEST(Tracer, OwnerChosenFileAndFinalWrite)
{
    TraceFolder folder;
    {
        Tracer tracer;
        tracer.SetFileName("sandbox://diag/run.txt");  // missing folders are made
        tracer.Out("%s", std::string(3000, 'q').c_str());
        EXPECT_EQ(folder.File("diag/run.txt"), std::string(2047, 'q') + "\r\n");
        fs::remove(gRoot + "/diag/run.txt");
    }
    // The destructor wrote the file once more.
    EXPECT_EQ(folder.File("diag/run.txt"), std::string(2047, 'q') + "\r\n");
}

TEST(Tracer, UnwritableFileKeepsTracingInMemory)
{
    TraceFolder folder;
    fs::create_directories(gRoot + "/busy.txt/inside");  // a folder where the file should be
    Tracer tracer;
    tracer.SetFileName("sandbox://busy.txt");
    tracer.Out("one");
    tracer.Out("two");
    EXPECT_EQ(std::string(tracer.GetBuffer().GetData(), tracer.GetBuffer().GetLength()),
              "one\r\ntwo\r\n");
    EXPECT_TRUE(fs::is_directory(gRoot + "/busy.txt"));
    EXPECT_FALSE(fs::exists(gRoot + "/busy.txt.tmp"));
}

TEST(Tracer, UnusedTracerWritesNothing)
{
    TraceFolder folder;
    {
        Tracer tracer;
    }
    EXPECT_FALSE(fs::exists(gRoot));
}

TEST(Tracer, WithAutoCloudTheTraceIsQueuedForTheCloudStore)
{
    TraceFolder folder;
    AutoCloudApp app;
    enginetest::ScopedAppLink installed(&app);
    CloudQueue::Enable();
    {
        Tracer tracer;
        tracer.Out("x=%d", 5);
        EXPECT_EQ(folder.File("trace.txt"), "x=5\r\n");
        CloudQueue::CloudQueue* queue = CloudQueue::Queued();
        ASSERT_NE(queue, nullptr);
        ASSERT_EQ(queue->GetEntryCount(), 1);
        EXPECT_STREQ(queue->GetEntry(0)->key.c(), "sandbox://trace.txt");
        IOBuffer& queued = queue->GetEntry(0)->data;
        EXPECT_EQ(std::string(queued.GetData(), queued.GetLength()), "x=5\r\n");
    }
    CloudQueue::Kill();
    CloudQueue::Disable();
}
