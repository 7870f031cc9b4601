/*
 * Drives GamePlayState by hand through a fixture that builds it with a fake application, an
 * observing sounder and a recording drawer, then calls update, draw and the input handlers
 * directly and checks its public fields and the calls it leaves behind. Every test calls make()
 * first, because creature() needs the state's sounder. The clock in time-attack mode runs off
 * app.ticks, so the timed tests set the ticks, call startTimeAttack(), then move the ticks and
 * update. Most tests use Playground mode so that the clock and the score stay out of the way.
 */
#include "src/GamePlayState.h"
#include "drawing/FancyImage.h"
#include "helper/Random.h"
#include "src/CreatureField.h"
#include "src/Entity.h"
#include "src/Explosion.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/RecordingDrawer.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace {

// Field size in drawing units, handed to every creature a test builds; the expected positions
// below (centre 640, 360; edges 1280 and 720) come from it.
const TwoFloats screen(1280.0f, 720.0f);

struct PlayFixture : ::testing::Test {
    FakeApplication app;
    // Held as the base type because GamePlayState takes a Sounder; observed() casts it back to
    // read the recorded notes and voice events.
    std::shared_ptr<Sounder> sounder = std::make_shared<ObservingSounder>();
    std::shared_ptr<RecordingDrawer> recorder = std::make_shared<RecordingDrawer>();
    // Same object as recorder, so whatever the state draws through this pointer lands in
    // recorder->calls.
    std::shared_ptr<Drawer> drawer = recorder;
    std::unique_ptr<GamePlayState> state;

    ObservingSounder& observed() { return static_cast<ObservingSounder&>(*sounder); }

    // The mode is set before construction because the constructor reads it (timeAttack follows
    // it). Fixing the Random counter makes the first spawn and every later draw repeat from run to
    // run. Calling make again replaces the state and destroys the old one.
    void make(std::uint8_t mode = SelvarGlobalData::TimeAttack) {
        app.data().mode = mode;
        Random::getInstance()->setCounter(4242);
        state = std::make_unique<GamePlayState>(&app, sounder);
    }

    // The first draw shows the field; the first input after it starts the
    // clock.
    void startTimeAttack() {
        // The order matters: an input before the first draw leaves the clock waiting (see
        // TimeAttackWaitsForTheFirstInputAfterTheFirstDraw).
        state->draw(drawer, 0.0f);
        state->actionPressed(L"", L"a", 0);
    }

    // Builds a free-standing creature of one of the entityShapes, wired to the state's sounder, so
    // state must already exist; it still has to be pushed into a list to take part.
    std::shared_ptr<Entity> creature(const TwoFloats& at, int shape = 0,
                                     const Colour& colour = Colour(1.0f, 0.6f, 0.6f)) {
        const EntityShape& s = entityShapes[shape];
        return std::make_shared<Entity>(at, colour, s.imageName, s.size, screen, &state->sounder,
                                        s.droneShape);
    }

    void updateTimes(int n) {
        for (int i = 0; i < n; ++i)
            state->update();
    }
};

// rgbToHsl puts the hue, from 0 to 1, in the r channel.
float hueOf(const Colour& c) {
    return Colour::rgbToHsl(c).r;
}

} // namespace

TEST_F(PlayFixture, ConstructionWarpsTheMouseSpawnsOneCreatureAndReadsTheMode) {
    make();
    ASSERT_EQ(app.warps.size(), 1u);
    // (640, 360) is the middle of the 1280 by 720 field.
    EXPECT_EQ(app.warps[0], TwoFloats(640, 360));
    ASSERT_EQ(state->entities.size(), 1u);
    EXPECT_EQ(state->entities[0]->imageName, L"Entity");
    EXPECT_EQ(state->entities[0]->size, 28.0f);
    EXPECT_TRUE(state->timeAttack);
    EXPECT_EQ(state->getName(), L"GamePlayState");
    // Three minutes on the clock before any time has passed.
    EXPECT_EQ(state->clockText(), L"3:00");
    make(SelvarGlobalData::Playground);
    EXPECT_FALSE(state->timeAttack);
}

