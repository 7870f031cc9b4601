#include "src/synth/DroneVoice.h"

#include "src/synth/FastTanh.h"
#include "src/synth/Lanes.h"

#include <cmath>

namespace {
const float pi = 3.14159265358979f;
}

DroneVoice::DroneVoice()
    : s(0.0f), c(1.0f), k(2.0f * std::sin(pi * 440.0f / 44100.0f)), level(0.0f), pan(0.5f),
      shape(0.0f), levelTween(&level, 0.00001f), panTween(&pan, 0.00001f) {}

void DroneVoice::setFrequency(float hz) {
    k = 2.0f * std::sin(pi * hz / 44100.0f);
}

void DroneVoice::setLevel(float newLevel) {
    levelTween.start(newLevel);
    if (level <= 0.0f)
        levelTween.update(1.0f);
}

void DroneVoice::render(float* stereo, int frames) {
    // The oscillator lives in locals for the loop (the buffer could alias the
    // members); level and pan are read back after each tween step.
    float sine = s;
    float cosine = c;
    const float coefficient = k;
    const float amount = shape;
    for (int j = 0; j < frames; ++j) {
        sine = sine - coefficient * cosine;
        cosine = cosine + coefficient * sine;
        if (!levelTween.isDone())
            levelTween.update(1.0f);
        if (!panTween.isDone())
            panTween.update(1.0f);
        const float x = sine;
        float y = x + ((0.5f * (1.0f - amount) + 0.5f) * fastTanh(pi * x) - x) * amount;
        y = y * level;
        stereo[2 * j] += (1.0f - pan) * y;
        stereo[2 * j + 1] += pan * y;
    }
    s = sine;
    c = cosine;
}

void DroneVoice::renderVoices(DroneVoice* const* voices, int count, float* stereo, int frames) {
    for (int i = 0; i < count; i += laneCount) {
        const int group = count - i < laneCount ? count - i : laneCount;
        renderLanes(voices + i, group, stereo, frames);
    }
}

namespace {

// One tween step for four lanes, as Tweener::update (1) does it: progress
// gains the speed, is held at 1, and the target is written once progress is
// 0 or more. logCurve chooses the curve of LogTweener over the linear one.
inline void stepTweens(Float4& value, Float4& progress, Float4 speed, Float4 from, Float4 to,
                       bool logCurve) {
    const Int4 running = progress < 1.0f;
    Float4 advanced = progress + speed * 1.0f;
    advanced = advanced > 1.0f ? splat(1.0f) : advanced;
    Float4 c = advanced;
    if (logCurve) {
        Double4 t;
        widen(advanced, t);
        const Double4 curve = t / (t + (t - 1.0) * LogTweener<float>::curveConstant);
        c = narrow(curve);
    }
    const Float4 moved = from * (1.0f - c) + to * c;
    value = (running & (advanced >= 0.0f)) ? moved : value;
    progress = running ? advanced : progress;
}

} // namespace

