// WorldMenuButton: the round pause button at the top-left corner of the play screen, a touch
// area over the picture the world draws there (World::DrawHud). A press, by mouse or finger,
// shows the button pressed; a release over the button notifies the world, which pauses or
// closes its menu as the menu key does (World::Notify). A press that slides off and is let go
// elsewhere does nothing. The button takes touches wherever the world is shown: in play, in a
// test run from the editor and in the replay viewer.
//
// A child CPU of its world; the world owns it and keeps it in World::backButton.
#pragma once

#include "app/zarn_cpu.h"

class World;

class WorldMenuButton : public CPU
{
public:
    // The 32 x 32 square centred on (15, 16) of the world's page.
    explicit WorldMenuButton(World& world);

    void TouchStart(int x, int y) override;
    void TouchMove(int x, int y) override;
    void TouchEnd(int x, int y) override;
    String WhoAreYou() override { return String("BUTTON"); }

private:
    // The point (local to the button) lies on it.
    bool Over(int x, int y) const;

    World& mWorld;
    // A touch started on the button and has not ended.
    bool mHeld = false;
};
