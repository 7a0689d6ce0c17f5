// Stand-in bodies of world operations the goal item and the devices call, until the world rules
// and the level drawing bring the real ones. Each does the least its contract allows: winning
// marks the level won, firing a switch id records it and turns the keyed belts of that id,
// messages are stored unwrapped, radio texts are looked up, and doors and crates do nothing.
#include "engine/zarn_string.h"
#include "game/world.h"

void World::Win()
{
    if (won) return;
    won = true;
}

void World::Activate(int key, IPoint from)
{
    (void)from;
    if (key < 1 || key > 255 || activateDepth > 8 || firedThisTick.count(key)) return;
    firedThisTick.insert(key);
    activateDepth += 1;
    for (KeyedBelts& belt : keyedBelts)
    {
        if (belt.key != static_cast<uint8_t>(key)) continue;
        belt.targetSpeed = -belt.targetSpeed;
        break;
    }
    activateDepth -= 1;
}

void World::OpenComputerDoor(IPoint) {}

void World::OpenVirusDoor(IPoint) {}

void World::AddMessage(String text, String title, float time)
{
    messageIcon = nullptr;
    messageText = text;
    messageSubtext = title;
    messageTime = time + 27.0f;
}

void World::AddActionMessage(String action, Sprite& icon, int key, int padButton, String text,
                             String title)
{
    (void)action;
    (void)icon;
    (void)key;
    (void)padButton;
    AddMessage(text, title, 0.0f);
}

String World::GetRadioMessage(IPoint cell)
{
    for (int i = 0; i < radioTexts.GetCount(); i++)
    {
        RadioText* entry = radioTexts[i].GetPointer();
        if (!entry) continue;
        if (entry->cell == cell) return entry->text;
    }
    return String();
}
