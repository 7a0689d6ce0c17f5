// Stand-ins for operations the shell's menus call whose real bodies come with the level
// lifecycle and game-data work (shell/zarn_wipe.cpp, shell/zarn_gamedata.cpp): the wipe switches
// screens at once, and the game-data save writes the touch layout and then the settings file.
// This file goes when those bodies are in the build.
#include "app/zarn_app.h"
#include "shell/zarn_myapp.h"
#include "shell/zarn_wipe.h"

Transition::Transition(CPU* from, CPU* to) : mFrom(from), mTo(to)
{
    if (!gAppPtr) return;
    gAppPtr->AddCPU(this);
    if (mFrom) mFrom->Kill();
    if (mTo && mTo->mParent != gAppPtr) gAppPtr->AddCPU(mTo);
    mProgress = 2.0f;
    Kill();
}

Transition::~Transition() = default;

void Transition::Update() {}

void Transition::Draw() {}

float WipeTint(int)
{
    return 0.0f;
}

void MyApp::SaveGameData()
{
    AppSettingsLink& settings = Settings();
    settings.SetString(String("Usejoypad"), String(mUseJoypad ? "true" : "false"));
    struct Position
    {
        char const* key;
        ZarnPoint const* p;
    };
    Position const positions[5] = {{"ControlPos_Joypad", &mJoypadPosition},
                                   {"ControlPos_Jump", &mJumpPosition},
                                   {"ControlPos_Shoot", &mShootPosition},
                                   {"ControlPos_Rocket", &mRocketPosition},
                                   {"ControlPos_RocketUp", &mRocketUpPosition}};
    for (Position const& position : positions)
        settings.SetString(String(position.key), Sprintf("%d,%d", static_cast<int>(position.p->x),
                                                         static_cast<int>(position.p->y)));
    SaveSettings();
}
