#include "sound/stb_vorbis/StbVorbisLoader.h"

#include "helper/DebugLog.h"
#include "helper/UTF8File.h"
#include "sound/stb_vorbis/VorbisCommentCheck.h"

#include <algorithm>
#include <cstring>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

StbVorbisLoader::Creator stbVorbisLoaderCreator;

namespace {

// The push buffer grows up to this many bytes while the headers need more.
const int largestPushBuffer = 1 << 30;

} // namespace

std::shared_ptr<SoundFileLoader> StbVorbisLoader::Creator::create(const FilePath& filePath) {
    return std::make_shared<StbVorbisLoader>(filePath);
}

StbVorbisLoader::StbVorbisLoader(const FilePath& filePath) : path(filePath) {
    if (!path.exists()) {
        DEBUG_LOG(L"StbVorbisLoader: There was no file at: " << path.getPath());
        return;
    }
    std::int64_t size = path.getFileSize();
    fileSize = size > 0 ? static_cast<std::uint64_t>(size) : 0;

    std::string utf8Path;
    UTF8File::wstringToChar(path.getPath(), utf8Path, true);
    {
        // Once stb_vorbis reads a comment header that claims more than it
        // holds, it frees memory it never allocated; a push decoder whose
        // first block ends inside the comments reads zeros there and can go
        // the same way. So the header is checked first, and every new push
        // decoder is given all of it.
        std::ifstream probe(utf8Path, std::ios::in | std::ios::binary);
        VorbisCommentCheck comments;
        if (!comments.fits(probe) ||
            comments.commentsEnd() > static_cast<std::uint64_t>(largestPushBuffer)) {
            DEBUG_LOG(L"StbVorbisLoader: The comment header claims more than it holds: "
                      << path.getPath());
            return;
        }
        commentsEnd = comments.commentsEnd();
    }
    // The push decoder cannot tell the length: a whole-file decoder reads it
    // from the last page.
    int error = VORBIS__no_error;
    if (stb_vorbis* whole = stb_vorbis_open_filename(utf8Path.c_str(), &error, nullptr)) {
        length = stb_vorbis_stream_length_in_samples(whole);
        stb_vorbis_close(whole);
    }

    // Byte mode: no newline conversion; other programs may use the file
    // meanwhile.
    file.open(utf8Path, std::ios::in | std::ios::binary);
    pushBuffer.reset(new unsigned char[static_cast<std::size_t>(pushBufferSize)]);
    error = restart();
    logError(error);
    if (decoder == nullptr) {
        logError(error);
        return;
    }
    stb_vorbis_info info = stb_vorbis_get_info(decoder);
    sampleRate = static_cast<float>(info.sample_rate);
    numChannels = info.channels;
    opened = numChannels >= 1;
    nextPosition = 0;
}

StbVorbisLoader::~StbVorbisLoader() {
    if (decoder != nullptr)
        stb_vorbis_close(decoder);
}

void StbVorbisLoader::logError(int code) {
    const wchar_t* text = nullptr;
    switch (code) {
    case VORBIS__no_error:
        text = L"StbVorbisLoader: no error";
        break;
    case VORBIS_need_more_data:
        text = L"StbVorbisLoader: Need more data (not a real error).";
        break;
    case VORBIS_invalid_api_mixing:
        text = L"StbVorbisLoader: Invalid API mixing (can't mix modes).";
        break;
    case VORBIS_outofmem:
        text = L"StbVorbisLoader: Out of memory";
        break;
    case VORBIS_feature_not_supported:
        text = L"StbVorbisLoader: Feature not supported (uses floor 0).";
        break;
    case VORBIS_too_many_channels:
        text = L"StbVorbisLoader: Too many channels (STB_VORBIS_MAX_CHANNELS).";
        break;
    case VORBIS_file_open_failure:
        text = L"StbVorbisLoader: File open failure (fopen() failed).";
        break;
    case VORBIS_seek_without_length:
        text = L"StbVorbisLoader: Unknown length of file (can't seek in a file with unknown "
               L"length).";
        break;
    case VORBIS_unexpected_eof:
        text = L"StbVorbisLoader: Unexpected EOF (file is truncated?)";
        break;
    case VORBIS_seek_invalid:
        text = L"StbVorbisLoader: Seek invalid (passed EOF).";
        break;
    case VORBIS_invalid_setup:
        text = L"StbVorbisLoader: Decoding error (invalid setup).";
        break;
    case VORBIS_invalid_stream:
        text = L"StbVorbisLoader: Decoding error (invalid stream).";
        break;
    case VORBIS_missing_capture_pattern:
        text = L"StbVorbisLoader: Decoding error (Missing capture pattern).";
        break;
    case VORBIS_invalid_stream_structure_version:
        text = L"StbVorbisLoader: Decoding error (invalid stream structure version).";
        break;
    case VORBIS_continued_packet_flag_invalid:
        text = L"StbVorbisLoader: Decoding error (continued packet flag invalid).";
        break;
    case VORBIS_incorrect_stream_serial_number:
        text = L"StbVorbisLoader: Decoding error (incorrect stream serial number).";
        break;
    case VORBIS_invalid_first_page:
        text = L"StbVorbisLoader: Decoding error (invalid first page).";
        break;
    case VORBIS_bad_packet_type:
        text = L"StbVorbisLoader: Decoding error (bad packet type).";
        break;
    case VORBIS_cant_find_last_page:
        text = L"StbVorbisLoader: Decoding error (can't find last page).";
        break;
    case VORBIS_seek_failed:
        text = L"StbVorbisLoader: Decoding error (seek failed).";
        break;
    default:
        break;
    }
    if (text != nullptr)
        DEBUG_LOG(text);
}

