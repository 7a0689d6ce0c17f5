// The asset loader: stages, workers, the sweep, progress, the main-thread hand-off, reload mode
// and completion, with targets whose loads the tests script.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/internal/app_state.h"
#include "app/zarn_assetloader.h"
#include "app_test_support.h"
#include "loading_app_support.h"

namespace
{

using apptest::Log;
using apptest::Note;

// A scripted target: the test's own record of loads, with an optional gate that holds the load
// until opened.
struct FakeTarget
{
    std::atomic<int> loads{0};
    std::atomic<bool> loaded{false};
    std::atomic<bool> gate{true};
    std::atomic<long long> finishedAt{0};
    std::atomic<bool> started{false};
};

std::atomic<long long> gClock{0};

bool FakeIsLoaded(void* target)
{
    return static_cast<FakeTarget*>(target)->loaded;
}

void FakeLoad(void* target)
{
    auto* t = static_cast<FakeTarget*>(target);
    t->started = true;
    while (!t->gate) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    t->loads++;
    t->loaded = true;
    t->finishedAt = ++gClock;
}

// Bundles, sounds, streams and loops all load as fake targets here; other kinds go to the
// real link.
class ScriptedKindsLink : public AssetLoaderLink
{
public:
    static bool Scripted(int kind) { return kind >= 1 && kind <= 4; }
    bool IsAssetLoaded(int kind, void* target) override
    {
        return Scripted(kind) ? FakeIsLoaded(target) : AssetLoaderLink::IsAssetLoaded(kind, target);
    }
    void LoadAsset(int kind, void* target, String name) override
    {
        if (Scripted(kind))
            FakeLoad(target);
        else
            AssetLoaderLink::LoadAsset(kind, target, name);
    }
};

class LoaderApp : public apptest::LoadingApp<apptest::TestApp>
{
public:
    LoaderApp() { SetLoaderLink(&link); }
    // The background load thread started at completion must finish before the app goes.
    ~LoaderApp() override { FinishLoading(); }
    AssetLoader* Loader() { return static_cast<AssetLoader*>(mAssetLoader); }
    void Load() override
    {
        if (queue) queue(*Loader());
    }
    void DrawLoadingScreen(int stage) override { Note("screen " + std::to_string(stage)); }
    void LoadComplete() override { Note("complete"); }
    void CustomLoad(String name) override
    {
        std::lock_guard<std::mutex> lock(customMutex);
        custom.push_back(std::string(name.c()) +
                         (std::this_thread::get_id() == mainThread ? " main" : " worker"));
    }

    ScriptedKindsLink link;
    std::function<void(AssetLoader&)> queue;
    std::mutex customMutex;
    std::vector<std::string> custom;
    std::thread::id mainThread = std::this_thread::get_id();
};

class AssetLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override { testhome::Enter(); }
};

TEST_F(AssetLoaderTest, NothingQueuedCompletesWithinAFewUpdates)
{
    LoaderApp app;
    app.Go(false);
    ASSERT_NE(app.Loader(), nullptr);
    AssetLoader* loader = app.Loader();
    EXPECT_EQ(gLoader.load(), nullptr);  // hooked when it starts
    app.ThrottleUpdate();                // Initialize, then the first sweep
    EXPECT_EQ(loader->mTotal, 1.0f);     // only the closing null asset
    ASSERT_TRUE(app.RunUntilComplete());
    EXPECT_EQ(app.mAssetLoader, nullptr);
    EXPECT_TRUE(loader->IsKilled());
    EXPECT_EQ(Log(), (std::vector<std::string>{"screen 2", "complete"}));
    EXPECT_EQ(app.GetLoadComplete(), 1.0f);
}

TEST_F(AssetLoaderTest, EverythingLoadsAndTheLastStageIsTheNullAsset)
{
    LoaderApp app;
    FakeTarget a, b, c;
    app.queue = [&](AssetLoader& l) {
        l.Add(reinterpret_cast<Sound*>(&a), String("sounds://a"))->mStatus =
            String("Loading sounds...");
        l.Add(reinterpret_cast<SoundStream*>(&b), String("music://b"));
        l.Add(reinterpret_cast<SpriteBundle*>(&c));
    };
    app.Go(false);
    AssetLoader* loader = app.Loader();
    EXPECT_EQ(loader->mAssets.size(), 3u);
    ASSERT_TRUE(app.RunUntilComplete());
    EXPECT_EQ(a.loads, 1);
    EXPECT_EQ(b.loads, 1);
    EXPECT_EQ(c.loads, 1);
}

