// Test helpers for the application object: a fixture that builds a MyApp in a private home (no
// credential service, no fast mode or notch from the environment) and draws through a
// recording graphics core instead of the platform's.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "graphics/graphics_recorder.h"
#include "shell/zarn_myapp.h"

class ShellAppTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The application's settings store.
    Settings& Store() { return app->mSettingsStore; }

    std::unique_ptr<MyApp> app;
    std::unique_ptr<RecordedGraphics> recorded;
    Graphics* installed = nullptr;
    char savedPackage[2048] = {};
};
