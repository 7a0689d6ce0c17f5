// TitleBox: a full-screen title card: a framed box on a dark blue screen with a large title, the
// word "by" and a byline under it. It closes after 250 updates (5 seconds at 50 updates a
// second), at once when a control key, Space, Return or Escape goes down or the screen is
// touched, and in its first update when the title is empty. Closing runs the completion
// function given to Go once, with the box; the owner kills it there.
//
// gTitleBox points at the title box on screen (the last one constructed that is still alive);
// the wipe transition kills it when it covers the page.
//
// Main thread only.
#pragma once

#include "app/zarn_cpu.h"
#include "engine/zarn_string.h"

class TitleBox : public CPU
{
public:
    static constexpr int kShowUpdates = 250;

    TitleBox();
    ~TitleBox() override;

    void Initialize() override;
    void Update() override;
    void Draw() override;
    void TouchStart(int x, int y) override;

    // Adds the box to the application as its last child and waits for it to close.
    void Go(CPUCallback done);

    String mTitle;
    String mByline;
    int mCountdown = kShowUpdates;

private:
    void Close();
};

extern TitleBox* gTitleBox;