LANES_TARGETS void DroneVoice::renderLanes(DroneVoice* const* group, int count, float* stereo,
                                           int frames) {
    // Lanes beyond count shadow the first voice; nothing of them is added or
    // written back.
    const DroneVoice* v[laneCount];
    for (int l = 0; l < laneCount; ++l)
        v[l] = group[l < count ? l : 0];
    auto lanes = [&](float DroneVoice::*member) {
        return Float4{v[0]->*member, v[1]->*member, v[2]->*member, v[3]->*member};
    };
    auto tweenLanes = [&](auto DroneVoice::*tween, float Tweener<float>::*member) {
        return Float4{(v[0]->*tween).*member, (v[1]->*tween).*member, (v[2]->*tween).*member,
                      (v[3]->*tween).*member};
    };

    Float4 sine = lanes(&DroneVoice::s);
    Float4 cosine = lanes(&DroneVoice::c);
    const Float4 coefficient = lanes(&DroneVoice::k);
    const Float4 amount = lanes(&DroneVoice::shape);
    const Float4 bend = 0.5f * (1.0f - amount) + 0.5f;
    Float4 level = lanes(&DroneVoice::level);
    Float4 pan = lanes(&DroneVoice::pan);
    Float4 levelProgress = tweenLanes(&DroneVoice::levelTween, &Tweener<float>::progress);
    const Float4 levelSpeed = tweenLanes(&DroneVoice::levelTween, &Tweener<float>::speed);
    const Float4 levelFrom = tweenLanes(&DroneVoice::levelTween, &Tweener<float>::from);
    const Float4 levelTo = tweenLanes(&DroneVoice::levelTween, &Tweener<float>::to);
    Float4 panProgress = tweenLanes(&DroneVoice::panTween, &Tweener<float>::progress);
    const Float4 panSpeed = tweenLanes(&DroneVoice::panTween, &Tweener<float>::speed);
    const Float4 panFrom = tweenLanes(&DroneVoice::panTween, &Tweener<float>::from);
    const Float4 panTo = tweenLanes(&DroneVoice::panTween, &Tweener<float>::to);
    // With a shape of exactly 0 the tanh term is multiplied by 0 and adds
    // nothing, whatever its (finite) value: it need not be computed.
    const bool shaped = anyLane(amount != 0.0f);

    // Adds one frame of the four lanes, lane by lane in voice order.
    auto add = [count](float* frame, Float4 y, Float4 panNow) {
        const Float4 left = (1.0f - panNow) * y;
        const Float4 right = panNow * y;
        float sumLeft = frame[0];
        float sumRight = frame[1];
        for (int l = 0; l < count; ++l) {
            sumLeft += left[l];
            sumRight += right[l];
        }
        frame[0] = sumLeft;
        frame[1] = sumRight;
    };

    if (!shaped) {
        for (int j = 0; j < frames; ++j) {
            sine = sine - coefficient * cosine;
            cosine = cosine + coefficient * sine;
            if (anyLane(levelProgress < 1.0f))
                stepTweens(level, levelProgress, levelSpeed, levelFrom, levelTo, true);
            if (anyLane(panProgress < 1.0f))
                stepTweens(pan, panProgress, panSpeed, panFrom, panTo, false);
            const Float4 x = sine;
            add(stereo + 2 * j, (x + (bend * splat(0.0f) - x) * amount) * level, pan);
        }
    } else {
        // Blocks of frames in passes: the oscillators and glides (the
        // recurrences), then the tanh of every frame (independent of each
        // other), then the shaping and the sum.
        constexpr int block = 64;
        float sineAt[laneCount * block], bentAt[laneCount * block];
        Float4 levelAt[block], panAt[block];
        for (int first = 0; first < frames; first += block) {
            const int length = frames - first < block ? frames - first : block;
            const bool levelMoves = anyLane(levelProgress < 1.0f);
            const bool panMoves = anyLane(panProgress < 1.0f);
            for (int j = 0; j < length; ++j) {
                sine = sine - coefficient * cosine;
                cosine = cosine + coefficient * sine;
                storeLanes(sineAt + laneCount * j, sine);
                if (levelMoves)
                    stepTweens(level, levelProgress, levelSpeed, levelFrom, levelTo, true);
                if (panMoves)
                    stepTweens(pan, panProgress, panSpeed, panFrom, panTo, false);
                levelAt[j] = level;
                panAt[j] = pan;
            }
            // As plain floats, so the loop runs as wide as the processor
            // allows (the scalar and lane tanh give the same bits).
            for (int i = 0; i < laneCount * length; ++i)
                bentAt[i] = fastTanh(pi * sineAt[i]);
            for (int j = 0; j < length; ++j) {
                const Float4 x = loadLanes(sineAt + laneCount * j);
                const Float4 bent = loadLanes(bentAt + laneCount * j);
                add(stereo + 2 * (first + j), (x + (bend * bent - x) * amount) * levelAt[j],
                    panAt[j]);
            }
        }
    }

    for (int l = 0; l < count; ++l) {
        DroneVoice& d = *group[l];
        d.s = sine[l];
        d.c = cosine[l];
        d.level = level[l];
        d.pan = pan[l];
        d.levelTween.progress = levelProgress[l];
        d.panTween.progress = panProgress[l];
    }
}
