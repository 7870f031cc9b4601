#pragma once

#include "helper/FilePath.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// A decoded-sound source read in frames from any position.
class SoundFileLoader {
public:
    class Creator {
    public:
        virtual ~Creator();
        virtual std::shared_ptr<SoundFileLoader> create(const FilePath& path) = 0;
    };

    virtual ~SoundFileLoader();

    // Fills output (bufferSamples floats, interleaved with the file's channel
    // count) from frame firstFrame on, reading from *position and advancing
    // it; returns the frames written.
    virtual int read(float* output, std::int64_t* position, int bufferSamples,
                     int firstFrame) = 0;
    virtual std::int64_t getLength() = 0;
    virtual float getSampleRate() = 0;
    virtual int getNumChannels() = 0;
    virtual std::wstring getName() = 0;
};

// Picks a loader's creator by the file's extension, compared exactly.
class SoundFileLoaderFactory {
public:
    // The first creator of an extension stays.
    void addCreator(const std::wstring& extension, SoundFileLoader::Creator* creator);
    // Empty when no creator is registered for the path's extension.
    std::shared_ptr<SoundFileLoader> createLoader(const FilePath& path);

private:
    std::map<std::wstring, SoundFileLoader::Creator*> creators;
};
