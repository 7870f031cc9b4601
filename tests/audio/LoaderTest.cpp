/*
 * Checks the two Ogg Vorbis loaders against one set of expectations: the parameterized suite runs
 * each TEST_P once with libvorbisfile's creator and once with stb_vorbis's, while the plain TESTs
 * cover one loader or the factory alone. Each test encodes its own file into the fixture's
 * temporary folder, decodes a reference with OggTestFiles::decodeAll and compares what the loader
 * reads sample by sample, within the kind's tolerance. Buffers are pre-filled with a sentinel so
 * that samples a read leaves untouched can be told from written ones. The read contract checked
 * throughout is this: read takes a buffer length in samples and a start frame, returns the frames
 * written, advances the position, and sets the position to 0 at the end of the file or outside it.
 */
#include "helper/Platform.h"
#include "sound/VorbisfileLoader.h"
#include "sound/stb_vorbis/StbVorbisLoader.h"
#include "tests/audio/OggTestFiles.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestLog.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Far outside the range of decoded samples, so a buffer element still equal to it was never
// written.
const float sentinel = 12345.0f;

// FilePath takes a wide string, so the UTF-8 path is converted using its explicit byte length.
FilePath toPath(const std::string& path) {
    return FilePath(Platform::utf8ToWide(path.data(), path.size()));
}

// A loader whose file did not open: the defaults, and reads that give and
// write nothing.
void expectEmptyLoader(SoundFileLoader& loader) {
    EXPECT_EQ(loader.getLength(), 0);
    EXPECT_EQ(loader.getSampleRate(), 44100.0f);
    EXPECT_EQ(loader.getNumChannels(), 2);
    // A 100-sample read from position 0 must return 0 frames and leave out[0] at the sentinel;
    // only the first element is checked.
    std::vector<float> out(100, sentinel);
    std::int64_t position = 0;
    EXPECT_EQ(loader.read(out.data(), &position, 100, 0), 0);
    EXPECT_EQ(out[0], sentinel);
}

struct LoaderKind {
    const char* name;
    // The factory object that load uses to build this kind's loader; tests also compare it by
    // address to choose kind-specific expectations.
    SoundFileLoader::Creator* creator;
    // libvorbisfile is the reference decoder; stb_vorbis may differ from it
    // in the last bits of a sample.
    float tolerance;
};

// A tolerance of 0 requires every vorbisfile sample to equal the reference exactly.
const LoaderKind vorbisfile{"Vorbisfile", &vorbisfileLoaderCreator, 0.0f};
const LoaderKind stbVorbis{"StbVorbis", &stbVorbisLoaderCreator, 1e-5f};