int StbVorbisLoader::readFile(unsigned char* into, int bytes) {
    if (bytes <= 0 || !file.is_open())
        return 0;
    file.read(reinterpret_cast<char*>(into), bytes);
    std::streamsize got = file.gcount();
    // A short read sets the stream's flags; the next seek must still work.
    file.clear();
    return static_cast<int>(got);
}

bool StbVorbisLoader::fillFrom(std::uint64_t byte) {
    bufferStart = byte;
    bufferUsed = 0;
    bufferBytes = 0;
    if (!file.is_open())
        return false;
    file.clear();
    file.seekg(static_cast<std::streamoff>(byte));
    bufferBytes = readFile(pushBuffer.get(), pushBufferSize);
    return bufferBytes > 0;
}

void StbVorbisLoader::growBuffer(int newSize) {
    std::unique_ptr<unsigned char[]> grown(new unsigned char[static_cast<std::size_t>(newSize)]);
    if (bufferBytes > 0)
        std::memcpy(grown.get(), pushBuffer.get(), static_cast<std::size_t>(bufferBytes));
    pushBuffer = std::move(grown);
    pushBufferSize = newSize;
}

int StbVorbisLoader::restart() {
    if (decoder != nullptr) {
        stb_vorbis_close(decoder);
        decoder = nullptr;
    }
    pending = nullptr;
    pendingStart = -1;
    pendingSamples = 0;
    pendingUsed = 0;
    nextFrameStart = -1;

    int error = VORBIS__no_error;
    int used = 0;
    while (static_cast<std::uint64_t>(pushBufferSize) < commentsEnd) {
        bufferBytes = 0;
        growBuffer(pushBufferSize * 2);
    }
    for (;;) {
        fillFrom(0);
        error = VORBIS__no_error;
        decoder = stb_vorbis_open_pushdata(pushBuffer.get(), bufferBytes, &used, &error, nullptr);
        if (decoder != nullptr)
            break;
        // Headers (long comments, say) that go on past the bytes given: try
        // again with twice as many, until the whole file was given.
        if (error != VORBIS_need_more_data || bufferBytes < pushBufferSize ||
            pushBufferSize >= largestPushBuffer)
            break;
        bufferBytes = 0;
        growBuffer(pushBufferSize * 2);
    }
    if (decoder == nullptr)
        return error;
    bufferUsed = used;
    audioStart = static_cast<std::uint64_t>(used);
    followingPages = false;
    // stb_vorbis starts its count so that the first sample it delivers is
    // sample 0.
    nextFrameStart = 0;
    return VORBIS__no_error;
}

bool StbVorbisLoader::refill() {
    int unread = bufferBytes - bufferUsed;
    if (unread >= pushBufferSize) {
        // The unread bytes fill the buffer and still hold no whole frame.
        growBuffer(pushBufferSize + 1024);
        logError(VORBIS_need_more_data);
    }
    if (bufferUsed > 0 && unread > 0)
        std::memmove(pushBuffer.get(), pushBuffer.get() + bufferUsed,
                     static_cast<std::size_t>(unread));
    bufferStart += static_cast<std::uint64_t>(bufferUsed);
    bufferUsed = 0;
    bufferBytes = unread;
    if (!file.is_open())
        return false;
    file.clear();
    file.seekg(static_cast<std::streamoff>(bufferStart + static_cast<std::uint64_t>(unread)));
    int got = readFile(pushBuffer.get() + unread, pushBufferSize - unread);
    bufferBytes += got;
    return got > 0;
}

