// The recording writer's segment in progress, as the writer and its tests see it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RecKeyframe
{
    uint32_t update = 0;
    int32_t timer = 0;
    uint32_t stateHash = 0;
};

struct RecEvent
{
    uint32_t update = 0;
    int32_t kind = 0;
    int32_t value = 0;
    // 0 inside an update, 1 between updates, 2 between updates before the segment's first.
    uint32_t afterTick = 0;
    float zoom = 0.0f;
};

struct RecSegment
{
    uint32_t saveNumber = 0;
    int32_t mixCounter = 0;
    int32_t appUpdates = 0;
    RecKeyframe start;
    std::vector<uint32_t> actionUpdates;
    std::vector<uint32_t> actionMasks;
    std::vector<uint32_t> clockSkipUpdates;
    std::vector<int32_t> clockSkips;
    std::vector<RecEvent> events;
    std::vector<RecKeyframe> keyframes;
    std::string dirmod;
};

struct RecSegmentEnd
{
    int32_t reason = 0;
    uint32_t updates = 0;
    int32_t timer = 0;
    uint32_t deaths = 0;
    bool won = false;
    int32_t ticks = 0;
};

// The field values of a recording's header.
struct RecHeader
{
    uint32_t levelHash = 0;
    int32_t levelSource = 0;
    int64_t levelId = 0;
    int64_t plazId = 0;
    std::string title;
    std::string author;
    std::string levelFile;
    bool oldVersion = false;
    int32_t gameType = 0;
    int32_t seed = 0;
    bool camera = false;  // fields 13 and 14 are written
    uint32_t cameraWidth = 0;
    uint32_t cameraHeight = 0;
    bool touchControls = false;
    bool useController = false;
    int64_t started = 0;
};

// Appends format 4 and the header message to file.
void EncodeRecordingHeader(std::string& file, RecHeader const& header);
// Appends one segment (field 3) to file.
void EncodeSegment(std::string& file, RecSegment const& segment, RecSegmentEnd const& end);
// The segment in progress (tests).
RecSegment const& Rec3CurrentSegment();
