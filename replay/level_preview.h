// The level preview tool: a headless still picture of a level, written as a PNG file, after
// which the process ends.
//
//   VZD_PREVIEW_LEVEL=<file> VZD_PREVIEW_OUT=<png>   the level as play starts
//   VZD_PREVIEW_TICK=<n> QJT_REPLAY=<recording> VZD_PREVIEW_OUT=<png>
//                                                    the world of a recorded run at mix counter n
//   VZD_PREVIEW_SIZE=<w>x<h>   crop to that aspect (centred) and average down to that size
//   VZD_PREVIEW_FORMAT=old     read the level as an old-version level
//   VZD_PREVIEW_ZIBBLE=<zoom>  centre on the goal at that zoom; the picture is made opaque
//   VZD_CULL_CHECK             instead: check that culling never changes the picture and that
//                              the particle pool keeps its limit ("CULLCHECK ..." line)
//
// Lines: "PREVIEW WROTE <path>" (exit 0) or "PREVIEW FAILED <reason>" (exit 1). A recorded run
// that ends before the asked tick fails with "the recording ended before update <n>" and writes
// no picture.
#pragma once

#include "app/zarn_cpu.h"
#include "engine/zarn_string.h"

class Image;
class World;

// Reads the environment and starts the tool when a picture is asked for; nothing otherwise.
void StartPreview();
// "PREVIEW FAILED <text>", then the process ends with exit code 1.
[[noreturn]] void PreviewFail(char const* text);
// Area-weighted resampling of an RGBA picture to w x h.
void ScaleDown(Image& image, int w, int h);
// The crop of a 480 x 320 picture that has the aspect of w x h, centred: x, y, width, height.
void PreviewCrop(int w, int h, int& x, int& y, int& cropW, int& cropH);
// Parses "<w>x<h>" with both above 0.
bool ParsePreviewSize(char const* text, int& w, int& h);
// The replay reached its end: when the recorded-run mode still waits for its tick, the preview
// fails (no picture); otherwise nothing.
void PreviewReplayEnded();

class PreviewDriver : public CPU
{
public:
    void Update() override;

    String levelPath;
    String outPath;
    bool oldFormat = false;
    int width = 0;
    int height = 0;
    int updates = 0;
};

class PreviewTickWatcher : public CPU
{
public:
    ~PreviewTickWatcher() override;
    void Update() override;

    int tick = 0;
    String outPath;
    int width = 0;
    int height = 0;
    bool fired = false;
};

class PreviewCapture : public CPU
{
public:
    void Update() override;
    void Draw() override;
    [[noreturn]] void CullCheck();

    World* world = nullptr;
    String outPath;
    int width = 0;
    int height = 0;
    bool levelStart = false;
    // Set for a picture of a recording's tick: the first update freezes the world and notes the
    // application's update count (-1 until then), which the world's animations read at drawing.
    bool freezeAtFirstUpdate = false;
    int updateCountAtTick = -1;
};
