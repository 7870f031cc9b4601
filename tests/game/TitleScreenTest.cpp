/*
 * Tests drive a TitleScreen through its update, draw, actionPressed and axisMoved entry points,
 * using a fake application, an observing sounder and a recording drawer. They check what the
 * screen exposes: image placements, the fade tweener, the selection, the creature lists and the
 * calls the drawer receives. SetUp pins the random counter, so colours and spawns repeat from run
 * to run. The screen's exit shows only in the fake application's quit count and state-change list.
 * Tests therefore step update until one of those changes.
 */
#include "src/TitleScreen.h"
#include "helper/Random.h"
#include "src/Entity.h"
#include "src/Explosion.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/RecordingDrawer.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// The screen size given to each creature. It matches the recorder's default drawing area, so its
// centre (640, 360) is where the pointer is warped and what completed creatures are pushed away
// from.
const TwoFloats screen(1280.0f, 720.0f);
// A full turn as a float. It is compared with EXPECT_FLOAT_EQ against the clock hand's rotation
// target.
const float twoPi = 6.2831855f;

struct TitleFixture : ::testing::Test {
    FakeApplication app;
    // The screen takes the sounder through its base pointer. observed() casts back to read the
    // fade-outs, events and voices that the ObservingSounder counted; the cast is valid because
    // the object was made as one.
    std::shared_ptr<Sounder> sounder = std::make_shared<ObservingSounder>();
    std::shared_ptr<RecordingDrawer> recorder = std::make_shared<RecordingDrawer>();
    // Aliases recorder, so that draw receives a Drawer while the tests read recorder->calls from
    // the same object.
    std::shared_ptr<Drawer> drawer = recorder;
    std::unique_ptr<TitleScreen> title;

    ObservingSounder& observed() { return static_cast<ObservingSounder&>(*sounder); }

    void SetUp() override {
        // Pinning the counter before construction makes the constructor's colours and update's
        // spawns the same in every run. Tests that call SetUp again per case get a fresh screen
        // from the same counter.
        Random::getInstance()->setCounter(2024);
        // Construction already warps the pointer and queues the image animations that
        // ConstructionPlacesTheSevenImages checks.
        title = std::make_unique<TitleScreen>(&app, sounder);
    }

    void steps(int n) {
        for (int i = 0; i < n; ++i)
            title->update();
    }

    // The fade starts at alpha 1 and moves at 0.01 per update, so this many updates bring it to 0
    // and leave the menu ready for input.
    void finishFadeIn() { steps(updatesToFinish(0.01f)); }

    // Runs main-loop steps until the screen leaves or quits, at most limit.
    int stepsUntilLeaving(int limit = 1000) {
        // Counts from 1, so the result is the number of updates that ran, including the one that
        // left. For example, a game fade at speed 0.05 returns updatesToFinish(0.05f). The result
        // is -1 when limit updates pass without a quit or a state change.
        for (int i = 1; i <= limit; ++i) {
            title->update();
            if (app.quits > 0 || !app.stateChanges.empty())
                return i;
        }
        return -1;
    }

    // Builds an Entity with a fixed colour from one entry of the shape table. It passes
    // title->sounder, so the creature's voices are counted by the same observing sounder that
    // DestructionReleasesCreaturesBeforeTheSounder inspects.
    std::shared_ptr<Entity> creature(const TwoFloats& at, int shape = 0) {
        const EntityShape& s = entityShapes[shape];
        return std::make_shared<Entity>(at, Colour(0.6f, 0.8f, 1.0f), s.imageName, s.size, screen,
                                        &title->sounder, s.droneShape);
    }
};

} // namespace

