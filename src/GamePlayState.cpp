/*
 * The play state: the player steers a pointer whose colour decides how nearby creatures react, and
 * creatures that touch others of their shape merge up the chain. Input handlers only set flags,
 * the axis and the colour mode. update reads these to move the target and the player, steps the
 * creatures against their nearest influence, merges at most one pair and ages the bursts. draw
 * runs a second update between two paint passes into the frame-buffer canvas, then draws the
 * bursts, the floating images and the HUD over it. In time attack the clock waits for the first
 * input and counts down by ticks; once the end delay runs out, any input returns to the title.
 */
#include "src/GamePlayState.h"

#include "application/Application.h"
#include "drawing/Drawer.h"
#include "drawing/FancyImage.h"
#include "src/CreatureField.h"
#include "src/Entity.h"
#include "src/Explosion.h"
#include "src/SelvarGlobalData.h"
#include "src/SelvarSounder.h"

#include <algorithm>
#include <cmath>
#include <sstream>

GameStateCreator<GamePlayState> GamePlayState::creator;

namespace {

const Colour white(1.0f, 1.0f, 1.0f);
const Colour black(0.0f, 0.0f, 0.0f);
// Kept as strings, so drawing the player makes no name each time.
const std::wstring playerImages[3] = {L"BlueFront", L"GreenFront", L"RedFront"};

} // namespace

GamePlayState::GamePlayState(Application* application, const std::shared_ptr<Sounder>& sound)
    : GameState(application, sound), sounder(std::dynamic_pointer_cast<SelvarSounder>(sound)) {
    app->warpMouse(target);
    auto data = std::dynamic_pointer_cast<SelvarGlobalData>(app->getGlobalData());
    // Without global data timeAttack keeps its initial value; any mode other than TimeAttack turns
    // it off.
    if (data && data->mode != SelvarGlobalData::TimeAttack)
        timeAttack = false;
    // The field starts with one creature; the spawn countdown brings the rest.
    spawnEntity();
}

GamePlayState::~GamePlayState() {
    // Creatures release their drone voices through the sounder: they go
    // before it.
    floatingImages.clear();
    explosions.clear();
    completedEntities.clear();
    entities.clear();
    sounder.reset();
}

int GamePlayState::shapeIndex(const std::wstring& imageName) {
    // Returns the index of the next shape in the chain: "Entity" gives 1 and "Hexagon" 3, while
    // "TriangleThing" and unknown names give 4.
    for (int i = 0; i < 3; ++i) {
        if (imageName == entityShapes[i].imageName)
            return i + 1;
    }
    return 4;
}

void GamePlayState::spawnEntity() {
    CreatureField::spawnEntity(entities, app->getDrawingAreaSize(), &sounder);
}

void GamePlayState::startCountdown() {
    waitingForFirstInput = false;
    // The countdown is measured from this tick on.
    lastTicks = app->getTicks();
}

void GamePlayState::actionPressed(const std::wstring& action, const std::wstring& inputName, int) {
    // The clock starts with the first input once the field has been shown.
    if (timeAttack && waitingForFirstInput && !firstFrame)
        startCountdown();
    // Once the time is up and the end delay has run out, any input leaves.
    if (timeAttack && endDelay == 0) {
        changeState(L"TitleScreen", L"");
        return;
    }
    // Escape works in both modes; f5 is matched by input name, not by action, and reloads the play
    // state.
    if (action == L"Escape") {
        changeState(L"TitleScreen", L"");
        return;
    }
    if (inputName == L"f5") {
        changeState(L"GamePlayState", L"");
        return;
    }
    // Colour keys change the behaviour index that update uses from its next step.
    if (action == L"P1Blue") {
        colourMode = 0;
        if (sounder)
            sounder->playBlueNote();
    } else if (action == L"P1Green") {
        colourMode = 1;
        if (sounder)
            sounder->playGreenNote();
    } else if (action == L"P1Red") {
        colourMode = 2;
        if (sounder)
            sounder->playRedNote();
    } else if (action == L"P1Left") {
        moveLeft = true;
    } else if (action == L"P1Up") {
        moveUp = true;
    } else if (action == L"P1Right") {
        moveRight = true;
    } else if (action == L"P1Down") {
        moveDown = true;
    }
}

void GamePlayState::actionReleased(const std::wstring& action, const std::wstring&, int) {
    // Only the movement flags are cleared on release; the colour mode stays until another colour
    // is pressed.
    if (action == L"P1Left")
        moveLeft = false;
    else if (action == L"P1Up")
        moveUp = false;
    else if (action == L"P1Right")
        moveRight = false;
    else if (action == L"P1Down")
        moveDown = false;
}

