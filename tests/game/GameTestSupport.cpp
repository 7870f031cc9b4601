/*
 * Implements the recording test doubles. The fake application starts with its own fresh global
 * data. The observing sounder logs each request as an event and hands out drone voices from a
 * bounded pool. Two helpers let tests predict random draws and the length of tweens.
 */
#include "tests/game/GameTestSupport.h"

#include "helper/Random.h"

FakeApplication::FakeApplication() : globalData(std::make_shared<SelvarGlobalData>()) {}

std::vector<std::wstring> ObservingSounder::notes() const {
    std::vector<std::wstring> names;
    // Drops allocate, release, shape and fadeOut events and keeps the five note kinds in the order
    // they were played. Repeated notes stay.
    for (const Event& e : events) {
        if (e.name == L"blue" || e.name == L"green" || e.name == L"red" || e.name == L"merge" ||
            e.name == L"completion")
            names.push_back(e.name);
    }
    return names;
}

int ObservingSounder::count(const std::wstring& name) const {
    int n = 0;
    for (const Event& e : events)
        n += e.name == name ? 1 : 0;
    return n;
}

int ObservingSounder::allocateDroneVoice(float hue, float pan) {
    // Returns the lowest free voice number below voiceCapacity, so a released voice is handed out
    // first again. With 0 and 2 in use, this returns 1. A full pool records an allocate event with
    // voice -1 and returns -1.
    for (int voice = 0; voice < voiceCapacity; ++voice) {
        if (voicesInUse.count(voice) == 0) {
            voicesInUse.insert(voice);
            droneHues[voice] = hue;
            dronePans[voice] = pan;
            events.push_back({L"allocate", hue, voice});
            return voice;
        }
    }
    events.push_back({L"allocate", hue, -1});
    return -1;
}

void ObservingSounder::releaseDroneVoice(int voice) {
    events.push_back({L"release", 0.0f, voice});
    // Erasing a voice that is not in use changes nothing, but the release event is still recorded.
    voicesInUse.erase(voice);
}

void ObservingSounder::setDroneLevel(int voice, float level) {
    if (voice >= 0)
        droneLevels[voice] = level;
}

void ObservingSounder::setDronePan(int voice, float pan) {
    if (voice >= 0)
        dronePans[voice] = pan;
}

void ObservingSounder::setDroneShape(int voice, float shape) {
    events.push_back({L"shape", shape, voice});
    if (voice >= 0)
        droneShapes[voice] = shape;
}

std::vector<float> peekDraws(std::int32_t counter, int n) {
    Random* random = Random::getInstance();
    random->setCounter(counter);
    std::vector<float> draws;
    for (int i = 0; i < n; ++i)
        draws.push_back(random->getFloat(1.0f));
    // Putting the counter back makes the game's next draws exactly the ones returned here.
    random->setCounter(counter);
    return draws;
}

int updatesToFinish(float speed) {
    float progress = 0.0f;
    int updates = 0;
    // Speed must be positive, or this loop never ends. A speed of 0.25 gives 4 updates.
    while (progress < 1.0f) {
        progress += speed;
        ++updates;
    }
    return updates;
}