TEST_F(TitleFixture, ConstructionPlacesTheSevenImages) {
    // The constructor moves the pointer once, to the centre of the 1280 by 720 screen.
    ASSERT_EQ(app.warps.size(), 1u);
    EXPECT_EQ(app.warps[0], TwoFloats(640, 360));
    EXPECT_EQ(title->getName(), L"TitleScreen");
    EXPECT_EQ(title->selection, 0);
    EXPECT_EQ(title->entities.size(), 1u);
    EXPECT_EQ(title->fadeAlpha, 1.0f);
    EXPECT_EQ(title->fadeTweener.to, 0.0f);
    EXPECT_EQ(title->fadeTweener.speed, 0.01f);

    const TwoFloats clockAt(320, 360), swingAt(960, 360);
    // Both cursors use the star image and start on the first option's icon, growing from scale 0
    // to 1 at 0.05 per step. The second one starts turned by 0.3926991 radians, a sixteenth of a
    // turn.
    for (int i = 0; i < 2; ++i) {
        const FancyImage& cursor = title->cursorImages[i];
        EXPECT_EQ(cursor.imageName, L"StarFlash");
        EXPECT_EQ(cursor.position, clockAt);
        EXPECT_EQ(cursor.scale, TwoFloats(0, 0));
        EXPECT_EQ(cursor.scaleTween.to, TwoFloats(1, 1));
        EXPECT_EQ(cursor.scaleTween.speed, 0.05f);
        EXPECT_EQ(cursor.origin, TwoFloats(192, 192));
        EXPECT_EQ(cursor.rotation, i == 0 ? 0.0f : 0.3926991f);
        ASSERT_EQ(cursor.rotationQueue.size(), 1u);
        EXPECT_TRUE(cursor.rotationQueue[0].loop);
        EXPECT_TRUE(cursor.rotationQueue[0].relative);
        ASSERT_EQ(cursor.scaleQueue.size(), 2u);
        // The two stars breathe against each other.
        EXPECT_EQ(cursor.scaleQueue[0].target, i == 0 ? TwoFloats(0.8f, 0.8f) : TwoFloats(1, 1));
        // Eight queued colours per cursor. Together with its set colour, each cursor takes nine
        // random draws, which ColoursAreDrawnImageByImage relies on.
        EXPECT_EQ(cursor.colourQueue.size(), 8u);
    }
    EXPECT_EQ(title->clockImages[0].imageName, L"ClockBack");
    EXPECT_EQ(title->clockImages[1].imageName, L"ClockHand");
    EXPECT_EQ(title->clockImages[1].origin, TwoFloats(96, 96));
    EXPECT_EQ(title->clockImages[1].rotationQueue.size(), 1u);
    EXPECT_FLOAT_EQ(title->clockImages[1].rotationTween.to, twoPi);
    EXPECT_EQ(title->swingImages[0].imageName, L"SwingBack");
    EXPECT_EQ(title->swingImages[1].imageName, L"SwingSeat");
    EXPECT_EQ(title->swingImages[1].origin, TwoFloats(99, 14));
    EXPECT_EQ(title->swingImages[2].imageName, L"SwingFront");
    // Loops over pointers so that the position expectation can tell the two icons apart by
    // address.
    for (const FancyImage* icon : {&title->clockImages[0], &title->swingImages[2]}) {
        EXPECT_EQ(icon->position, icon == &title->clockImages[0] ? clockAt : swingAt);
        EXPECT_EQ(icon->colourQueue.size(), 8u);
    }
}

TEST_F(TitleFixture, ColoursAreDrawnImageByImage) {
    // Reads the 19 values the random source gives from counter 7000 onward. Resetting the counter
    // to 7000 and rebuilding makes the constructor draw those same values in the same order.
    std::vector<float> r = peekDraws(7000, 19);
    Random::getInstance()->setCounter(7000);
    title = std::make_unique<TitleScreen>(&app, sounder);
    // Trace: cursor 0 takes r[0] for its colour and r[1]..r[8] for its eight queued colours.
    // Cursor 1 takes r[9] and r[10]..r[17]. The clock back's colour is therefore r[18], the
    // nineteenth draw. Cursors use lightness 0.75, the icon 0.66.
    EXPECT_EQ(title->cursorImages[0].colour, Colour::hslToRgb(Colour(r[0], 0.6f, 0.75f)));
    // The first queued colour starts at once, from the set colour.
    EXPECT_EQ(title->cursorImages[0].colourTween.to, Colour::hslToRgb(Colour(r[1], 0.6f, 0.75f)));
    EXPECT_EQ(title->cursorImages[1].colour, Colour::hslToRgb(Colour(r[9], 0.6f, 0.75f)));
    EXPECT_EQ(title->clockImages[0].colour, Colour::hslToRgb(Colour(r[18], 0.6f, 0.66f)));
}

