/*
 * Builds Ogg Vorbis test data in memory and edits it at the byte level. encode drives
 * libvorbisenc: the three header packets go onto pages of their own, then Signal frames are fed in
 * chunks until the end-of-stream page comes out. pageOffsets, setGranule and fixChecksum walk and
 * patch the raw page layout. They share pageSize to bound each page and oggCrc to rechecksum it,
 * so a patched page still passes its CRC check. decodeAll reads a file back with libvorbisfile for
 * comparison.
 */
#include "tests/audio/OggTestFiles.h"

#include <cmath>
#include <cstring>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

namespace OggTestFiles {

namespace {

void appendPage(std::string& out, const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header),
               static_cast<std::size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
}

// Bitwise CRC-32 taken most significant bit first, starting at zero with no final inversion: each
// byte is xored into the top eight bits, which are then shifted out one bit at a time.
std::uint32_t oggCrc(const unsigned char* data, std::size_t size) {
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= static_cast<std::uint32_t>(data[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

// Byte 26 of the 27-byte header is the segment count, and that many lacing bytes follow; their sum
// is the body length. Two segments of 255 and 10 give 27 + 2 + 265 = 294 bytes. Returns 0 when the
// header, the table or the body runs past the end.
std::size_t pageSize(const std::string& bytes, std::size_t offset) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + offset;
    if (offset + 27 > bytes.size() || offset + 27 + p[26] > bytes.size())
        return 0;
    std::size_t size = 27 + p[26];
    for (int i = 0; i < p[26]; ++i)
        size += p[27 + i];
    return offset + size <= bytes.size() ? size : 0;
}

} // namespace

std::string encode(const Options& options, const Signal& signal) {
    vorbis_info info;
    vorbis_info_init(&info);
    // A channel, rate and quality mix the encoder rejects yields an empty string.
    if (vorbis_encode_init_vbr(&info, options.channels, options.rate, options.quality) != 0) {
        vorbis_info_clear(&info);
        return std::string();
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "tests");
    if (!options.longComment.empty())
        vorbis_comment_add_tag(&comment, "DESCRIPTION", options.longComment.c_str());
    for (int i = 0; i < options.shortComments; ++i)
        vorbis_comment_add_tag(&comment, "T", "x");

    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, options.serial);

    std::string out;
    ogg_packet header, commentPacket, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebooks);
    ogg_page page;
    // Flushing rather than paging out puts the headers on pages of their own, before any audio.
    while (ogg_stream_flush(&stream, &page) != 0)
        appendPage(out, page);

    const std::int64_t chunk = 1024;
    std::int64_t done = 0;
    bool finished = false;
    while (!finished) {
        // With the default 44100 frames this feeds 43 chunks of 1024, then 68 frames, then zero
        // counts.
        std::int64_t count = std::min(chunk, options.frames - done);
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (std::int64_t i = 0; i < count; ++i)
                for (int c = 0; c < options.channels; ++c)
                    buffer[c][i] = signal(done + i, c);
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            done += count;
        } else {
            // Writing zero frames marks the end of input. The encoder then emits its last packets
            // and the end-of-stream page that stops the loop.
            vorbis_analysis_wrote(&dsp, 0);
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    appendPage(out, page);
                    if (ogg_page_eos(&page))
                        finished = true;
                }
            }
        }
    }

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

Signal tones(int rate) {
    return [rate](std::int64_t frame, int channel) {
        double frequency = 440.0 + 220.0 * channel;
        return static_cast<float>(
            0.5 * std::sin(2.0 * M_PI * frequency * static_cast<double>(frame) / rate));
    };
}

Signal bursts() {
    return [](std::int64_t frame, int channel) {
        // The frame and channel are hashed so that samples differ; the low 16 bits scaled by
        // 1/65536 and shifted by -0.5 land in [-0.5, 0.5).
        std::uint32_t h = static_cast<std::uint32_t>(frame) * 2654435761u +
                          static_cast<std::uint32_t>(channel) * 40503u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        float noise = static_cast<float>(h & 0xffff) / 65536.0f - 0.5f;
        // Loud for the first 3000 of every 9000 frames (0-2999, 9000-11999, ...), and a quiet sine
        // at 0.1 amplitude otherwise.
        bool loud = (frame / 3000) % 3 == 0;
        return loud ? noise
                    : static_cast<float>(
                          0.1 * std::sin(0.01 * (channel + 1) * static_cast<double>(frame)));
    };
}

std::vector<std::size_t> pageOffsets(const std::string& bytes) {
    std::vector<std::size_t> offsets;
    std::size_t at = 0;
    // After a page, the search resumes past its end, so "OggS" inside a body is not taken as a
    // page. A page whose declared size overruns the data stops the walk.
    while ((at = bytes.find("OggS", at)) != std::string::npos) {
        std::size_t size = pageSize(bytes, at);
        if (size == 0)
            break;
        offsets.push_back(at);
        at += size;
    }
    return offsets;
}

void setGranule(std::string& bytes, std::size_t pageOffset, std::int64_t granule) {
    auto* p = reinterpret_cast<unsigned char*>(&bytes[pageOffset]);
    // The granule occupies header bytes 6 to 13, little-endian; -1 is written as eight 0xff bytes.
    auto value = static_cast<std::uint64_t>(granule);
    for (int i = 0; i < 8; ++i)
        p[6 + i] = static_cast<unsigned char>(value >> (8 * i));
    fixChecksum(bytes, pageOffset);
}

void fixChecksum(std::string& bytes, std::size_t pageOffset) {
    std::size_t size = pageSize(bytes, pageOffset);
    auto* p = reinterpret_cast<unsigned char*>(&bytes[pageOffset]);
    // The page CRC is computed with its own field zeroed, then stored little-endian in bytes 22 to
    // 25.
    std::memset(p + 22, 0, 4);
    std::uint32_t crc = oggCrc(p, size);
    for (int i = 0; i < 4; ++i)
        p[22 + i] = static_cast<unsigned char>(crc >> (8 * i));
}

std::vector<float> decodeAll(const std::string& path, int* channels) {
    std::vector<float> samples;
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0)
        return samples;
    int count = ov_info(&file, 0)->channels;
    if (channels != nullptr)
        *channels = count;
    for (;;) {
        float** pcm = nullptr;
        int link = 0;
        long got = ov_read_float(&file, &pcm, 4096, &link);
        // OV_HOLE reports a gap in the data, such as a lost or damaged page; reading goes on past
        // it.
        if (got == OV_HOLE)
            continue;
        // Stops at end of file, on an error, or once decoding has moved into a later link.
        if (got <= 0 || link > 0)
            break;
        for (long i = 0; i < got; ++i)
            for (int c = 0; c < count; ++c)
                samples.push_back(pcm[c][i]);
    }
    ov_clear(&file);
    return samples;
}

} // namespace OggTestFiles
