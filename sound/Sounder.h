#pragma once

#include <memory>

class SoundFileLoader;

// The audio renderer. process runs on the audio thread and receives the
// device's buffers unchanged; addSoundFile runs on the main thread, also
// while the audio thread renders, and may receive an empty pointer (a file
// whose extension no loader knows).
class Sounder {
public:
    virtual ~Sounder();

    virtual void process(const float* input, float* output, int frames) = 0;
    virtual void addSoundFile(std::shared_ptr<SoundFileLoader> loader) = 0;

    // Copied from the device by the application; not for use inside process.
    int numInputChannels = 0;
    int numOutputChannels = 2;
    double sampleRate = 44100.0;
};
