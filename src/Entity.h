#pragma once

#include "application/Tweener.h"
#include "helper/Colour.h"
#include "helper/TwoFloats.h"

#include <memory>
#include <string>

class Drawer;
class SelvarSounder;

// How a creature reacts to its point of influence: moves the point p (a
// copy of the creature's position) relative to the influence t. The state
// then blends the creature's drift towards p, the more the nearer it is.
using EntityBehaviour = void (*)(TwoFloats& p, const TwoFloats& t, float orbitDirection);

// Blue: pushed away by a tenth of the distance, at most 3 units.
void repelBehaviour(TwoFloats& p, const TwoFloats& t, float orbitDirection);
// Green: left where it is, so only the drift is damped.
void ignoreBehaviour(TwoFloats& p, const TwoFloats& t, float orbitDirection);
// Red: turned about t by 0.0266 radians at the same distance.
void orbitBehaviour(TwoFloats& p, const TwoFloats& t, float orbitDirection);

// The behaviours indexed by the colour mode: 0 Blue, 1 Green, 2 Red.
extern const EntityBehaviour entityBehaviours[3];

// One shape of the merge chain.
struct EntityShape {
    const wchar_t* imageName;
    float size;       // half the image's width and height
    float droneShape; // passed to the creature's drone at birth
};

// "Entity", "Squidge", "Hexagon", "TriangleThing": indexed 0 to 3.
extern const EntityShape entityShapes[4];

// A coloured creature: drifts on a smoothly turning heading, is steered
// back near the screen edges, reacts to a point of influence, and sustains
// one drone voice whose level follows its speed and whose pan its x.
//
// The heading's tween points at the creature's own heading, so a creature
// is neither copied nor moved; states hold creatures through shared
// pointers.
class Entity {
public:
    // sounder points at the owning state's sounder field; the state
    // outlives its creatures.
    Entity(const TwoFloats& position, const Colour& colour, const std::wstring& imageName,
           float size, const TwoFloats& screenSize, std::shared_ptr<SelvarSounder>* sounder,
           float droneShape);
    ~Entity();

    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;
    Entity(Entity&&) = delete;
    Entity& operator=(Entity&&) = delete;

    // One simulation step; target is the point of influence.
    void update(const TwoFloats& target, EntityBehaviour behaviour, const TwoFloats& screenSize);
    void draw(const std::shared_ptr<Drawer>& drawer);

    // The radius within which the point of influence acts.
    static constexpr float influenceRadius = 256.0f;

    // The weight of the behaviour's point at distance d from the influence:
    // the tweeners' logarithmic curve of n = 1 - d / 256, so 1 at the point,
    // 0.75 at half the radius, 0 at the radius.
    static float influenceWeight(float distance);

    TwoFloats pos;
    Colour colour;
    std::wstring imageName;
    float size;
    float orbitDirection;
    TwoFloats heading;
    SmoothstepTweener<TwoFloats> headingTweener;
    int voiceIndex;
    float distanceMoved;
    std::shared_ptr<SelvarSounder>* sounder;

private:
    void chooseNextHeading(const TwoFloats& screenSize);
    SelvarSounder* voice() const { return sounder ? sounder->get() : nullptr; }
};
