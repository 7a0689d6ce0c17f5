// CrateButton: a floor plate that only a crate presses (type id 29, physics-2 levels).
//
// On the tick on which a crate comes to rest on it, it fires its switch id through
// World::Activate; it fires again only after the crate has left and a crate presses it anew.
// The world's ordinary drawing skips it (CanDraw is false); the world draws the buttons in a
// pass of its own after the main object list.
#pragma once

#include "game/world/player.h"

class CrateButton : public Player
{
public:
    // Type id 29, an empty collision rectangle, not pressed.
    CrateButton();

    // --- Object ---
    void Update() override;
    void Draw() override;
    bool CanDraw() override { return false; }

    // Whether a crate presses the button now: the cell below the button holds crates up, and a
    // live crate that is not sinking rests on that floor line with its centre x in the
    // button's column.
    bool Pressed();
    // The saved fields (the kind message only; the older form has no crate buttons).
    std::span<KindField const> Fields() const override;

    // --- State, in declaration order ---
    // A crate pressed the button on the last update.
    bool pressed = false;
};