class LoaderTest : public testing::TestWithParam<LoaderKind> {
protected:
    // Returns the full path, which the log checks below match as text.
    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = folder + "/" + name;
        TestFiles::writeBytes(path, bytes);
        return path;
    }
    std::string makeFile(const std::string& name, const OggTestFiles::Options& options,
                         const OggTestFiles::Signal& signal) {
        return write(name, OggTestFiles::encode(options, signal));
    }
    // Builds through the kind's creator, so every TEST_P exercises both loaders; each caller
    // asserts the pointer is non-null before using it.
    std::shared_ptr<SoundFileLoader> load(const std::string& path) {
        return GetParam().creator->create(toPath(path));
    }
    // Reads frames [position, position + frames) into a buffer of exactly
    // that size; returns what read returned.
    int readAt(SoundFileLoader& loader, std::int64_t position, int frames,
               std::vector<float>& out) {
        // The buffer holds frames times the file's channel count, so 1000 frames of a five-channel
        // file take 5000 samples. read gets that sample count and a copy of the position, so the
        // caller's position is left as it was.
        out.assign(static_cast<std::size_t>(frames * loader.getNumChannels()), sentinel);
        std::int64_t at = position;
        return loader.read(out.data(), &at, static_cast<int>(out.size()), 0);
    }
    // Reads from 0 in chunks until the loader resets the position, as a
    // looping player would.
    std::vector<float> readThrough(SoundFileLoader& loader, int chunkFrames) {
        std::vector<float> all;
        std::vector<float> chunk(static_cast<std::size_t>(chunkFrames * loader.getNumChannels()));
        std::int64_t position = 0;
        // The guard caps the loop at a million chunks, so a loader that never sets the position
        // back to 0 ends the test instead of hanging it.
        for (int guard = 0; guard < 1000000; ++guard) {
            int got = loader.read(chunk.data(), &position, static_cast<int>(chunk.size()), 0);
            // Only got frames, at the file's channel stride, are appended, because the last chunk
            // is usually partial.
            all.insert(all.end(), chunk.begin(), chunk.begin() + got * loader.getNumChannels());
            // The loader sets the position to 0 on reaching the end; this is the only exit besides
            // the guard.
            if (position == 0)
                break;
        }
        return all;
    }
    void expectSamples(const std::vector<float>& expected, std::size_t expectedFrom,
                       const std::vector<float>& actual, std::size_t count) {
        // Both bounds are asserted first so the loop cannot index past either vector.
        ASSERT_LE(expectedFrom + count, expected.size());
        ASSERT_LE(count, actual.size());
        float tolerance = GetParam().tolerance;
        for (std::size_t i = 0; i < count; ++i) {
            if (std::fabs(expected[expectedFrom + i] - actual[i]) > tolerance) {
                // Only the first mismatch is reported; returning keeps a badly wrong decode from
                // flooding the output.
                ADD_FAILURE() << "sample " << i << " of " << count << ": expected "
                              << expected[expectedFrom + i] << ", got " << actual[i];
                return;
            }
        }
    }

    // Made for each fixture instance, that is, once per test and loader kind.
    std::string folder = TestFiles::makeTempFolder("ogg");
};

// Names each instantiation by its kind, for example
// Loaders/LoaderTest.ReadsFromAnyPosition/StbVorbis.
std::string kindName(const testing::TestParamInfo<LoaderKind>& info) {
    return info.param.name;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Loaders, LoaderTest, testing::Values(vorbisfile, stbVorbis), kindName);

TEST_P(LoaderTest, ReportsTheFormatOfTheFile) {
    struct Case {
        int channels;
        int rate;
        std::int64_t frames;
    };
    // Mono, stereo and five channels at three rates; for example, 11025 frames at 22050 Hz is half
    // a second.
    const Case cases[] = {{1, 22050, 11025}, {2, 44100, 44100}, {5, 48000, 4800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        OggTestFiles::Options options;
        options.channels = c.channels;
        options.rate = c.rate;
        options.frames = c.frames;
        // The name differs per case, and getName is expected to return it without folder or
        // extension, for example tone1.
        std::string path = makeFile("tone" + std::to_string(c.channels) + ".ogg", options,
                                    OggTestFiles::tones(c.rate));
        auto loader = load(path);
        ASSERT_TRUE(loader);
        EXPECT_EQ(loader->getLength(), c.frames);
        EXPECT_EQ(loader->getSampleRate(), static_cast<float>(c.rate));
        EXPECT_EQ(loader->getNumChannels(), c.channels);
        EXPECT_EQ(loader->getName(), L"tone" + std::to_wstring(c.channels));
    }
}

TEST_P(LoaderTest, ReadsTheWholeFileInOneBufferOrInChunks) {
    OggTestFiles::Options options;
    options.frames = 44100 * 3;
    options.quality = 0.9f;
    std::string path = makeFile("bursts.ogg", options, OggTestFiles::bursts());
    std::vector<float> reference = OggTestFiles::decodeAll(path);
    ASSERT_EQ(reference.size(), static_cast<std::size_t>(options.frames * 2));

    // The decoded audio is the signal: channel order and level survive.
    OggTestFiles::Signal signal = OggTestFiles::bursts();
    double error = 0.0;
    // Averages the absolute difference per frame on channel 1 alone.
    for (std::int64_t f = 0; f < options.frames; ++f)
        error += std::fabs(reference[static_cast<std::size_t>(f * 2 + 1)] - signal(f, 1));
    EXPECT_LT(error / static_cast<double>(options.frames), 0.02);

    auto loader = load(path);
    ASSERT_TRUE(loader);
    // One buffer longer than the file: the file ends inside it.
    std::vector<float> whole;
    // Asks for 1000 frames more than the file holds: the return must be exactly the file's frame
    // count, and the first sample past them, whole[reference.size()], must still be the sentinel.
    int got = readAt(*loader, 0, static_cast<int>(options.frames) + 1000, whole);
    EXPECT_EQ(got, options.frames);
    expectSamples(reference, 0, whole, reference.size());
    EXPECT_EQ(whole[reference.size()], sentinel);

    // A chunk of 333 frames puts chunk edges at uneven offsets. The chunked reads are compared
    // exactly, with no tolerance, against the one-buffer read from the same loader.
    for (int chunk : {4096, 1000, 333}) {
        SCOPED_TRACE(chunk);
        std::vector<float> chunks = readThrough(*loader, chunk);
        ASSERT_EQ(chunks.size(), reference.size());
        // Reading on from where the last read stopped is sample-exact.
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            if (chunks[i] != whole[i]) {
                ADD_FAILURE() << "sample " << i << " differs";
                break;
            }
        }
    }
}

