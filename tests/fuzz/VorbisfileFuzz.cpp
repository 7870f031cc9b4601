// VorbisfileLoader on a damaged Ogg file: the input is the file. It is opened
// and read the ways a sounder reads: from the start on, at a first frame
// within the buffer, from the middle, at and past the end, and from a
// position no file has. Every read must stay inside the buffer it is given
// and say truthfully how many frames it wrote.
#include "sound/VorbisfileLoader.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <vector>

namespace {

constexpr int bufferSamples = 4096;

int readAt(VorbisfileLoader& loader, std::int64_t* position, int firstFrame) {
    // Exactly the samples promised, so that the sanitizer sees any write
    // beyond them.
    std::vector<float> buffer(bufferSamples, 0.0f);
    const std::int64_t before = *position;
    const int frames = loader.read(buffer.data(), position, bufferSamples, firstFrame);
    const int channels = loader.getNumChannels();
    const int room = bufferSamples / channels - firstFrame;
    FUZZ_CHECK(frames >= 0 && frames <= std::max(room, 0),
               "a read reports frames it had no room for");
    FUZZ_CHECK(*position == 0 || *position == before + frames,
               "a read moved the position by other than the frames it wrote");
    return frames;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = FuzzSupport::scratchPath("sound.ogg");
    FuzzSupport::writeFile(path, data, size);
    VorbisfileLoader loader(FuzzSupport::filePath(path));
    const int channels = loader.getNumChannels();
    const std::int64_t length = loader.getLength();
    FUZZ_CHECK(channels >= 1, "a loader without channels");
    FUZZ_CHECK(length >= 0, "a negative length");
    FUZZ_CHECK(std::isfinite(loader.getSampleRate()) && loader.getSampleRate() > 0.0f,
               "a sample rate that is no rate");

    std::int64_t position = 0;
    for (int i = 0; i < 6; ++i) {
        if (readAt(loader, &position, 0) == 0)
            break;
    }
    position = 0;
    readAt(loader, &position, 100);
    position = length / 2;
    readAt(loader, &position, 0);
    readAt(loader, &position, 0);
    position = length > 10 ? length - 10 : 0;
    readAt(loader, &position, 0);
    position = length + 1000;
    readAt(loader, &position, 0);
    position = -5;
    readAt(loader, &position, 0);
    return 0;
}
