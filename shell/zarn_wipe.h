// Transition: the wipe that hides a change of screen. At full cover the old screen is killed
// and the new one added to the application; then the tiles uncover the new screen.
#pragma once

#include "app/zarn_cpu.h"

// Needed by GameSettingsDialog; body comes with shellgame.
class Transition : public CPU
{
public:
    // Adds itself to the application; from (may be null) is killed and to (may be null) added
    // to the application at full cover.
    Transition(CPU* from, CPU* to);
    ~Transition() override;

    CPU* mFrom = nullptr;
    CPU* mTo = nullptr;
    float mProgress = 0.0f;
};