TEST_P(LoaderTest, ReadsFromAnyPosition) {
    OggTestFiles::Options options;
    options.frames = 44100 * 5;
    options.quality = 0.9f;
    std::string path = makeFile("bursts.ogg", options, OggTestFiles::bursts());
    std::vector<float> reference = OggTestFiles::decodeAll(path);
    auto loader = load(path);
    ASSERT_TRUE(loader);

    // Positions all over the file, in an order that seeks back and forth,
    // and up to the very last frames.
    std::vector<std::int64_t> positions;
    // Stepping p by 7919 and taking p * 7 modulo 219500 scatters the starts: p = 7919 gives 55433,
    // and p = 31676 gives 2232, a seek back.
    for (std::int64_t p = 0; p < options.frames - 1000; p += 7919)
        positions.push_back((p * 7) % (options.frames - 1000));
    // Adds the start, the second frame, frame 2047, a middle point and frame 219000, whose 1000
    // frames end 500 frames before the end of the 220500-frame file.
    for (std::int64_t p : {0L, 1L, 2047L, 100000L, 219000L})
        positions.push_back(p);
    for (std::int64_t p : positions) {
        SCOPED_TRACE(p);
        std::vector<float> out;
        ASSERT_EQ(readAt(*loader, p, 1000, out), 1000);
        // Frame p sits at sample p * 2 of the stereo reference.
        expectSamples(reference, static_cast<std::size_t>(p * 2), out, out.size());
    }

    // Ten frames before the end: ten frames, and the position back at 0.
    std::vector<float> tail(2000, sentinel);
    // Position 220490 with a 2000-sample (1000-frame) buffer: only 10 frames remain, so 20 samples
    // are written and tail[20] stays the sentinel.
    std::int64_t position = options.frames - 10;
    EXPECT_EQ(loader->read(tail.data(), &position, 2000, 0), 10);
    EXPECT_EQ(position, 0);
    expectSamples(reference, reference.size() - 20, tail, 20);
    EXPECT_EQ(tail[20], sentinel);
}

