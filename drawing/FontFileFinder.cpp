/*
 * Builds each candidate name from the base name and an extension, and returns the first path that
 * exists, trying every system font folder before the program's own fonts folder.
 */
#include "drawing/FontFileFinder.h"

#include <vector>

FilePath FontFileFinder::find(const std::wstring& name) {
    const std::vector<FilePath> systemFolders = FilePath::getFontFolders();
    const FilePath programFolder = FilePath::getExecutableFolder();
    // Left empty when the executable's folder is unknown, and then skipped.
    const FilePath programFonts =
        programFolder.isEmpty() ? FilePath() : programFolder.join(L"fonts");
    // Extension is the outer loop, so a .ttf anywhere wins over any .otf.
    for (const wchar_t* extension : {L".ttf", L".otf"}) {
        const std::wstring candidate = name + extension;
        for (const FilePath& folder : systemFolders) {
            FilePath path = folder.join(candidate);
            if (path.exists())
                return path;
        }
        if (!programFonts.isEmpty()) {
            FilePath path = programFonts.join(candidate);
            if (path.exists())
                return path;
        }
    }
    return FilePath();
}
