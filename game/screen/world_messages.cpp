// The on-screen message: one at a time in the middle of the play screen, a title line above and
// a text line below in the large two-layer font, optionally with a half-size sprite (the touch
// button to press) set into the text. A new message replaces the current one at once. The tick
// lowers messageTime by 0.25 a tick; the message shows while it is above 0.
#include "app/zarn_pad_names.h"
#include "engine/zarn_string.h"
#include "game/game_links.h"
#include "game/internal/world_draw.h"
#include "game/world/game_state.h"
#include "game/world/world.h"
#include "graphics/zarn_bundle_play.h"
#include "graphics/zarn_font.h"
#include "graphics/zarn_graphics.h"
#include "graphics/zarn_sprite.h"

namespace
{

// The text wrapped to the message width; as it is without the play sheet's font.
String WrapToMessage(String const& text, float width)
{
    if (!gBundle_Play) return text;
    return gBundle_Play->mFontBig.Wrap(StringUTF8(text), width);
}

}  // namespace

void World::AddMessage(String text, String title, float time)
{
    gMessageYMod = 0.0f;
    messageIcon = nullptr;
    messageText = WrapToMessage(text, w - 70.0f);
    messageSubtext = WrapToMessage(title, w - 70.0f);
    messageTime = time + 27.0f;
    if (text.Len() == 0) gMessageYMod = -40.0f;
}

void World::AddActionMessage(String action, Sprite& icon, int key, int padButton, String text,
                             String title)
{
    if (tickInput.touchControls)
    {
        if (GameReplay().ReplayViewing())
        {
            AddMessage(text, title, 0.0f);
            return;
        }
        // The button's icon stands in the gap of "TOUCH", three spaces, "TO ...".
        String line = Sprintf("%s%s TO %s!", "TOUCH ", " ", action.c());
        AddMessage(line, title, 0.0f);
        float iconX = w * 0.5f;
        if (gBundle_Play)
        {
            Font& font = gBundle_Play->mFontBig;
            int breakIndex = 0;
            int breakCode = 0;
            float first = font.GetJustifyWidth(StringUTF8(messageText), breakIndex, breakCode);
            iconX = w * 0.5f - first * 0.5f + font.Width(StringUTF8("TOUCH ")) +
                    font.Width(StringUTF8(" ")) * 0.5f;
        }
        messageIconX = iconX;
        messageIcon = &icon;
        return;
    }
    if (tickInput.padInUse)
    {
        AddMessage(Sprintf("PRESS %s TO %s!", PadButtonName(padButton).c(), action.c()), title,
                   0.0f);
        return;
    }
    String name = GameShellInput().ShortKeyName(key);
    AddMessage(Sprintf("PRESS '%s' TO %s!", name.c(), action.c()), title, 0.0f);
}

String World::GetRadioMessage(IPoint cell)
{
    for (int i = 0; i < radioTexts.GetCount(); i++)
    {
        RadioText* entry = radioTexts[i].GetPointer();
        if (entry && entry->cell.x == cell.x && entry->cell.y == cell.y)
        {
            String copy;
            copy = entry->text;
            return copy;
        }
    }
    return String();
}

void World::DrawMessage(float width)
{
    Bundle_Play* play = gBundle_Play;
    if (!play) return;
    Graphics& g = *gGraphicsPtr;
    float m = gMessageYMod;
    worlddraw::DrawTwoLayerText(play->mFontBigBack, play->mFontBig, messageSubtext, width * 0.5f,
                                105.0f + m, 0);
    worlddraw::DrawTwoLayerText(play->mFontBigBack, play->mFontBig, messageText, width * 0.5f,
                                225.0f + m, 0);
    if (messageIcon)
    {
        g.SetColor(1.0f, 1.0f, 1.0f, messageTime);
        messageIcon->DrawScaled(messageIconX, 217.0f + m, 0.5f);
    }
    g.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
}
