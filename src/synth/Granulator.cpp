#include "src/synth/Granulator.h"

#include "helper/Random.h"

#include <climits>
#include <cmath>

void Grain::render(float* stereo, int frames, const float* gainBuffer) {
    // The state lives in locals for the loop: the buffer could alias the
    // members, which would otherwise be stored and reloaded every frame.
    const float* ringLeft = ring;
    const float* ringRight = ring + Granulator::ringSize;
    const float* windowTable = window;
    const float end = static_cast<float>(Granulator::ringSize);
    const float step = pitch;
    float left = remaining;
    float at = position;
    bool sounding = active;
    for (int j = startFrame; j < frames; ++j) {
        const float a = windowTable[static_cast<int>(left)] * gainBuffer[j];
        const int k = static_cast<int>(at);
        stereo[2 * j] += ringLeft[k] * a;
        stereo[2 * j + 1] += ringRight[k] * a;
        at += step;
        if (at >= end)
            at -= end;
        left -= step;
        if (left <= 0.0f) {
            sounding = false;
            break;
        }
    }
    remaining = left;
    position = at;
    active = sounding;
    startFrame = 0;
}

void Grain::renderTwo(Grain& a, Grain& b, float* stereo, int frames, const float* gainBuffer) {
    const float* ringLeft = a.ring;
    const float* ringRight = a.ring + Granulator::ringSize;
    const float* windowTable = a.window;
    const float end = static_cast<float>(Granulator::ringSize);
    const float stepA = a.pitch, stepB = b.pitch;
    float leftA = a.remaining, atA = a.position;
    float leftB = b.remaining, atB = b.position;
    bool soundingA = a.active, soundingB = b.active;
    const int startA = a.startFrame, startB = b.startFrame;
    // One frame of one grain added into the sums; false once it has ended.
    auto play = [&](float& left, float& at, float step, int j, float& sumLeft, float& sumRight) {
        const float w = windowTable[static_cast<int>(left)] * gainBuffer[j];
        const int k = static_cast<int>(at);
        sumLeft += ringLeft[k] * w;
        sumRight += ringRight[k] * w;
        at += step;
        if (at >= end)
            at -= end;
        left -= step;
        return !(left <= 0.0f);
    };
    int j = startA < startB ? startA : startB;
    while (j < frames && (soundingA || soundingB)) {
        float* frame = stereo + 2 * j;
        float sumLeft = frame[0];
        float sumRight = frame[1];
        if (soundingA && soundingB && j >= startA && j >= startB) {
            // Both sound: the common case, with nothing to check per frame
            // but their ends.
            for (;;) {
                soundingA = play(leftA, atA, stepA, j, sumLeft, sumRight);
                soundingB = play(leftB, atB, stepB, j, sumLeft, sumRight);
                frame[0] = sumLeft;
                frame[1] = sumRight;
                ++j;
                if (j == frames || !soundingA || !soundingB)
                    break;
                frame += 2;
                sumLeft = frame[0];
                sumRight = frame[1];
            }
            continue;
        }
        if (soundingA && j >= startA)
            soundingA = play(leftA, atA, stepA, j, sumLeft, sumRight);
        if (soundingB && j >= startB)
            soundingB = play(leftB, atB, stepB, j, sumLeft, sumRight);
        frame[0] = sumLeft;
        frame[1] = sumRight;
        ++j;
    }
    a.remaining = leftA;
    a.position = atA;
    a.active = soundingA;
    a.startFrame = 0;
    b.remaining = leftB;
    b.position = atB;
    b.active = soundingB;
    b.startFrame = 0;
}

Granulator::Granulator()
    : density(0.5f), grainLength(1.0f), pitch(1.0f), grains(), window(new float[ringSize]),
      rings(new float[2 * ringSize]()), writeIndex(0), countdown(0), gainBuffer(), maxFrames(0),
      gain(0.0f), freeGrains(grainCount) {
    // Rise over the first third, hold, fall over the last third; a grain
    // reads it from its length down to 0, so every grain fades out to 0.
    const double pi = 3.14159265358979323846;
    for (int n = 0; n < ringSize; ++n) {
        double value;
        if (n < windowPart)
            value = (1.0 - std::cos(pi * n / windowPart)) / 2.0;
        else if (n < 2 * windowPart)
            value = 1.0;
        else
            value = (1.0 + std::cos(pi * n / windowPart)) / 2.0;
        window[n] = static_cast<float>(value);
    }
    for (Grain& g : grains) {
        g.ring = rings.get();
        g.window = window.get();
    }
}

Granulator::~Granulator() = default;

void Granulator::setDensity(float newDensity) {
    density = newDensity;
    scheduleNextGrain(false);
}

void Granulator::setGrainLength(float seconds) {
    const float longest = static_cast<float>(ringSize - 1) / 44100.0f;
    if (!(seconds >= 0.0f))
        seconds = 0.0f;
    if (seconds > longest)
        seconds = longest;
    grainLength = seconds;
}