TEST_F(PlayFixture, SpawnDrawsSideThenPlaceThenHue) {
    make();
    std::set<int> sides;
    for (std::int32_t counter = 0; counter < 400; counter += 3) {
        // The three values are taken in spawnEntity's order: side, place along that side, then
        // hue.
        std::vector<float> r = peekDraws(counter, 3);
        state->entities.clear();
        state->spawnEntity();
        const Entity& e = *state->entities.back();
        // Maps a draw in [0, 1) onto sides 0 to 3; for example r[0] = 0.5 gives 1.99995, so side
        // 1, the top edge.
        int side = static_cast<int>(r[0] * 3.999900000002526);
        sides.insert(side);
        // Left, top, right, bottom: each spawn sits 32 units outside its edge, at a place scaled
        // by r[1] along it.
        TwoFloats expected[4] = {
            {-32, r[1] * 720}, {r[1] * 1280, -32}, {1312, r[1] * 720}, {r[1] * 1280, 752}};
        EXPECT_EQ(e.pos, expected[side]) << counter;
        // Hue from the third draw, with full saturation and lightness 0.8.
        EXPECT_EQ(e.colour, Colour::hslToRgb(Colour(r[2], 1.0f, 0.8f))) << counter;
    }
    // Over these counters every one of the four sides turns up at least once.
    EXPECT_EQ(sides.size(), 4u);
}

TEST_F(PlayFixture, TimeAttackWaitsForTheFirstInputAfterTheFirstDraw) {
    make();
    TwoFloats before = state->entities[0]->pos;
    updateTimes(100);
    EXPECT_EQ(state->entities[0]->pos, before);
    // 180 is the spawn countdown's starting value; it has not ticked while waiting.
    EXPECT_EQ(state->spawnCountdown, 180);
    // A colour key before the first draw changes the colour, not the clock.
    state->actionPressed(L"P1Red", L"c", 0);
    EXPECT_EQ(state->colourMode, 2);
    EXPECT_EQ(observed().notes(), std::vector<std::wstring>{L"red"});
    EXPECT_TRUE(state->waitingForFirstInput);
    // Ticks move on before the first input, yet lastTicks takes the value at that input, so the
    // wait is not charged to the clock.
    app.ticks = 5000;
    state->draw(drawer, 0.0f);
    EXPECT_TRUE(state->waitingForFirstInput);
    state->actionPressed(L"", L"q", 0);
    EXPECT_FALSE(state->waitingForFirstInput);
    EXPECT_EQ(state->lastTicks, 5000u);
    state->update();
    EXPECT_NE(state->entities[0]->pos, before);
}

// Unlike a key, stick movement starts the clock even without an earlier draw.
TEST_F(PlayFixture, StickMovementStartsTheClockAtOnce) {
    make();
    app.ticks = 777;
    state->axisMoved(L"", 0.01f, 0, 0);
    EXPECT_FALSE(state->waitingForFirstInput);
    EXPECT_EQ(state->lastTicks, 777u);
}

TEST_F(PlayFixture, CountdownFollowsTheTickSource) {
    make();
    app.ticks = 1000;
    startTimeAttack();
    app.ticks = 2500;
    state->update();
    // 1500 ms after the start: 180 - 1.5 = 178.5 seconds.
    EXPECT_FLOAT_EQ(state->timeLeft, 178.5f);
    // The shown seconds round up: 178.5 s reads 2:59, and 61.2 s below reads 1:02.
    EXPECT_EQ(state->clockText(), L"2:59");
    app.ticks = 2500 + 173500;
    state->update();
    EXPECT_FLOAT_EQ(state->timeLeft, 5.0f);
    EXPECT_EQ(state->clockText(), L"0:05");
    // The tick counter wraps; the difference does not.
    state->lastTicks = 0xffffff00u;
    app.ticks = 0x100u;
    state->update();
    EXPECT_NEAR(state->timeLeft, 5.0f - 0.512f, 1e-5f);
}

TEST_F(PlayFixture, ClockNeverShowsLessThanZero) {
    make();
    app.ticks = 0;
    startTimeAttack();
    // A stall of the main loop takes the time well below 0 in one step.
    app.ticks = 185000;
    state->update();
    // timeLeft itself may go negative; only the text is held at zero.
    EXPECT_FLOAT_EQ(state->timeLeft, -5.0f);
    EXPECT_EQ(state->clockText(), L"0:00");
    state->timeLeft = -0.5f;
    EXPECT_EQ(state->clockText(), L"0:00");
    state->timeLeft = 61.2f;
    EXPECT_EQ(state->clockText(), L"1:02");
}

