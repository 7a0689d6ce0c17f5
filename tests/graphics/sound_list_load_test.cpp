// The sound list loaded from the sound files the build made, on the sound core's loopback
// device: every effect, loop and music stream loads and sounds, and the list's Stop silences
// what plays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/zarn_app.h"
#include "app/zarn_assetloader.h"
#include "app/zarn_audio.h"
#include "graphics/zarn_bundle_sounds.h"
#include "platform/os_core.h"
#include "platform/os_sound.h"
#include "platform/platform_test_home.h"

namespace
{

class SoundListLoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testhome::Enter();
        unsetenv("QJT_NOAUDIO");
        ASSERT_TRUE(Sound_Core::StartupLoopback(44100));
        OS_Core::GetPackageFolder(savedPackage);
        OS_Core::SetPackageFolder(BRINDLEMARK_PACKAGE_DIR);
        app.mAssetLoader = &loader;
    }
    void TearDown() override
    {
        app.mAssetLoader = nullptr;
        OS_Core::SetPackageFolder(savedPackage);
        Sound_Core::Shutdown();
    }

    // Queues the list and loads every queued asset as the asset loader's workers do.
    void LoadAll(Bundle_Sounds& list)
    {
        list.Load(String("Loading sounds..."));
        for (auto const& asset : loader.mAssets)
        {
            switch (asset->mKind)
            {
            case AssetLoader::kSound:
                static_cast<Sound*>(asset->mTarget)->Load(asset->mName, 10);
                break;
            case AssetLoader::kStream:
                static_cast<SoundStream*>(asset->mTarget)->Load(asset->mName);
                break;
            case AssetLoader::kLoop:
                static_cast<SoundLoop*>(asset->mTarget)->Load(asset->mName);
                break;
            default: FAIL() << "unexpected asset kind " << int(asset->mKind);
            }
        }
    }

    // The loudest sample of the next tenth of a second of the mix.
    float Loudness()
    {
        std::vector<float> out(4410 * 2);
        Sound_Core::RenderLoopback(out.data(), 4410);
        float high = 0.0f;
        for (float s : out) high = std::max(high, std::fabs(s));
        return high;
    }

    char savedPackage[2048] = {};
    App app;
    AssetLoader loader;
    Audio audio;
};

}  // namespace

TEST_F(SoundListLoad, EveryEffectLoopAndStreamLoads)
{
    Bundle_Sounds list;
    LoadAll(list);
    ASSERT_EQ(list.mSoundList.GetCount(), 57);
    for (int i = 0; i < list.mSoundList.GetCount(); i++)
        EXPECT_NE(static_cast<Sound*>(list.mSoundList.Get(i))->mSound, 0u) << i;
    for (SoundLoop* loop : {&list.mLoopHiss, &list.mLoopReportAbuse, &list.mLoopThrob})
        EXPECT_NE(loop->mVoice, nullptr);
    // The music streams the music maker made: each loads and sounds once the audio thread has
    // queued its first buffers; stopped, they play nothing.
    for (SoundStream* stream :
         {&list.mMusicEraser, &list.mMusicGameplay1, &list.mMusicGameplay2, &list.mMusicGameplay3,
          &list.mMusicTitle, &list.mMusicYouCanLevelUp})
    {
        EXPECT_NE(stream->mVoice, 0);
        stream->Play(1.0f);
        Sound_Core::WaitForAudioThread(2);
        EXPECT_GT(Loudness(), 0.05f);
        stream->Stop();
    }
    EXPECT_EQ(Loudness(), 0.0f);
}

TEST_F(SoundListLoad, PlayedEffectsAndLoopsSoundAndStopSilencesThem)
{
    Bundle_Sounds list;
    LoadAll(list);
    list.mSndExplodeCrate.Play(1.0f);
    list.mLoopThrob.Go();
    EXPECT_GT(Loudness(), 0.05f);
    list.Stop();
    EXPECT_EQ(Loudness(), 0.0f);
}
