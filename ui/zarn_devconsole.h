// DevConsole: the engine's on-screen log window for developers.
//
// A movable, resizable, translucent panel that shows the last lines of the game log live: it
// reads the program's one log (GameLogRecent, engine/zarn_gamelog.h) while it is shown, so
// every console line and every Log line appears in it, and it keeps no log of its own beyond
// the 150 lines on screen. While hidden it reads nothing, so it costs the game nothing; shown
// again, it catches up on the lines the log keeps. The grave-accent key (code 53) shows and
// hides it. The title row shows the frame rate and the title; dragging the 10-unit frame
// resizes the window, dragging anywhere else on it (but the log text, whose touches reach what
// lies below) moves it. The window's rectangle is kept in the setting "DevConsole::Size".
//
// gDevConsole is the console constructed last; Log puts a formatted line into the game log
// while a console exists, and ClearLog empties the console's lines.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "app/zarn_cpu.h"
#include "engine/zarn_console.h"
#include "engine/zarn_point.h"
#include "engine/zarn_rect.h"
#include "engine/zarn_string.h"

class Font;

class DevConsole : public CPU
{
public:
    static constexpr int kLines = 150;
    static constexpr int kToggleKey = 53;

    DevConsole();
    ~DevConsole() override;

    void Initialize() override;
    void Update() override;
    void Draw() override;
    void TouchStart(int x, int y) override;
    void TouchMove(int x, int y) override;
    void TouchEnd(int x, int y) override;
    CPU* HitTest(float x, float y) override;

    // Writes a line into the ring and raises the console over everything.
    void Log(String text);
    void Clear();
    // The line n places before the newest (0 the newest); empty past the ring.
    String Line(int back) const;

    Font* mLogFont = nullptr;
    Font* mTitleFont = nullptr;
    ZarnRect mTextArea;
    String mTitle;
    String mFooter;
    String mLines[kLines];
    int16_t mNextLine = 0;
    float mBorder = 1.0f;
    uint8_t mDragMode = 0;
    ZarnPoint mDragPoint;
    bool mDragging = false;
    // The number of the last game-log line read.
    uint64_t mLogRead = 0;

private:
    void RaiseToTop();
};

extern DevConsole* gDevConsole;

void LogFormatted(char const* format, String::FormatArgList args);
// Formats the line with the engine's formatter and puts it into the game log, which the console
// shows; nothing without a console.
template <class... Args>
void Log(LiteralFormat format, Args const&... args)
{
    String::FormatArg const list[sizeof...(Args) + 1] = {String::FormatArg(args)...,
                                                         String::FormatArg()};
    LogFormatted(format.c(), String::FormatArgList(list, static_cast<int>(sizeof...(Args))));
}
void ClearLog();
