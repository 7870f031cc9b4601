/*
 * Defines, out of line, the warning the polyphonic template logs for oversized presets.
 */
#include "src/synth/PolyphonicSynth.h"

#include "helper/DebugLog.h"

void logTooManyPresetParameters() {
    DEBUG_LOG(L"PolyphonicSynth: Number of parameters in file is greater than synth's number of "
              L"parameters.");
}