TEST_P(LoaderTest, PositionsOutsideTheFileGiveNothing) {
    OggTestFiles::Options options;
    options.frames = 20000;
    std::string path = makeFile("tone.ogg", options, OggTestFiles::tones(44100));
    auto loader = load(path);
    ASSERT_TRUE(loader);
    // -1 is before the first frame, 20000 is one past the last, and 25000 is well beyond; each
    // read must return 0, reset the position to 0 and write nothing.
    for (std::int64_t p : {std::int64_t{-1}, std::int64_t{20000}, std::int64_t{25000}}) {
        SCOPED_TRACE(p);
        std::vector<float> out(200, sentinel);
        std::int64_t position = p;
        EXPECT_EQ(loader->read(out.data(), &position, 200, 0), 0);
        EXPECT_EQ(position, 0);
        EXPECT_EQ(out[0], sentinel);
    }
}

TEST_P(LoaderTest, FillsFromTheFirstFrameOnWithTheFilesStride) {
    OggTestFiles::Options stereo;
    stereo.frames = 20000;
    std::string stereoPath = makeFile("stereo.ogg", stereo, OggTestFiles::tones(44100));
    std::vector<float> reference = OggTestFiles::decodeAll(stereoPath);
    auto loader = load(stereoPath);
    ASSERT_TRUE(loader);

    // From frame 100 of an 8192-sample stereo buffer: samples 200 on.
    std::vector<float> buffer(8192, sentinel);
    std::int64_t position = 500;
    // 8192 samples are 4096 stereo frames; starting at frame 100 leaves room for 3996 of them, and
    // the position advances from 500 by that count.
    EXPECT_EQ(loader->read(buffer.data(), &position, 8192, 100), 4096 - 100);
    EXPECT_EQ(position, 500 + 4096 - 100);
    EXPECT_EQ(buffer[199], sentinel);
    std::vector<float> written(buffer.begin() + 200, buffer.end());
    // Frame 500 is sample 1000 of the reference; it is matched against buffer samples 200 to 8191.
    expectSamples(reference, 1000, written, written.size());

    OggTestFiles::Options mono;
    mono.channels = 1;
    mono.frames = 20000;
    auto monoLoader = load(makeFile("mono.ogg", mono, OggTestFiles::tones(44100)));
    ASSERT_TRUE(monoLoader);
    std::vector<float> monoBuffer(8192, sentinel);
    position = 0;
    // For a mono file the same 8192-sample buffer holds 8192 frames, all of them written, so its
    // last element is no longer the sentinel.
    EXPECT_EQ(monoLoader->read(monoBuffer.data(), &position, 8192, 0), 8192);
    EXPECT_NE(monoBuffer[8191], sentinel);
}

TEST_P(LoaderTest, ReadsFilesOfManyChannelsWithTheirStride) {
    // libvorbisfile's loader writes the first two channels of each frame,
    // stb_vorbis's every channel. (Five channels: libvorbisenc's six-channel
    // set-up leaks, and stb_vorbis does not decode its six-channel mapping.)
    bool allChannels = GetParam().creator == &stbVorbisLoaderCreator;
    OggTestFiles::Options options;
    options.channels = 5;
    options.frames = 10000;
    std::string path = makeFile("many.ogg", options, OggTestFiles::tones(44100));
    int channels = 0;
    std::vector<float> reference = OggTestFiles::decodeAll(path, &channels);
    ASSERT_EQ(channels, options.channels);
    auto loader = load(path);
    ASSERT_TRUE(loader);
    std::vector<float> out;
    ASSERT_EQ(readAt(*loader, 3000, 1000, out), 1000);
    for (int f = 0; f < 1000; ++f) {
        for (int c = 0; c < channels; ++c) {
            // Frame 3000 of the file starts at sample 3000 * channels of the reference, hence that
            // offset is added to at.
            std::size_t at = static_cast<std::size_t>(f * channels + c);
            if (c < 2 || allChannels)
                ASSERT_NEAR(out[at], reference[3000 * channels + at], GetParam().tolerance)
                    << f << " " << c;
            else
                ASSERT_EQ(out[at], sentinel) << "channels beyond the second stay as they were";
        }
    }
}