TEST_F(PlayFixture, TimeUpFreezesTheFieldThenAnyInputLeavesAfterTheDelay) {
    make();
    app.ticks = 0;
    startTimeAttack();
    // Exactly 180 seconds after the start brings the time to 0.
    app.ticks = 180000;
    state->update();
    EXPECT_LE(state->timeLeft, 0.0f);
    TwoFloats frozen = state->entities[0]->pos;
    int countdown = state->spawnCountdown;
    // Across these 59 updates endDelay counts down to 1 while positions and the spawn countdown
    // stay frozen.
    for (int i = 0; i < 59; ++i) {
        state->update();
        // Colour keys still work; nothing else leaves.
        state->actionPressed(L"P1Green", L"x", 0);
        state->actionPressed(L"Action", L"space", 0);
    }
    EXPECT_EQ(state->endDelay, 1);
    EXPECT_TRUE(app.stateChanges.empty());
    EXPECT_EQ(state->entities[0]->pos, frozen);
    EXPECT_EQ(state->spawnCountdown, countdown);
    EXPECT_EQ(state->colourMode, 1);
    // Each green press plays a note, even when the mode is already green.
    EXPECT_EQ(observed().count(L"green"), 59);
    state->update();
    // endDelay stops at 0 rather than going below it.
    EXPECT_EQ(state->endDelay, 0);
    state->update();
    EXPECT_EQ(state->endDelay, 0);
    // Even "f5" now returns to the title screen, and no note plays.
    state->actionPressed(L"", L"f5", 0);
    EXPECT_EQ(app.stateChanges, std::vector<std::wstring>{L"TitleScreen"});
    state->actionPressed(L"P1Red", L"c", 0);
    // After time-up and the delay, the colour key is taken as the leaving input and plays nothing.
    EXPECT_EQ(observed().count(L"red"), 0);
}

TEST_F(PlayFixture, EscapeAndF5BeforeTheEnd) {
    make();
    state->actionPressed(L"Escape", L"escape", 0);
    state->actionPressed(L"", L"f5", 0);
    // Escape goes to the title screen; f5 makes a fresh play state.
    EXPECT_EQ(app.stateChanges, (std::vector<std::wstring>{L"TitleScreen", L"GamePlayState"}));
    app.ticks = 0;
    startTimeAttack();
    // Past the end, but endDelay has not run out after one update, so f5 still makes a fresh play
    // state rather than leaving.
    app.ticks = 200000;
    state->update();
    state->actionPressed(L"", L"f5", 0);
    EXPECT_EQ(app.stateChanges.back(), L"GamePlayState");
}

TEST_F(PlayFixture, ColourKeysAndMoveFlags) {
    make(SelvarGlobalData::Playground);
    struct Case {
        const wchar_t* action;
        int mode;
        const wchar_t* note;
        const wchar_t* image;
    };
    // Blue twice: repeating the current colour still plays its note and keeps the mode.
    const Case cases[] = {{L"P1Red", 2, L"red", L"RedFront"},
                          {L"P1Green", 1, L"green", L"GreenFront"},
                          {L"P1Blue", 0, L"blue", L"BlueFront"},
                          {L"P1Blue", 0, L"blue", L"BlueFront"}};
    for (const Case& c : cases) {
        observed().events.clear();
        recorder->calls.clear();
        // An empty key name: the action name alone is enough.
        state->actionPressed(c.action, L"", 0);
        EXPECT_EQ(state->colourMode, c.mode);
        EXPECT_EQ(observed().notes(), std::vector<std::wstring>{c.note});
        state->draw(drawer, 0.0f);
        bool drewPlayer = false;
        for (const auto& call : recorder->calls)
            drewPlayer = drewPlayer || call.name == c.image;
        EXPECT_TRUE(drewPlayer) << c.mode;
    }
    state->actionPressed(L"P1Left", L"cursorleft", 0);
    state->actionPressed(L"P1Up", L"cursorup", 0);
    // Each direction has its own flag; releasing one leaves the others set.
    EXPECT_TRUE(state->moveLeft);
    EXPECT_TRUE(state->moveUp);
    state->actionReleased(L"P1Left", L"cursorleft", 0);
    EXPECT_FALSE(state->moveLeft);
    EXPECT_TRUE(state->moveUp);
    // "Action" does nothing in play.
    state->actionPressed(L"Action", L"space", 0);
    EXPECT_TRUE(app.stateChanges.empty());
}

TEST_F(PlayFixture, StickHasADeadZoneAndKeepsTheTargetOnScreen) {
    make(SelvarGlobalData::Playground);
    // The stored axis is three times the stick value: 0.16 becomes 0.48.
    state->axisMoved(L"P1Right", 0.16f, 0, 0);
    EXPECT_FLOAT_EQ(state->axis.x, 0.48f);
    state->update();
    // 0.48 still falls inside the dead zone, so the target stays at the centre.
    EXPECT_EQ(state->target, TwoFloats(640, 360));
    state->axisMoved(L"P1Right", 0.3f, 0, 0);
    state->update();
    // n = 0.8: w = 0.8 / 2.6.
    float moved = 0.9f * (0.8f / 2.6f);
    // In one update the player covers a fifth of the target's step.
    float player = 640.0f + 0.2f * moved;
    EXPECT_NEAR(state->playerPos.x, player, 1e-3f);
    EXPECT_NEAR(state->target.x, 640.0f + moved, 1e-3f);
    // Both axes at full tilt for 2000 updates would carry the target far past the corner without
    // the clamp to the field.
    state->axisMoved(L"P1Down", 1.0f, 0, 1);
    state->axisMoved(L"P1Right", 1.0f, 0, 0);
    for (int i = 0; i < 2000; ++i)
        state->update();
    EXPECT_LE(state->target.x, 1280.0f);
    EXPECT_LE(state->target.y, 720.0f);
    EXPECT_LE(state->playerPos.x, 1280.0f);
}

