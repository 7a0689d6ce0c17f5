#include "assets/art/art_paint_common.h"
#include "assets/art/art_painters.h"

namespace ArtPainters
{
void AddDevices(Registry&) {}
}  // namespace ArtPainters
