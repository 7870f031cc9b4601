/*
 * Checks the creature Entity and the free behaviour functions that move a point relative to a
 * point of influence: repel for blue, ignore for green, orbit for red. Entities are built by the
 * fixture's make on a 1280 by 720 screen with size 28 and a pointer to the fixture's sounder, so
 * an ObservingSounder records drone hue, pan, shape, level and voice events. Many expectations
 * depend on the shared Random sequence: tests set its counter or peek upcoming draws before
 * construction or update, so the order in which Entity draws its numbers is itself under test.
 */
#include "src/Entity.h"
#include "helper/Random.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/RecordingDrawer.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

const TwoFloats screen(1280.0f, 720.0f);
// A point of influence well beyond the 256-unit radius from any tested position, so updates see
// only the entity's own drift.
const TwoFloats farAway(-10000.0f, -10000.0f);

float length(const TwoFloats& v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

struct EntityFixture : ::testing::Test {
    // make passes the address of this shared_ptr, so a test that replaces the sounder before
    // calling make gives the entity the new one.
    std::shared_ptr<SelvarSounder> sounder = std::make_shared<ObservingSounder>();
    // The static_cast holds because every sounder the tests put here is an ObservingSounder.
    ObservingSounder& observed() { return static_cast<ObservingSounder&>(*sounder); }

    std::unique_ptr<Entity> make(const TwoFloats& at, const Colour& colour = Colour(1, 0.6f, 0.6f),
                                 float droneShape = 0.0f) {
        return std::make_unique<Entity>(at, colour, L"Entity", 28.0f, screen, &sounder, droneShape);
    }
};

// Counts calls to countingBehaviour; tests reset it before use, since it is shared by every test
// in the file.
int behaviourCalls = 0;
void countingBehaviour(TwoFloats&, const TwoFloats&, float) {
    ++behaviourCalls;
}

} // namespace

