#pragma once

#include <memory>

// One grain: a windowed reading of the granulator's record ring.
class Grain {
public:
    // Adds the grain into the buffer from startFrame on; the grain ends when
    // its remaining length runs out.
    void render(float* stereo, int frames, const float* gainBuffer);
    // Renders a, then b, into the buffer (a before b in every frame's sum),
    // both in one pass.
    static void renderTwo(Grain& a, Grain& b, float* stereo, int frames, const float* gainBuffer);

    // The left ring; the right ring lies ringSize floats further.
    const float* ring = nullptr;
    const float* window = nullptr;
    bool active = false;
    // Samples of the recording still to play; also the window index.
    float remaining = 0.0f;
    float length = 0.0f;
    float position = 0.0f;
    float pitch = 1.0f;
    int startFrame = 0;
};

// Records its input into an 8-second ring and replaces it by a cloud of up
// to 32 grains started at random (exponentially spaced) moments, read at a
// set pitch from behind the recording head, and scaled by 1 / sqrt(number of
// grains) so the cloud keeps a steady loudness. Interleaved stereo, 44100 Hz.
class Granulator {
public:
    Granulator();
    ~Granulator();

    Granulator(const Granulator&) = delete;
    Granulator& operator=(const Granulator&) = delete;

    // Higher densities start grains more often (128 per second at 1, about
    // 10.6 at 0.5); the countdown to the next grain can only get shorter.
    void setDensity(float newDensity);
    // Applies to grains started afterwards; held below 8 s (the ring).
    void setGrainLength(float seconds);
    // Read step of new grains (0.5 an octave down, 2 an octave up); held
    // within 1/1024..1024 so every read stays in the ring.
    void setPitch(float rate);
    // Allocates the per-call gain buffer; a process call takes at most this
    // many frames at once (more are taken in pieces).
    void setMaxFrames(int frames);

    // Records the buffer and replaces it by the grains. Before setMaxFrames
    // there is nowhere to put the gains: the buffer is silenced and nothing
    // else happens.
    void process(float* stereo, int frames);

    int scheduleNextGrain(bool force);

    int activeGrains() const;
    int getCountdown() const { return countdown; }
    float getGain() const { return gain; }
    const float* getWindow() const { return window.get(); }
    const Grain& grain(int index) const { return grains[index]; }

    static constexpr int grainCount = 32;
    static constexpr int ringSize = 352800;
    static constexpr int windowPart = 117600;

private:
    void processPiece(float* stereo, int frames);
    void startGrain(int frame);

    float density;
    float grainLength;
    float pitch;
    Grain grains[grainCount];
    std::unique_ptr<float[]> window;
    // Left ring, then right ring.
    std::unique_ptr<float[]> rings;
    int writeIndex;
    int countdown;
    std::unique_ptr<float[]> gainBuffer;
    int maxFrames;
    float gain;
    // Free grains during one call's scheduling loop.
    int freeGrains;
};
