// A test application that runs its asset load to completion and is torn down safely afterwards.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "app/zarn_app.h"

namespace apptest
{

// Completing the load starts the application's background load thread, which calls
// LoadBackground and then flags its end on the application. FinishLoading waits for both, frees
// the children (the asset loader among them) while the links they use are still installed, and
// removes the loader link. Call it first in the most derived destructor: the thread calls
// LoadBackground through the virtual table, so the test's own class must still be whole.
template <class Base = App>
class LoadingApp : public Base
{
public:
    void LoadBackground() override { backgroundDone = true; }

    // Runs application updates until loading completes (or `limitMs` one-millisecond sleeps
    // have passed); true when it completed.
    bool RunUntilComplete(int limitMs = 5000)
    {
        for (int i = 0; i < limitMs && !this->mLoadComplete; ++i)
        {
            this->ThrottleUpdate();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return this->mLoadComplete;
    }

    std::atomic<bool> backgroundDone{false};

protected:
    void FinishLoading()
    {
        if (this->mLoadComplete)
        {
            for (int i = 0; i < 5000 && !backgroundDone; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The thread flags its end on the application right after LoadBackground returns.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        delete this->mChildren;
        this->mChildren = nullptr;
        this->SetLoaderLink(nullptr);
    }
};

}  // namespace apptest
