#pragma once

#include "application/Application.h"
#include "src/SelvarGlobalData.h"
#include "src/SelvarSounder.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// An application for the game's states: a settable tick source and drawing
// area, the game's global data, and records of what the states ask of it.
// changeState and quit only record: the state under test lives on.
class FakeApplication : public Application {
public:
    FakeApplication();

    std::uint32_t ticks = 0;
    TwoFloats drawingArea{1280.0f, 720.0f};
    std::shared_ptr<GlobalData> globalData;
    std::vector<TwoFloats> warps;
    std::vector<std::wstring> stateChanges;
    int quits = 0;
    struct Registration {
        std::wstring name;
        GameStateCreatorBase* creator;
        bool isStart;
    };
    std::vector<Registration> registrations;

    SelvarGlobalData& data() { return static_cast<SelvarGlobalData&>(*globalData); }

    void init(CmdLineParams*) override {}
    void process(const float*, float*, int) override {}
    void run() override {}
    void quit() override { ++quits; }
    void warpMouse(const TwoFloats& position) override { warps.push_back(position); }
    void setMouseGrab(bool) override {}
    void changeState(std::wstring name, std::wstring) override { stateChanges.push_back(name); }
    void registerState(const std::wstring& name, GameStateCreatorBase* creator,
                       bool isStartState) override {
        registrations.push_back({name, creator, isStartState});
    }
    void setDoubleBuffer(bool) override {}
    std::uint32_t getTicks() override { return ticks; }
    AppSettings* getAppSettings() override { return nullptr; }
    LoadList* getLoadList() override { return nullptr; }
    std::shared_ptr<GlobalData>& getGlobalData() override { return globalData; }
    const TwoFloats& getDrawingAreaSize() override { return drawingArea; }
    std::shared_ptr<AudioDevice>& getAudioDevice() override { return audioDevice; }
    CmdLineParams* getCmdLineParams() override { return nullptr; }
    int getNumControllers() override { return 0; }
    void rumble(int, float, float) override {}
    void setAudioDevice(AudioDevice*) override {}

private:
    std::shared_ptr<AudioDevice> audioDevice;
};

// The game's sounder with its events observed instead of played. Drone
// voices come from a pool of a settable size.
class ObservingSounder : public SelvarSounder {
public:
    struct Event {
        std::wstring name;
        float value = 0.0f;
        int voice = -1;
    };

    explicit ObservingSounder(int voices = 128) : voiceCapacity(voices) {}

    std::vector<Event> events;
    int voiceCapacity;
    std::set<int> voicesInUse;
    std::map<int, float> droneLevels;
    std::map<int, float> dronePans;
    std::map<int, float> droneShapes;
    std::map<int, float> droneHues;
    int fadeOuts = 0;

    // The names of the note events, in order.
    std::vector<std::wstring> notes() const;
    int count(const std::wstring& name) const;

    void playBlueNote() override { events.push_back({L"blue", 0.0f, -1}); }
    void playGreenNote() override { events.push_back({L"green", 0.0f, -1}); }
    void playRedNote() override { events.push_back({L"red", 0.0f, -1}); }
    void playMergeNote(float position) override { events.push_back({L"merge", position, -1}); }
    void playCompletionNote(float position) override {
        events.push_back({L"completion", position, -1});
    }
    int allocateDroneVoice(float hue, float pan) override;
    void releaseDroneVoice(int voice) override;
    void setDroneLevel(int voice, float level) override;
    void setDronePan(int voice, float pan) override;
    void setDroneShape(int voice, float shape) override;
    void fadeOut() override {
        ++fadeOuts;
        events.push_back({L"fadeOut", 0.0f, -1});
    }
};

// The next n draws of the random source from counter value c, leaving the
// counter at c again.
std::vector<float> peekDraws(std::int32_t counter, int n);

// The updates a linear tween or fade of this speed needs to reach progress
// 1, counted as the tweens count them, in single precision.
int updatesToFinish(float speed);