bool StbVorbisLoader::decodeNextFrame() {
    // Every pass takes bytes from the buffer, adds bytes from the file or
    // ends, so this stops at the end of any file, damaged or not.
    for (;;) {
        int samples = 0;
        float** output = nullptr;
        int used = 0;
        if (bufferBytes > bufferUsed)
            used = stb_vorbis_decode_frame_pushdata(decoder, pushBuffer.get() + bufferUsed,
                                                    bufferBytes - bufferUsed, nullptr, &output,
                                                    &samples);
        bufferUsed += used;
        if (samples > 0) {
            pending = output;
            pendingSamples = samples;
            pendingUsed = 0;
            pendingStart = nextFrameStart;
            nextFrameStart = pendingStart >= 0 ? pendingStart + samples : -1;
            if (followingPages)
                followPages(true);
            return true;
        }
        if (used > 0) {
            // Searching for a page, or a packet that delivers nothing.
            if (followingPages)
                followPages(false);
            continue;
        }
        int error = stb_vorbis_get_error(decoder);
        if (error != VORBIS__no_error && error != VORBIS_need_more_data) {
            // Damaged pages: drop what the decoder holds and search for the
            // next good page.
            stb_vorbis_flush_pushdata(decoder);
            nextFrameStart = -1;
            followingPages = false;
            continue;
        }
        if (!refill())
            return false;
    }
}

namespace {

std::uint32_t oggCrc(const unsigned char* data, std::size_t size) {
    static const struct Table {
        std::uint32_t entries[256];
        Table() : entries() {
            for (std::uint32_t i = 0; i < 256; ++i) {
                std::uint32_t r = i << 24;
                for (int bit = 0; bit < 8; ++bit)
                    r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
                entries[i] = r;
            }
        }
    } table;
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < size; ++i)
        crc = (crc << 8) ^ table.entries[((crc >> 24) ^ data[i]) & 0xff];
    return crc;
}

const int pageHeaderBytes = 27;
const int largestPage = pageHeaderBytes + 255 + 255 * 255;

} // namespace

bool StbVorbisLoader::readPage(std::uint64_t byte, Page& found) {
    unsigned char header[pageHeaderBytes + 255];
    file.clear();
    file.seekg(static_cast<std::streamoff>(byte));
    if (readFile(header, pageHeaderBytes) != pageHeaderBytes ||
        std::memcmp(header, "OggS", 4) != 0 || header[4] != 0)
        return false;
    int segments = header[26];
    if (readFile(header + pageHeaderBytes, segments) != segments)
        return false;
    std::uint64_t body = 0;
    std::uint64_t lastPacket = 0;
    for (int i = 0; i < segments; ++i) {
        body += header[pageHeaderBytes + i];
        if (header[pageHeaderBytes + i] < 255)
            lastPacket = body;
    }
    std::uint64_t granule = 0;
    for (int i = 7; i >= 0; --i)
        granule = (granule << 8) | header[6 + i];
    std::uint64_t bodyStart = byte + pageHeaderBytes + static_cast<std::uint64_t>(segments);
    found.start = byte;
    found.end = bodyStart + body;
    found.lastPacketEnd = lastPacket > 0 ? bodyStart + lastPacket : 0;
    found.granule = static_cast<std::int64_t>(granule);
    found.last = (header[5] & 4) != 0;
    return true;
}

bool StbVorbisLoader::findPage(std::uint64_t from, Page& found) {
    // The test the decoder itself uses to resynchronise: the capture pattern
    // and a page whose checksum holds.
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[largestPage]);
    const int chunk = 4096;
    unsigned char window[chunk + 3];
    std::uint64_t at = from;
    for (;;) {
        file.clear();
        file.seekg(static_cast<std::streamoff>(at));
        int got = readFile(window, chunk + 3);
        if (got < 4)
            return false;
        for (int i = 0; i + 4 <= got; ++i) {
            if (std::memcmp(window + i, "OggS", 4) != 0)
                continue;
            std::uint64_t start = at + static_cast<std::uint64_t>(i);
            Page candidate;
            if (!readPage(start, candidate))
                continue;
            int size = static_cast<int>(candidate.end - candidate.start);
            file.clear();
            file.seekg(static_cast<std::streamoff>(start));
            if (readFile(bytes.get(), size) != size)
                continue;
            std::uint32_t stored = static_cast<std::uint32_t>(bytes[22]) |
                                   (static_cast<std::uint32_t>(bytes[23]) << 8) |
                                   (static_cast<std::uint32_t>(bytes[24]) << 16) |
                                   (static_cast<std::uint32_t>(bytes[25]) << 24);
            std::memset(bytes.get() + 22, 0, 4);
            if (oggCrc(bytes.get(), static_cast<std::size_t>(size)) == stored) {
                found = candidate;
                return true;
            }
        }
        if (got < chunk + 3)
            return false;
        at += chunk;
    }
}

