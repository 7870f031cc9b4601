#pragma once

#include "sound/SoundFileLoader.h"

#include <fstream>
#include <memory>

struct stb_vorbis;

// An Ogg Vorbis file decoded with stb_vorbis fed block by block from the
// file (push mode). A read at a new position estimates the byte offset from
// the position's share of the length, resynchronises at the next page and
// decodes forward; a read that carries on from where the last one stopped
// decodes on without seeking. Reads do file I/O.
//
// Positions after a resynchronisation: stb_vorbis takes the granule position
// of the page it finds as its count, although its frames end elsewhere than
// granule positions do when block sizes change; only once it has decoded the
// packet that ends a page is its count exact. The loader follows the page
// headers itself to know when that has happened.
class StbVorbisLoader : public SoundFileLoader {
public:
    class Creator : public SoundFileLoader::Creator {
    public:
        std::shared_ptr<SoundFileLoader> create(const FilePath& path) override;
    };

    explicit StbVorbisLoader(const FilePath& filePath);
    ~StbVorbisLoader() override;

    StbVorbisLoader(const StbVorbisLoader&) = delete;
    StbVorbisLoader& operator=(const StbVorbisLoader&) = delete;

    // Writes every channel of each frame from firstFrame on; at the end of
    // the file it returns fewer frames and sets the position to 0.
    int read(float* output, std::int64_t* position, int bufferSamples, int firstFrame) override;
    std::int64_t getLength() override { return length; }
    float getSampleRate() override { return sampleRate; }
    int getNumChannels() override { return numChannels; }
    std::wstring getName() override { return path.getBaseName(); }

private:
    // Logs the text of one of stb_vorbis's error codes (unknown codes log
    // nothing).
    static void logError(int code);

    // Makes a new decoder from the start of the file, giving it more of the
    // file while its headers go on past the bytes it was given; the next
    // frame is then frame 0. Returns stb_vorbis's error code.
    int restart();
    // Puts the decoder at the frame that holds target; false when the file
    // has no audio there.
    bool seekTo(std::int64_t target);
    // Decodes the next frame that has samples into the pending frame; false
    // at the end of the file.
    bool decodeNextFrame();
    // Moves the unread bytes to the front of the buffer and appends the
    // file's next bytes, growing the buffer when the unread bytes fill it;
    // false when the file has no more bytes.
    bool refill();
    // Fills the buffer from the given byte of the file on.
    bool fillFrom(std::uint64_t byte);
    void growBuffer(int newSize);

    struct Page {
        std::uint64_t start = 0;
        std::uint64_t end = 0;
        // Just after the last packet that finishes on the page; 0 when none
        // does.
        std::uint64_t lastPacketEnd = 0;
        std::int64_t granule = -1;
        bool last = false;
    };
    // The header of the page at the byte; false when there is none.
    bool readPage(std::uint64_t byte, Page& page);
    // The first page at or after the byte whose checksum holds.
    bool findPage(std::uint64_t from, Page& page);
    // Follows the pages as the decoder takes bytes; once the decoder has
    // decoded the last packet that finishes on a page, its count is exact
    // and places the frames.
    void followPages(bool frameHadSamples);
    int readFile(unsigned char* into, int bytes);

    FilePath path;
    std::ifstream file;
    stb_vorbis* decoder = nullptr;
    std::uint64_t fileSize = 0;
    std::int64_t length = 0;
    float sampleRate = 44100.0f;
    int numChannels = 2;
    bool opened = false;
    std::unique_ptr<unsigned char[]> pushBuffer;
    int pushBufferSize = 16384;
    // The first block given to a new decoder holds at least this many bytes:
    // the whole comment header.
    std::uint64_t commentsEnd = 0;

    // The bytes in pushBuffer: file bytes [bufferStart, bufferStart +
    // bufferBytes), of which the decoder has taken bufferUsed.
    std::uint64_t bufferStart = 0;
    int bufferBytes = 0;
    int bufferUsed = 0;
    // The frame last decoded (stb_vorbis's own per-channel arrays, valid
    // until the next decode): its first sample's position (-1 when not
    // known), its length and how many of its samples are delivered.
    float** pending = nullptr;
    std::int64_t pendingStart = -1;
    int pendingSamples = 0;
    int pendingUsed = 0;
    // The position of the next frame the decoder delivers; -1 after a
    // resynchronisation, until stb_vorbis knows it again.
    std::int64_t nextFrameStart = -1;
    // The first audio byte: a seek before it starts the decoder afresh.
    std::uint64_t audioStart = 0;
    // While placing after a resynchronisation: the page the decoder is in,
    // and whether it has delivered samples since (before that, the decoder
    // may still drop a packet, so a page end tells nothing yet).
    bool followingPages = false;
    bool deliveredSinceSync = false;
    Page page;
    // Where the decoder stands, so that a read from there needs no seek; -1
    // when it must seek.
    std::int64_t nextPosition = -1;
};

extern StbVorbisLoader::Creator stbVorbisLoaderCreator;
