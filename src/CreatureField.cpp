/*
 * Shared creature-field steps for the play state: spawning pale creatures beyond a random edge,
 * merging touching pairs of the same shape into the next shape, stepping bursts, and pulsing the
 * canvas. The caller owns the creature lists, which are vectors of shared pointers. A creature's
 * drone voice goes with the creature, so erasing it from a list silences it. The sounder is passed
 * as a pointer to the caller's shared pointer, which may hold null; then no notes play. When a
 * chain completes, mergeOnePair calls spawnEntity itself, so a fresh free creature joins at once.
 */
#include "src/CreatureField.h"

#include "drawing/Drawer.h"
#include "helper/Random.h"
#include "src/Entity.h"
#include "src/Explosion.h"
#include "src/GamePlayState.h"
#include "src/SelvarSounder.h"

#include <cmath>

namespace CreatureField {

namespace {

const float twoPi = 6.2831855f;
const Colour white(1.0f, 1.0f, 1.0f);

float r() {
    return Random::getInstance()->getFloat(1.0f);
}

// Squared distance, so the touch test compares against reach squared without a square root.
float squaredDistance(const TwoFloats& a, const TwoFloats& b) {
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

} // namespace

void spawnEntity(Entities& entities, const TwoFloats& screen,
                 std::shared_ptr<SelvarSounder>* sounder) {
    // The four starts lie 32 units beyond the left, top, right and bottom edges; a zero coordinate
    // marks the axis still to be chosen at random.
    const TwoFloats starts[4] = {TwoFloats(-32.0f, 0.0f), TwoFloats(0.0f, -32.0f),
                                 TwoFloats(screen.x + 32.0f, 0.0f),
                                 TwoFloats(0.0f, screen.y + 32.0f)};
    float side = r();
    // The factor just under 4 maps r() to indices 0 to 3 with about equal chance and stays inside
    // the four entries even for r() of 1; e.g. 0.6 gives index 2, the right edge.
    TwoFloats start = starts[static_cast<int>(side * 3.999900000002526)];
    // Top and bottom starts have x zero and take a random x. Left and right starts have y zero and
    // take a random y. The x test runs first, so a top or bottom start never reaches the y branch.
    if (start.x == 0.0f) {
        float along = r();
        start.x = along * screen.x;
    } else if (start.y == 0.0f) {
        float along = r();
        start.y = along * screen.y;
    }
    float hue = r();
    // Saturation 1 and lightness 0.8 keep every spawn pale; only the hue varies.
    Colour colour = Colour::hslToRgb(Colour(hue, 1.0f, 0.8f));
    // New creatures are always the first shape of the chain.
    const EntityShape& shape = entityShapes[0];
    entities.push_back(std::make_shared<Entity>(start, colour, shape.imageName, shape.size, screen,
                                                sounder, shape.droneShape));
}

void runSpawning(Entities& entities, int& spawnCountdown, const TwoFloats& screen,
                 std::shared_ptr<SelvarSounder>* sounder) {
    // While the field is full the countdown is held, not reset, so the next spawn waits only the
    // remaining count once there is room.
    if (static_cast<int>(entities.size()) >= GamePlayState::maxFreeEntities)
        return;
    // Pre-decrement: a countdown of 1 spawns on this call, and each spawn restarts the countdown
    // at the interval.
    if (--spawnCountdown == 0) {
        spawnEntity(entities, screen, sounder);
        spawnCountdown = GamePlayState::spawnInterval;
    }
}

// Hues are fractions of a turn. For example, with 0.1 and 0.8, b - a is 0.7, so b becomes -0.2;
// the mean is -0.05, which wraps to 0.95.
float mixHues(float a, float b) {
    // Across the red end of the circle the shorter way round is through 0.
    if (a - b > 0.5f)
        a -= 1.0f;
    else if (b - a > 0.5f)
        b -= 1.0f;
    float hue = (a + b) / 2.0f;
    if (hue < 0.0f)
        hue += 1.0f;
    return hue;
}

Merge mergeOnePair(Entities& entities, Entities& completedEntities, const TwoFloats& screen,
                   std::shared_ptr<SelvarSounder>* sounder) {
    Merge merge;
    int count = static_cast<int>(entities.size());
    int first = -1, second = -1;
    // The outer loop walks from the back and stops at the first pair found; each creature is
    // tested only against lower indices, so every pair is seen once.
    for (int i = count - 1; i >= 1 && first < 0; --i) {
        const Entity& a = *entities[i];
        // shapeIndex gives the index of the next shape in the chain, or 4 for the last shape or an
        // unknown name, which cannot merge further.
        int shape = GamePlayState::shapeIndex(a.imageName);
        if (shape >= 4)
            continue;
        // Creatures touch closer than 2 (size - 6): 44, 58 or 68 units.
        float reach = 2.0f * (a.size - 6.0f);
        for (int j = i - 1; j >= 0; --j) {
            const Entity& b = *entities[j];
            if (b.imageName == a.imageName && squaredDistance(a.pos, b.pos) < reach * reach) {
                first = i;
                second = j;
                break;
            }
        }
    }
    if (first < 0)
        return merge;

    // Position and colour are taken from these references before the erases below remove the pair.
    const Entity& a = *entities[first];
    const Entity& b = *entities[second];
    int k = GamePlayState::shapeIndex(a.imageName);
    merge.happened = true;
    merge.position = (a.pos + b.pos) * 0.5f;
    // Only the hue of each colour is mixed; saturation and lightness are reset to the spawn
    // values.
    float hue = mixHues(Colour::rgbToHsl(a.colour).r, Colour::rgbToHsl(b.colour).r);
    merge.colour = Colour::hslToRgb(Colour(hue, 1.0f, 0.8f));

    // The pair's drones are released as the creatures go.
    entities.erase(entities.begin() + first);
    // first is always greater than second, so erasing first before second leaves second's index
    // unchanged.
    entities.erase(entities.begin() + second);

    const EntityShape& next = entityShapes[k];
    auto born = std::make_shared<Entity>(merge.position, merge.colour, next.imageName, next.size,
                                         screen, sounder, next.droneShape);
    SelvarSounder* sound = sounder ? sounder->get() : nullptr;
    // k is 1 or 2 for a Squidge or Hexagon, which stay free; k of 3 is the final shape, which
    // joins the completed list.
    if (k < 3) {
        entities.push_back(born);
        if (sound)
            sound->playMergeNote(merge.colour.r);
    } else {
        merge.completed = true;
        completedEntities.push_back(born);
        if (sound)
            sound->playCompletionNote(merge.colour.r);
        spawnEntity(entities, screen, sounder);
    }
    return merge;
}

void updateExplosions(std::vector<std::shared_ptr<Explosion>>& explosions) {
    // Walks backwards so that erasing a finished burst does not skip the next one.
    for (int i = static_cast<int>(explosions.size()) - 1; i >= 0; --i) {
        explosions[i]->update();
        if (explosions[i]->finished)
            explosions.erase(explosions.begin() + i);
    }
}

void advancePulse(float& pulsePhase, float& flash) {
    pulsePhase += 0.3f;
    // Wrapping keeps the phase within one turn however long the game runs.
    if (pulsePhase > twoPi)
        pulsePhase -= twoPi;
    // The flash can end a little below 0; e.g. 1.0 after 34 steps is about -0.02. showCanvas
    // treats any value not above 0 as no pulse.
    if (flash > 0.0f)
        flash -= 0.03f;
}

void showCanvas(const std::shared_ptr<Drawer>& drawer, float flash, float pulsePhase,
                std::wstring& canvasImage) {
    if (canvasImage.empty())
        canvasImage = drawer->getFrameBufferImageName();
    const TwoFloats& area = drawer->getDrawingAreaSize();
    drawer->fillRect(TwoFloats(0.0f, 0.0f), area, white, 1.0f);
    // q runs from 0 to 0.02 times flash. At full flash and a sine of 1, the canvas is drawn 1.02
    // times as wide and shifted left by 1 % of the width, so the stretch stays centred.
    float q = flash > 0.0f ? (0.01f * std::sin(pulsePhase) + 0.01f) * flash : 0.0f;
    drawer->drawImage(canvasImage, TwoFloats(-q * area.x / 2.0f, 0.0f), TwoFloats(1.0f + q, 1.0f),
                      white, 1.0f);
}

void drawEntities(const std::shared_ptr<Drawer>& drawer, const Entities& entities) {
    for (const std::shared_ptr<Entity>& entity : entities)
        entity->draw(drawer);
}

} // namespace CreatureField
