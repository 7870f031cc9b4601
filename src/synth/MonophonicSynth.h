#pragma once

#include <map>
#include <string>

// One synthesiser voice with named float parameters. Notes are one-shot:
// they end by themselves, there is no note-off.
class MonophonicSynth {
public:
    virtual ~MonophonicSynth() = default;

    // Adds the voice into an interleaved stereo buffer.
    virtual void render(float* stereo, int frames) = 0;
    virtual void noteOn(float frequency, int delay, float velocity) = 0;
    // raw stores the value unchanged; otherwise the parameter's own mapping
    // applies. Unknown names change nothing.
    virtual void setParameter(const std::wstring& name, float value, bool raw) = 0;
    // A rate of 0 or below sets the values at once; otherwise they are
    // approached over 44100 / rate samples.
    virtual void setParameters(const std::map<std::wstring, float>& values, float rate) = 0;
    virtual int getNumParameters() = 0;
    virtual float getParameter(int index) = 0;
    virtual std::wstring getParameterName(int index) = 0;
};
