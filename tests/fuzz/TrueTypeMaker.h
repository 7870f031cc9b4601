#pragma once

#include <string>

// Tiny TrueType fonts made on the spot, small enough to fuzz well: the eight
// tables FreeType needs and nothing else.
namespace TrueTypeMaker {

// A font whose characters space to "~" are boxes (the space is empty), box
// k a little narrower than box k + 1 and the widest `size` units across and
// up, in an em of unitsPerEm units; each advance is its box's width plus a
// tenth of the em.
std::string boxes(int size, int unitsPerEm);

} // namespace TrueTypeMaker