TEST_F(PlayFixture, KeysMoveThePlayerOneAndAHalfUnitsAndOffTheScreen) {
    make(SelvarGlobalData::Playground);
    // 200 updates are enough to reach the steady speed, so the next step is a clean measure of it.
    state->actionPressed(L"P1Right", L"cursorright", 0);
    for (int i = 0; i < 200; ++i)
        state->update();
    float before = state->playerPos.x;
    state->update();
    // A steady 1.4 units per update, with the target held 4 units ahead.
    EXPECT_NEAR(state->playerPos.x - before, 1.4f, 1e-3f);
    EXPECT_NEAR(state->target.x - state->playerPos.x, 4.0f, 1e-3f);
    for (int i = 0; i < 600; ++i)
        state->update();
    // With keys, unlike the stick, the player can leave the field.
    EXPECT_GT(state->playerPos.x, 1280.0f);
    // Both directions held cancel out.
    state->actionPressed(L"P1Left", L"cursorleft", 0);
    TwoFloats target = state->target;
    for (int i = 0; i < 100; ++i)
        state->update();
    // With both keys held the target stops and the player closes the 4 unit gap.
    EXPECT_NEAR(state->playerPos.x, target.x, 1e-3f);
}

TEST_F(PlayFixture, NearestInfluenceFavoursCompletedCreaturesOnTies) {
    make(SelvarGlobalData::Playground);
    state->playerPos = TwoFloats(100, 100);
    auto probe = creature(TwoFloats(200, 100));
    // With no completed creatures the player's position is the influence.
    EXPECT_EQ(state->nearestInfluence(*probe), TwoFloats(100, 100));
    state->completedEntities.push_back(creature(TwoFloats(300, 100), 3));
    // (300, 100) is 100 away, the same as the player; the tie goes to the completed creature.
    EXPECT_EQ(state->nearestInfluence(*probe), TwoFloats(300, 100));
    state->completedEntities.push_back(creature(TwoFloats(200, 150), 3));
    EXPECT_EQ(state->nearestInfluence(*probe), TwoFloats(200, 150));
    state->completedEntities.push_back(creature(TwoFloats(200, 50), 3));
    // (200, 50) is also 50 away, tying with (200, 150); the one found earlier stays.
    EXPECT_EQ(state->nearestInfluence(*probe), TwoFloats(200, 150));
}

TEST_F(PlayFixture, CompletedCreaturesReactToThePlayer) {
    make(SelvarGlobalData::Playground);
    state->entities.clear();
    // 2 is the red colour mode.
    state->colourMode = 2;
    state->completedEntities.push_back(creature(TwoFloats(700, 360), 3));
    state->update();
    const Entity& done = *state->completedEntities[0];
    // Red: it turns about the player at (640, 360), not about itself.
    EXPECT_NE(done.pos.y, 360.0f);
}

TEST_F(PlayFixture, SpawningPausesWithThirtyTwoFreeCreatures) {
    make(SelvarGlobalData::Playground);
    state->entities.clear();
    for (int i = 0; i < 32; ++i)
        state->entities.push_back(
            creature(TwoFloats(80.0f + 150 * (i % 8), 80.0f + 150 * (i / 8)), 3));
    state->completedEntities.push_back(creature(TwoFloats(640, 360), 3));
    // At 1 the countdown would spawn on the next update; it is held there as long as 32 free
    // creatures exist.
    state->spawnCountdown = 1;
    updateTimes(50);
    EXPECT_EQ(state->entities.size(), 32u);
    EXPECT_EQ(state->spawnCountdown, 1);
    state->entities.pop_back();
    state->update();
    EXPECT_EQ(state->entities.size(), 32u);
    // With 31 left the spawn goes ahead and the countdown restarts at 180.
    EXPECT_EQ(state->spawnCountdown, 180);
    EXPECT_EQ(state->entities.back()->imageName, L"Entity");
}

