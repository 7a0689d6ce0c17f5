// Shapes and pieces that many painters share.
#pragma once

#include <string>

#include "assets/art/art_canvas.h"

namespace ArtPaint
{

using namespace Art;

inline float W(Canvas const& c)
{
    return static_cast<float>(c.Width());
}
inline float H(Canvas const& c)
{
    return static_cast<float>(c.Height());
}
inline float CX(Canvas const& c)
{
    return c.Width() / 2.0f;
}
inline float CY(Canvas const& c)
{
    return c.Height() / 2.0f;
}

Style S(Color fill, float outline = 2.0f, float shading = 0.35f);

// A star of n points.
Shape Star(float cx, float cy, float outer, float inner, int points, float degrees = -90.0f);
// A heart whose bounding box is centred at (cx, cy), size wide.
Shape Heart(float cx, float cy, float size);
// An arrow pointing right from (x, y) (tail middle) over length with the given thickness.
Shape ArrowRight(float x, float y, float length, float thickness);
// A regular polygon.
Shape Regular(float cx, float cy, float r, int sides, float degrees = -90.0f);

// A cartoon eye: white with a pupil looking toward (lookX, lookY) (-1..1).
void Eye(Canvas& c, float cx, float cy, float r, float lookX = 0, float lookY = 0,
         Color iris = Pal::Ink);
// A closed eye: a curved lid line.
void ClosedEye(Canvas& c, float cx, float cy, float r);

// Text in the game's bold face, centred at (cx, cy).
void Text(Canvas& c, std::string const& text, float cx, float cy, int pixels, Color colour,
          Color outline = Pal::Ink, float outlineWidth = 2.0f);

// A round touch button face with a ring.
void RoundButton(Canvas& c, Color face);
// A rectangular panel button with rounded corners.
void PanelButton(Canvas& c, float x, float y, float w, float h, Color face);

// Colour of a monster at energy level 0..3: its own colour getting hotter.
Color EnergyTint(Color base, int energy);

// A nine-slice frame of the whole canvas: border, corners, inner fill (all four corners in
// the picture, the centre lines continuing between them).
void Frame(Canvas& c, Color border, Color inner, float radius, float thickness);
// The top-left corner of such a frame, for the draws that mirror one corner into the other
// three: its right and bottom edges run straight on as the border and the middle.
void FrameCorner(Canvas& c, Color border, Color inner, float radius, float thickness);

}  // namespace ArtPaint