TEST_P(LoaderTest, ReadsAFileShorterThanOneBlockOfTheFile) {
    OggTestFiles::Options options;
    options.channels = 1;
    options.frames = 3000;
    std::string bytes = OggTestFiles::encode(options, OggTestFiles::tones(44100));
    // Keeps the encoded file under 16384 bytes, so the condition in the test's name holds.
    ASSERT_LT(bytes.size(), 16384u);
    std::string path = write("short.ogg", bytes);
    std::vector<float> reference = OggTestFiles::decodeAll(path);
    auto loader = load(path);
    ASSERT_TRUE(loader);
    EXPECT_EQ(loader->getLength(), 3000);
    // readThrough must stop after 3000 frames without repeating or padding them, and the size
    // check catches either.
    std::vector<float> all = readThrough(*loader, 4096);
    ASSERT_EQ(all.size(), reference.size());
    expectSamples(reference, 0, all, all.size());
}

TEST_P(LoaderTest, OpensAFileWhoseHeadersAreLong) {
    OggTestFiles::Options options;
    options.frames = 20000;
    // A 50000-character comment pushes the headers far into the file; the size assert confirms it
    // was written.
    options.longComment.assign(50000, 'x');
    std::string path = makeFile("long.ogg", options, OggTestFiles::tones(44100));
    // More header bytes than the loader's first block of the file.
    ASSERT_GT(TestFiles::readBytes(path).size(), 50000u);
    std::vector<float> reference = OggTestFiles::decodeAll(path);
    auto loader = load(path);
    ASSERT_TRUE(loader);
    EXPECT_EQ(loader->getNumChannels(), 2);
    EXPECT_EQ(loader->getLength(), 20000);
    std::vector<float> out;
    ASSERT_EQ(readAt(*loader, 0, 20000, out), 20000);
    expectSamples(reference, 0, out, out.size());
    // The second read seeks back to frame 15000 after the first reached the end; that is sample
    // 30000 of the stereo reference.
    ASSERT_EQ(readAt(*loader, 15000, 1000, out), 1000);
    expectSamples(reference, 30000, out, out.size());
}

TEST_P(LoaderTest, ReadsATruncatedFileUpToWhereItEnds) {
    OggTestFiles::Options options;
    options.frames = 44100 * 2;
    std::string full = write("full.ogg", OggTestFiles::encode(options, OggTestFiles::bursts()));
    std::vector<float> reference = OggTestFiles::decodeAll(full);
    std::string bytes = TestFiles::readBytes(full);
    // Cut inside a page.
    std::string path = write("cut.ogg", bytes.substr(0, bytes.size() * 6 / 10 + 17));
    auto loader = load(path);
    ASSERT_TRUE(loader);
    std::vector<float> all = readThrough(*loader, 4096);
    // Between a quarter and nine tenths of the audio must come back, and every returned sample
    // must match the reference from the start.
    EXPECT_GT(all.size(), reference.size() / 4);
    EXPECT_LT(all.size(), reference.size() * 9 / 10);
    expectSamples(reference, 0, all, all.size());
}

