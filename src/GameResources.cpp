#include "application/LoadList.h"
#include "src/MainAtlas.h"

#include <memory>

// The game's resources: two sizes of one font and the sprite sheet. The
// drawer looks the font up by its base name ("Prociono") in the system's
// font folders first, then in the "fonts" folder beside the program.
void LoadList::registerResources() {
    FilePath fontFile = FilePath::getExecutableFolder().join(L"fonts").join(L"Prociono.ttf");
    addFont(std::make_shared<Font>(fontFile, 72.0f, L"BigFont"));
    addFont(std::make_shared<Font>(fontFile, 192.0f, L"HugeFont"));
    addTextureAtlas(std::make_shared<MainAtlas>());
}
