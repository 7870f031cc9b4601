#pragma once

#include "helper/Colour.h"
#include "helper/TwoFloats.h"

#include <memory>
#include <vector>

class Drawer;
class FancyImage;

// The burst of light that marks a merge: two turning star flashes that grow
// and fade, then eight clouds and sixteen sparks in the merged creature's
// colour that drift outward, grow, fade in and fade out. The sprites'
// tweens do all the animation; the burst is finished once none of them has
// a tween left to run.
class Explosion {
public:
    Explosion(const TwoFloats& position, const Colour& colour);
    ~Explosion();

    Explosion(const Explosion&) = delete;
    Explosion& operator=(const Explosion&) = delete;

    void update();
    void draw(const std::shared_ptr<Drawer>& drawer);

    // The sprites in drawing order: 2 flashes, 8 clouds, 16 sparks.
    std::vector<std::shared_ptr<FancyImage>> images;
    bool finished = false;
};
