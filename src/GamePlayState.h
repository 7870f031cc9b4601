#pragma once

#include "application/GameCounter.h"
#include "application/GameState.h"
#include "helper/TwoFloats.h"

#include <memory>
#include <string>
#include <vector>

class Entity;
class Explosion;
class FancyImage;
class SelvarSounder;

// The game itself: the player steers a coloured sprite whose colour decides
// how nearby creatures behave; creatures drift in from the edges and merge
// up the shape chain; in Time Attack completed creatures score within a
// 180-second countdown. Creatures and the player paint a persistent canvas
// (the drawer's frame-buffer image) that is shown, gently stretched after
// each merge, under the bursts and the text.
//
// Creatures point at this state's sounder field and the state's tweens at
// its members: the state is neither copied nor moved.
class GamePlayState : public GameState {
public:
    GamePlayState(Application* application, const std::shared_ptr<Sounder>& sounder);
    ~GamePlayState() override;

    GamePlayState(GamePlayState&&) = delete;
    GamePlayState& operator=(GamePlayState&&) = delete;

    void update() override;
    void draw(const std::shared_ptr<Drawer>& drawer, float stepFraction) override;
    void actionPressed(const std::wstring& action, const std::wstring& inputName,
                       int modifierCode) override;
    void actionReleased(const std::wstring& action, const std::wstring& inputName,
                        int modifierCode) override;
    void axisMoved(const std::wstring& action, float value, int controller, int axis) override;
    std::wstring getName() override { return L"GamePlayState"; }

    // Adds one new "Entity" creature just beyond a random edge.
    void spawnEntity();
    // Merges at most one touching pair of equal shapes.
    void checkMerges();
    // The completed creature or the player nearest to the creature.
    TwoFloats nearestInfluence(const Entity& entity) const;
    // 1 "Entity", 2 "Squidge", 3 "Hexagon", 4 "TriangleThing" or any other.
    static int shapeIndex(const std::wstring& imageName);
    // The countdown as the HUD shows it, "3:00" down to "0:00".
    std::wstring clockText() const;

    static GameStateCreator<GamePlayState> creator;

    static constexpr int maxFreeEntities = 32;
    static constexpr int spawnInterval = 180;

    TwoFloats target{640.0f, 360.0f};
    TwoFloats playerPos{640.0f, 360.0f};
    int colourMode = 0;
    TwoFloats axis;
    bool moveLeft = false;
    bool moveUp = false;
    bool moveRight = false;
    bool moveDown = false;
    std::vector<std::shared_ptr<Entity>> entities;
    std::vector<std::shared_ptr<Entity>> completedEntities;
    int spawnCountdown = spawnInterval;
    std::vector<std::shared_ptr<Explosion>> explosions;
    bool timeAttack = true;
    unsigned int lastTicks = 0;
    float timeLeft = 180.0f;
    bool waitingForFirstInput = true;
    int endDelay = 60;
    GameCounter counters;
    std::vector<std::shared_ptr<FancyImage>> floatingImages;
    float flash = 0.0f;
    float pulsePhase = 0.0f;
    // The drawer's frame-buffer image, named once.
    std::wstring canvasImage;
    bool firstFrame = true;
    std::shared_ptr<SelvarSounder> sounder;

private:
    void paintPass(const std::shared_ptr<Drawer>& drawer);
    void drawHud(const std::shared_ptr<Drawer>& drawer);
    void startCountdown();
    // The whole seconds the clock shows, never below 0.
    int shownSeconds() const;

    // The HUD's texts, made again only when the shown second or the score
    // changes rather than in every frame.
    int hudSeconds = -1;
    std::wstring hudClock;
    int hudScore = -1;
    std::wstring hudScoreText;
};