TEST(EntityBehaviours, TableOfCases) {
    struct Case {
        const char* what;
        EntityBehaviour behaviour;
        TwoFloats p;
        TwoFloats t;
        float direction;
        TwoFloats expected;
    };
    // Radians the orbit turns per call; the red cases rotate the offset (0, 100) about t by this
    // angle, one way or the other according to the sign of direction.
    const float turned = 0.0266f;
    const Case cases[] = {
        {"blue at 20 steps 2 away", repelBehaviour, {120, 100}, {100, 100}, 1, {122, 100}},
        {"blue at 100 steps at most 3", repelBehaviour, {100, 200}, {100, 100}, 1, {100, 203}},
        {"blue on the point stays", repelBehaviour, {50, 50}, {50, 50}, 1, {50, 50}},
        {"green leaves the point", ignoreBehaviour, {10, 20}, {100, 100}, -1, {10, 20}},
        {"red turns from +y towards +x",
         orbitBehaviour,
         {100, 200},
         {100, 100},
         1,
         {100 + 100 * std::sin(turned), 100 + 100 * std::cos(turned)}},
        {"red the other way",
         orbitBehaviour,
         {100, 200},
         {100, 100},
         -1,
         {100 - 100 * std::sin(turned), 100 + 100 * std::cos(turned)}},
        {"red on the point stays", orbitBehaviour, {70, 70}, {70, 70}, 1, {70, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwoFloats p = c.p;
        c.behaviour(p, c.t, c.direction);
        EXPECT_NEAR(p.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-3f);
    }
    // The table follows the colour modes: Blue, Green, Red.
    EXPECT_EQ(entityBehaviours[0], repelBehaviour);
    EXPECT_EQ(entityBehaviours[1], ignoreBehaviour);
    EXPECT_EQ(entityBehaviours[2], orbitBehaviour);
}

TEST(EntityBehaviours, OrbitKeepsTheDistance) {
    TwoFloats p(317, 211);
    const TwoFloats t(300, 250);
    // Starting distance is the square root of 17² + 39², about 42.54; 500 orbit steps must keep it
    // within 0.01.
    float before = length(p - t);
    for (int i = 0; i < 500; ++i)
        orbitBehaviour(p, t, 1.0f);
    EXPECT_NEAR(length(p - t), before, 1e-2f);
}

TEST(EntityInfluence, WeightFollowsTheLogarithmicCurve) {
    // The three points match 3n / (2n + 1) with n = 1 - distance / 256: n = 1 gives 1, n = 0.5
    // gives 0.75 and n = 0 gives 0. At distance 64, n is 0.75 and the weight is 2.25 / 2.5 = 0.9.
    EXPECT_EQ(Entity::influenceWeight(0.0f), 1.0f);
    EXPECT_NEAR(Entity::influenceWeight(128.0f), 0.75f, 1e-6f);
    EXPECT_EQ(Entity::influenceWeight(256.0f), 0.0f);
    // About 3n / (2n + 1).
    float n = 1.0f - 64.0f / 256.0f;
    EXPECT_NEAR(Entity::influenceWeight(64.0f), 3 * n / (2 * n + 1), 1e-6f);
}

TEST_F(EntityFixture, EntryHeadingsPerSide) {
    struct Case {
        const char* side;
        TwoFloats start;
        // Expected heading and first turn from the four draws a, b, c, d.
        TwoFloats (*heading)(float a, float b);
        TwoFloats (*turn)(float c, float d);
    };
    const Case cases[] = {
        {"left",
         {-32, 300},
         [](float a, float b) { return TwoFloats(0.5f * a + 0.5f, b - 0.5f); },
         [](float c, float d) { return TwoFloats(c, d - 0.5f); }},
        {"right",
         {1312, 300},
         [](float a, float b) { return TwoFloats(-(0.5f * a + 0.5f), b - 0.5f); },
         [](float c, float d) { return TwoFloats(-c, d - 0.5f); }},
        {"top",
         {600, -32},
         [](float a, float b) { return TwoFloats(a - 0.5f, 0.5f * b + 0.5f); },
         [](float c, float d) { return TwoFloats(c - 0.5f, d); }},
        {"bottom",
         {600, 752},
         [](float a, float b) { return TwoFloats(a - 0.5f, -(0.5f * b + 0.5f)); },
         [](float c, float d) { return TwoFloats(c - 0.5f, -d); }},
    };
    // Each side peeks five draws at its own counter, 37 further on than the last: r[0] picks the
    // orbit direction, r[1] and r[2] the heading, and r[3] and r[4] the first turn's target.
    std::int32_t counter = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        std::vector<float> r = peekDraws(counter, 5);
        auto entity = make(c.start);
        EXPECT_EQ(entity->orbitDirection, r[0] < 0.5f ? -1.0f : 1.0f);
        // The inward component, 0.5a + 0.5, lies in [0.5, 1) and the sideways one in [-0.5, 0.5);
        // the heading is normalised but the turn target below is not.
        TwoFloats heading = c.heading(r[1], r[2]).getNormalised();
        EXPECT_FLOAT_EQ(entity->heading.x, heading.x);
        EXPECT_FLOAT_EQ(entity->heading.y, heading.y);
        EXPECT_EQ(entity->headingTweener.from, entity->heading);
        TwoFloats turn = c.turn(r[3], r[4]);
        EXPECT_FLOAT_EQ(entity->headingTweener.to.x, turn.x);
        EXPECT_FLOAT_EQ(entity->headingTweener.to.y, turn.y);
        EXPECT_EQ(entity->headingTweener.progress, 0.0f);
        EXPECT_EQ(entity->headingTweener.speed, 0.02f);
        counter += 37;
    }
    // Whatever the draws, an entry heads into the screen.
    for (std::int32_t seed = 0; seed < 200; seed += 7) {
        // Seeds 0, 7, 14 up to 196: the inward sign must hold whatever the draws.
        Random::getInstance()->setCounter(seed);
        EXPECT_GT(make(TwoFloats(-32, 100))->heading.x, 0.0f);
        EXPECT_LT(make(TwoFloats(1312, 100))->heading.x, 0.0f);
        EXPECT_GT(make(TwoFloats(100, -32))->heading.y, 0.0f);
        EXPECT_LT(make(TwoFloats(100, 752))->heading.y, 0.0f);
    }
}

TEST_F(EntityFixture, BornInsideDriftsLeftForItsFirstTurn) {
    Random::getInstance()->setCounter(5);
    auto entity = make(TwoFloats(640, 360));
    EXPECT_EQ(entity->heading, TwoFloats(-1, 0));
    EXPECT_EQ(entity->headingTweener.to, TwoFloats(-1, 0));
    // With no influence in reach, a heading of (-1, 0) moves the entity exactly one unit left per
    // update.
    for (int i = 1; i <= 50; ++i) {
        entity->update(farAway, repelBehaviour, screen);
        EXPECT_FLOAT_EQ(entity->pos.x, 640.0f - i);
        EXPECT_EQ(entity->pos.y, 360.0f);
    }
    EXPECT_FLOAT_EQ(entity->distanceMoved, 1.0f);
}

TEST_F(EntityFixture, BehaviourActsOnlyInsideTheRadius) {
    auto entity = make(TwoFloats(640, 360));
    behaviourCalls = 0;
    // The point is exactly 256 units away, so the behaviour is not called and the entity still
    // drifts from 640 to 639.
    entity->update(TwoFloats(640 + 256, 360), countingBehaviour, screen);
    EXPECT_EQ(behaviourCalls, 0);
    EXPECT_FLOAT_EQ(entity->pos.x, 639.0f);
    // Measured from the new x of 639 this point is 255.5 units away, inside the radius, so the
    // behaviour runs once.
    entity->update(TwoFloats(639 + 255.5f, 360), countingBehaviour, screen);
    EXPECT_EQ(behaviourCalls, 1);
}

TEST_F(EntityFixture, OnThePointOfInfluenceACreatureStands) {
    for (EntityBehaviour behaviour : {ignoreBehaviour, repelBehaviour, orbitBehaviour}) {
        auto entity = make(TwoFloats(400, 300));
        // Distance zero gives an influence weight of 1, and the entity neither behaves nor drifts
        // whichever behaviour is passed.
        entity->update(TwoFloats(400, 300), behaviour, screen);
        EXPECT_EQ(entity->pos, TwoFloats(400, 300));
        EXPECT_EQ(entity->distanceMoved, 0.0f);
    }
}

TEST_F(EntityFixture, GreenDampsTheDriftNearThePoint) {
    auto entity = make(TwoFloats(640, 360));
    // At distance 128 the influence weight is 0.75, which matches the drift of 1 being cut to a
    // quarter.
    entity->update(TwoFloats(640 + 128, 360), ignoreBehaviour, screen);
    // A quarter of the drift is left at half the radius.
    EXPECT_NEAR(entity->pos.x, 640.0f - 0.25f, 1e-4f);
}

TEST_F(EntityFixture, PushedAgainstAnEdgeItStaysAndTurnsBack) {
    Random::getInstance()->setCounter(77);
    auto entity = make(TwoFloats(10, 360));
    // Pushed left by a point of influence to its right.
    for (int i = 0; i < 50; ++i)
        entity->update(TwoFloats(entity->pos.x + 20, 360), repelBehaviour, screen);
    EXPECT_EQ(entity->pos.x, -32.0f);
    EXPECT_LT(entity->headingTweener.progress, 1.0f);
    // The 51st update ends the first turn, which runs at speed 0.02; its new pace of 0.01 to 0.03
    // matches 0.01 + 0.02 times one draw.
    entity->update(TwoFloats(entity->pos.x + 20, 360), repelBehaviour, screen);
    // The first turn ended beside the left edge: the next heading points in.
    EXPECT_EQ(entity->headingTweener.progress, 0.0f);
    EXPECT_GT(entity->headingTweener.to.x, 0.0f);
    EXPECT_GE(entity->headingTweener.speed, 0.01f);
    EXPECT_LE(entity->headingTweener.speed, 0.03f);

    // Never outside the band of 32 units round the screen.
    for (std::int32_t seed = 0; seed < 20; ++seed) {
        Random::getInstance()->setCounter(seed * 101);
        // Twenty seeds, each driving a wanderer from near the bottom right corner for 2000
        // updates, must stay inside the band.
        auto wanderer = make(TwoFloats(1270, 710));
        for (int i = 0; i < 2000; ++i) {
            wanderer->update(farAway, repelBehaviour, screen);
            ASSERT_GE(wanderer->pos.x, -32.0f);
            ASSERT_LE(wanderer->pos.x, 1312.0f);
            ASSERT_GE(wanderer->pos.y, -32.0f);
            ASSERT_LE(wanderer->pos.y, 752.0f);
        }
    }
}

TEST_F(EntityFixture, NextHeadingDrawsInOrder) {
    Random::getInstance()->setCounter(300);
    auto entity = make(TwoFloats(640, 360));
    for (int i = 0; i < 50; ++i)
        entity->update(farAway, repelBehaviour, screen);
    // The 51st update ends the first turn, in the middle of the screen: two
    // draws for the candidate, one for the pace.
    std::vector<float> r = peekDraws(Random::getInstance()->getCounter(), 3);
    entity->update(farAway, repelBehaviour, screen);
    // For example draws of 0.75 and 0.25 give a candidate (0.5, -0.5), which normalises to about
    // (0.7071, -0.7071).
    TwoFloats candidate(2 * r[0] - 1, 2 * r[1] - 1);
    TwoFloats expected = candidate.getNormalised();
    EXPECT_FLOAT_EQ(entity->headingTweener.to.x, expected.x);
    EXPECT_FLOAT_EQ(entity->headingTweener.to.y, expected.y);
    EXPECT_FLOAT_EQ(entity->headingTweener.speed, 0.01f + 0.02f * r[2]);
}

TEST_F(EntityFixture, DroneFollowsTheCreature) {
    // The colour is built from hue 0.3, and the sounder is expected to recover that hue from it.
    Colour colour = Colour::hslToRgb(Colour(0.3f, 1.0f, 0.8f));
    {
        auto entity = make(TwoFloats(320, 360), colour, 2.0f / 3.0f);
        int voice = entity->voiceIndex;
        ASSERT_EQ(voice, 0);
        EXPECT_NEAR(observed().droneHues[voice], 0.3f, 1e-5f);
        // Pan is x over the screen width: 320 / 1280 = 0.25 at birth, 319 / 1280 after one unit of
        // drift.
        EXPECT_FLOAT_EQ(observed().dronePans[voice], 0.25f);
        EXPECT_FLOAT_EQ(observed().droneShapes[voice], 2.0f / 3.0f);
        entity->update(farAway, repelBehaviour, screen);
        // A move of one unit gives a drone level of 0.1.
        EXPECT_FLOAT_EQ(observed().droneLevels[voice], 0.1f);
        EXPECT_FLOAT_EQ(observed().dronePans[voice], 319.0f / 1280.0f);
        // Fast movement is held to level 1.
        entity->heading = TwoFloats(-20, 0);
        entity->update(farAway, repelBehaviour, screen);
        EXPECT_EQ(observed().droneLevels[voice], 1.0f);
    }
    ASSERT_FALSE(observed().events.empty());
    EXPECT_EQ(observed().events.back().name, L"release");
    EXPECT_EQ(observed().events.back().voice, 0);
    EXPECT_TRUE(observed().voicesInUse.empty());
}

TEST_F(EntityFixture, WithoutAFreeVoiceACreatureIsSilentButAlive) {
    // A sounder built with 0, replaced before make; the entity gets voice index -1 and still moves
    // and draws.
    sounder = std::make_shared<ObservingSounder>(0);
    auto entity = make(TwoFloats(640, 360));
    EXPECT_EQ(entity->voiceIndex, -1);
    entity->update(farAway, repelBehaviour, screen);
    EXPECT_FLOAT_EQ(entity->pos.x, 639.0f);
    auto recorder = std::make_shared<RecordingDrawer>();
    entity->draw(recorder);
    EXPECT_EQ(recorder->calls.size(), 1u);
}

TEST_F(EntityFixture, DrawsItsImageAroundItsCentre) {
    auto entity = make(TwoFloats(100, 200), Colour(0.9f, 0.5f, 0.3f));
    auto recorder = std::make_shared<RecordingDrawer>();
    entity->draw(recorder);
    ASSERT_EQ(recorder->calls.size(), 1u);
    const RecordingDrawer::Call& call = recorder->calls[0];
    EXPECT_EQ(call.op, L"drawImage");
    EXPECT_EQ(call.name, L"Entity");
    // The entity draws at its position less the 28 passed to its constructor on each axis: (100,
    // 200) becomes (72, 172).
    EXPECT_EQ(call.position, TwoFloats(72, 172));
    EXPECT_EQ(call.scale, TwoFloats(1, 1));
    EXPECT_EQ(call.colour, Colour(0.9f, 0.5f, 0.3f));
    EXPECT_EQ(call.alpha, 1.0f);
}
