// TranslateText: the translation hook for texts shown to the player. The game ships in English
// only, so it hands back the very pointer it was given; texts are routed through it so that a
// translation can be slotted in later without touching the callers.
#pragma once

inline char const* TranslateText(char const* text)
{
    return text;
}
