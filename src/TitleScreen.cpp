/*
 * Runs the title menu with three choices, Time Attack, Playground and Quit, over the same creature
 * canvas the game paints. CreatureField's helpers spawn, move and merge the creatures, and
 * completed ones are pushed away from the centre. Two star cursors glide to the selected choice
 * while the clock or swing icon animates. fadeAlpha, driven by fadeTweener, fades the screen in
 * from white. A confirm fades to white at speed 0.05 and then changes to "GamePlayState"; quitting
 * fades at 0.01 while the music fades, and then quits. Creatures hold the address of the sounder
 * field, so they are destroyed before it.
 */
#include "src/TitleScreen.h"

#include "application/Application.h"
#include "drawing/Drawer.h"
#include "helper/Random.h"
#include "src/CreatureField.h"
#include "src/Entity.h"
#include "src/Explosion.h"
#include "src/SelvarGlobalData.h"
#include "src/SelvarSounder.h"

#include <cmath>

// The state's factory.
GameStateCreator<TitleScreen> TitleScreen::creator;

const std::wstring TitleScreen::titleText = L"Selvar, Quiet Ember";
// The two mode names share one centred line, 16 spaces apart.
const std::wstring TitleScreen::menuText = L"Time Attack" + std::wstring(16, L' ') + L"Playground";
const std::wstring TitleScreen::quitText = L"Quit";

namespace {

const float twoPi = 6.2831855f;
const float eighthTurn = 0.3926991f; // pi / 8
const Colour white(1.0f, 1.0f, 1.0f);
const Colour black(0.0f, 0.0f, 0.0f);
// The title screen has no player: completed creatures are pushed away from
// the centre, and free ones are given a point too far away to matter.
const TwoFloats centre(640.0f, 360.0f);
const TwoFloats nowhere(-10000.0f, -10000.0f);

// A soft colour of random hue: lightness 0.75 for the cursors, 0.66 for
// the icons.
Colour randomColour(float lightness) {
    // The hue is drawn fresh on every call; saturation is always 0.6.
    float hue = Random::getInstance()->getFloat(1.0f);
    return Colour::hslToRgb(Colour(hue, 0.6f, lightness));
}

// An endless cycle through eight random colours, 100 updates each.
void cycleColours(FancyImage& image, float lightness) {
    image.setColour(randomColour(lightness));
    for (int i = 0; i < 8; ++i)
        image.queueColour(randomColour(lightness), 0.01f, FancyImage::Smoothstep, 0.0f, true);
}

void place(FancyImage& image, const wchar_t* name, const TwoFloats& at) {
    image.setImageName(name);
    image.setPosition(at);
}

} // namespace

// sounder is null if the application's sounder is not a SelvarSounder; startQuitting checks for
// that.
TitleScreen::TitleScreen(Application* application, const std::shared_ptr<Sounder>& sound)
    : GameState(application, sound), fadeTweener(&fadeAlpha, 0.01f),
      sounder(std::dynamic_pointer_cast<SelvarSounder>(sound)) {
    // The screen starts white and fades in.
    fadeTweener.to = 0.0f;
    // The mouse goes to the fixed 640, 360, not to the centre of the drawing area.
    app->warpMouse(centre);

    const TwoFloats& area = app->getDrawingAreaSize();
    // The icons sit 320 left and right of the centre, the same spots as placeCursors' first two
    // targets.
    const TwoFloats clockAt(area.x / 2.0f - 320.0f, area.y / 2.0f);
    const TwoFloats swingAt(area.x / 2.0f + 320.0f, area.y / 2.0f);

    // The two star cursors breathe against each other and turn slowly, for
    // ever, after growing in.
    for (int i = 0; i < 2; ++i) {
        // Each cursor grows from nothing to full size at 0.05 a step, about 20 updates. Its origin
        // 192, 192 is the middle of the 384 x 384 "StarFlash" region, so it grows and turns about
        // its centre.
        FancyImage& cursor = cursorImages[i];
        place(cursor, L"StarFlash", clockAt);
        cursor.setScale(TwoFloats(0.0f, 0.0f));
        cursor.scaleTo(TwoFloats(1.0f, 1.0f), 0.05f, FancyImage::Linear, 0.0f);
        cursor.setOrigin(TwoFloats(192.0f, 192.0f));
        if (i == 1)
            cursor.setRotation(eighthTurn);
        // One looping turn takes about 1000 updates at 0.001 a step.
        cursor.queueRotation(-twoPi, 0.001f, FancyImage::Linear, 0.0f, true, true);
        TwoFloats small(0.8f, 0.8f), full(1.0f, 1.0f);
        // Each scale step takes about 200 updates. Cursor 0 shrinks while cursor 1 grows, and then
        // the reverse, looping.
        cursor.queueScale(i == 0 ? small : full, 0.005f, FancyImage::Smoothstep, 0.0f, true);
        cursor.queueScale(i == 0 ? full : small, 0.005f, FancyImage::Smoothstep, 0.0f, true);
    }

    FancyImage& clockHand = clockImages[1];
    place(clockImages[0], L"ClockBack", clockAt);
    place(clockHand, L"ClockHand", clockAt);
    // The hand's pivot is the dial's centre in the sheet.
    clockHand.setOrigin(TwoFloats(96.0f, 96.0f));
    clockHand.queueRotation(twoPi, 0.001f, FancyImage::Linear, 0.0f, true, true);

    place(swingImages[0], L"SwingBack", swingAt);
    place(swingImages[1], L"SwingSeat", swingAt);
    // The seat swings about the top of its rod.
    swingImages[1].setOrigin(TwoFloats(99.0f, 14.0f));
    place(swingImages[2], L"SwingFront", swingAt);

    cycleColours(cursorImages[0], 0.75f);
    cycleColours(cursorImages[1], 0.75f);
    for (FancyImage* icon :
         {&clockImages[0], &clockImages[1], &swingImages[0], &swingImages[1], &swingImages[2]})
        cycleColours(*icon, 0.66f);

    // The screen opens with one creature; runSpawning adds the rest over time.
    spawnEntity();
}

