// The pictures of every sheet member, drawn by code. A painter draws one
// member (or one element of an array member) on a canvas of the member's
// logical size.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "assets/art/art_canvas.h"

namespace ArtPainters
{

// element: the array element (the flat index for arrays of arrays), 0 for a
// plain sprite.
using Painter = std::function<void(Art::Canvas&, int element)>;

class Registry
{
public:
    void Add(std::string const& sheet, std::string const& member, Painter painter);
    // Null when the member has no painter.
    Painter const* Find(std::string const& sheet, std::string const& member) const;

private:
    std::map<std::string, Painter> mPainters;
};

// Every painter of every sheet.
Registry const& All();

// Painters of each group, registered by All().
void AddInterface(Registry& r);  // Loader, Controls, FunDialog and the play sheet's menus
void AddTiles(Registry& r);      // the tile sheet
void AddRobot(Registry& r);      // the robot's poses and pieces
void AddMonsters(Registry& r);   // monsters and bosses
void AddDevices(Registry& r);    // devices, pickups and level furniture of the play sheet
void AddEffects(Registry& r);    // one-shot effects, particles, glows

// The window icon.
void PaintIcon(Art::Canvas& c);

}  // namespace ArtPainters
