// Crate: a 40 x 40 box with physics of its own.
#pragma once

#include "game/player.h"

// Needed by the world rules; the class comes with crates.
class Crate : public Player
{
public:
    // Type id 28, the 40 x 40 square around its position; enters the world's crate list.
    Crate();
    // Leaves the world's crate list.
    ~Crate() override;
};