TitleScreen::~TitleScreen() {
    // Creatures release their drone voices through the sounder: they go
    // before it.
    explosions.clear();
    completedEntities.clear();
    entities.clear();
    sounder.reset();
}

// The field's address is passed, so the creatures must not outlive this screen; the destructor's
// order keeps that.
void TitleScreen::spawnEntity() {
    CreatureField::spawnEntity(entities, app->getDrawingAreaSize(), &sounder);
}

// At most one pair merges per call. A merge adds a burst at the merge point in the merged colour
// and sets flash to 1, which advancePulse and showCanvas then use.
void TitleScreen::checkMerges() {
    CreatureField::Merge merge = CreatureField::mergeOnePair(entities, completedEntities,
                                                             app->getDrawingAreaSize(), &sounder);
    if (!merge.happened)
        return;
    explosions.push_back(std::make_shared<Explosion>(merge.position, merge.colour));
    flash = 1.0f;
}

void TitleScreen::placeCursors() {
    const TwoFloats& area = app->getDrawingAreaSize();
    // Indexed by selection, so TimeAttack, Playground and Quit must stay 0, 1 and 2 in that order.
    TwoFloats targets[3] = {TwoFloats(area.x / 2.0f - 320.0f, area.y / 2.0f),
                            TwoFloats(area.x / 2.0f + 320.0f, area.y / 2.0f),
                            TwoFloats(area.x / 2.0f, area.y / 2.0f + 272.0f)};
    // Both cursors move to the target together at 0.05 a step, about 20 updates.
    for (FancyImage& cursor : cursorImages)
        cursor.moveTo(targets[selection], 0.05f, FancyImage::Smoothstep, 0.0f, false);

    // Only the selected mode's icon moves.
    FancyImage& clockHand = clockImages[1];
    FancyImage& swingSeat = swingImages[1];
    switch (selection) {
    case TimeAttack:
        // "P1Up" on Time Attack places the cursors again: a hand that turns
        // already keeps its one looping step rather than gathering more.
        if (clockHand.rotationQueue.empty())
            clockHand.queueRotation(twoPi, 0.001f, FancyImage::Linear, 0.0f, true, true);
        swingSeat.setRotation(0.0f);
        break;
    case Playground:
        clockHand.setRotation(0.0f);
        // Two looping swings of 0.33 each way. P1Right on Playground does not call placeCursors,
        // so repeats add no more steps.
        swingSeat.queueRotation(-0.33f, 0.01f, FancyImage::Smoothstep, 0.0f, true, false);
        swingSeat.queueRotation(0.33f, 0.01f, FancyImage::Smoothstep, 0.0f, true, false);
        break;
    default:
        clockHand.setRotation(0.0f);
        swingSeat.setRotation(0.0f);
        break;
    }
}

void TitleScreen::startFadeOut(float speed) {
    // The speed tells the outcome apart in update: 0.05 starts the game, 0.01 quits.
    fadeTweener.speed = speed;
    fadeTweener.start(1.0f);
}

void TitleScreen::startQuitting() {
    // Once set, quitting keeps any later confirm from starting the game.
    quitting = true;
    if (sounder)
        sounder->fadeOut();
    startFadeOut(0.01f);
}

void TitleScreen::actionPressed(const std::wstring& action, const std::wstring&, int) {
    if (action == L"Escape") {
        // On the menu means the fade-in has finished and no fade-out has begun. There, Escape
        // starts the gentle quit; at any other time it quits at once. So two Escapes on the menu
        // fade first and then quit immediately.
        bool onMenu = fadeTweener.progress >= 1.0f && fadeTweener.to == 0.0f;
        if (onMenu)
            startQuitting();
        else
            quit();
        return;
    }
    if (action == L"P1Left") {
        // Playground and Quit both go left to Time Attack; pressing it on Time Attack does
        // nothing.
        if (selection > TimeAttack) {
            selection = TimeAttack;
            placeCursors();
        }
    } else if (action == L"P1Right") {
        if (selection != Playground) {
            selection = Playground;
            placeCursors();
        }
    } else if (action == L"P1Down") {
        // Up and Down always place the cursors again, even when the selection does not change.
        selection = Quit;
        placeCursors();
    } else if (action == L"P1Up") {
        selection = TimeAttack;
        placeCursors();
    } else {
        // Any other input confirms; a confirm during a fade-out restarts it
        // with the new outcome, except that nothing turns a quitting fade,
        // whose music is already fading, back into a game.
        if (selection == Quit) {
            startQuitting();
        } else if (!quitting) {
            // If the application's data is not a SelvarGlobalData, no mode is stored, but the fade
            // still starts.
            auto data = std::dynamic_pointer_cast<SelvarGlobalData>(app->getGlobalData());
            if (data)
                data->mode = selection == TimeAttack ? SelvarGlobalData::TimeAttack
                                                     : SelvarGlobalData::Playground;
            startFadeOut(0.05f);
        }
    }
}