TEST_F(PlayFixture, CreaturesMergeCloserThanTwiceTheirSizeLessTwelve) {
    make(SelvarGlobalData::Playground);
    struct Case {
        int shape;
        float apart;
        bool merges;
    };
    // Thresholds 2 × size - 12: shape 0 (size 28) gives 44, shape 1 (size 35) gives 58, shape 2
    // gives 68; shape 3 does not merge even at 10 units.
    const Case cases[] = {{0, 43.9f, true}, {0, 44.1f, false}, {1, 57.9f, true}, {1, 58.1f, false},
                          {2, 67.9f, true}, {2, 68.1f, false}, {3, 10.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape * 1000 + c.apart);
        state->entities.clear();
        state->completedEntities.clear();
        state->entities.push_back(creature(TwoFloats(500, 300), c.shape));
        state->entities.push_back(creature(TwoFloats(500 + c.apart, 300), c.shape));
        state->checkMerges();
        // A merge shows either as a change in the free list or as a completed creature.
        bool merged = state->entities.size() != 2u || !state->completedEntities.empty();
        EXPECT_EQ(merged, c.merges);
    }
    // Different shapes never merge.
    state->entities.clear();
    state->entities.push_back(creature(TwoFloats(500, 300), 0));
    state->entities.push_back(creature(TwoFloats(501, 300), 1));
    state->checkMerges();
    EXPECT_EQ(state->entities.size(), 2u);
}

TEST_F(PlayFixture, MergeMakesTheNextShapeAtTheMidpointInTheMixedHue) {
    make(SelvarGlobalData::Playground);
    state->entities.clear();
    Colour a = Colour::hslToRgb(Colour(0.9f, 1.0f, 0.8f));
    Colour b = Colour::hslToRgb(Colour(0.1f, 1.0f, 0.8f));
    state->entities.push_back(creature(TwoFloats(400, 300), 0, a));
    state->entities.push_back(creature(TwoFloats(430, 320), 0, b));
    int first = state->entities[0]->voiceIndex;
    int second = state->entities[1]->voiceIndex;
    observed().events.clear();
    state->checkMerges();
    ASSERT_EQ(state->entities.size(), 1u);
    const Entity& born = *state->entities[0];
    EXPECT_EQ(born.imageName, L"Squidge");
    EXPECT_EQ(born.size, 35.0f);
    // Midpoint of (400, 300) and (430, 320).
    EXPECT_EQ(born.pos, TwoFloats(415, 310));
    // 0.9 and 0.1 meet at 0.0 (red), not 0.5.
    float hue = hueOf(born.colour);
    EXPECT_TRUE(hue < 1e-3f || hue > 1.0f - 1e-3f) << hue;
    // Lightness 0.8 carries over to the newborn.
    EXPECT_NEAR(Colour::rgbToHsl(born.colour).b, 0.8f, 1e-5f);
    // The pair's drones go first (the later creature first), then the new
    // creature's drone starts with the next shape.
    ASSERT_GE(observed().events.size(), 5u);
    EXPECT_EQ(observed().events[0].name, L"release");
    EXPECT_EQ(observed().events[0].voice, second);
    EXPECT_EQ(observed().events[1].name, L"release");
    EXPECT_EQ(observed().events[1].voice, first);
    EXPECT_EQ(observed().events[2].name, L"allocate");
    EXPECT_EQ(observed().events[3].name, L"shape");
    // The newborn is the second shape; its drone shape value is 1/3.
    EXPECT_FLOAT_EQ(observed().events[3].value, 1.0f / 3.0f);
    EXPECT_EQ(observed().events[4].name, L"merge");
    // The merge event carries the red channel of the newborn's colour.
    EXPECT_EQ(observed().events[4].value, born.colour.r);
    ASSERT_EQ(state->explosions.size(), 1u);
    EXPECT_EQ(state->explosions[0]->images[0]->position, TwoFloats(415, 310));
    // The merge sets a full flash, which draw uses to stretch the canvas.
    EXPECT_EQ(state->flash, 1.0f);
}

TEST_F(PlayFixture, HuesMixTheShortWayRound) {
    // Distance on the colour circle, where 0 and 1 are the same hue.
    auto around = [](float a, float b) {
        float d = std::fabs(a - b);
        return std::min(d, 1.0f - d);
    };
    struct Case {
        float a, b, mixed;
    };
    // 0.95 and 0.25 are 0.3 apart across 0, meeting at 0.1; 0.7 and 0.1 are 0.4 apart across 1,
    // meeting at 0.9.
    const Case cases[] = {{0.2f, 0.4f, 0.3f},   {0.9f, 0.1f, 0.0f}, {0.1f, 0.9f, 0.0f},
                          {0.95f, 0.25f, 0.1f}, {0.7f, 0.1f, 0.9f}, {0.5f, 0.5f, 0.5f}};
    for (const Case& c : cases) {
        float mixed = CreatureField::mixHues(c.a, c.b);
        EXPECT_GE(mixed, 0.0f);
        EXPECT_LE(mixed, 1.0f);
        // around() lets a result of 1.0 count as 0.0.
        EXPECT_LT(around(mixed, c.mixed), 1e-6f) << c.a << " " << c.b;
    }
}