TEST_P(LoaderTest, GoesOnAfterADamagedPage) {
    OggTestFiles::Options options;
    options.frames = 44100 * 8;
    std::string clean = write("clean.ogg", OggTestFiles::encode(options, OggTestFiles::bursts()));
    std::vector<float> reference = OggTestFiles::decodeAll(clean);
    std::string bytes = TestFiles::readBytes(clean);
    std::vector<std::size_t> pages = OggTestFiles::pageOffsets(bytes);
    // More than ten pages keep the middle page well away from the header pages at the start.
    ASSERT_GT(pages.size(), 10u);
    // Scramble the body of a page in the middle.
    std::size_t middle = pages[pages.size() / 2];
    // XOR with 0x5a alters bytes 60 to 399 of the page; unlike in the comment-header test below,
    // the page's checksum is left as it was.
    for (std::size_t i = middle + 60; i < middle + 400; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
    std::string path = write("damaged.ogg", bytes);

    auto loader = load(path);
    ASSERT_TRUE(loader);
    std::vector<float> all = readThrough(*loader, 4096);
    // Audio from after the damage arrives: the read neither stops at the
    // damaged page nor hangs.
    EXPECT_GT(all.size(), reference.size() * 8 / 10);
    EXPECT_LE(all.size(), reference.size());
    // The start is the file's own audio, and so is the end.
    expectSamples(reference, 0, all, reference.size() / 4);
    std::vector<float> end(all.end() - 2000, all.end());
    // Only libvorbisfile is held to the exact last 2000 samples and to returning strictly fewer
    // samples; for stb_vorbis only the start is compared.
    if (GetParam().creator == &vorbisfileLoaderCreator) {
        expectSamples(reference, reference.size() - 2000, end, 2000);
        // What followed the damaged page is not played twice.
        EXPECT_LT(all.size(), reference.size());
    }
}

TEST_P(LoaderTest, AFileThatIsNoSoundGivesAnEmptyLoaderAndALogLine) {
    OggTestFiles::Options options;
    options.frames = 10000;
    std::string good = OggTestFiles::encode(options, OggTestFiles::tones(44100));
    struct Case {
        const char* name;
        std::string bytes;
    };
    // An empty file, plain text, and the first 100 bytes of a valid encoding.
    const Case cases[] = {
        {"empty.ogg", std::string()},
        {"text.ogg", std::string("this is not a sound file\n")},
        {"header.ogg", good.substr(0, 100)},
    };
    bool vorbisfileKind = GetParam().creator == &vorbisfileLoaderCreator;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A LogWatch is made per case, so each case's log is counted separately.
        LogWatch log;
        auto loader = load(write(c.name, c.bytes));
        // Even a file that cannot be opened yields a non-null loader, and that loader must then
        // behave as empty.
        ASSERT_TRUE(loader);
        expectEmptyLoader(*loader);
        if (vorbisfileKind) {
            EXPECT_EQ(log.count("VorbisfileLoader: Could not open file: " + folder + "/" + c.name),
                      1)
                << log.text();
        } else {
            // The decoder's error, once for the attempt and once for the
            // failure.
            EXPECT_GE(log.count("StbVorbisLoader: "), 2) << log.text();
            // The logged decoder error must not be a status that reports no error.
            EXPECT_EQ(log.count("StbVorbisLoader: no error"), 0);
        }
    }

    LogWatch log;
    // A missing file is reported once with its own message, and it still gives a loader of length
    // 0.
    auto missing = load(folder + "/missing.ogg");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->getLength(), 0);
    std::string prefix = vorbisfileKind ? "VorbisfileLoader" : "StbVorbisLoader";
    EXPECT_EQ(log.count(prefix + ": There was no file at: " + folder + "/missing.ogg"), 1);
}

TEST_P(LoaderTest, OpensAFileWithAManyEntryCommentList) {
    // Some 120 kB of short tags, on two pages: the first block a push decoder
    // is given ends early in the list, and most of the rest is on the next
    // page.
    OggTestFiles::Options options;
    options.frames = 20000;
    // 17000 short comments take the file past 120000 bytes; 20000 stereo frames give the asserted
    // 40000 reference samples.
    options.shortComments = 17000;
    std::string path = makeFile("tags.ogg", options, OggTestFiles::tones(44100));
    ASSERT_GT(TestFiles::readBytes(path).size(), 120000u);
    std::vector<float> reference = OggTestFiles::decodeAll(path);
    ASSERT_EQ(reference.size(), 40000u);
    auto loader = load(path);
    ASSERT_TRUE(loader);
    EXPECT_EQ(loader->getLength(), 20000);
    std::vector<float> out;
    ASSERT_EQ(readAt(*loader, 0, 20000, out), 20000);
    expectSamples(reference, 0, out, out.size());
}

namespace {

// Little-endian 32-bit read: bytes from at + 3 down to at are shifted in, so the bytes 0D 00 00 00
// yield 13.
std::uint32_t le32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// Little-endian write, lowest byte first, the inverse of le32.
void setLe32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

} // namespace