void TitleScreen::axisMoved(const std::wstring& action, float value, int, int) {
    // A deflection past 0.33 either way counts as a press of the axis's action. Then 40 updates of
    // update must pass before the next. Returning the stick to centre does not reset the
    // countdown.
    if (axisRepeatCountdown == 0 && std::fabs(value) > 0.33f) {
        actionPressed(action, L"", 0);
        axisRepeatCountdown = 40;
    }
}

void TitleScreen::update() {
    if (axisRepeatCountdown > 0)
        --axisRepeatCountdown;

    const TwoFloats& screen = app->getDrawingAreaSize();
    CreatureField::runSpawning(entities, spawnCountdown, screen, &sounder);
    for (const std::shared_ptr<Entity>& entity : entities)
        entity->update(nowhere, repelBehaviour, screen);
    for (const std::shared_ptr<Entity>& completed : completedEntities)
        completed->update(centre, repelBehaviour, screen);
    checkMerges();
    CreatureField::updateExplosions(explosions);

    for (FancyImage& image : cursorImages)
        image.update();
    for (FancyImage& image : clockImages)
        image.update();
    for (FancyImage& image : swingImages)
        image.update();

    // Advances pulsePhase and flash, the two values showCanvas reads.
    CreatureField::advancePulse(pulsePhase, flash);

    // The fade follows the main loop's steps only, never the draw's extra
    // update.
    if (updatingFromDraw || fadeTweener.progress >= 1.0f)
        return;
    fadeTweener.update(1.0f);
    // Only a finished fade to white lands here, because the fade-in ends at alpha 0. The early
    // return above then keeps the state change or quit from repeating in later updates.
    if (fadeTweener.progress >= 1.0f && fadeAlpha >= 1.0f) {
        if (fadeTweener.speed > 0.01f && !quitting)
            changeState(L"GamePlayState", L"");
        else
            quit();
    }
}

void TitleScreen::draw(const std::shared_ptr<Drawer>& drawer, float) {
    // The canvas is shown first, with the creatures painted into it during the last frame, under
    // everything drawn after it.
    CreatureField::showCanvas(drawer, flash, pulsePhase, canvasImage);
    const TwoFloats& area = drawer->getDrawingAreaSize();

    drawer->beginFrameBuffer();
    // Whitens the persistent canvas once, so the trails begin on white.
    if (firstFrame) {
        drawer->fillRect(TwoFloats(0.0f, 0.0f), area, white, 1.0f);
        firstFrame = false;
    }
    // The creatures are painted before and after the extra update, leaving two steps of motion in
    // the canvas each frame. That update also advances the creatures, images and axis countdown a
    // second time, but not the fade.
    CreatureField::drawEntities(drawer, entities);
    CreatureField::drawEntities(drawer, completedEntities);
    updatingFromDraw = true;
    update();
    updatingFromDraw = false;
    CreatureField::drawEntities(drawer, entities);
    CreatureField::drawEntities(drawer, completedEntities);
    drawer->endFrameBuffer();

    // Bursts, images and texts are drawn after the frame buffer ends, so they reach the screen
    // only and leave no trails.
    for (const std::shared_ptr<Explosion>& explosion : explosions)
        explosion->draw(drawer);

    // The cursors lie behind the icons.
    for (FancyImage& image : cursorImages)
        image.draw(drawer);
    for (FancyImage& image : clockImages)
        image.draw(drawer);
    for (FancyImage& image : swingImages)
        image.draw(drawer);

    const TwoFloats& screen = app->getDrawingAreaSize();
    drawer->drawTextCached(titleText, L"BigFont", titleLayout, TwoFloats(0.0f, 128.0f), screen.x,
                           TextLayout::Centre, 1.0f, black, 1.0f);
    drawer->drawTextCached(menuText, L"BigFont", menuLayout, TwoFloats(0.0f, screen.y - 192.0f),
                           screen.x, TextLayout::Centre, 1.0f, black, 1.0f);
    drawer->drawTextCached(quitText, L"BigFont", quitLayout, TwoFloats(0.0f, screen.y - 64.0f),
                           screen.x, TextLayout::Centre, 1.0f, black, 1.0f);

    // The white fade covers everything; it is skipped once fully faded in.
    if (fadeAlpha > 0.0f)
        drawer->fillRect(TwoFloats(0.0f, 0.0f), area, white, fadeAlpha);
}