TEST_F(PlayFixture, OnlyOneMergePerCall) {
    make(SelvarGlobalData::Playground);
    state->entities.clear();
    // Two pairs, each 10 units apart, both well under shape 0's threshold of 44.
    state->entities.push_back(creature(TwoFloats(100, 100)));
    state->entities.push_back(creature(TwoFloats(110, 100)));
    state->entities.push_back(creature(TwoFloats(600, 400)));
    state->entities.push_back(creature(TwoFloats(610, 400)));
    state->checkMerges();
    // The last pair in the list merges first.
    ASSERT_EQ(state->entities.size(), 3u);
    // The newborn goes to the end of the list, after the untouched pair.
    EXPECT_EQ(state->entities[2]->pos, TwoFloats(605, 400));
    state->checkMerges();
    ASSERT_EQ(state->entities.size(), 2u);
    // The second call merges the remaining pair; its newborn again goes last, behind the one made
    // first.
    EXPECT_EQ(state->entities[1]->pos, TwoFloats(105, 100));
}

TEST_F(PlayFixture, CompletionInTimeAttackScoresAndShowsAPlusOne) {
    make();
    state->entities.clear();
    state->entities.push_back(creature(TwoFloats(500, 300), 2));
    // 60 apart, under shape 2's threshold of 68, so the pair merges into the final shape.
    state->entities.push_back(creature(TwoFloats(560, 300), 2));
    observed().events.clear();
    state->checkMerges();
    ASSERT_EQ(state->completedEntities.size(), 1u);
    const Entity& done = *state->completedEntities[0];
    EXPECT_EQ(done.imageName, L"TriangleThing");
    EXPECT_EQ(done.size, 56.0f);
    // A completed TriangleThing's drone is at shape value 1.0.
    EXPECT_EQ(observed().droneShapes[done.voiceIndex], 1.0f);
    // A fresh creature spawns at once.
    ASSERT_EQ(state->entities.size(), 1u);
    EXPECT_EQ(state->entities[0]->imageName, L"Entity");
    EXPECT_EQ(observed().notes(), std::vector<std::wstring>{L"completion"});
    EXPECT_EQ(state->counters.getTotal(), 1);
    ASSERT_EQ(state->floatingImages.size(), 1u);
    const FancyImage& plusOne = *state->floatingImages[0];
    EXPECT_EQ(plusOne.imageName, L"PlusOne");
    // The "+1" starts 35.5 left of and 106 above the pair's midpoint (530, 300), then rises a
    // further 86.
    EXPECT_EQ(plusOne.position, TwoFloats(530 - 35.5f, 300 - 106));
    EXPECT_EQ(plusOne.positionTween.to, TwoFloats(530 - 35.5f, 300 - 192));
    EXPECT_EQ(plusOne.positionTween.speed, 0.01f);
    EXPECT_EQ(plusOne.alphaTween.easing, FancyImage::Exponential);
    // Alpha progress starting at -0.2 holds the fade back for a while.
    EXPECT_EQ(plusOne.alphaTween.progress, -0.2f);
    EXPECT_EQ(state->explosions.size(), 1u);
    // The "+1" leaves once it has faded.
    app.ticks = 0;
    // The field stays frozen until the clock starts, so the fade only runs after this.
    startTimeAttack();
    for (int i = 0; i < 200 && !state->floatingImages.empty(); ++i)
        state->update();
    EXPECT_TRUE(state->floatingImages.empty());
}

TEST_F(PlayFixture, CompletionInPlaygroundOnlySounds) {
    make(SelvarGlobalData::Playground);
    state->entities.clear();
    state->entities.push_back(creature(TwoFloats(500, 300), 2));
    state->entities.push_back(creature(TwoFloats(560, 300), 2));
    state->checkMerges();
    EXPECT_EQ(state->completedEntities.size(), 1u);
    EXPECT_EQ(state->entities.size(), 1u);
    EXPECT_EQ(observed().count(L"completion"), 1);
    // No score and no "+1" in Playground; the note and the burst still come.
    EXPECT_EQ(state->counters.getTotal(), 0);
    EXPECT_TRUE(state->floatingImages.empty());
    EXPECT_EQ(state->explosions.size(), 1u);
}

