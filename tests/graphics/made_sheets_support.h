// A fixture for the tests of the sheets the build made in its package folder: the sheets load
// through a recording graphics core, with "images://" pointing at the package's images. The
// tests skip when the sheets are not made yet.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>

#include "app/zarn_app.h"
#include "engine/zarn_math.h"
#include "graphics_recorder.h"
#include "platform/os_core.h"
#include "platform/os_paths.h"

namespace graphicstest
{

class MadeSheetsTest : public ::testing::Test
{
protected:
    // The build's package folder, where the sheets are made.
    static std::string PackageImages() { return std::string(BRINDLEMARK_PACKAGE_DIR) + "/images/"; }

    void SetUp() override
    {
        gMath.Go();
        OS_Core::InstallEngineLink();  // the engine's file calls reach the platform's files
        mApp = std::make_unique<App>();
        mPreviousGraphics = gGraphicsPtr;
        gGraphicsPtr = &mGraphics.g;
        mImages = PackageImages();
        if (access((mImages + "Play.bundle").c_str(), R_OK) != 0)
            GTEST_SKIP() << "the sheets are not made yet (build the game_data target)";
        Common::PushAlias("images://", mImages.c_str());
    }
    void TearDown() override
    {
        Common::PopAlias("images://");
        gGraphicsPtr = mPreviousGraphics;
    }

    std::unique_ptr<App> mApp;
    RecordedGraphics mGraphics;
    Graphics* mPreviousGraphics = nullptr;
    std::string mImages;  // PackageImages()
};

}  // namespace graphicstest
