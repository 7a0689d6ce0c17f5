// Trace file: every line rewrites the file, CR LF line ends, the default name
// and the final write. Files live in a temporary folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/zarn_trace.h"

namespace
{
namespace fs = std::filesystem;

std::string gRoot;

// Maps "sandbox://" into gRoot for the life of the object.
class TraceFolder
{
public:
    TraceFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "trace_test_XXXXXX").string();
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        gRoot = pattern;
        mSaved = gDiagnosticPathResolver;
        gDiagnosticPathResolver = [](char const* path)
        {
            std::string p(path);
            if (p.rfind("sandbox://", 0) != 0) return std::string();
            return gRoot + "/" + p.substr(10);
        };
    }
    ~TraceFolder()
    {
        gDiagnosticPathResolver = mSaved;
        std::error_code ignored;
        fs::remove_all(gRoot, ignored);
    }
    std::string File(char const* name) const
    {
        std::ifstream in(gRoot + "/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    DiagnosticPathResolver mSaved = nullptr;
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
    EXPECT_TRUE(fs::is_empty(gRoot));
}