TEST_F(PlayFixture, BurstLeavesInTheUpdateItFinishes) {
    make(SelvarGlobalData::Playground);
    state->entities.clear();
    // Keeps spawning out of the way while the burst runs its course.
    state->spawnCountdown = 1000000;
    state->explosions.push_back(std::make_shared<Explosion>(TwoFloats(0, 0), Colour(1, 1, 1)));
    Explosion probe(TwoFloats(0, 0), Colour(1, 1, 1));
    int updates = 0;
    // A probe burst measures how many updates a burst lasts.
    while (!probe.finished) {
        probe.update();
        ++updates;
    }
    // One update short of the end, the burst is still in the list.
    updateTimes(updates - 1);
    EXPECT_EQ(state->explosions.size(), 1u);
    state->update();
    EXPECT_TRUE(state->explosions.empty());
}

TEST_F(PlayFixture, PulseRunsAndTheFlashFades) {
    make(SelvarGlobalData::Playground);
    state->entities.clear();
    state->flash = 0.05f;
    state->update();
    // Each update adds 0.3 to the pulse phase and takes 0.03 from the flash.
    EXPECT_FLOAT_EQ(state->pulsePhase, 0.3f);
    EXPECT_FLOAT_EQ(state->flash, 0.02f);
    state->update();
    EXPECT_LT(state->flash, 0.0f);
    float below = state->flash;
    updateTimes(30);
    // Once below zero the flash stops changing.
    EXPECT_EQ(state->flash, below);
    EXPECT_GE(state->pulsePhase, 0.0f);
    // The phase wraps within one turn, 0 to 2π.
    EXPECT_LE(state->pulsePhase, 6.2831855f);
}

TEST_F(PlayFixture, DrawShowsTheCanvasPaintsTwiceAndAddsAnUpdate) {
    make(SelvarGlobalData::Playground);
    // The 0.5 passed to draw goes with the second pass drawn after an extra update.
    state->draw(drawer, 0.5f);
    const auto& calls = recorder->calls;
    ASSERT_EQ(calls.size(), 9u);
    EXPECT_EQ(calls[0].op, L"fillRect");
    EXPECT_EQ(calls[0].position, TwoFloats(0, 0));
    // The screen is cleared white, then the canvas image is put on it.
    EXPECT_EQ(calls[0].scale, TwoFloats(1280, 720));
    EXPECT_EQ(calls[0].colour, Colour(1, 1, 1));
    EXPECT_EQ(calls[1].op, L"drawImage");
    EXPECT_EQ(calls[1].name, L"-frame-buffer-image-");
    EXPECT_EQ(calls[1].position, TwoFloats(0, 0));
    EXPECT_EQ(calls[1].scale, TwoFloats(1, 1));
    EXPECT_EQ(calls[2].op, L"beginFrameBuffer");
    // The canvas starts white.
    EXPECT_EQ(calls[3].op, L"fillRect");
    EXPECT_TRUE(calls[3].intoFrameBuffer);
    EXPECT_EQ(calls[4].name, L"Entity");
    EXPECT_EQ(calls[5].name, L"BlueFront");
    // The player's sprite sits 45 units up and left of the centre (640, 360).
    EXPECT_EQ(calls[5].position, TwoFloats(595, 315));
    EXPECT_EQ(calls[6].name, L"Entity");
    // The extra update moved the creature between the two passes.
    EXPECT_NE(calls[4].position, calls[6].position);
    EXPECT_EQ(calls[7].name, L"BlueFront");
    EXPECT_EQ(calls[8].op, L"endFrameBuffer");
    // No clock or score in Playground.
    EXPECT_EQ(recorder->callsOf(L"drawText").size(), 0u);

    // Later draws do not clear the canvas; right after a merge it is
    // stretched about the centre.
    recorder->calls.clear();
    state->flash = 1.0f;
    state->pulsePhase = 1.5707964f;
    state->draw(drawer, 0.0f);
    // Only the screen clear is left; the canvas keeps what was painted on it.
    EXPECT_EQ(recorder->callsOf(L"fillRect").size(), 1u);
    const RecordingDrawer::Call& canvas = recorder->calls[1];
    // Flash 1 at phase π/2 widens the canvas by 2%; shifting it by -12.8 keeps x = 640 in place,
    // since 640 - 640 × 1.02 = -12.8.
    EXPECT_NEAR(canvas.position.x, -0.02f * 640.0f, 1e-4f);
    EXPECT_NEAR(canvas.scale.x, 1.02f, 1e-6f);
    EXPECT_EQ(canvas.scale.y, 1.0f);
}

