// Stand-in bodies for operations of other owners that the teleporter machines call, kept to the
// smallest behaviour: the real bodies replace this file.
#include "game/world.h"

void World::AddMessage(String text, String title, float time)
{
    messageIcon = nullptr;
    messageText = text;
    messageSubtext = title;
    messageTime = time + 27.0f;
}
