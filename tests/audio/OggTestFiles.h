#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Small Ogg Vorbis files made on the spot with libvorbisenc, and the few
// byte-level tools the damaged-file tests need.
namespace OggTestFiles {

using Signal = std::function<float(std::int64_t frame, int channel)>;

struct Options {
    int channels = 2;
    int rate = 44100;
    std::int64_t frames = 44100;
    int serial = 1;
    float quality = 0.4f;
    // Added to the comment header as one tag, to make the headers long.
    std::string longComment;
    // Added as that many short tags, to make the comment list long.
    int shortComments = 0;
};

// The bytes of a whole Ogg Vorbis file of the signal.
std::string encode(const Options& options, const Signal& signal);

// A sine of the given frequency per channel (440 Hz on channel 0, 660 Hz on
// channel 1, ...) at half scale.
Signal tones(int rate);

// Bursts of noise between quiet sines: the encoder switches between long
// and short blocks at every burst, which is where decoders' frame edges and
// page positions are easiest to get wrong.
Signal bursts();

// Byte offsets of the pages ("OggS" with a valid header) of a file.
std::vector<std::size_t> pageOffsets(const std::string& bytes);
// Rewrites the granule position of the page at offset and fixes its CRC.
void setGranule(std::string& bytes, std::size_t pageOffset, std::int64_t granule);
// Sets the CRC of the page at offset to what its bytes give.
void fixChecksum(std::string& bytes, std::size_t pageOffset);

// The whole file decoded with libvorbisfile straight away: per frame, all
// channels interleaved, first logical stream only.
std::vector<float> decodeAll(const std::string& path, int* channels = nullptr);

} // namespace OggTestFiles