void StbVorbisLoader::followPages(bool frameHadSamples) {
    // A frame with samples had the packet before it to overlap with: from
    // then on every packet is decoded in full, none dropped.
    bool decodedInFull = deliveredSinceSync || frameHadSamples;
    if (frameHadSamples)
        deliveredSinceSync = true;
    std::uint64_t taken = bufferStart + static_cast<std::uint64_t>(bufferUsed);
    while (taken > page.end) {
        if (!readPage(page.end, page)) {
            followingPages = false;
            return;
        }
    }
    if (decodedInFull && page.lastPacketEnd != 0 && taken == page.lastPacketEnd &&
        page.granule >= 0 && !page.last) {
        // The packet just decoded ends the page, so the decoder has set its
        // count from the page's granule position (in its own convention of
        // where a frame ends) and the count is exact from here on. On the
        // last page it trims the final frame by its earlier count instead.
        int offset = stb_vorbis_get_sample_offset(decoder);
        if (offset >= 0) {
            if (frameHadSamples)
                pendingStart = offset - static_cast<std::int64_t>(pendingSamples);
            nextFrameStart = offset;
            followingPages = false;
            return;
        }
    }
    if (taken == page.end && !readPage(page.end, page))
        followingPages = false;
}

bool StbVorbisLoader::seekTo(std::int64_t target) {
    std::uint64_t backOff = 1024;
    for (;;) {
        // A length of 0 (unknown) gives no estimate: decode from the start.
        std::uint64_t estimate = 0;
        if (length > 0) {
            double share = static_cast<double>(target) / static_cast<double>(length);
            estimate = static_cast<std::uint64_t>(share * static_cast<double>(fileSize));
        }
        std::uint64_t seekByte = estimate > backOff ? estimate - backOff : 0;
        // Doubling the back-off keeps a poor estimate in a long file to a few
        // dozen tries; it ends before the first audio page, where a new
        // decoder counts from 0.
        backOff *= 2;
        bool fromStart = seekByte <= audioStart;
        if (fromStart) {
            if (restart() != VORBIS__no_error) {
                opened = false;
                return false;
            }
        } else {
            Page first;
            if (!findPage(seekByte, first) || !fillFrom(first.start))
                continue; // no page after the estimate: start earlier
            stb_vorbis_flush_pushdata(decoder);
            pending = nullptr;
            pendingStart = -1;
            pendingSamples = 0;
            pendingUsed = 0;
            nextFrameStart = -1;
            page = first;
            followingPages = true;
            deliveredSinceSync = false;
        }

        // Decode up to the first frame whose position is known, then on to
        // the frame that holds the target.
        bool found = true;
        while (found && (pendingStart < 0 || pendingStart + pendingSamples <= target)) {
            if (!fromStart && pendingStart < 0 && nextFrameStart > target)
                break; // the known position is already past the target
            found = decodeNextFrame();
        }
        bool holdsTarget = found && pendingStart >= 0 && pendingStart <= target &&
                           target < pendingStart + pendingSamples;
        if (holdsTarget) {
            pendingUsed = static_cast<int>(target - pendingStart);
            return true;
        }
        if (fromStart)
            return false;
    }
}

int StbVorbisLoader::read(float* output, std::int64_t* position, int bufferSamples,
                          int firstFrame) {
    if (!opened || output == nullptr || position == nullptr || firstFrame < 0)
        return 0;
    const int endFrame = bufferSamples / numChannels;
    if (firstFrame >= endFrame)
        return 0;

    std::int64_t target = *position;
    if (target < 0 || (length > 0 && target >= length) ||
        (target != nextPosition && !seekTo(target))) {
        *position = 0;
        nextPosition = -1;
        return 0;
    }

    const int stride = numChannels;
    int frame = firstFrame;
    while (frame < endFrame) {
        if (pendingUsed >= pendingSamples) {
            if (!decodeNextFrame()) {
                // The end of the file.
                *position = 0;
                nextPosition = -1;
                return frame - firstFrame;
            }
            continue;
        }
        int count = std::min(pendingSamples - pendingUsed, endFrame - frame);
        for (int channel = 0; channel < stride; ++channel) {
            const float* in = pending[channel] + pendingUsed;
            float* out = output + static_cast<std::ptrdiff_t>(frame) * stride + channel;
            for (int i = 0; i < count; ++i)
                out[static_cast<std::ptrdiff_t>(i) * stride] = in[i];
        }
        frame += count;
        pendingUsed += count;
        *position += count;
    }
    nextPosition = *position;
    return frame - firstFrame;
}
