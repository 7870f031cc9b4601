#pragma once

#include <cstdint>
#include <istream>

// stb_vorbis reads the comment header of an Ogg Vorbis file trusting its
// counts. When they promise more than the header's packet holds, it reads
// the end-of-packet mark as a length of -1, fails to allocate, and then
// frees list entries it never set; a count near 2^29 overflows the size of
// the list it allocates, and it writes past it. This walks the header with
// the decoder's own steps (pages, segments, the same end-of-packet rule and
// zeros beyond the end of the file), so it sees the packet as the decoder
// will, and tells whether every count fits.
class VorbisCommentCheck {
public:
    // Walks the stream from its start. False when a count of the comment
    // header runs past its packet. True when every count fits, and also when
    // the file is not laid out as stb_vorbis wants it before the comments
    // (it then refuses the file itself before it reads them).
    bool fits(std::istream& in);

    // The byte just past the comment header's last field, after fits()
    // returned true (0 when the walk stopped before the comments). A push
    // decoder given fewer bytes would read zeros where the real fields are,
    // with the same faults as above.
    std::uint64_t commentsEnd() const { return end; }

private:
    int get8();
    std::uint32_t get32Packet(bool& endOfPacket);
    bool startPage();
    int nextSegment();
    // The next byte of the packet; -1 at its end.
    int get8Packet();
    // A length-prefixed field (the vendor or one comment); false when it
    // runs past the packet or is too long for the decoder to hold.
    bool skipString();

    std::istream* in = nullptr;
    std::uint64_t position = 0;
    std::uint64_t end = 0;
    unsigned char segments[255] = {};
    int segmentCount = 0;
    int nextSegmentIndex = -1;
    int bytesInSegment = 0;
    bool lastSegment = false;
    int pageFlag = 0;
};
