/*
 * Keeps the painters in one map keyed by sheet name, a dot and member name, which the first call
 * of All() fills and later calls share.
 */
#include "assets/art/art_painters.h"

namespace ArtPainters
{

void Registry::Add(std::string const& sheet, std::string const& member, Painter painter)
{
    // Adding the same sheet and member again replaces the earlier painter.
    mPainters[sheet + "." + member] = std::move(painter);
}

Painter const* Registry::Find(std::string const& sheet, std::string const& member) const
{
    auto it = mPainters.find(sheet + "." + member);
    return it == mPainters.end() ? nullptr : &it->second;
}

Registry const& All()
{
    static Registry const registry = [] {
        Registry r;
        AddInterface(r);
        AddTiles(r);
        AddRobot(r);
        AddMonsters(r);
        AddDevices(r);
        AddEffects(r);
        return r;
    }();
    return registry;
}

}  // namespace ArtPainters