TEST_F(PlayFixture, BurstsAndFloatingImagesGoOnTheScreen) {
    make();
    state->entities.clear();
    state->entities.push_back(creature(TwoFloats(500, 300), 2));
    state->entities.push_back(creature(TwoFloats(560, 300), 2));
    state->checkMerges();
    state->draw(drawer, 0.0f);
    bool afterCanvas = false;
    int onScreen = 0;
    for (const auto& call : recorder->calls) {
        if (call.op == L"endFrameBuffer")
            afterCanvas = true;
        if (call.op == L"drawImageRotated") {
            // Rotated sprites go on the screen after the canvas pass closes, never into the frame
            // buffer.
            EXPECT_TRUE(afterCanvas);
            EXPECT_FALSE(call.intoFrameBuffer);
            ++onScreen;
        }
    }
    // 26 burst sprites and the "+1".
    EXPECT_EQ(onScreen, 27);
}

TEST_F(PlayFixture, HudShowsClockAndScoreWithShadows) {
    make();
    state->counters.add(L"score", 7, true);
    state->draw(drawer, 0.0f);
    auto texts = recorder->callsOf(L"drawText");
    ASSERT_EQ(texts.size(), 4u);
    struct Expect {
        const wchar_t* text;
        const wchar_t* font;
        TwoFloats at;
        Colour colour;
        float alpha;
    };
    // Each text is drawn twice: a black shadow at half alpha 4 units down and right, then the
    // white text on top.
    const Expect expected[] = {{L"3:00", L"BigFont", {4, 84}, {0, 0, 0}, 0.5f},
                               {L"3:00", L"BigFont", {0, 80}, {1, 1, 1}, 1.0f},
                               {L"7", L"BigFont", {4, 692}, {0, 0, 0}, 0.5f},
                               {L"7", L"BigFont", {0, 688}, {1, 1, 1}, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(texts[i].name, expected[i].text);
        EXPECT_EQ(texts[i].font, expected[i].font);
        EXPECT_EQ(texts[i].position, expected[i].at);
        EXPECT_EQ(texts[i].colour, expected[i].colour);
        EXPECT_EQ(texts[i].alpha, expected[i].alpha);
        EXPECT_EQ(texts[i].maxWidth, 1280.0f);
        EXPECT_EQ(texts[i].alignment, 1);
        EXPECT_EQ(texts[i].scale, TwoFloats(1, 1));
        EXPECT_FALSE(texts[i].intoFrameBuffer);
    }
    // Once the time is up the score moves to the middle, large.
    app.ticks = 0;
    // The first draw already happened above, so this key starts the clock.
    state->actionPressed(L"", L"a", 0);
    // 181 seconds: one second past the end.
    app.ticks = 181000;
    state->update();
    recorder->calls.clear();
    state->draw(drawer, 0.0f);
    texts = recorder->callsOf(L"drawText");
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].name, L"0:00");
    EXPECT_EQ(texts[2].font, L"HugeFont");
    // The final score sits mid-screen in HugeFont, with the same 4 unit shadow offset.
    EXPECT_EQ(texts[2].position, TwoFloats(4, 388));
    EXPECT_EQ(texts[3].font, L"HugeFont");
    EXPECT_EQ(texts[3].position, TwoFloats(0, 384));
}

TEST_F(PlayFixture, HudFollowsTheScoreFromFrameToFrame) {
    make();
    state->draw(drawer, 0.0f);
    state->counters.add(L"score", 1, true);
    recorder->calls.clear();
    state->draw(drawer, 0.0f);
    auto texts = recorder->callsOf(L"drawText");
    ASSERT_EQ(texts.size(), 4u);
    // The score is read again at each draw, not kept from the first one.
    EXPECT_EQ(texts[2].name, L"1");
    EXPECT_EQ(texts[3].name, L"1");
}

TEST_F(PlayFixture, DestructionReleasesEveryDroneBeforeTheSounder) {
    make(SelvarGlobalData::Playground);
    state->entities.push_back(creature(TwoFloats(100, 100)));
    state->completedEntities.push_back(creature(TwoFloats(300, 300), 3));
    // Three voices: the creature spawned by the constructor plus the two added here.
    EXPECT_EQ(observed().voicesInUse.size(), 3u);
    long holders = sounder.use_count();
    state.reset();
    EXPECT_TRUE(observed().voicesInUse.empty());
    // Destruction also drops the state's own share of the sounder.
    EXPECT_EQ(sounder.use_count(), holders - 1);
}

TEST_F(PlayFixture, CreatorMakesAFreshState) {
    app.data().mode = SelvarGlobalData::Playground;
    // The creator builds a state from the application's current mode, as construction does.
    std::shared_ptr<GameState> made = GamePlayState::creator.create(&app, sounder);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getName(), L"GamePlayState");
    EXPECT_FALSE(static_cast<GamePlayState&>(*made).timeAttack);
}
