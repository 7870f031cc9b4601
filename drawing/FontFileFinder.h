#pragma once

#include "helper/FilePath.h"

#include <string>

// Finds a font file by its name without extension: ".ttf" in the system's
// font folders, then in the "fonts" folder beside the program, then the same
// for ".otf". An empty path when there is none.
class FontFileFinder {
public:
    static FilePath find(const std::wstring& name);
};
