// Test helpers for the audio service: the sound core on the loopback device, an application at
// the game's 50 updates per second, sound files written into the test's home folder, and the
// mixed output measured.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/zarn_audio.h"
#include "app_test_support.h"
#include "platform/os_sound.h"
#include "platform/platform_test_home.h"
#include "platform/sound_test_wav.h"
#include "platform/sound_test_loopback.h"

namespace audiotest
{

constexpr int kRate = 44100;

class AudioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = testhome::Enter();
        unsetenv("QJT_NOAUDIO");
        ASSERT_TRUE(Sound_Core::StartupLoopback(kRate));
        app = std::make_unique<apptest::TestApp>();
        app->mUpdatesPerSecond = 50.0f;
        // The store lives in memory; the base link keeps the application's loads and saves off
        // the disk.
        app->SetSettingsLink(&settings);
        audio = std::make_unique<Audio>();
    }
    void TearDown() override
    {
        audio.reset();
        app.reset();
        Sound_Core::Shutdown();
        unsetenv("QJT_NOAUDIO");
    }

    // A file in the test's home folder; the path without the extension is returned by Name.
    std::string Write(std::string const& file, std::string const& bytes)
    {
        std::string path = home + "/" + file;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string Name(std::string const& stem) { return home + "/" + stem; }

    // A mono file of one constant value.
    std::string WriteConstant(std::string const& file, int frames, int16_t value = 16384)
    {
        return Write(file, soundtest::ConstantWav(frames, value, kRate));
    }

    // A mono sine.
    std::string WriteSine(std::string const& file, double hz, int frames)
    {
        std::vector<int16_t> samples(static_cast<size_t>(frames));
        for (int i = 0; i < frames; i++)
            samples[static_cast<size_t>(i)] =
                static_cast<int16_t>(12000.0 * std::sin(2.0 * M_PI * hz * i / kRate));
        return Write(file, soundtest::MakeWav(samples, 1, kRate));
    }

    // The left channel of the next frames; the audio thread refills the queues in between.
    static std::vector<float> Render(int frames) { return soundtest::RenderLeft(frames); }

    // Mean absolute level of a short stretch rendered now.
    static float Level(int frames = 1024)
    {
        std::vector<float> v = Render(frames);
        double sum = 0;
        for (size_t i = v.size() / 2; i < v.size(); i++) sum += std::fabs(v[i]);
        return static_cast<float>(sum / static_cast<double>(v.size() - v.size() / 2));
    }

    static double Frequency(std::vector<float> const& v, size_t from, size_t to)
    {
        int crossings = 0;
        for (size_t i = from + 1; i < to; i++)
            if ((v[i - 1] < 0.0f) != (v[i] < 0.0f)) crossings++;
        return crossings / 2.0 / (static_cast<double>(to - from) / kRate);
    }

    // Runs the audio service's update n times.
    void Updates(int n)
    {
        for (int i = 0; i < n; i++)
        {
            audio->Update();
            app->mUpdateCount++;
        }
    }

    std::string home;
    AppSettingsLink settings;
    std::unique_ptr<apptest::TestApp> app;
    std::unique_ptr<Audio> audio;
};

}  // namespace audiotest
