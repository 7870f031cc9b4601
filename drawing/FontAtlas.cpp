#include "drawing/FontAtlas.h"

FontAtlas::Creator::~Creator() = default;
FontAtlas::~FontAtlas() = default;
