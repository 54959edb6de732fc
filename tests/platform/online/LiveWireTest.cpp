/*
 * Builds Live frames in memory, writes them to bytes and reads them back, as written or with
 * single bytes changed. A frame on the wire is a 4-byte little-endian length and then a body, and
 * that length counts the body alone. Written and Read are the two halves of a round trip, and
 * Search supplies the request the three tests share. Between them the tests cover a frame's shape
 * and direction, the refusal of bad counts and lengths, and the splitting of a stream into frames.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/online/LiveWire.h"

namespace {

using plat::LiveFrame;
using plat::LiveWireError;
using plat::LiveWireSide;

std::vector<std::uint8_t> Written(const LiveFrame& frame) {
    std::vector<std::uint8_t> out;
    EXPECT_TRUE(plat::WriteLiveFrame(frame, out));
    return out;
}

// The wire must hold at least its 4 length bytes, since size() - 4 is unsigned and would wrap
// below that. The length is skipped unread, so a test may resize the vector without mending it.
LiveWireError Read(const std::vector<std::uint8_t>& wire, LiveWireSide side, LiveFrame& frame) {
    return plat::ReadLiveFrame(wire.data() + 4, wire.size() - 4, side, frame);
}

LiveFrame Search() {
    LiveFrame frame;
    frame.kind = plat::kLiveKind_MatchSearch;
    frame.callID = 77;
    frame.AddInteger(2);   // procedure
    frame.AddInteger(25);  // results
    // Two parameters follow, each a null flag and then a value: 0 with 0x1122334455667788, then 1
    // with 0.
    frame.AddInteger(2);   // parameters
    frame.AddInteger(0);
    frame.AddInteger(0x1122334455667788ull);
    frame.AddInteger(1);
    frame.AddInteger(0);
    return frame;
}

}  // namespace

TEST(LiveWire, FramesOfEveryShapeReadBackAsWritten) {
    const LiveFrame search = Search();
    const std::vector<std::uint8_t> wire = Written(search);
    EXPECT_EQ(wire[0] | (wire[1] << 8), static_cast<int>(wire.size() - 4));
    LiveFrame back;
    ASSERT_EQ(Read(wire, LiveWireSide::kService, back), LiveWireError::kNone);
    EXPECT_EQ(back.callID, 77u);
    ASSERT_EQ(back.values.size(), search.values.size());
    EXPECT_EQ(back.values[4].integer, 0x1122334455667788ull);

    // A reply with one session of two attributes, text included.
    LiveFrame reply;
    reply.kind = plat::kLiveKind_MatchSearch | plat::kLiveReplyBit;
    reply.callID = 77;
    reply.status = 0x001500F0;
    reply.AddInteger(1);
    std::uint8_t address[36] = {9};
    reply.AddBytes(address, sizeof address);
    reply.AddBytes(address, 8);
    reply.AddBytes(address, 16);
    reply.AddInteger(2);
    reply.AddInteger(0), reply.AddInteger(5), reply.AddText(u"");
    reply.AddInteger(1), reply.AddInteger(0), reply.AddText(u"Kessa's game");
    const std::vector<std::uint8_t> replyWire = Written(reply);
    ASSERT_EQ(Read(replyWire, LiveWireSide::kConsole, back), LiveWireError::kNone);
    EXPECT_EQ(back.status, 0x001500F0);
    EXPECT_EQ(back.values.back().text, u"Kessa's game");
    // A reply travels to consoles only, a request to the service only.
    EXPECT_EQ(Read(replyWire, LiveWireSide::kService, back), LiveWireError::kUnknownKind);
    EXPECT_EQ(Read(wire, LiveWireSide::kConsole, back), LiveWireError::kUnknownKind);

    // A failure answers its status alone.
    LiveFrame failed;
    failed.kind = plat::kLiveKind_QosLookup | plat::kLiveReplyBit;
    failed.status = static_cast<std::int32_t>(0x8015610Au);
    // back already served the earlier reads, so the empty values also show that nothing of an
    // older frame is left behind.
    ASSERT_EQ(Read(Written(failed), LiveWireSide::kConsole, back), LiveWireError::kNone);
    EXPECT_EQ(back.status, failed.status);
    EXPECT_TRUE(back.values.empty());
}

TEST(LiveWire, EveryCountAndLengthIsCheckedBeforeItIsRead) {
    const std::vector<std::uint8_t> good = Written(Search());
    struct Case {
        const char* what;
        // Offsets count from the length, so the body starts at 4. The parameter count takes bytes
        // 20 and 21, low byte first: a 1 in byte 21 turns 2 into 0x0102, which is 258.
        std::size_t at;  // byte of the frame (length included) to change
        std::uint8_t to;
        LiveWireError expected;
    };
    const Case cases[] = {
        {"unknown kind", 4, 0x77, LiveWireError::kUnknownKind},
        {"notice kind from a console", 5, 0x40, LiveWireError::kUnknownKind},
        {"flags", 6, 1, LiveWireError::kFlags},
        {"results past their maximum", 16, 51, LiveWireError::kField},
        {"parameter count past the frame", 20, 3, LiveWireError::kField},
        {"parameter count past its maximum", 21, 1, LiveWireError::kField},
        {"null flag not 0 or 1", 22, 2, LiveWireError::kField},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> wire = good;
        wire[c.at] = c.to;
        LiveFrame frame;
        EXPECT_EQ(Read(wire, LiveWireSide::kService, frame), c.expected) << c.what;
    }
    LiveFrame frame;
    // The length bytes still state the old size; Read passes the vector's own size, so the extra
    // byte draws kTrailing.
    std::vector<std::uint8_t> trailing = good;
    trailing.push_back(0);
    EXPECT_EQ(Read(trailing, LiveWireSide::kService, frame), LiveWireError::kTrailing);
    std::vector<std::uint8_t> cut(good.begin(), good.end() - 1);
    EXPECT_EQ(Read(cut, LiveWireSide::kService, frame), LiveWireError::kField);
    EXPECT_EQ(plat::ReadLiveFrame(good.data() + 4, 11, LiveWireSide::kService, frame), LiveWireError::kLength);

    // A text past its maximum is neither written nor read.
    LiveFrame reply;
    reply.kind = plat::kLiveKind_MatchSessionFindFromID | plat::kLiveReplyBit;
    reply.status = 0x001500F0;
    reply.AddInteger(1);
    reply.AddBytes("", 0), reply.AddBytes("", 0), reply.AddBytes("", 0);
    reply.AddInteger(1), reply.AddInteger(1), reply.AddInteger(0), reply.AddText(std::u16string(401, u'x'));
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(plat::WriteLiveFrame(reply, out));
    EXPECT_TRUE(out.empty());
    reply.values.back().text.resize(400);
    out = Written(reply);
    // The text ends the frame: 400 UTF-16 units take 800 bytes, and the two count bytes lie just
    // before them. They held 0x90 0x01, which is 400.
    out[out.size() - 800 - 2] = 0x91;  // count 401
    out[out.size() - 800 - 1] = 0x01;
    EXPECT_EQ(Read(out, LiveWireSide::kConsole, frame), LiveWireError::kField);
}

TEST(LiveWire, TheBufferHandsOutWholeFramesAndStopsAtABadLength) {
    std::vector<std::uint8_t> stream = Written(Search());
    const std::vector<std::uint8_t> second = Written(Search());
    stream.insert(stream.end(), second.begin(), second.end());
    plat::LiveFrameBuffer buffer;
    const std::uint8_t* body = nullptr;
    std::size_t size = 0;
    bool bad = false;
    // Seven bytes are the whole length and 3 bytes of the body, so there is no frame to hand out
    // yet.
    buffer.Append(stream.data(), 7);
    EXPECT_FALSE(buffer.Next(body, size, bad));
    buffer.Append(stream.data() + 7, stream.size() - 7);
    int frames = 0;
    while (buffer.Next(body, size, bad)) ++frames;
    EXPECT_EQ(frames, 2);
    // Next returns false both when it needs more bytes and when a length is bad; the flag tells
    // the two apart.
    EXPECT_FALSE(bad);
    const std::uint8_t huge[4] = {0x01, 0x00, 0x01, 0x00};  // 65537
    buffer.Append(huge, 4);
    // No body was appended: the length has to be refused on its 4 bytes alone, not after a wait
    // for the rest.
    EXPECT_FALSE(buffer.Next(body, size, bad));
    EXPECT_TRUE(bad);
}