void GamePlayState::axisMoved(const std::wstring& action, float value, int, int) {
    // Unlike a key press, stick movement starts the clock even before the first frame.
    if (timeAttack && waitingForFirstInput)
        startCountdown();
    // Scaled by 3, so full deflection on one axis moves the target 3 units per update, as a key
    // does.
    if (action == L"P1Up" || action == L"P1Down")
        axis.y = 3.0f * value;
    else if (action == L"P1Left" || action == L"P1Right")
        axis.x = 3.0f * value;
}

TwoFloats GamePlayState::nearestInfluence(const Entity& entity) const {
    // Distances are compared squared. Completed creatures are tested first and ties keep the
    // earlier point, so a completed creature exactly as near as the player wins.
    float best = 1e10f;
    TwoFloats result;
    auto consider = [&](const TwoFloats& point) {
        float dx = point.x - entity.pos.x;
        float dy = point.y - entity.pos.y;
        float d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            result = point;
        }
    };
    for (const std::shared_ptr<Entity>& completed : completedEntities)
        consider(completed->pos);
    consider(playerPos);
    return result;
}

void GamePlayState::checkMerges() {
    const TwoFloats& screen = app->getDrawingAreaSize();
    CreatureField::Merge merge =
        CreatureField::mergeOnePair(entities, completedEntities, screen, &sounder);
    if (!merge.happened)
        return;
    // Only completions score, and only in time attack.
    if (merge.completed && timeAttack) {
        // A "+1" rises from the merge and fades.
        TwoFloats at(merge.position.x - 35.5f, merge.position.y - 106.0f);
        auto plusOne = std::make_shared<FancyImage>(L"PlusOne", at);
        plusOne->moveTo(TwoFloats(at.x, merge.position.y - 192.0f), 0.01f, FancyImage::Linear, 0.0f,
                        false);
        plusOne->fadeTo(0.0f, 0.01f, FancyImage::Exponential, 0.2f);
        floatingImages.push_back(plusOne);
        counters.add(L"score", 1, true);
    }
    explosions.push_back(std::make_shared<Explosion>(merge.position, merge.colour));
    // Restarts the canvas pulse at full strength.
    flash = 1.0f;
}

void GamePlayState::update() {
    const TwoFloats& screen = app->getDrawingAreaSize();

    if (timeAttack) {
        if (!waitingForFirstInput && timeLeft > 0.0f) {
            unsigned int ticks = app->getTicks();
            // Unsigned, so the difference survives the tick counter's wrap.
            unsigned int elapsed = ticks - lastTicks;
            timeLeft -= static_cast<float>(elapsed) / 1000.0f;
            lastTicks = ticks;
        } else if (timeLeft <= 0.0f && endDelay > 0) {
            --endDelay;
        }
    }

    // Outside time attack the field always runs; in time attack, only between the first input and
    // the end of the clock.
    bool running = !timeAttack || (!waitingForFirstInput && timeLeft > 0.0f);
    if (running) {
        CreatureField::runSpawning(entities, spawnCountdown, screen, &sounder);

        // The stick moves the target on an exponential curve past a dead
        // zone of half its range.
        float m = std::sqrt(axis.x * axis.x + axis.y * axis.y);
        if (m > 0.5f) {
            TwoFloats a = axis;
            if (m < 1.0f) {
                double n = 2.0 * (m - 0.5f);
                // Between 0.5 and 1 the factor is n / (9 - 8n), with n = 2 (m - 0.5). For example,
                // m = 0.75 gives n = 0.5 and a factor of 0.1, and m = 1 gives 1.
                a = a * static_cast<float>(n / (n + (n - 1.0) * -9.0));
            }
            target += a;
            target.x = std::clamp(target.x, 0.0f, screen.x);
            target.y = std::clamp(target.y, 0.0f, screen.y);
        }

        // Opposite keys held together cancel on that axis.
        int dx = (moveLeft && !moveRight) ? -1 : (moveRight && !moveLeft) ? 1 : 0;
        int dy = (moveUp && !moveDown) ? -1 : (moveDown && !moveUp) ? 1 : 0;
        if (dx != 0 || dy != 0)
            target += TwoFloats(3.0f * dx, 3.0f * dy);

        // The player eases towards the target, and the target never runs
        // more than 4 units ahead.
        TwoFloats toTarget = target - playerPos;
        // Within 0.25 units the player snaps to the target, so the 20 % easing ends in finite
        // time.
        if (toTarget.x * toTarget.x + toTarget.y * toTarget.y < 0.0625f)
            playerPos = target;
        else
            playerPos += toTarget * 0.2f;
        TwoFloats lead = target - playerPos;
        // Pulls the target back to 4 units from the player, so neither the stick nor the keys can
        // outrun it.
        if (std::sqrt(lead.x * lead.x + lead.y * lead.y) > 4.0f)
            target = playerPos + lead.getNormalised() * 4.0f;

        EntityBehaviour behaviour = entityBehaviours[colourMode];
        for (const std::shared_ptr<Entity>& entity : entities)
            entity->update(nearestInfluence(*entity), behaviour, screen);
        for (const std::shared_ptr<Entity>& completed : completedEntities)
            completed->update(playerPos, behaviour, screen);

        // Runs after movement, so pairs are tested at their new positions.
        checkMerges();
    }

    // Backwards, so erasing a finished image does not skip the next one.
    for (int i = static_cast<int>(floatingImages.size()) - 1; i >= 0; --i) {
        floatingImages[i]->update();
        if (floatingImages[i]->isStill())
            floatingImages.erase(floatingImages.begin() + i);
    }
    CreatureField::updateExplosions(explosions);
    CreatureField::advancePulse(pulsePhase, flash);
}

