#pragma once

#include "application/GameState.h"
#include "application/Tweener.h"
#include "drawing/FancyImage.h"
#include "drawing/TextLayout.h"

#include <memory>
#include <string>
#include <vector>

class Entity;
class Explosion;
class SelvarSounder;

// The start state: the title and a menu of Time Attack, Playground and
// "Quit" over a live field of drifting, merging creatures that paint the
// same persistent canvas as the play state. A clock and a swing stand for
// the modes; two turning stars mark the selection. It fades in from white;
// choosing a mode fades out to white into the play state, choosing "Quit"
// (or "Escape") fades the music and the screen out and quits.
//
// Its sprites' tweens, its fade and its creatures point at its own members:
// the state is neither copied nor moved.
class TitleScreen : public GameState {
public:
    TitleScreen(Application* application, const std::shared_ptr<Sounder>& sounder);
    ~TitleScreen() override;

    TitleScreen(TitleScreen&&) = delete;
    TitleScreen& operator=(TitleScreen&&) = delete;

    void update() override;
    void draw(const std::shared_ptr<Drawer>& drawer, float stepFraction) override;
    void actionPressed(const std::wstring& action, const std::wstring& inputName,
                       int modifierCode) override;
    void axisMoved(const std::wstring& action, float value, int controller, int axis) override;
    std::wstring getName() override { return L"TitleScreen"; }

    void spawnEntity();
    // As in play, without score or "+1".
    void checkMerges();

    enum Selection { TimeAttack = 0, Playground = 1, Quit = 2 };

    static GameStateCreator<TitleScreen> creator;

    static const std::wstring titleText;
    static const std::wstring menuText;
    static const std::wstring quitText;

    std::vector<std::shared_ptr<Entity>> entities;
    std::vector<std::shared_ptr<Entity>> completedEntities;
    int spawnCountdown = 180;
    std::vector<std::shared_ptr<Explosion>> explosions;
    TextLayout titleLayout;
    TextLayout menuLayout;
    TextLayout quitLayout;
    int selection = TimeAttack;
    FancyImage cursorImages[2];
    // Back, hand.
    FancyImage clockImages[2];
    // Back, seat, front.
    FancyImage swingImages[3];
    bool firstFrame = true;
    int axisRepeatCountdown = 0;
    float fadeAlpha = 1.0f;
    Tweener<float> fadeTweener;
    bool updatingFromDraw = false;
    // Set once a fade towards quitting has begun: from then on the screen
    // only leads out of the program, since the music is fading with it.
    bool quitting = false;
    float flash = 0.0f;
    float pulsePhase = 0.0f;
    // The drawer's frame-buffer image, named once.
    std::wstring canvasImage;
    std::shared_ptr<SelvarSounder> sounder;

private:
    void placeCursors();
    void startFadeOut(float speed);
    void startQuitting();
};
