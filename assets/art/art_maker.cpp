// The sheet maker, run by the build:
//   art_maker sheet MANIFEST NAME IMAGES_DIR CONTACT_DIR
//       paints, packs and writes the sheet NAME: IMAGES_DIR/NAME.png,
//       NAME-1.png ... and NAME.bundle, and CONTACT_DIR/NAME-contact.png
//   art_maker icon PATH
//       writes the window icon
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

#include "assets/art/art_manifest.h"
#include "assets/art/art_painters.h"
#include "assets/art/art_sheets.h"

namespace
{

int Usage()
{
    std::fprintf(stderr,
                 "usage: art_maker sheet MANIFEST NAME IMAGES_DIR CONTACT_DIR\n"
                 "       art_maker icon PATH\n");
    return 2;
}

int MakeSheet(std::string const& manifestPath, std::string const& name, std::string const& images,
              std::string const& contact)
{
    ArtManifest::Manifest manifest = ArtManifest::Load(manifestPath);
    ArtManifest::Sheet const* sheet = manifest.Find(name);
    if (!sheet) throw std::runtime_error("the manifest has no sheet " + name);
    ArtSheets::MadeSheet made = ArtSheets::Make(*sheet);
    for (size_t i = 0; i < made.pages.size(); i++)
    {
        std::string file = images + "/" + name + (i == 0 ? "" : "-" + std::to_string(i)) + ".png";
        ArtSheets::WritePNG(file, made.pages[i].rgba, made.pages[i].width, made.pages[i].height);
    }
    // A page left over from an earlier, larger run would be read as part of
    // the sheet: remove the next numbers up.
    for (size_t i = made.pages.size(); i < made.pages.size() + 8; i++)
        std::remove((images + "/" + name + "-" + std::to_string(i) + ".png").c_str());
    ArtSheets::WriteFile(images + "/" + name + ".bundle", made.stream);
    ArtPacker::Page sheetPicture = ArtSheets::ContactSheet(made.pages);
    ArtSheets::WritePNG(contact + "/" + name + "-contact.png", sheetPicture.rgba,
                        sheetPicture.width, sheetPicture.height);
    std::printf("%s: %d records, %zu page(s), %zu bytes of records\n", name.c_str(), made.records,
                made.pages.size(), made.stream.size());
    return 0;
}

int MakeIcon(std::string const& path)
{
    Art::Canvas canvas(64, 64);
    ArtPainters::PaintIcon(canvas);
    ArtSheets::WritePNG(path, canvas.ToRGBA(), 64, 64);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    try
    {
        std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "sheet" && argc == 6) return MakeSheet(argv[2], argv[3], argv[4], argv[5]);
        if (mode == "icon" && argc == 3) return MakeIcon(argv[2]);
        return Usage();
    }
    catch (std::exception const& e)
    {
        std::fprintf(stderr, "art_maker: %s\n", e.what());
        return 1;
    }
}
