/*
 * Creature movement and voice: three steering behaviours that move a copy of a creature's position
 * relative to its point of influence, the table of shapes along the merge chain, and the Entity's
 * life cycle. A creature spawned beyond an edge is born with an inward heading. On each update it
 * drifts by its heading and blends towards the behaviour's point, by a weight that falls with
 * distance. It is then clamped near the screen and steered through turns that chooseNextHeading
 * picks. Its drone voice is allocated at construction, adjusted on each update from speed and x,
 * and released in the destructor.
 */
#include "src/Entity.h"

#include "drawing/Drawer.h"
#include "helper/Random.h"
#include "src/SelvarSounder.h"

#include <algorithm>
#include <cmath>

namespace {

float r() {
    return Random::getInstance()->getFloat(1.0f);
}

float distance(const TwoFloats& a, const TwoFloats& b) {
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Creatures may sit up to this far outside the screen; spawns start exactly on this line.
const float edgeMargin = 32.0f;
// Within this distance of an edge a new heading always points inward.
const float edgeZone = 128.0f;

} // namespace

void repelBehaviour(TwoFloats& p, const TwoFloats& t, float) {
    // The step points from t towards p, away from the influence. At 50 units it is 5 long and is
    // cut to 3; within 30 units it stays a tenth of the distance.
    TwoFloats step = (t - p) * -0.1f;
    float length = std::sqrt(step.x * step.x + step.y * step.y);
    if (length > 3.0f)
        step = step.getNormalised() * 3.0f;
    p += step;
}

void ignoreBehaviour(TwoFloats&, const TwoFloats&, float) {}

void orbitBehaviour(TwoFloats& p, const TwoFloats& t, float orbitDirection) {
    float radius = distance(p, t);
    // Measured from the +y axis towards +x.
    float angle = std::atan2(p.x - t.x, p.y - t.y);
    // At 0.0266 radians per step a full circuit takes about 236 steps, in the direction fixed at
    // birth.
    angle = angle + 0.0266f * orbitDirection;
    // Rebuilt at the same radius, so the orbit neither grows nor shrinks.
    p = TwoFloats(t.x + radius * std::sin(angle), t.y + radius * std::cos(angle));
}

// The order must match colourMode: 0 repel, 1 ignore, 2 orbit.
const EntityBehaviour entityBehaviours[3] = {repelBehaviour, ignoreBehaviour, orbitBehaviour};

const EntityShape entityShapes[4] = {
    {L"Entity", 28.0f, 0.0f},
    {L"Squidge", 35.0f, 1.0f / 3.0f},
    {L"Hexagon", 40.0f, 2.0f / 3.0f},
    {L"TriangleThing", 56.0f, 1.0f},
};

float Entity::influenceWeight(float d) {
    float n = 1.0f - d / influenceRadius;
    double nd = n;
    // Simplifies to 3n / (2n + 1); e.g. n = 0.5 gives 1.5 / 2 = 0.75, and n = 0 gives 0.
    return static_cast<float>(nd / (nd + (nd - 1.0) * -0.3333333730697632));
}

Entity::Entity(const TwoFloats& position, const Colour& tint, const std::wstring& image,
               float halfSize, const TwoFloats& screenSize, std::shared_ptr<SelvarSounder>* owner,
               float droneShape)
    : pos(position), colour(tint), imageName(image), size(halfSize), orbitDirection(1.0f),
      heading(-1.0f, 0.0f), headingTweener(&heading, 0.02f), voiceIndex(-1), distanceMoved(0.0f),
      sounder(owner) {
    // Each creature picks its orbit direction once, at even odds.
    orbitDirection = r() < 0.5f ? -1.0f : 1.0f;

    // Creatures that start beyond an edge head into the screen; the first
    // turn's end is used as drawn, not normalised.
    TwoFloats turnTo;
    bool entering = true;
    if (pos.x < 0.0f) {
        float hx = r(), hy = r(), tx = r(), ty = r();
        // The first heading points at least half-way into the screen along the edge's normal, with
        // a sideways part of up to 0.5.
        heading = TwoFloats(0.5f * hx + 0.5f, hy - 0.5f).getNormalised();
        turnTo = TwoFloats(tx, ty - 0.5f);
    } else if (pos.x > screenSize.x) {
        float hx = r(), hy = r(), tx = r(), ty = r();
        heading = TwoFloats(-(0.5f * hx + 0.5f), hy - 0.5f).getNormalised();
        turnTo = TwoFloats(-tx, ty - 0.5f);
    } else if (pos.y < 0.0f) {
        float hx = r(), hy = r(), tx = r(), ty = r();
        heading = TwoFloats(hx - 0.5f, 0.5f * hy + 0.5f).getNormalised();
        turnTo = TwoFloats(tx - 0.5f, ty);
    } else if (pos.y > screenSize.y) {
        float hx = r(), hy = r(), tx = r(), ty = r();
        heading = TwoFloats(hx - 0.5f, -(0.5f * hy + 0.5f)).getNormalised();
        turnTo = TwoFloats(tx - 0.5f, -ty);
    } else {
        // Born inside the screen: drifts left until the first turn ends.
        entering = false;
    }
    if (entering)
        headingTweener.start(turnTo);

    // voiceIndex stays -1 without a sounder. The pan is x as a fraction of the screen width, so an
    // off-screen spawn starts below 0 or above 1.
    if (SelvarSounder* s = voice()) {
        float hue = Colour::rgbToHsl(colour).r;
        voiceIndex = s->allocateDroneVoice(hue, pos.x / screenSize.x);
        s->setDroneShape(voiceIndex, droneShape);
    }
}

Entity::~Entity() {
    if (SelvarSounder* s = voice())
        s->releaseDroneVoice(voiceIndex);
}

void Entity::update(const TwoFloats& target, EntityBehaviour behaviour,
                    const TwoFloats& screenSize) {
    TwoFloats drift = pos + heading;
    TwoFloats p = pos;
    float d = distance(pos, target);
    TwoFloats next = drift;
    // Beyond the radius the behaviour is not called. Inside it, w blends from the drift to the
    // behaviour's point; e.g. at d = 128 the creature goes 75 % of the way to p.
    if (d < influenceRadius) {
        behaviour(p, target, orbitDirection);
        float w = influenceWeight(d);
        next = drift + (p - drift) * w;
    }
    next.x = std::clamp(next.x, -edgeMargin, screenSize.x + edgeMargin);
    next.y = std::clamp(next.y, -edgeMargin, screenSize.y + edgeMargin);

    // Measured after clamping, so a creature pinned at the margin counts as slow.
    distanceMoved = distance(pos, next);
    pos = next;

    headingTweener.update(1.0f);
    // A new turn is chosen as soon as the current one completes.
    if (headingTweener.progress >= 1.0f)
        chooseNextHeading(screenSize);

    if (SelvarSounder* s = voice()) {
        // The level is a tenth of the step length, reaching full at 10 units per update.
        s->setDroneLevel(voiceIndex, std::clamp(0.1f * distanceMoved, 0.0f, 1.0f));
        s->setDronePan(voiceIndex, pos.x / screenSize.x);
    }
}

void Entity::chooseNextHeading(const TwoFloats& screenSize) {
    float cx = r(), cy = r();
    // Components lie in -1..1. Near an edge the matching component is replaced by 0.5..1 pointing
    // inward, and near a corner both are.
    TwoFloats candidate(2.0f * cx - 1.0f, 2.0f * cy - 1.0f);
    if (pos.x <= edgeZone) {
        float inward = r();
        candidate.x = 0.5f * inward + 0.5f;
    } else if (pos.x >= screenSize.x - edgeZone) {
        float inward = r();
        candidate.x = -(0.5f * inward + 0.5f);
    }
    if (pos.y <= edgeZone) {
        float inward = r();
        candidate.y = 0.5f * inward + 0.5f;
    } else if (pos.y >= screenSize.y - edgeZone) {
        float inward = r();
        candidate.y = -(0.5f * inward + 0.5f);
    }
    // A turn lasts 33 to 100 updates.
    float pace = r();
    headingTweener.speed = 0.01f + 0.02f * pace;
    // Normalised here, unlike the first turn of an entering creature.
    headingTweener.start(candidate.getNormalised());
}

void Entity::draw(const std::shared_ptr<Drawer>& drawer) {
    // size is the half-size, so pos is the image's centre.
    drawer->drawImage(imageName, TwoFloats(pos.x - size, pos.y - size), TwoFloats(1.0f, 1.0f),
                      colour, 1.0f);
}