TEST_F(TitleFixture, FadeInTakesOneHundredMainLoopStepsAndNoDrawSteps) {
    // Drawing does not advance the fade; only update moves fadeAlpha.
    for (int i = 0; i < 50; ++i)
        title->draw(drawer, 0.0f);
    EXPECT_EQ(title->fadeAlpha, 1.0f);
    // Stepping 0.01 in float arithmetic may need one extra step, so the count may be 100 or 101.
    int needed = updatesToFinish(0.01f);
    EXPECT_GE(needed, 100);
    EXPECT_LE(needed, 101);
    steps(needed - 1);
    EXPECT_GT(title->fadeAlpha, 0.0f);
    title->update();
    // Exactly 0 after the last step: the tweener lands on its target rather than near it.
    EXPECT_EQ(title->fadeAlpha, 0.0f);
    // A fade-in ending on 0 leads nowhere.
    steps(10);
    EXPECT_EQ(app.quits, 0);
    EXPECT_TRUE(app.stateChanges.empty());
}

TEST_F(TitleFixture, EscapeDuringTheFadeInQuitsAtOnce) {
    // About halfway through the roughly hundred-step fade-in.
    steps(50);
    title->actionPressed(L"Escape", L"escape", 0);
    EXPECT_EQ(app.quits, 1);
    // Quitting during the fade-in does not fade the music.
    EXPECT_EQ(observed().fadeOuts, 0);
}

TEST_F(TitleFixture, EscapeOnTheMenuFadesTheMusicAndTheScreenThenQuits) {
    finishFadeIn();
    title->actionPressed(L"Escape", L"escape", 0);
    EXPECT_EQ(observed().fadeOuts, 1);
    EXPECT_EQ(app.quits, 0);
    // Quitting from the menu fades the screen back to white at 0.01, so leaving takes as many
    // updates as the fade-in did.
    EXPECT_EQ(stepsUntilLeaving(), updatesToFinish(0.01f));
    EXPECT_EQ(app.quits, 1);
    EXPECT_TRUE(app.stateChanges.empty());
}

TEST_F(TitleFixture, EscapeDuringTheQuittingFadeQuitsAtOnce) {
    finishFadeIn();
    title->actionPressed(L"Escape", L"escape", 0);
    steps(30);
    // The second Escape comes 30 updates into the quitting fade and quits without waiting for the
    // rest.
    title->actionPressed(L"Escape", L"escape", 0);
    EXPECT_EQ(app.quits, 1);
}

TEST_F(TitleFixture, ConfirmingAModeWritesItAndFadesIntoPlay) {
    struct Case {
        const wchar_t* move;
        std::uint8_t mode;
    };
    // Each case rebuilds the screen with SetUp. The fixture's app is not rebuilt, so its state
    // changes are cleared. Mode 7 is a value neither case writes, so a mode left unwritten would
    // show.
    for (const Case& c : {Case{L"P1Left", 0}, Case{L"P1Right", 1}}) {
        SetUp();
        app.stateChanges.clear();
        app.data().mode = 7;
        finishFadeIn();
        title->actionPressed(c.move, L"", 0);
        title->actionPressed(L"Action", L"space", 0);
        EXPECT_EQ(app.data().mode, c.mode);
        // Starting a game fades at 0.05, five times the quitting speed, so leaving takes
        // updatesToFinish(0.05f) updates.
        EXPECT_EQ(title->fadeTweener.speed, 0.05f);
        EXPECT_EQ(stepsUntilLeaving(), updatesToFinish(0.05f));
        EXPECT_EQ(app.stateChanges, std::vector<std::wstring>{L"GamePlayState"});
        EXPECT_EQ(app.quits, 0);
        // Going into play leaves the music playing.
        EXPECT_EQ(observed().fadeOuts, 0);
    }
}

TEST_F(TitleFixture, ConfirmDuringTheFadeInStartsTheFadeOutFromThere) {
    steps(40);
    float alpha = title->fadeAlpha;
    // An unbound key confirms too.
    title->actionPressed(L"", L"q", 0);
    // The fade-out starts from the alpha reached when the key was pressed, not from 0, so leaving
    // takes fewer updates than a full fade.
    EXPECT_EQ(title->fadeTweener.from, alpha);
    EXPECT_EQ(title->fadeTweener.to, 1.0f);
    EXPECT_GT(stepsUntilLeaving(), 0);
    EXPECT_EQ(app.stateChanges, std::vector<std::wstring>{L"GamePlayState"});
}

