// What the world's drawing files share: the screen geometry of a frame of play, the animation
// clock and the two-layer text of the HUD and the messages.
#pragma once

#include "engine/zarn_point.h"

class CPU;
class Font;
class Graphics;
class String;

namespace worlddraw
{

// The visible page width: the page width less the horizontal letterbox margin.
float VisibleWidth();
// The point the zoom scales about: the visible page's centre, each margin truncated.
ZarnPoint PageCentre();
// The translation a frame starts with (the origin offset plus half the letterbox margins).
ZarnPoint FrameStartTranslation(Graphics& g);
// The application's update count: the drawing's animation clock (it runs on while paused).
int AnimationClock();

// Two-layer text: the shadow font in the shadow colour (0.18, 0.73, 0.8), then the face font
// in white, at the same point with the given justification (each font's own is restored).
void DrawTwoLayerText(Font& back, Font& face, String const& text, float x, float y,
                      int justification);

// Where the back (pause) button's sprite of the given size is centred: on the centre of the
// button's rectangle (the 32 x 32 one at the top-left corner when there is no button), moved in
// as far as the sprite needs so that none of it falls off the top or the left of the page.
ZarnPoint MenuButtonCentre(CPU const* button, int spriteWidth, int spriteHeight);

// The timer's texts: "m:ss" (or "h:mm:ss" from one hour) and the hundredths ":hh".
String TimerMainText(int shownTime);
String TimerHundredthsText(int shownTime);
// The heart places of a maximum: one per hit point beyond the first, at most ten.
int HeartPlaces(int maxHearts);

}  // namespace worlddraw