void Granulator::setPitch(float rate) {
    if (!(rate >= 1.0f / 1024.0f))
        rate = 1.0f / 1024.0f;
    if (rate > 1024.0f)
        rate = 1024.0f;
    pitch = rate;
}

void Granulator::setMaxFrames(int frames) {
    gainBuffer.reset();
    maxFrames = 0;
    if (frames <= 0)
        return;
    gainBuffer.reset(new float[frames]());
    maxFrames = frames;
}

int Granulator::scheduleNextGrain(bool force) {
    float d = density;
    if (!(d >= 0.001f))
        d = 0.001f;
    const double pi = 3.14159265358979323846;
    const double rate = 128.0 * (1.0 + std::tanh(pi * d - pi));
    float r = Random::getInstance()->getFloat(1.0f);
    // A draw of exactly 0 would make the spacing infinite; the smallest
    // step of the draw (2^-31) is the longest wait instead.
    if (!(r >= 4.656612873077393e-10f))
        r = 4.656612873077393e-10f;
    double samples = -std::log(static_cast<double>(r)) / rate * 44100.0;
    if (!(samples < static_cast<double>(INT_MAX)))
        samples = static_cast<double>(INT_MAX);
    const int interval = static_cast<int>(samples);
    if (force || interval < countdown)
        countdown = interval;
    return interval;
}

int Granulator::activeGrains() const {
    int count = 0;
    for (const Grain& g : grains)
        count += g.active ? 1 : 0;
    return count;
}

void Granulator::startGrain(int frame) {
    Grain* free = nullptr;
    if (freeGrains == 0)
        return;
    for (Grain& g : grains) {
        if (!g.active) {
            free = &g;
            break;
        }
    }
    if (free == nullptr)
        return;
    const float length = 44100.0f * grainLength;
    // Start offsets (relative to the recording head) that keep every read of
    // the grain behind the head for the whole grain.
    int lo, hi;
    if (pitch == 1.0f) {
        lo = static_cast<int>(1.0f - length);
        hi = -1;
    } else if (pitch < 1.0f) {
        lo = -1 - static_cast<int>(length);
        hi = -1;
    } else {
        hi = -1 - static_cast<int>(2.0f * length * (pitch - 1.0f));
        lo = hi - static_cast<int>(length);
    }
    const double r = Random::getInstance()->getFloat(1.0f);
    const int offset = lo + static_cast<int>((hi - lo - 0.0001) * r);
    int start = (writeIndex + offset) % ringSize;
    if (start < 0)
        start += ringSize;

    free->active = true;
    free->startFrame = frame;
    free->remaining = length;
    free->length = length;
    free->position = static_cast<float>(start);
    free->pitch = pitch;
    --freeGrains;
    scheduleNextGrain(true);
}

void Granulator::process(float* stereo, int frames) {
    if (maxFrames <= 0) {
        for (int i = 0; i < 2 * frames; ++i)
            stereo[i] = 0.0f;
        return;
    }
    while (frames > 0) {
        const int piece = frames < maxFrames ? frames : maxFrames;
        processPiece(stereo, piece);
        stereo += 2 * piece;
        frames -= piece;
    }
}

void Granulator::processPiece(float* stereo, int frames) {
    float* ringLeft = rings.get();
    float* ringRight = ringLeft + ringSize;
    // Grains end only while rendering, after this loop, so the pool can only
    // fill up during it: with none free, no scan is needed.
    freeGrains = grainCount - activeGrains();
    for (int j = 0; j < frames; ++j) {
        float* frame = stereo + 2 * j;
        // (x + 1) - 1 keeps denormal numbers out of the recording.
        ringLeft[writeIndex] = (frame[0] + 1.0f) - 1.0f;
        ringRight[writeIndex] = (frame[1] + 1.0f) - 1.0f;
        writeIndex = writeIndex + 1 == ringSize ? 0 : writeIndex + 1;
        // While no grain is free the countdown goes on below 0, so a grain
        // starts at the first frame one is free (held off INT_MIN for a pool
        // that never frees).
        if (countdown > INT_MIN)
            --countdown;
        if (countdown <= 0)
            startGrain(j);
        frame[0] = 0.0f;
        frame[1] = 0.0f;
    }

    const int n = activeGrains();
    const float target = n > 1 ? 1.0f / std::sqrt(static_cast<float>(n)) : 1.0f;
    float* gains = gainBuffer.get();
    if (gain == target) {
        for (int j = 0; j < frames; ++j)
            gains[j] = gain;
    } else {
        for (int j = 0; j < frames; ++j) {
            gain += (target - gain) * 0.001f;
            if (std::fabs(target - gain) < 0.0001f)
                gain = target;
            gains[j] = gain;
        }
    }
    // Grains in pool order, two at a time: the same sums, with two
    // position recurrences in flight instead of one.
    Grain* sounding[grainCount];
    int count = 0;
    for (Grain& g : grains)
        if (g.active)
            sounding[count++] = &g;
    int i = 0;
    for (; i + 1 < count; i += 2)
        Grain::renderTwo(*sounding[i], *sounding[i + 1], stereo, frames, gains);
    if (i < count)
        sounding[i]->render(stereo, frames, gains);
}
