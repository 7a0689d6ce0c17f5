#include "assets/art/art_paint_common.h"
#include "assets/art/art_painters.h"

namespace ArtPainters
{
void AddMonsters(Registry&) {}
}  // namespace ArtPainters
