// The picture download tests' fixture: a private home, an application whose background objects
// the test updates, the HTTP layer, a loopback HTTP server and a PNG picture to serve.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/zarn_app.h"
#include "engine/zarn_files.h"
#include "engine/zarn_string_std.h"
#include "graphics/image_test_support.h"
#include "graphics/loopback_http.h"
#include "graphics/zarn_imagedownload.h"
#include "platform/os_http.h"
#include "platform/os_paths.h"

namespace downloadtest
{

class DownloadFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        images = imagetest::EnterImages();
        app = std::make_unique<App>();
        OS_Core::InstallEngineLink();
        Network_Core::Startup();
        gPendingImageDownloads = 0;
        SetWebImageByteLimit(32 * 1024 * 1024);
        ASSERT_TRUE(server.Start());
        png = MakePng(4, 3);
    }
    void TearDown() override
    {
        server.Stop();
        // Downloaders still waiting go with the application's background objects.
        app.reset();
        gPendingImageDownloads = 0;
        SetWebImageByteLimit(32 * 1024 * 1024);
    }

    // A PNG picture's bytes.
    std::string MakePng(int w, int h)
    {
        Image image;
        imagetest::Fill(image, w, h, 10, 20, 30, 255);
        image.ExportPNG(String("images://served"));
        return imagetest::ReadBytes(images + "served.png");
    }
    void Serve(std::string const& path, std::string const& body, int status = 200)
    {
        LoopbackHttp::Route route;
        route.status = status;
        route.body = body;
        server.Set(path, route);
    }
    String Url(std::string const& path) { return FromStdString(server.Url(path)); }

    // One update of the background objects, as the loop runs it.
    void Step()
    {
        app->mUpdateCount++;
        app->mBackgroundObjects.Update();
    }
    // Updates until the test holds (a safety limit of a minute, never a speed goal).
    bool StepUntil(std::function<bool()> const& test)
    {
        auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end)
        {
            Step();
            if (test()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return test();
    }
    // The folder behind "cache://".
    std::string CacheFolder() { return Common::FixPath("cache://").c(); }

    std::string images;
    std::unique_ptr<App> app;
    LoopbackHttp server;
    std::string png;
};

}  // namespace downloadtest
