#pragma once

// The game's five instruments, as raw values of the voice parameters 0..16
// (waveAmount up to level, in the voices' parameter order).
namespace SynthPresets {

constexpr int valueCount = 17;

extern const float blue[valueCount];
extern const float green[valueCount];
extern const float red[valueCount];
extern const float merge[valueCount];
extern const float completion[valueCount];

} // namespace SynthPresets
