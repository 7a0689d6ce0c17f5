// Song loading racing the audio thread, for the ThreadSanitizer build (tests/music/CMakeLists.txt):
// one thread loads, replaces, unloads, stops and destroys streams while another renders them
// through BeepBoxCallback, as the sound core's audio thread does.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "music/song_text_support.h"
#include "music/synth.h"

namespace
{

String ToString(const std::string& text)
{
    String s;
    for (char c : text) s += c;
    return s;
}

std::vector<std::string> Songs()
{
    std::vector<std::string> songs;
    // The four songs differ in note length (4, 11, 18, 25), pitch count (1, 2, 3, 1), instrument
    // type and reverb, and the last one has a drum, so a swap changes more than the notes.
    for (int i = 0; i < 4; i++)
    {
        OneNoteSong options;
        options.noteLength = 4 + 7 * i;
        options.instrumentType = i % 2;
        options.pitchCount = 1 + i % 3;
        options.reverb = i;
        options.drum = i == 3;
        songs.push_back(MakeOneNoteSong(options));
    }
    songs.push_back("#6n10a7r1g03l02e01");
    songs.push_back("#7");  // refused: the stream is left without a song
    return songs;
}

TEST(MusicRace, LoadingAndUnloadingWhileTheCallbackRenders)
{
    std::vector<std::string> songs = Songs();
    BeepBox a;
    // Stream b has no song yet when the audio thread starts, so rendering an empty stream is
    // covered too.
    BeepBox b;
    ASSERT_TRUE(a.Load(ToString(songs[0])));
    // The flag and the counter are atomic so that the test adds no data race of its own to the
    // ones it looks for.
    std::atomic<bool> done{false};
    std::atomic<int> buffers{0};
    std::thread audio([&] {
        std::vector<short> out(1024);
        while (!done.load())
        {
            BeepBoxCallback(out.data(), 1024, &a);
            BeepBoxCallback(out.data(), 333, &b);
            buffers++;
        }
    });
    // Each pass waits until the audio thread has finished at least i buffers. Without that wait
    // the loads could all be over before rendering had begun.
    for (int i = 0; i < 60; i++)
    {
        a.Load(ToString(songs[static_cast<size_t>(i) % songs.size()]));
        // Running two songs ahead keeps the streams on different texts: at i = 3 b gets the
        // refused one, and a gets it at i = 5.
        b.Load(ToString(songs[static_cast<size_t>(i + 2) % songs.size()]));
        if (i % 5 == 0) a.Unload();
        if (i % 7 == 0) b.Stop();
        while (buffers.load() < i) std::this_thread::yield();
    }
    done = true;
    audio.join();
    EXPECT_GE(buffers.load(), 60);
}

TEST(MusicRace, StreamsDestroyedWhileAnotherRenders)
{
    std::vector<std::string> songs = Songs();
    BeepBox keeper;
    // Asserted before the thread exists, since returning with a joinable std::thread would end the
    // program.
    ASSERT_TRUE(keeper.Load(ToString(songs[1])));
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<short> out(512);
        while (!done.load()) BeepBoxCallback(out.data(), 512, &keeper);
    });
    for (int i = 0; i < 40; i++)
    {
        auto temporary = std::make_unique<BeepBox>();
        temporary->Load(ToString(songs[static_cast<size_t>(i) % songs.size()]));
        std::vector<short> out(256);
        // The temporary stream renders on this thread while keeper renders on the other, so
        // anything the streams share is used from both.
        BeepBoxCallback(out.data(), 256, temporary.get());
        temporary.reset();
        // Here i / 8 runs from 0 to 4, so keeper is never given the refused text at index 5.
        if (i % 8 == 0) keeper.Load(ToString(songs[static_cast<size_t>(i / 8) % 5]));
    }
    done = true;
    audio.join();
}

}  // namespace
