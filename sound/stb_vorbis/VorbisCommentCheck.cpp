#include "sound/stb_vorbis/VorbisCommentCheck.h"

#include <climits>
#include <cstring>

namespace {

const int endOfPacket = -1;
// stb_vorbis sizes its allocations in int, rounded up to a multiple of 8:
// a length above this, plus its terminating NUL, no longer fits.
const std::uint32_t largestLength = INT_MAX - 8;

} // namespace

bool VorbisCommentCheck::fits(std::istream& stream) {
    *this = VorbisCommentCheck();
    in = &stream;
    in->clear();
    in->seekg(0);

    // The identification header, alone on the first page in one segment of
    // 30 bytes, or the decoder stops there; it reads it without packet steps.
    if (!startPage() || segmentCount != 1 || segments[0] != 30)
        return true;
    for (int i = 0; i < 30; ++i)
        get8();

    // The comment header starts the second page.
    if (!startPage())
        return true;
    lastSegment = false;
    bytesInSegment = 0;
    if (nextSegment() == 0 || get8Packet() != 3)
        return true;
    const char* magic = "vorbis";
    for (int i = 0; i < 6; ++i)
        if (get8Packet() != static_cast<unsigned char>(magic[i]))
            return true;

    // From here on the decoder trusts what it reads.
    if (!skipString())
        return false;
    bool packetEnded = false;
    std::uint32_t count = get32Packet(packetEnded);
    if (packetEnded)
        return false;
    // A count that is negative as an int means no comments to the decoder;
    // its list of pointers must fit an int's bytes.
    if (count <= static_cast<std::uint32_t>(INT_MAX)) {
        if (count > static_cast<std::uint32_t>(INT_MAX) / 8)
            return false;
        for (std::uint32_t c = 0; c < count; ++c)
            if (!skipString())
                return false;
    }
    end = position;
    return true;
}

// Beyond the end of the file the decoder reads zeros and stays where it is.
int VorbisCommentCheck::get8() {
    int c = in->get();
    if (c == std::istream::traits_type::eof())
        return 0;
    ++position;
    return c;
}

bool VorbisCommentCheck::skipString() {
    bool packetEnded = false;
    const std::uint32_t length = get32Packet(packetEnded);
    if (packetEnded || length > largestLength)
        return false;
    for (std::uint32_t i = 0; i < length; ++i)
        if (get8Packet() == endOfPacket)
            return false;
    return true;
}

std::uint32_t VorbisCommentCheck::get32Packet(bool& packetEnded) {
    std::uint32_t value = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int c = get8Packet();
        if (c == endOfPacket)
            packetEnded = true;
        value |= static_cast<std::uint32_t>(c & 0xff) << shift;
    }
    return value;
}

bool VorbisCommentCheck::startPage() {
    const char* capture = "OggS";
    for (int i = 0; i < 4; ++i)
        if (get8() != static_cast<unsigned char>(capture[i]))
            return false;
    if (get8() != 0) // stream structure version
        return false;
    pageFlag = get8();
    for (int i = 0; i < 20; ++i) // granule position, serial, sequence, checksum
        get8();
    segmentCount = get8();
    // A segment table cut off by the end of the file ends the page there.
    in->read(reinterpret_cast<char*>(segments), segmentCount);
    std::streamsize got = in->gcount();
    position += static_cast<std::uint64_t>(got);
    if (got != segmentCount)
        return false;
    nextSegmentIndex = 0;
    return true;
}

int VorbisCommentCheck::nextSegment() {
    if (lastSegment)
        return 0;
    if (nextSegmentIndex == -1) {
        if (!startPage()) {
            lastSegment = true;
            return 0;
        }
        // A packet goes on only on a page that says it continues one.
        if ((pageFlag & 1) == 0)
            return 0;
    }
    // A page without segments leaves the last page's table in place, as it
    // does in the decoder.
    int length = segments[nextSegmentIndex++];
    if (length < 255)
        lastSegment = true;
    if (nextSegmentIndex >= segmentCount)
        nextSegmentIndex = -1;
    bytesInSegment = length;
    return length;
}

int VorbisCommentCheck::get8Packet() {
    if (bytesInSegment == 0) {
        if (lastSegment || nextSegment() == 0)
            return endOfPacket;
    }
    --bytesInSegment;
    return get8();
}