TEST_F(TitleFixture, KeyWithTwoActionsConfirmsTwiceToTheSameEnd) {
    finishFadeIn();
    // Both actions of one key confirm. The two confirmations still end in one state change after
    // one full fast fade.
    title->actionPressed(L"P1Blue", L"z", 0);
    title->actionPressed(L"Action", L"z", 0);
    EXPECT_EQ(stepsUntilLeaving(), updatesToFinish(0.05f));
    EXPECT_EQ(app.stateChanges, std::vector<std::wstring>{L"GamePlayState"});
}

TEST_F(TitleFixture, ChoosingQuitDuringAGameFadeTurnsItIntoQuitting) {
    finishFadeIn();
    title->actionPressed(L"P1Right", L"", 0);
    title->actionPressed(L"Action", L"space", 0);
    // Five updates into the game fade, the cursor moves to Quit and is confirmed.
    steps(5);
    title->actionPressed(L"P1Down", L"", 0);
    title->actionPressed(L"Action", L"space", 0);
    EXPECT_EQ(observed().fadeOuts, 1);
    // The fade drops to the slower quitting speed, and the music fade starts once.
    EXPECT_EQ(title->fadeTweener.speed, 0.01f);
    EXPECT_GT(stepsUntilLeaving(), 0);
    EXPECT_EQ(app.quits, 1);
    EXPECT_TRUE(app.stateChanges.empty());
}

TEST_F(TitleFixture, AQuittingFadeOnlyLeadsOutOfTheProgram) {
    // Once the music is fading, a game confirmed afterwards would stay
    // silent: the screen keeps to quitting.
    for (const wchar_t* start : {L"Escape", L"Quit"}) {
        SetUp();
        app.quits = 0;
        // Mode 1 is set so that a confirmed Time Attack, which writes 0, would show as a change.
        app.data().mode = 1;
        finishFadeIn();
        if (std::wstring(start) == L"Escape") {
            title->actionPressed(L"Escape", L"escape", 0);
        } else {
            title->actionPressed(L"P1Down", L"", 0);
            title->actionPressed(L"Action", L"space", 0);
        }
        steps(10);
        title->actionPressed(L"P1Up", L"", 0);
        title->actionPressed(L"Action", L"space", 0);
        EXPECT_EQ(app.data().mode, 1);
        EXPECT_GT(stepsUntilLeaving(), 0);
        EXPECT_EQ(app.quits, 1);
        EXPECT_TRUE(app.stateChanges.empty());
    }
}