TEST_P(LoaderTest, ACommentHeaderThatClaimsMoreThanItHoldsIsRefused) {
    OggTestFiles::Options options;
    options.frames = 10000;
    options.shortComments = 2;
    const std::string good = OggTestFiles::encode(options, OggTestFiles::tones(44100));
    // The comment header starts the second page: type 3 and "vorbis", the
    // vendor's length and text, the number of comments, then each comment's
    // length and text.
    const std::size_t page = OggTestFiles::pageOffsets(good).at(1);
    // An Ogg page header is 27 bytes plus a segment table whose length is stored at byte 26. The
    // packet then starts with one type byte and the six bytes of "vorbis", hence + 7 to reach the
    // vendor length.
    const std::size_t vendorLength = page + 27 + static_cast<unsigned char>(good[page + 26]) + 7;
    // The comment count follows the 4-byte vendor length and the vendor text that the length
    // counts.
    const std::size_t count = vendorLength + 4 + le32(good, vendorLength);
    const std::size_t firstLength = count + 4;
    // The file holds three comments, and the first is 13 bytes long, as the assert message shows.
    ASSERT_EQ(le32(good, count), 3u);
    ASSERT_EQ(le32(good, firstLength), 13u) << "ENCODER=tests";

    struct Case {
        const char* name;
        std::size_t field;
        std::uint32_t value;
    };
    // Each case overwrites one length field: a count of 5 where 3 comments exist, an oversized
    // count, a first comment claiming 1000 bytes more than its 13, and a vendor string claiming
    // 1000 bytes more than it has.
    const Case cases[] = {
        {"more-comments.ogg", count, 5},
        // Eight bytes a pointer: 0x20000001 entries are 8 bytes in 32 bits.
        {"count-overflows.ogg", count, 0x20000001},
        {"long-comment.ogg", firstLength, 13 + 1000},
        {"long-vendor.ogg", vendorLength, le32(good, vendorLength) + 1000},
    };
    bool vorbisfileKind = GetParam().creator == &vorbisfileLoaderCreator;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        setLe32(bytes, c.field, c.value);
        // The page checksum is recomputed after the edit, so the overstated length is the only
        // fault in the file.
        OggTestFiles::fixChecksum(bytes, page);
        std::string path = write(c.name, bytes);
        LogWatch log;
        auto loader = load(path);
        ASSERT_TRUE(loader);
        expectEmptyLoader(*loader);
        if (vorbisfileKind)
            EXPECT_EQ(log.count("VorbisfileLoader: Could not open file: " + path), 1) << log.text();
        else {
            // Refused before stb_vorbis sees the file: no decoder error follows.
            EXPECT_EQ(log.count("StbVorbisLoader: The comment header claims more than it holds: " +
                                path + "\r\n"),
                      1)
                << log.text();
            // Exactly one StbVorbisLoader line in total: the refusal itself.
            EXPECT_EQ(log.count("StbVorbisLoader: "), 1) << log.text();
        }
    }
}

TEST(VorbisfileLoader, ReadsOnlyTheFirstOfTwoChainedStreams) {
    std::string folder = TestFiles::makeTempFolder("ogg");
    OggTestFiles::Options first;
    first.frames = 10000;
    OggTestFiles::Options second = first;
    second.frames = 30000;
    // The second stream gets another serial number; the loader must report only the first stream's
    // 10000 frames.
    second.serial = 2;
    std::string path = folder + "/chained.ogg";
    TestFiles::writeBytes(path, OggTestFiles::encode(first, OggTestFiles::tones(44100)) +
                                    OggTestFiles::encode(second, OggTestFiles::bursts()));
    VorbisfileLoader loader(toPath(path));
    EXPECT_EQ(loader.getLength(), 10000);
    // Room for 50000 frames: 10000 come back, the position wraps to 0, and sample 20000, the first
    // after the stream's 10000 stereo frames, is untouched.
    std::vector<float> out(2 * 50000, sentinel);
    std::int64_t position = 0;
    EXPECT_EQ(loader.read(out.data(), &position, static_cast<int>(out.size()), 0), 10000);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(out[20000], sentinel);
}

