// The level maker's tests list the level sources (and solutions) in the repository's folders.
#pragma once

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

// The names (without the extension) of the files in folder that end in extension, sorted; none
// when the folder is missing.
inline std::vector<std::string> LevelFileNames(std::string const& folder,
                                               std::string const& extension)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* e = readdir(dir))
        {
            std::string n = e->d_name;
            if (n.size() > extension.size() &&
                n.compare(n.size() - extension.size(), extension.size(), extension) == 0)
                names.push_back(n.substr(0, n.size() - extension.size()));
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The paths of the ".level" sources in folder, sorted.
inline std::vector<std::string> LevelSourcePaths(std::string const& folder)
{
    std::vector<std::string> paths;
    for (std::string const& name : LevelFileNames(folder, ".level"))
        paths.push_back(folder + "/" + name + ".level");
    return paths;
}
