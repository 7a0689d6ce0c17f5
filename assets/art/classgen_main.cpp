// Writes the sheet classes' sources from the manifest:
//   art_classgen MANIFEST OUT_DIR
#include <cstdio>
#include <exception>

#include "assets/art/art_classgen.h"
#include "assets/art/art_manifest.h"

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: art_classgen MANIFEST OUT_DIR\n");
        return 2;
    }
    try
    {
        ArtClassGen::WriteAll(ArtManifest::Load(argv[1]), argv[2]);
        return 0;
    }
    catch (std::exception const& e)
    {
        std::fprintf(stderr, "art_classgen: %s\n", e.what());
        return 1;
    }
}
