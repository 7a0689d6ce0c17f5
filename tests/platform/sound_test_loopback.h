// Reading back what the sound core mixed, through OpenAL Soft's loopback device.
#pragma once

#include <vector>

#include "platform/os_sound.h"

namespace soundtest
{

// The left channel of the next frames. The audio thread refills the stream and callback
// voices' queues between small pieces, so they never run dry while the test renders.
inline std::vector<float> RenderLeft(int frames)
{
    std::vector<float> left;
    std::vector<float> piece(512 * 2);
    while (frames > 0)
    {
        int n = frames < 512 ? frames : 512;
        Sound_Core::WaitForAudioThread(2);
        Sound_Core::RenderLoopback(piece.data(), n);
        for (int i = 0; i < n; i++) left.push_back(piece[static_cast<size_t>(i) * 2]);
        frames -= n;
    }
    return left;
}

}  // namespace soundtest