TEST(StbVorbisLoader, ReadsAFileWhoseLengthIsUnknown) {
    std::string folder = TestFiles::makeTempFolder("ogg");
    OggTestFiles::Options options;
    options.frames = 44100;
    std::string bytes = OggTestFiles::encode(options, OggTestFiles::bursts());
    std::string cleanPath = folder + "/clean.ogg";
    TestFiles::writeBytes(cleanPath, bytes);
    std::vector<float> reference = OggTestFiles::decodeAll(cleanPath);
    // A last page without a granule position: the length cannot be learnt.
    std::vector<std::size_t> pages = OggTestFiles::pageOffsets(bytes);
    OggTestFiles::setGranule(bytes, pages.back(), -1);
    std::string path = folder + "/unknown.ogg";
    TestFiles::writeBytes(path, bytes);

    StbVorbisLoader loader(toPath(path));
    // With no length, getLength is 0, yet the channel count is still read from the headers.
    EXPECT_EQ(loader.getLength(), 0);
    EXPECT_EQ(loader.getNumChannels(), 2);
    // Without a length there is no estimate: the loader decodes from the
    // start to the position.
    std::vector<float> out(2000, sentinel);
    std::int64_t position = 30000;
    // 2000 samples are 1000 frames; the position moves from 30000 to 31000, and the samples match
    // the reference from sample 60000.
    ASSERT_EQ(loader.read(out.data(), &position, 2000, 0), 1000);
    EXPECT_EQ(position, 31000);
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], reference[60000 + i], 1e-5f) << i;

    // Reading on ends at the end of the file instead of looping there.
    std::vector<float> rest(2 * 44100, sentinel);
    // 88200 samples are 44100 frames, more than the 13100 left in the one-second file, so fewer
    // come back and the position returns to 0.
    int got = loader.read(rest.data(), &position, static_cast<int>(rest.size()), 0);
    EXPECT_GT(got, 0);
    EXPECT_LT(got, 44100);
    EXPECT_EQ(position, 0);
}

TEST(SoundFileLoaderFactory, PicksTheCreatorByTheExactExtension) {
    std::string folder = TestFiles::makeTempFolder("ogg");
    OggTestFiles::Options options;
    options.frames = 1000;
    std::string bytes = OggTestFiles::encode(options, OggTestFiles::tones(44100));

    SoundFileLoaderFactory factory;
    // Both creators are registered under "ogg"; the dynamic_cast below confirms that vorbisfile's
    // creator is the one used.
    factory.addCreator(L"ogg", &vorbisfileLoaderCreator);
    // The first creator of an extension stays.
    factory.addCreator(L"ogg", &stbVorbisLoaderCreator);

    struct Case {
        const char* name;
        bool loads;
    };
    // Only the lowercase extension "ogg" loads; upper or mixed case, another extension and no
    // extension all give a null loader.
    const Case cases[] = {
        {"a.ogg", true}, {"b.OGG", false}, {"c.Ogg", false}, {"d.wav", false}, {"e", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder + "/" + c.name;
        TestFiles::writeBytes(path, bytes);
        std::shared_ptr<SoundFileLoader> loader = factory.createLoader(toPath(path));
        EXPECT_EQ(static_cast<bool>(loader), c.loads);
        if (loader) {
            EXPECT_NE(dynamic_cast<VorbisfileLoader*>(loader.get()), nullptr);
            EXPECT_EQ(loader->getLength(), 1000);
        }
    }

    // A loader is made even for a file that is not there; it reads nothing.
    std::shared_ptr<SoundFileLoader> missing = factory.createLoader(toPath(folder + "/gone.ogg"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->getLength(), 0);
}
