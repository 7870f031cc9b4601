/*
 * Defines the three interfaces' virtual destructors out of line, each defaulted.
 */
#include "drawing/Drawer.h"

TextureAtlas::~TextureAtlas() = default;
BlendMode::~BlendMode() = default;
Drawer::~Drawer() = default;