TEST_F(TitleFixture, CursorsAndIconsFollowTheSelection) {
    finishFadeIn();
    struct Case {
        const wchar_t* action;
        int selection;
        TwoFloats cursorTarget;
        bool handTurns;
        bool seatSwings;
    };
    // Right from Time Attack goes to Playground. Down from either mode goes to Quit at (640, 632),
    // and Up from Quit returns to Time Attack. Only the selected mode's icon animates: the hand
    // turns on 0 and the seat swings on 1. A deselected icon is reset to rotation 0.
    const Case cases[] = {
        {L"P1Right", 1, {960, 360}, false, true}, {L"P1Down", 2, {640, 632}, false, false},
        {L"P1Up", 0, {320, 360}, true, false},    {L"P1Down", 2, {640, 632}, false, false},
        {L"P1Left", 0, {320, 360}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        title->actionPressed(c.action, L"", 0);
        EXPECT_EQ(title->selection, c.selection);
        for (const FancyImage& cursor : title->cursorImages) {
            EXPECT_EQ(cursor.positionTween.to, c.cursorTarget);
            EXPECT_EQ(cursor.positionTween.speed, 0.05f);
            EXPECT_EQ(cursor.positionTween.easing, FancyImage::Smoothstep);
        }
        const FancyImage& hand = title->clockImages[1];
        const FancyImage& seat = title->swingImages[1];
        EXPECT_EQ(!hand.rotationQueue.empty(), c.handTurns);
        EXPECT_EQ(!seat.rotationQueue.empty(), c.seatSwings);
        if (!c.handTurns) {
            EXPECT_EQ(hand.rotation, 0.0f);
        }
        if (!c.seatSwings) {
            EXPECT_EQ(seat.rotation, 0.0f);
        }
    }
    // Holding up on Time Attack keeps the hand's one turning step.
    for (int i = 0; i < 50; ++i)
        title->actionPressed(L"P1Up", L"", 0);
    EXPECT_EQ(title->clockImages[1].rotationQueue.size(), 1u);
    // "P1Left" on Time Attack and "P1Right" on Playground change nothing.
    title->actionPressed(L"P1Left", L"", 0);
    EXPECT_EQ(title->selection, 0);
    title->actionPressed(L"P1Right", L"", 0);
    // Taken after the first P1Right has moved to Playground. The second P1Right must add no swing
    // steps.
    size_t seatSteps = title->swingImages[1].rotationQueue.size();
    title->actionPressed(L"P1Right", L"", 0);
    EXPECT_EQ(title->swingImages[1].rotationQueue.size(), seatSteps);
    // The seat swings between -0.33 and +0.33.
    steps(300);
    // The small tolerance covers float rounding at the ends of the swing.
    EXPECT_LE(std::fabs(title->swingImages[1].rotation), 0.33f + 1e-6f);
}

TEST_F(TitleFixture, StickRepeatsEveryFortyUpdates) {
    finishFadeIn();
    // A value of 0.2 is below the stick threshold. The next call with -0.5 moves right, so the
    // size of the value counts, not its sign.
    title->axisMoved(L"P1Right", 0.2f, 0, 0);
    EXPECT_EQ(title->selection, 0);
    title->axisMoved(L"P1Right", -0.5f, 0, 0);
    EXPECT_EQ(title->selection, 1);
    // After a stick move, further stick moves are ignored until 40 updates have counted this down.
    // After 39 updates the selection stays at 1; the 40th lets the next move reach Quit.
    EXPECT_EQ(title->axisRepeatCountdown, 40);
    title->axisMoved(L"P1Down", 1.0f, 0, 1);
    EXPECT_EQ(title->selection, 1);
    steps(39);
    title->axisMoved(L"P1Down", 1.0f, 0, 1);
    EXPECT_EQ(title->selection, 1);
    title->update();
    title->axisMoved(L"P1Down", 1.0f, 0, 1);
    EXPECT_EQ(title->selection, 2);
}

TEST_F(TitleFixture, FreeCreaturesOnlyDriftAndCompletedOnesAvoidTheCentre) {
    title->entities.clear();
    // A huge countdown keeps update from spawning creatures during the test.
    title->spawnCountdown = 1000000;
    auto free = creature(TwoFloats(650, 360));
    title->entities.push_back(free);
    title->update();
    // A free creature moves one unit left per update and does not move vertically.
    EXPECT_FLOAT_EQ(free->pos.x, 649.0f);
    EXPECT_EQ(free->pos.y, 360.0f);

    title->entities.clear();
    auto done = creature(TwoFloats(660, 380), 3);
    title->completedEntities.push_back(done);
    float before = std::hypot(done->pos.x - 640.0f, done->pos.y - 360.0f);
    // Past its first (leftward) drift the push away wins.
    done->heading = TwoFloats(0, 0);
    title->update();
    // The completed creature ends farther from the centre (640, 360) than it started.
    EXPECT_GT(std::hypot(done->pos.x - 640.0f, done->pos.y - 360.0f), before);
}

TEST_F(TitleFixture, MergesAsInPlayWithoutScore) {
    title->entities.clear();
    // Two shape-2 creatures 20 apart merge into one completed creature. This plays the completion
    // sound, adds an explosion and sets the flash to full; no score is involved.
    title->entities.push_back(creature(TwoFloats(500, 300), 2));
    title->entities.push_back(creature(TwoFloats(520, 300), 2));
    observed().events.clear();
    title->checkMerges();
    EXPECT_EQ(title->completedEntities.size(), 1u);
    EXPECT_EQ(title->entities.size(), 1u);
    EXPECT_EQ(observed().notes(), std::vector<std::wstring>{L"completion"});
    EXPECT_EQ(title->explosions.size(), 1u);
    EXPECT_EQ(title->flash, 1.0f);
    title->entities.push_back(creature(TwoFloats(100, 100), 0));
    title->entities.push_back(creature(TwoFloats(120, 100), 0));
    title->checkMerges();
    // Two shape-0 creatures report a merge sound instead.
    EXPECT_EQ(observed().notes().back(), L"merge");
}

TEST_F(TitleFixture, DrawPaintsTheCanvasThenIconsTextsAndFade) {
    title->draw(drawer, 0.0f);
    std::vector<std::wstring> ops;
    std::vector<std::wstring> images;
    for (const auto& call : recorder->calls) {
        ops.push_back(call.op);
        if (call.op == L"drawImageRotated")
            images.push_back(call.name);
    }
    // The fade-in draw starts with a fillRect, then a call naming the frame-buffer image, then
    // beginFrameBuffer and a fillRect inside it. Images and texts follow, and the white fade
    // rectangle comes last.
    ASSERT_GE(ops.size(), 8u);
    EXPECT_EQ(ops[0], L"fillRect");
    EXPECT_EQ(recorder->calls[1].name, L"-frame-buffer-image-");
    EXPECT_EQ(ops[2], L"beginFrameBuffer");
    EXPECT_EQ(ops[3], L"fillRect");
    // The rotated draws come in this order: both cursors, then clock back and hand, then swing
    // back, seat and front.
    EXPECT_EQ(images,
              (std::vector<std::wstring>{L"StarFlash", L"StarFlash", L"ClockBack", L"ClockHand",
                                         L"SwingBack", L"SwingSeat", L"SwingFront"}));
    auto texts = recorder->callsOf(L"drawTextCached");
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].name, L"Selvar, Quiet Ember");
    EXPECT_EQ(texts[0].position, TwoFloats(0, 128));
    EXPECT_EQ(texts[1].name, L"Time Attack                Playground");
    EXPECT_EQ(texts[1].position, TwoFloats(0, 528));
    EXPECT_EQ(texts[2].name, L"Quit");
    EXPECT_EQ(texts[2].position, TwoFloats(0, 656));
    for (const auto& text : texts) {
        EXPECT_EQ(text.font, L"BigFont");
        EXPECT_EQ(text.colour, Colour(0, 0, 0));
        EXPECT_EQ(text.alpha, 1.0f);
        EXPECT_EQ(text.alignment, 1);
        // Each text is centred (alignment 1) across the full 1280-pixel width starting at x 0.
        // Only the vertical positions differ.
        EXPECT_EQ(text.maxWidth, 1280.0f);
    }
    // The fade covers everything, white at its alpha.
    const auto& last = recorder->calls.back();
    EXPECT_EQ(last.op, L"fillRect");
    EXPECT_EQ(last.colour, Colour(1, 1, 1));
    EXPECT_EQ(last.alpha, 1.0f);
    EXPECT_EQ(last.scale, TwoFloats(1280, 720));

    // On the menu there is no fade rectangle, and the canvas is not cleared.
    finishFadeIn();
    recorder->calls.clear();
    title->draw(drawer, 0.0f);
    // After the fade-in only one fillRect is left and the texts are drawn last.
    EXPECT_EQ(recorder->callsOf(L"fillRect").size(), 1u);
    EXPECT_EQ(recorder->calls.back().op, L"drawTextCached");
}

TEST_F(TitleFixture, DestructionReleasesCreaturesBeforeTheSounder) {
    title->entities.push_back(creature(TwoFloats(100, 100)));
    title->completedEntities.push_back(creature(TwoFloats(300, 300), 3));
    title->explosions.push_back(std::make_shared<Explosion>(TwoFloats(1, 1), Colour(1, 1, 1)));
    // Each creature and the explosion hold one voice, so there are three in all.
    EXPECT_EQ(observed().voicesInUse.size(), 3u);
    // The count is taken before reset, so the drop by one shows that the screen released its own
    // copy of the sounder.
    long holders = sounder.use_count();
    title.reset();
    EXPECT_TRUE(observed().voicesInUse.empty());
    EXPECT_EQ(sounder.use_count(), holders - 1);
}
