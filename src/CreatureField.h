#pragma once

#include "helper/Colour.h"
#include "helper/TwoFloats.h"

#include <memory>
#include <string>
#include <vector>

class Drawer;
class Entity;
class Explosion;
class SelvarSounder;

// What the play state and the title screen share: spawning creatures,
// merging them up the shape chain, the bursts, and the pulsing canvas.
namespace CreatureField {

using Entities = std::vector<std::shared_ptr<Entity>>;

// Appends a new "Entity" creature just beyond a random edge, in a light
// colour of random hue.
void spawnEntity(Entities& entities, const TwoFloats& screenSize,
                 std::shared_ptr<SelvarSounder>* sounder);

// Counts the spawn countdown down while fewer than 32 creatures are free,
// spawning one when it runs out.
void runSpawning(Entities& entities, int& spawnCountdown, const TwoFloats& screenSize,
                 std::shared_ptr<SelvarSounder>* sounder);

struct Merge {
    bool happened = false;
    bool completed = false; // the pair made a "TriangleThing"
    TwoFloats position;     // the midpoint of the pair
    Colour colour;
};

// Finds the first touching pair of equal shapes (from the back of the
// list), replaces it by one creature of the next shape at its midpoint in
// the mixed hue, and plays the merge or the completion note. A completed
// creature joins the completed list and a new creature spawns at once.
// At most one merge per call.
Merge mergeOnePair(Entities& entities, Entities& completedEntities, const TwoFloats& screenSize,
                   std::shared_ptr<SelvarSounder>* sounder);

// The hue halfway between two hues on the colour circle (0.9 and 0.1 mix
// to 0.0, not 0.5).
float mixHues(float a, float b);

// Steps the bursts from the last to the first, dropping finished ones.
void updateExplosions(std::vector<std::shared_ptr<Explosion>>& explosions);

// Advances the merge pulse: the phase by 0.3 radians, the flash down by
// 0.03 while above 0.
void advancePulse(float& pulsePhase, float& flash);

// Clears the screen to white and shows the canvas, stretched horizontally
// about the centre by up to 2 % while the merge pulse lasts. canvasImage
// keeps the drawer's frame-buffer image name from the first call on, so the
// name is not copied out of the drawer in every frame.
void showCanvas(const std::shared_ptr<Drawer>& drawer, float flash, float pulsePhase,
                std::wstring& canvasImage);

void drawEntities(const std::shared_ptr<Drawer>& drawer, const Entities& entities);

} // namespace CreatureField
