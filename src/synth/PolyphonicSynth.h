#pragma once

#include <string>

// Logs that a preset holds more values than the voices have parameters.
void logTooManyPresetParameters();

// One instrument of 16 voices: a new note takes the first silent voice (and
// is dropped when all sound), every sounding voice renders into the same
// buffer, and a preset is applied to all voices at once.
template <typename Voice>
class PolyphonicSynth {
public:
    static constexpr int voiceCount = 16;

    void noteOn(float frequency) {
        for (Voice& voice : voices) {
            if (!voice.isActive()) {
                voice.noteOn(frequency, 0, 1.0f);
                return;
            }
        }
    }

    // Every sounding voice, in voice order; the voice type renders them
    // together (the same samples as rendering each in turn).
    void render(float* stereo, int frames) {
        Voice* sounding[voiceCount];
        const int count = collectActive(sounding);
        Voice::renderVoices(sounding, count, stereo, frames);
    }

    // Appends the sounding voices, in voice order; returns how many.
    int collectActive(Voice** out) {
        int count = 0;
        for (Voice& voice : voices)
            if (voice.isActive())
                out[count++] = &voice;
        return count;
    }

    // values are raw parameter values in the voices' parameter order.
    void setParameters(int count, const float* values) {
        if (count > voices[0].getNumParameters()) {
            logTooManyPresetParameters();
            return;
        }
        for (int i = 0; i < count; ++i) {
            const std::wstring name = voices[0].getParameterName(i);
            for (Voice& voice : voices)
                voice.setParameter(name, values[i], true);
        }
    }

    int activeVoices() const {
        int count = 0;
        for (const Voice& voice : voices)
            count += voice.isActive() ? 1 : 0;
        return count;
    }

    Voice& voice(int index) { return voices[index]; }

private:
    Voice voices[voiceCount];
};
