#pragma once

#include "sound/SoundFileLoader.h"

#include <vorbis/vorbisfile.h>

// An Ogg Vorbis file decoded with libvorbisfile. A read at a new position
// seeks there first, so a caller can read from anywhere and carry on
// sample-exactly from where it left the position. Reads do file I/O.
class VorbisfileLoader : public SoundFileLoader {
public:
    class Creator : public SoundFileLoader::Creator {
    public:
        std::shared_ptr<SoundFileLoader> create(const FilePath& path) override;
    };

    explicit VorbisfileLoader(const FilePath& file);
    ~VorbisfileLoader() override;

    VorbisfileLoader(const VorbisfileLoader&) = delete;
    VorbisfileLoader& operator=(const VorbisfileLoader&) = delete;

    // Writes channels 0 and 1 of each frame (stride: the file's channel
    // count) from firstFrame on. At the end of the file, or where the file
    // continues with a second logical stream, it returns fewer frames and
    // sets the position to 0, so a looping caller reads again for the rest.
    int read(float* output, std::int64_t* position, int bufferSamples, int firstFrame) override;
    std::int64_t getLength() override { return length; }
    float getSampleRate() override { return sampleRate; }
    int getNumChannels() override { return numChannels; }
    std::wstring getName() override { return path.getBaseName(); }

private:
    FilePath path;
    OggVorbis_File decoder;
    std::int64_t length = 0;
    float sampleRate = 44100.0f;
    int numChannels = 2;
    bool opened = false;
    // ov_fopen succeeded, so the decoder must be cleared.
    bool decoderOpen = false;
    // Where the last read left the position and the decoder; -1 when the
    // next read must seek.
    std::int64_t nextPosition = -1;
};

extern VorbisfileLoader::Creator vorbisfileLoaderCreator;