TEST_F(AssetLoaderTest, AssetsAfterABarrierWaitForEverythingBefore)
{
    LoaderApp app;
    FakeTarget first, second, after;
    first.gate = false;
    app.queue = [&](AssetLoader& l) {
        l.Add(reinterpret_cast<Sound*>(&first), String("a"));
        l.Add(reinterpret_cast<Sound*>(&second), String("b"));
        AssetLoader::Asset* barrier = l.AddNull();
        EXPECT_EQ(barrier->mOrder, 1);
        AssetLoader::Asset* late = l.Add(reinterpret_cast<Sound*>(&after), String("c"));
        EXPECT_EQ(late->mOrder, 2);
    };
    app.Go(false);
    // Update until the held asset has started and its stage-mate has loaded; the generous
    // limit only guards against a hang, however slow the machine.
    auto const limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((!first.started || second.loads == 0) && std::chrono::steady_clock::now() < limit)
    {
        app.ThrottleUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A few more sweeps: the barrier must still hold the late asset back.
    for (int i = 0; i < 20; ++i) app.ThrottleUpdate();
    EXPECT_TRUE(first.started);
    EXPECT_EQ(second.loads, 1);  // same stage as the held one: runs at once
    EXPECT_EQ(after.loads, 0);   // waits for the held one
    EXPECT_EQ(app.Loader()->GetStage(), 0u);
    first.gate = true;
    ASSERT_TRUE(app.RunUntilComplete());
    EXPECT_EQ(after.loads, 1);
    EXPECT_LT(first.finishedAt.load(), after.finishedAt.load());
}

TEST_F(AssetLoaderTest, ProgressFollowsTheListedCount)
{
    LoaderApp app;
    std::vector<FakeTarget> targets(25);
    for (auto& t : targets) t.gate = false;
    app.queue = [&](AssetLoader& l) {
        for (auto& t : targets) l.Add(reinterpret_cast<Sound*>(&t), String("s"));
    };
    app.Go(false);
    AssetLoader* loader = app.Loader();
    app.ThrottleUpdate();
    EXPECT_EQ(loader->mTotal, 26.0f);
    EXPECT_FLOAT_EQ(app.GetLoadComplete(), 1.0f - 16.0f / 26.0f);

    // Release assets one by one; the bar fills as the sweep takes them out.
    for (int released = 0; released < 25; ++released)
    {
        targets[static_cast<size_t>(released)].gate = true;
        while (targets[static_cast<size_t>(released)].loads == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        app.ThrottleUpdate();
        int n = loader->GetListLength();
        float expected = n > 9 ? 1.0f - static_cast<float>(n - 10) / 26.0f : 1.0f;
        EXPECT_FLOAT_EQ(loader->GetLoadComplete(), expected) << n;
        if (n <= 10)
        {
            EXPECT_EQ(loader->GetLoadComplete(), 1.0f);
        }
    }
    ASSERT_TRUE(app.RunUntilComplete());
}

TEST_F(AssetLoaderTest, DrawPhaseIsOneThenZeroThenTwoAtCompletion)
{
    LoaderApp app;
    FakeTarget held;
    held.gate = false;
    app.queue = [&](AssetLoader& l) { l.Add(reinterpret_cast<Sound*>(&held), String("s")); };
    app.Go(false);
    app.ThrottleUpdate();
    app.Loader()->Draw();
    app.Loader()->Draw();
    app.Loader()->Draw();
    held.gate = true;
    ASSERT_TRUE(app.RunUntilComplete());
    EXPECT_EQ(Log(), (std::vector<std::string>{"screen 1", "screen 0", "screen 0", "screen 2",
                                               "complete"}));
}

TEST_F(AssetLoaderTest, ReloadModeSkipsTargetsInMemoryButCountsThemDone)
{
    LoaderApp app;
    FakeTarget inMemory, missing;
    inMemory.loaded = true;
    app.queue = [&](AssetLoader& l) {
        l.Add(reinterpret_cast<Sound*>(&inMemory), String("a"));
        l.Add(reinterpret_cast<Sound*>(&missing), String("b"));
    };
    app.Go(false);
    app.Loader()->mReloadMode = true;
    ASSERT_TRUE(app.RunUntilComplete());
    EXPECT_EQ(inMemory.loads, 0);
    EXPECT_EQ(missing.loads, 1);
}

TEST_F(AssetLoaderTest, CustomLoadsRunOnTheMainThreadUnlessThreaded)
{
    LoaderApp app;
    app.queue = [&](AssetLoader& l) {
        AssetLoader::Asset* onMain = l.AddNull();
        onMain->mKind = AssetLoader::kCustom;
        onMain->mName = String("main-load");
        onMain->mOrder = 0;
        AssetLoader::Asset* threaded = l.AddNull();
        threaded->mKind = AssetLoader::kCustom;
        threaded->mName = String("thread-load");
        threaded->mFlags = AssetLoader::kCustomThreaded;
        threaded->mOrder = 0;
    };
    app.Go(false);
    ASSERT_TRUE(app.RunUntilComplete());
    std::lock_guard<std::mutex> lock(app.customMutex);
    std::vector<std::string> got = app.custom;
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"main-load main", "thread-load worker"}));
}

TEST_F(AssetLoaderTest, QuittingStopsTheSweepAndWaitingWorkersLeaveWithoutLoading)
{
    FakeTarget held, waiting;
    held.gate = false;
    {
        LoaderApp app;
        app.queue = [&](AssetLoader& l) {
            l.Add(reinterpret_cast<Sound*>(&held), String("a"));
            l.AddNull();
            l.Add(reinterpret_cast<Sound*>(&waiting), String("b"));
        };
        app.Go(false);
        app.ThrottleUpdate();
        while (!held.started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        app.platform.quit = true;
        for (int i = 0; i < 20; ++i) app.Loader()->Update();
        EXPECT_FALSE(app.mLoadComplete);
        // The application goes away with the loader while one worker is still loading.
    }
    EXPECT_EQ(gLoader.load(), nullptr);
    held.gate = true;
    // Both workers end on their own: the loading one after its load, the waiting one at its
    // next look at the loader.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(held.loads, 1);
    EXPECT_EQ(waiting.loads, 0);
}

}  // namespace
