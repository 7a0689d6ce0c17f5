// Where the program's data is: beside the program (the build's package folder, a copied
// folder, portable mode), or, for an installed program (bin/brindlemark), in the data folder
// of the same prefix (share/brindlemark/).
#include "shell/zarn_myapp_install.h"

#include <sys/stat.h>

#include <string>

namespace
{

bool HasData(std::string const& folder)
{
    struct stat info;
    std::string images = folder + "images";
    return stat(images.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string FindDataFolder(std::string programFolder)
{
    if (programFolder.empty()) return programFolder;
    if (programFolder.back() != '/') programFolder += '/';
    if (HasData(programFolder)) return programFolder;
    std::string installed = programFolder + "../share/brindlemark/";
    if (HasData(installed)) return installed;
    return programFolder;
}
