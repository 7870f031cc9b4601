/*
 * Gives the abstract sound interfaces their out-of-line destructors and looks up loader creators
 * by file extension.
 */
#include "sound/AudioDevice.h"
#include "sound/SoundFileLoader.h"
#include "sound/Sounder.h"

AudioDeviceCallback::~AudioDeviceCallback() = default;
AudioDevice::~AudioDevice() = default;
Sounder::~Sounder() = default;
SoundFileLoader::~SoundFileLoader() = default;
SoundFileLoader::Creator::~Creator() = default;

void SoundFileLoaderFactory::addCreator(const std::wstring& extension,
                                        SoundFileLoader::Creator* creator) {
    // emplace leaves an existing entry untouched, so a second registration never replaces a
    // creator.
    creators.emplace(extension, creator);
}

std::shared_ptr<SoundFileLoader> SoundFileLoaderFactory::createLoader(const FilePath& path) {
    auto found = creators.find(path.getExtension());
    if (found == creators.end() || found->second == nullptr)
        return std::shared_ptr<SoundFileLoader>();
    return found->second->create(path);
}
