#include "src/SelvarSounder.h"

#include <cstring>

// A first, silent build of the sounder: it constructs, renders silence and
// takes every event as a no-op, so the game can link against it while the
// synthesis is filled in.

SelvarSounder::SelvarSounder() {
    numInputChannels = 0;
    numOutputChannels = 2;
    sampleRate = 44100.0;
}

SelvarSounder::~SelvarSounder() = default;

void SelvarSounder::process(const float*, float* output, int frames) {
    if (output == nullptr || frames <= 0)
        return;
    std::memset(output, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
}

void SelvarSounder::addSoundFile(std::shared_ptr<SoundFileLoader> loader) {
    loader.reset();
}

void SelvarSounder::playBlueNote() {}
void SelvarSounder::playGreenNote() {}
void SelvarSounder::playRedNote() {}
void SelvarSounder::playMergeNote(float) {}
void SelvarSounder::playCompletionNote(float) {}

int SelvarSounder::allocateDroneVoice(float, float) {
    return -1;
}
void SelvarSounder::releaseDroneVoice(int) {}
void SelvarSounder::setDroneLevel(int, float) {}
void SelvarSounder::setDronePan(int, float) {}
void SelvarSounder::setDroneShape(int, float) {}

void SelvarSounder::fadeOut() {}
