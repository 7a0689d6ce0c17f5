// The build's maker of the menu page's object kinds: writes the kinds and their fields, as the
// game's field tables give them (levels/object_kinds_json.h), into the page's data as the
// script module js/object_kinds.js, whose default export is that JSON. A module rather than a
// .json file because the page's content policy loads scripts and nothing else.
//
// Usage: object_kinds_maker OUTPUT
#include <cstdio>
#include <fstream>
#include <string>

#include "game/world/game_state.h"
#include "game/world/world.h"
#include "levels/object_kinds_json.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: object_kinds_maker OUTPUT\n");
        return 2;
    }
    ResetGameGlobals();
    World world;  // the world the objects are made in
    world.physicsVersion = 2;
    std::string text =
        "// The object kinds and their saved fields, made by the build from the game's field\n"
        "// tables (object_kinds_maker); not to be edited.\n"
        "export default " +
        ObjectKindsJson() + ";\n";
    std::string path = argv[1];
    std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush())
        {
            std::fprintf(stderr, "object_kinds_maker: cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::fprintf(stderr, "object_kinds_maker: cannot rename %s to %s\n", temporary.c_str(),
                     path.c_str());
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
