/*
 * Five preset rows, one per instrument, each holding the 17 raw values that SynthPresets.h
 * declares. The columns follow the voice's Parameter enum order, which puts detunedSawAmount at
 * column 15 and level at 16. That differs from the SynthParameters tween order, where
 * detunedSawAmount comes second, so a column index here is not the index into that array.
 */
#include "src/synth/SynthPresets.h"

// Columns: waveAmount, filterCutoff, filterRes, filterAttackCurve,
// filterReleaseCurve, filterAttackTime, filterReleaseTime, filterEnvAmount,
// attackCurve, releaseCurve, attackTime, releaseTime, noteLength, distGain,
// octave, detunedSawAmount, level.
namespace SynthPresets {

// Columns 3, 4, 8 and 9, the curve flags, hold only 0 or 1 in every row. The other columns are
// continuous values, such as the octave at column 14 or the drive gain at column 13.
const float blue[valueCount] = {0.7588235f, 0.0f,        0.59302324f, 0.0f, 1.0f,        0.0f,
                                1.0f,       0.18181819f, 0.0f,        1.0f, 0.04385965f, 0.7706422f,
                                0.2898515f, 3.1237624f,  2.0f,        0.0f, 0.3f};

const float green[valueCount] = {
    0.0f, 0.01619271f, 0.5232558f,  1.0f,        1.0f,      0.0f, 1.0f, 0.6545454f, 0.0f,
    0.0f, 0.10964912f, 0.82758623f, 0.11584158f, 3.539604f, 2.0f, 0.0f, 0.2f};

const float red[valueCount] = {1.0f,        0.21693455f, 0.30232558f, 0.0f,       0.0f,
                               0.26754385f, 0.54385966f, 0.29090908f, 0.0f,       1.0f,
                               0.09649123f, 0.7291667f,  0.44034654f, 3.1237624f, 2.0f,
                               0.34705883f, 0.2f};

const float merge[valueCount] = {
    0.0f, 0.02921157f, 0.78488374f, 0.0f,        1.0f,       0.0f, 1.0f, 0.23636363f, 0.0f,
    0.0f, 0.1008772f,  0.76585364f, 0.26633665f, 1.7722772f, 1.0f, 0.0f, 0.33f};

const float completion[valueCount] = {0.0f,        0.09196937f, 0.0f,  0.0f, 0.0f,        0.25f,
                                      0.5f,        0.01f,       0.0f,  0.0f, 0.07894737f, 0.5f,
                                      0.31336635f, 2.90099f,    0.25f, 1.0f, 1.0f};

} // namespace SynthPresets
