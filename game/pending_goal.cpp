// Stand-in bodies of world operations the goal item and the devices call, until the level
// drawing brings the real ones. Each does the least its contract allows: messages are stored
// unwrapped and radio texts are looked up.
#include "engine/zarn_string.h"
#include "game/world.h"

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