void GamePlayState::paintPass(const std::shared_ptr<Drawer>& drawer) {
    CreatureField::drawEntities(drawer, entities);
    CreatureField::drawEntities(drawer, completedEntities);
    drawer->drawImage(playerImages[colourMode], TwoFloats(playerPos.x - 45.0f, playerPos.y - 45.0f),
                      TwoFloats(1.0f, 1.0f), white, 1.0f);
}

int GamePlayState::shownSeconds() const {
    // A long stall of the main loop can take the time well below 0 in one
    // step; the clock stops at 0:00.
    int seconds = static_cast<int>(std::ceil(timeLeft));
    return seconds < 0 ? 0 : seconds;
}

std::wstring GamePlayState::clockText() const {
    const int seconds = shownSeconds();
    std::wostringstream text;
    // Minutes, then seconds padded to two digits; e.g. 65 seconds gives 1:05.
    text << seconds / 60 << L':';
    if (seconds % 60 < 10)
        text << L'0';
    text << seconds % 60;
    return text.str();
}

void GamePlayState::drawHud(const std::shared_ptr<Drawer>& drawer) {
    const TwoFloats& area = drawer->getDrawingAreaSize();
    auto withShadow = [&](const std::wstring& text, const wchar_t* font, const TwoFloats& at) {
        // The shadow is the same text in black, 4 units down and right, at half alpha.
        drawer->drawText(text, font, TwoFloats(at.x + 4.0f, at.y + 4.0f), area.x, 1, 1.0f, black,
                         0.5f);
        drawer->drawText(text, font, at, area.x, 1, 1.0f, white, 1.0f);
    };
    const int seconds = shownSeconds();
    // The strings are rebuilt only when the shown value changes.
    if (seconds != hudSeconds) {
        hudSeconds = seconds;
        hudClock = clockText();
    }
    const int score = counters.getTotal();
    if (score != hudScore) {
        hudScore = score;
        hudScoreText = std::to_wstring(score);
    }
    withShadow(hudClock, L"BigFont", TwoFloats(0.0f, 80.0f));
    // After time is up, the score moves to mid-screen in the larger font.
    if (timeLeft > 0.0f)
        withShadow(hudScoreText, L"BigFont", TwoFloats(0.0f, area.y - 32.0f));
    else
        withShadow(hudScoreText, L"HugeFont", TwoFloats(0.0f, area.y / 2.0f + 24.0f));
}

void GamePlayState::draw(const std::shared_ptr<Drawer>& drawer, float) {
    // Shows the canvas as painted in the previous frame, before this frame's passes change it.
    CreatureField::showCanvas(drawer, flash, pulsePhase, canvasImage);

    drawer->beginFrameBuffer();
    // Only the first frame fills the canvas white here; the flag also keeps a key press from
    // starting the clock before that.
    if (firstFrame) {
        drawer->fillRect(TwoFloats(0.0f, 0.0f), drawer->getDrawingAreaSize(), white, 1.0f);
        firstFrame = false;
    }
    paintPass(drawer);
    // Game time runs two updates per displayed frame: the main loop's and
    // this one, each painted into the canvas.
    update();
    paintPass(drawer);
    drawer->endFrameBuffer();

    // Bursts and floating images are drawn after endFrameBuffer, over the canvas rather than into
    // it.
    for (const std::shared_ptr<Explosion>& explosion : explosions)
        explosion->draw(drawer);
    for (const std::shared_ptr<FancyImage>& image : floatingImages)
        image->draw(drawer);

    if (timeAttack)
        drawHud(drawer);
}
