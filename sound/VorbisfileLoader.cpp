#include "sound/VorbisfileLoader.h"

#include "helper/DebugLog.h"
#include "helper/UTF8File.h"

VorbisfileLoader::Creator vorbisfileLoaderCreator;

std::shared_ptr<SoundFileLoader> VorbisfileLoader::Creator::create(const FilePath& file) {
    return std::make_shared<VorbisfileLoader>(file);
}

VorbisfileLoader::VorbisfileLoader(const FilePath& file) : path(file) {
    if (!path.exists()) {
        DEBUG_LOG(L"VorbisfileLoader: There was no file at: " << path.getPath());
        return;
    }
    std::string utf8Path;
    UTF8File::wstringToChar(path.getPath(), utf8Path, true);
    if (utf8Path.empty() || ov_fopen(utf8Path.c_str(), &decoder) != 0) {
        DEBUG_LOG(L"VorbisfileLoader: Could not open file: " << path.getPath());
        return;
    }
    decoderOpen = true;
    vorbis_info* info = ov_streams(&decoder) >= 1 ? ov_info(&decoder, 0) : nullptr;
    if (info == nullptr || info->channels < 1) {
        DEBUG_LOG(L"VorbisfileLoader: No streams in file? " << path.getPath());
        return;
    }
    sampleRate = static_cast<float>(info->rate);
    numChannels = info->channels;
    ogg_int64_t total = ov_pcm_total(&decoder, 0);
    // A stream whose length cannot be learnt reports 0 rather than an error code.
    length = total > 0 ? total : 0;
    opened = true;
}

VorbisfileLoader::~VorbisfileLoader() {
    if (decoderOpen)
        ov_clear(&decoder);
}

int VorbisfileLoader::read(float* output, std::int64_t* position, int bufferSamples,
                           int firstFrame) {
    if (!opened || output == nullptr || position == nullptr || firstFrame < 0)
        return 0;
    const int endFrame = bufferSamples / numChannels;
    int frame = firstFrame;

    // Reading on from where the last read stopped needs no seek: the decoder
    // is already there, and skipping the seek spares its bisection. (After a
    // damaged page the caller's count runs behind the file's; carrying on
    // keeps the audio seamless instead of replaying what followed the gap.)
    if ((nextPosition < 0 || *position != nextPosition) && ov_pcm_seek(&decoder, *position) != 0) {
        // Reading on from a failed seek would deliver audio from the wrong
        // place.
        *position = 0;
        nextPosition = -1;
        return 0;
    }
    nextPosition = -1;

    const int stride = numChannels;
    while (frame < endFrame) {
        float** pcm = nullptr;
        int link = 0;
        long got = ov_read_float(&decoder, &pcm, endFrame - frame, &link);
        // A damaged or missing page: the decoder has skipped it and the audio
        // goes on after it.
        if (got == OV_HOLE)
            continue;
        // The end, a decoding error, or the start of a second logical stream,
        // which is not part of this sound.
        if (got <= 0 || link > 0) {
            *position = 0;
            return frame - firstFrame;
        }
        for (long i = 0; i < got && frame < endFrame; ++i, ++frame, ++*position) {
            float* out = output + static_cast<std::ptrdiff_t>(frame) * stride;
            out[0] = pcm[0][i];
            if (stride > 1)
                out[1] = pcm[1][i];
        }
    }
    nextPosition = *position;
    return frame - firstFrame;
}
