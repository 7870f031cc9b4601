/*
 * Builds the merge burst from FancyImage sprites and runs it; their queued tweens do all the
 * motion. The constructor creates every sprite and queues its moves, scales, fades and turns.
 * update then advances only the sprites still in motion, and it marks the burst finished once
 * every sprite is still, so the owner can drop it.
 */
#include "src/Explosion.h"

#include "drawing/FancyImage.h"
#include "helper/Random.h"

namespace {

const float twoPi = 6.2831855f;
const float eighthTurn = 0.3926991f; // pi / 8

float r() {
    return Random::getInstance()->getFloat(1.0f);
}

std::shared_ptr<FancyImage> makeSprite(const wchar_t* imageName, const TwoFloats& at) {
    auto sprite = std::make_shared<FancyImage>();
    sprite->setImageName(imageName);
    sprite->setPosition(at);
    return sprite;
}

// A cloud or a spark: drifts up to 64 units on each axis, grows from
// nothing, fades in to 0.66, holds, fades out, and turns a little.
// lightenOnly makes the colour offset 0..0.2 instead of -0.1..0.1.
std::shared_ptr<FancyImage> makeMote(const wchar_t* imageName, const TwoFloats& p, const Colour& c,
                                     const TwoFloats& centre, bool lightenOnly) {
    auto mote = makeSprite(imageName, p);
    float dx = r(), dy = r();
    // Both offsets are 128 r - 64, so the target lies within 64 units on each axis.
    mote->moveTo(TwoFloats(p.x + 128.0f * dx - 64.0f, p.y + 128.0f * dy - 64.0f), 0.01f,
                 FancyImage::Linear, 0.0f, false);
    mote->setScale(TwoFloats(0.0f, 0.0f));
    float growth = r();
    // The growth speed varies per mote between 0.01 and 0.03.
    mote->scaleTo(TwoFloats(1.0f, 1.0f), 0.01f + 0.02f * growth, FancyImage::Logarithmic, 0.0f);
    float shade = r();
    float v = lightenOnly ? 0.2f * shade : 0.2f * shade - 0.1f;
    // Clouds shift by -0.1..0.1 around the creature colour; sparks, with lightenOnly, only
    // brighten, by up to 0.2.
    mote->setColour(c + Colour(v, v, v));
    // Starts invisible, so the queued fade-in is what shows it.
    mote->setAlpha(0.0f);
    mote->queueAlpha(0.66f, 0.1f, FancyImage::Logarithmic, 0.0f, false);
    mote->queueAlpha(0.0f, 0.02f, FancyImage::Linear, 0.5f, false);
    mote->setOrigin(centre);
    float start = r();
    mote->setRotation(twoPi * start);
    float turn = r();
    // Each mote turns by a random fraction of a full turn, from a random starting angle.
    mote->queueRotation(twoPi * turn, 0.01f, FancyImage::Linear, 0.0f, false, true);
    return mote;
}

} // namespace

Explosion::Explosion(const TwoFloats& p, const Colour& c) {
    for (int i = 0; i < 2; ++i) {
        auto flash = makeSprite(L"StarFlash", p);
        flash->setScale(TwoFloats(0.0f, 0.0f));
        flash->scaleTo(TwoFloats(1.0f, 1.0f), 0.02f, FancyImage::Linear, 0.0f);
        flash->fadeTo(0.0f, 0.05f, FancyImage::Logarithmic, 0.33f);
        flash->setOrigin(TwoFloats(192.0f, 192.0f));
        // The two stars start turned against each other.
        if (i == 1)
            flash->setRotation(eighthTurn);
        // Both flashes make the same slow backward turn, so the pi / 8 offset between them holds
        // throughout.
        flash->queueRotation(-twoPi, 0.001f, FancyImage::Linear, 0.0f, false, false);
        images.push_back(flash);
    }
    for (int i = 0; i < 8; ++i)
        images.push_back(makeMote(L"Cloud", p, c, TwoFloats(28.0f, 22.0f), false));
    for (int i = 0; i < 16; ++i)
        images.push_back(makeMote(L"Particle", p, c, TwoFloats(6.0f, 10.0f), true));
}

Explosion::~Explosion() {
    images.clear();
}

void Explosion::update() {
    bool allStill = true;
    for (const std::shared_ptr<FancyImage>& image : images) {
        if (!image->isStill())
            image->update();
        // Tested after update, so a sprite that stops in this step already counts as still.
        allStill = allStill && image->isStill();
    }
    if (allStill)
        finished = true;
}

void Explosion::draw(const std::shared_ptr<Drawer>& drawer) {
    for (const std::shared_ptr<FancyImage>& image : images) {
        // Still sprites are not drawn at all.
        if (!image->isStill())
            image->draw(drawer);
    }
}
