#pragma once

#include <cmath>
#include <vector>

// Measuring helpers for rendered audio. Buffers are interleaved stereo
// unless a function says otherwise; every buffer lives on the heap.
namespace SynthTest {

constexpr double sampleRate = 44100.0;
constexpr double pi = 3.14159265358979323846;

inline std::vector<float> channel(const std::vector<float>& stereo, int which) {
    std::vector<float> out(stereo.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = stereo[2 * i + which];
    return out;
}

// Power of one frequency in a mono signal (Goertzel), normalised so that a
// sine of amplitude a gives about a^2 / 4.
inline double goertzel(const std::vector<float>& x, double hz, size_t begin = 0, size_t end = 0) {
    if (end == 0 || end > x.size())
        end = x.size();
    const double w = 2.0 * pi * hz / sampleRate;
    const double coefficient = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = begin; i < end; ++i) {
        const double s0 = x[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double n = static_cast<double>(end - begin);
    return (s1 * s1 + s2 * s2 - coefficient * s1 * s2) / (n * n);
}

// Frequency from upward zero crossings, interpolated between samples.
inline double zeroCrossingFrequency(const std::vector<float>& x, size_t begin = 0, size_t end = 0) {
    if (end == 0 || end > x.size())
        end = x.size();
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = begin + 1; i < end; ++i) {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            const double at = (i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0.0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    return (crossings - 1) * sampleRate / (last - first);
}

inline double rms(const std::vector<float>& x, size_t begin = 0, size_t end = 0) {
    if (end == 0 || end > x.size())
        end = x.size();
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return end > begin ? std::sqrt(sum / static_cast<double>(end - begin)) : 0.0;
}

inline float peak(const std::vector<float>& x, size_t begin = 0, size_t end = 0) {
    if (end == 0 || end > x.size())
        end = x.size();
    float p = 0.0f;
    for (size_t i = begin; i < end; ++i)
        p = std::fmax(p, std::fabs(x[i]));
    return p;
}

// The number of steps a tween of this speed takes to reach progress 1, with
// progress summed in single precision as the tweens do.
inline int tweenSteps(float speed) {
    float progress = 0.0f;
    int steps = 0;
    while (progress < 1.0f) {
        progress += speed;
        ++steps;
    }
    return steps;
}

} // namespace SynthTest
