// The effects link of the tests that look at sprite effects: it makes them and keeps each in the
// list it names, as the windowed game's link does. A test that looks at effects installs one for
// its scope (KeepEffects); without it the null link makes none, as in a headless run.
#pragma once

#include "app/zarn_object.h"
#include "game/game_links.h"

namespace gametest
{

class KeptEffects : public GameEffectsLink
{
public:
    bool MakesEffects() override { return true; }
    void AddEffect(ObjectManager& list, Object* effect) override { list.Add(effect); }
};

// Installs a KeptEffects for its scope and puts the null link back after.
class KeepEffects
{
public:
    KeepEffects() { InstallGameEffectsLink(&link); }
    ~KeepEffects() { InstallGameEffectsLink(nullptr); }
    KeepEffects(KeepEffects const&) = delete;
    KeepEffects& operator=(KeepEffects const&) = delete;

    KeptEffects link;
};

}  // namespace gametest
