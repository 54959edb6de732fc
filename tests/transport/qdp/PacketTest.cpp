/*
 * Checks the QDP datagram format from both ends: the 12-byte table of contents, the byte layout of
 * the elements, the reader and the writer. Table sizes are written and read back, elements are
 * compared with literal bytes, and hand-built datagrams go through the reader. Reader and writer
 * both start with Begin; Next then yields elements until it returns null, while Finish ends a
 * packet and returns its length. Payload buffers come from a pool local to the test, and a test
 * that takes one gives it back before that pool goes away.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "core/streams/KQDataPool.h"
#include "support/AssertRecorder.h"
#include "transport/qdp/KQQDPPacket.h"
#include "transport/qdp/QDPTestPipe.h"

namespace {

using tavrin::test::QDPDatagramOf;
using Bytes = std::vector<std::uint8_t>;

// The transport's data pool as the multiplexer makes it.
struct Pool {
    KQDataPool pool{2048, 32, 4096};
};

// Cuts out the ten size bytes at offsets 1 to 10, leaving the magic byte before them and the check
// byte at offset 11. The datagram must hold at least 11 bytes.
Bytes Table(const Bytes& datagram) { return Bytes(datagram.begin() + 1, datagram.begin() + 11); }

TEST(QDPPacket, TableOfContentsBytes) {
    // One 4-byte element: the table, the check byte and a 16-byte datagram.
    std::uint8_t buffer[1300] = {};
    KQQDPPacketWriter writer;
    writer.Begin(buffer, sizeof(buffer));
    KQQDPPingPacketElement ping;
    ping.mTimeStamp = 0x1234;
    ASSERT_TRUE(writer.Add(ping));
    ASSERT_EQ(writer.Finish(), 16u);
    // The check byte is the complement of the table's byte sum, here 0xFF - 4 = 0xFB. The ping
    // follows at offset 12 with its timestamp low byte first, so 0x1234 becomes 34 12.
    EXPECT_EQ(Bytes(buffer, buffer + 16), (Bytes{0xF0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFB, 0x40, 0, 0x34, 0x12}));

    struct Sizes {
        std::vector<std::uint32_t> sizes;
        Bytes table;
        // How many of the ten table bytes the sizes take up, which can exceed the number of
        // elements.
        std::uint8_t bytesUsed;
    };
    // A size is written as one FF for each full 255 and then a closing byte below 255. So 300 is
    // FF 2D (255 + 45), and 510 is FF FF 00, where the zero is needed to end the run. A size
    // therefore takes size / 255 + 1 bytes: 3 + 2 + 1 = 6 for the second row.
    const Sizes tables[] = {
        {{255, 3}, {0xFF, 0x00, 0x03, 0, 0, 0, 0, 0, 0, 0}, 3},
        {{510, 300, 254}, {0xFF, 0xFF, 0x00, 0xFF, 0x2D, 0xFE, 0, 0, 0, 0}, 6},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 10},
    };
    for (const Sizes& t : tables) {
        KQQDPPacketTOC toc;
        for (std::uint32_t size : t.sizes) {
            ASSERT_TRUE(toc.CanAddElement(size));
            toc.AddElement(size);
        }
        Bytes head(kQDPPacketTOCSize);
        toc.Write(head.data());
        EXPECT_EQ(Table(head), t.table);
        std::uint8_t sum = 0;
        for (std::uint8_t byte : Table(head)) sum = static_cast<std::uint8_t>(sum + byte);
        // The sum wraps at 8 bits, so the table and its complement add up to 0xFF whatever the
        // sizes are.
        EXPECT_EQ(static_cast<std::uint8_t>(sum + head[11]), 0xFF);

        KQQDPPacketTOC read;
        read.Read(head.data());
        ASSERT_TRUE(read.IsValid());
        // Stops the test on a wrong count, since the loop below asks for elements by index.
        ASSERT_EQ(read.NumberOfElements(), t.sizes.size());
        EXPECT_EQ(read.BytesUsed(), t.bytesUsed);
        for (std::size_t i = 0; i < t.sizes.size(); ++i) EXPECT_EQ(read.ElementSize(static_cast<std::uint8_t>(i)), t.sizes[i]);
    }

    // A full table refuses an eleventh element; one table byte left refuses 255 bytes.
    KQQDPPacketTOC toc;
    for (int i = 0; i < 10; ++i) toc.AddElement(3);
    EXPECT_FALSE(toc.CanAddAnyElements());
    EXPECT_FALSE(toc.CanAddElement(3));
    KQQDPPacketTOC nine;
    for (int i = 0; i < 9; ++i) nine.AddElement(3);
    // Nine one-byte sizes leave one table byte. 254 fits in it, while 255 needs two, FF 00.
    EXPECT_TRUE(nine.CanAddElement(254));
    EXPECT_FALSE(nine.CanAddElement(255));

    // A run of FF still open after the tenth byte adds nothing; magic and check byte are checked.
    Bytes open = {0xF0, 3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
    std::uint8_t sum = 0;
    for (int i = 1; i <= 10; ++i) sum = static_cast<std::uint8_t>(sum + open[i]);
    // The check byte has to be right here, or the read would fail before the open run mattered.
    // The sum is 3 + 9 * 255 = 2298, which is 0xFA in 8 bits, so the check byte is 0x05.
    open[11] = static_cast<std::uint8_t>(~sum);
    KQQDPPacketTOC run;
    run.Read(open.data());
    ASSERT_TRUE(run.IsValid());
    EXPECT_EQ(run.NumberOfElements(), 1u);
    EXPECT_EQ(run.ElementSize(0), 3u);
    Bytes wrongCheck = open;
    wrongCheck[11] ^= 1;
    // The same object has just read a valid table, so this also shows that a failed read does not
    // leave the earlier valid state behind.
    run.Read(wrongCheck.data());
    EXPECT_FALSE(run.IsValid());
    Bytes wrongMagic = open;
    wrongMagic[0] = 0xF1;
    run.Read(wrongMagic.data());
    EXPECT_FALSE(run.IsValid());
}

// Checks each element twice: as constructed, against its reset bytes, and after its fields are
// set, against the filled bytes. Giving the two ports and the two bytes of a number different
// values makes a swapped field or byte order show up.
TEST(QDPPacket, ElementLayoutsSizesAndResetValues) {
    KQQDPReliableRequestOpenPacketElement requestOpen;
    KQQDPReliableAcknowledgeOpenPacketElement acknowledgeOpen;
    KQQDPReliableOpenCompletePacketElement openComplete;
    KQQDPPingPacketElement ping;
    KQQDPReliableClosePacketElement close;
    KQQDPAckPacketElement ack;
    KQQDPResetPacketElement reset;
    KQQDPOrderedReliablePacketElement ordered;
    KQQDPUnorderedReliablePacketElement unordered;
    KQQDPUnreliableDataPacketElement unreliable;
    KQQDPVoiceDataPacketElement voice;

    // The reset values, written as they stand.
    struct Layout {
        // Points at one of the test's local elements, which the fill function changes through its
        // reference capture.
        KQQDPPacketElement* element;
        Bytes reset;
        std::function<void()> fill;
        Bytes filled;
    };
    Pool pool;
    KQDataPoolBuffer* payload = KQDataPool::Allocate(&pool.pool);
    ASSERT_TRUE(KQDataPool::Resize(payload, 2));
    payload->Buffer()[0] = 0xAA;
    payload->Buffer()[1] = 0xBB;
    // The used size is what an element counts as payload: with 2 bytes, the ordered element packs
    // to 5 + 2 = 7.
    payload->SetUsedSize(2);
    KQDataPool::Unlock(payload);
    // Multi-byte fields are written low byte first, so the ack's 300 (0x012C) becomes 2C 01. Its
    // two nacks add 2 bytes each to the 5 fixed ones, making 9. The ordered and the unreliable
    // element share one payload buffer.
    const Layout layouts[] = {
        {&requestOpen, {0x10, 255, 255, 0}, [&] { requestOpen.mListeningPort = 254; requestOpen.mInitiatingPort = 3; requestOpen.mIsOrdered = true; },
         {0x10, 254, 3, 1}},
        {&acknowledgeOpen, {0x20, 255, 255, 0xFF, 0xFF},
         [&] { acknowledgeOpen.mInitiatingPort = 3; acknowledgeOpen.mListeningPort = 7; acknowledgeOpen.mInitialPacketID = 0x0102; },
         {0x20, 3, 7, 0x02, 0x01}},
        {&openComplete, {0x30, 255, 255}, [&] { openComplete.mInitiatingPort = 3; openComplete.mListeningPort = 7; }, {0x30, 3, 7}},
        {&ping, {0x40, 0, 0, 0}, [&] { ping.mIsReply = true; ping.mTimeStamp = 0xBEEF; }, {0x40, 1, 0xEF, 0xBE}},
        {&close, {0x50, 255, 255}, [&] { close.mReceiverPort = 1; close.mSenderPort = 2; }, {0x50, 1, 2}},
        {&ack, {0x60, 255, 255, 0, 0},
         [&] { ack.mDataTransmissionPort = 1; ack.mAckTransmissionPort = 2; ack.mLastPacketReceived = 300; ack.mNumberOfNacks = 2; ack.mNacks[0] = 298; ack.mNacks[1] = 299; },
         {0x60, 1, 2, 0x2C, 0x01, 0x2A, 0x01, 0x2B, 0x01}},
        {&reset, {0x70, 255, 255}, [&] { reset.mRecipientPort = 4; reset.mClaimedPeeredPort = 5; }, {0x70, 4, 5}},
        {&ordered, {0x01, 0, 0, 0xFF, 0xFF},
         [&] { ordered.mReceiverPort = 1; ordered.mSenderPort = 2; ordered.mSequenceNumber = 9; ordered.mPayload = payload; },
         {0x01, 1, 2, 9, 0, 0xAA, 0xBB}},
        {&unordered, {0x02, 0, 0, 0xFF, 0xFF}, [&] { unordered.mSequenceNumber = 0x1001; }, {0x02, 0, 0, 0x01, 0x10}},
        {&unreliable, {0x03, 0, 0}, [&] { unreliable.mReceiverPort = 8; unreliable.mPayload = payload; }, {0x03, 8, 0, 0xAA, 0xBB}},
        {&voice, {0x04, 0, 0}, [&] { voice.mSenderPort = 6; }, {0x04, 0, 6}},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.reset[0]);
        Bytes written(l.reset.size());
        // Must hold before Write, which fills a vector sized from the expected bytes and not from
        // the element.
        ASSERT_EQ(l.element->PackedSize(), l.reset.size());
        l.element->Write(written.data());
        EXPECT_EQ(written, l.reset);
        l.fill();
        Bytes filled(l.element->PackedSize());
        ASSERT_EQ(filled.size(), l.filled.size());
        l.element->Write(filled.data());
        EXPECT_EQ(filled, l.filled);
        l.element->Reset();
        EXPECT_EQ(l.element->KindByte(), l.reset[0]) << "a reset element keeps its kind";
    }
    // The fixed part is the kind byte and two ports, plus a 2-byte packet number where there is
    // one: 5 for ack and ordered data, 3 for voice.
    EXPECT_EQ(KQQDPAckPacketElement::OverheadPackedSize(), 5u);
    EXPECT_EQ(ordered.OverheadPackedSize(), 5u);
    EXPECT_EQ(voice.OverheadPackedSize(), 3u);
    // One release for the one allocation, although two elements were given the pointer.
    KQDataPool::Release(payload);
}

TEST(QDPPacket, TheReaderTakesElementsWhileTheyEndWithinTheDatagram) {
    Pool pool;
    const Bytes datagram = QDPDatagramOf({{0x40, 0, 0x10, 0x00},                 // ping
                                     {0x01, 4, 5, 0x07, 0x00},              // ordered, no payload
                                     {0x03, 4, 5, 'h', 'i'},                // unreliable "hi"
                                     {0x30, 1, 2}});                        // open complete
    KQQDPPacketReader reader;
    ASSERT_TRUE(reader.Begin(datagram.data(), static_cast<std::uint32_t>(datagram.size())));

    KQQDPPacketElement* element = reader.Next(&pool.pool);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetControlType(), kQDPPingControl);
    EXPECT_EQ(static_cast<KQQDPPingPacketElement*>(element)->mTimeStamp, 0x10);

    element = reader.Next(&pool.pool);
    ASSERT_NE(element, nullptr);
    auto* ordered = static_cast<KQQDPDataPacketElement*>(element);
    EXPECT_EQ(ordered->GetType(), kQDPOrderedReliablePacket);
    EXPECT_EQ(ordered->mSequenceNumber, 7);
    EXPECT_EQ(ordered->mPayload, nullptr) << "no payload takes no buffer";

    element = reader.Next(&pool.pool);
    ASSERT_NE(element, nullptr);
    auto* unreliable = static_cast<KQQDPDataPacketElement*>(element);
    ASSERT_NE(unreliable->mPayload, nullptr);
    EXPECT_EQ(unreliable->PayloadSize(), 2u);
    EXPECT_EQ(std::memcmp(unreliable->mPayload->Buffer(), "hi", 2), 0);
    // Gives the pool buffer back and clears the element's pointer, so the payload must be used
    // before this call.
    KQQDPReleasePayload(unreliable);
    EXPECT_EQ(unreliable->mPayload, nullptr);

    ASSERT_NE(reader.Next(&pool.pool), nullptr);
    EXPECT_EQ(reader.Next(&pool.pool), nullptr);
    EXPECT_EQ(reader.Dropped(), 0u);

    // Cut short: the elements before the cut are read, the one across it and all after are not.
    KQQDPPacketReader cut;
    // The cut leaves 24 of 29 bytes. The ping ends at 16 and the ordered element at 21, but the
    // unreliable one would end at 26. The table still lists all four, so the end of the data has
    // to stop the reader.
    ASSERT_TRUE(cut.Begin(datagram.data(), 12 + 4 + 5 + 3));
    EXPECT_NE(cut.Next(&pool.pool), nullptr);
    EXPECT_NE(cut.Next(&pool.pool), nullptr);
    EXPECT_EQ(cut.Next(&pool.pool), nullptr);
    EXPECT_EQ(cut.Next(&pool.pool), nullptr);

    // Exactly a valid empty table: received, nothing in it. Shorter or invalid: refused.
    const Bytes empty = QDPDatagramOf({});
    ASSERT_EQ(empty.size(), 12u);
    KQQDPPacketReader none;
    EXPECT_TRUE(none.Begin(empty.data(), 12));
    EXPECT_EQ(none.Next(&pool.pool), nullptr);
    EXPECT_FALSE(none.Begin(empty.data(), 11));
    Bytes broken = empty;
    // An all-zero table needs check byte 0xFF, so 0 makes it invalid at the full 12 bytes.
    broken[11] = 0;
    EXPECT_FALSE(none.Begin(broken.data(), 12));
}

TEST(QDPPacket, ElementsASenderMayNotWriteAreDroppedAndTheRestRead) {
    Pool pool;
    // 5 fixed bytes and 16 two-byte nacks make 37, the longest ack that is kept. A 17th nack makes
    // 39, which is dropped.
    Bytes ack37 = {0x60, 1, 2, 0x10, 0};
    for (int i = 0; i < 16; ++i) {
        ack37.push_back(static_cast<std::uint8_t>(i));
        ack37.push_back(0);
    }
    Bytes ack39 = ack37;
    ack39.push_back(16);
    ack39.push_back(0);
    struct Case {
        const char* name;
        Bytes element;
        bool kept;
    };
    const Case cases[] = {
        {"ack of 5", {0x60, 1, 2, 0x10, 0}, true},
        {"ack of 37", ack37, true},
        {"ack of 39", ack39, false},
        {"ack below 5", {0x60, 1, 2, 0x10}, false},
        {"open complete of 4", {0x30, 1, 2, 0}, false},
        {"request open of 3", {0x10, 1, 2}, false},
        {"reliable data below 5", {0x02, 1, 2, 0}, false},
        {"unreliable below 3", {0x03, 1}, false},
        {"port 255 in a reset", {0x70, 255, 2}, false},
        {"port 255 in data", {0x04, 1, 255, 'x'}, false},
        {"port 255 in an open", {0x10, 255, 2, 1}, false},
        {"unknown control type", {0x80, 1, 2}, false},
        {"unknown type", {0x05, 1, 2}, false},
        {"data with a control type", {0x11, 1, 2, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A valid close follows the tested element, to show that the reader steps over a bad
        // element by its table size and goes on at the right offset.
        const Bytes datagram = QDPDatagramOf({c.element, {0x50, 3, 4}});
        KQQDPPacketReader reader;
        ASSERT_TRUE(reader.Begin(datagram.data(), static_cast<std::uint32_t>(datagram.size())));
        // One call is enough in both cases: a dropped element is skipped inside Next, which then
        // returns the close.
        KQQDPPacketElement* first = reader.Next(&pool.pool);
        ASSERT_NE(first, nullptr);
        if (c.kept) {
            EXPECT_EQ(first->KindByte(), c.element[0]);
            // Both kinds are checked before the cast, since the nack count exists only in an ack.
            if (first->GetType() == kQDPControlPacket && first->GetControlType() == kQDPAckControl) {
                EXPECT_EQ(static_cast<KQQDPAckPacketElement*>(first)->mNumberOfNacks, (c.element.size() - 5) / 2);
            }
            first = reader.Next(&pool.pool);
            ASSERT_NE(first, nullptr);
        }
        EXPECT_EQ(first->GetControlType(), kQDPReliableCloseControl) << "the element after it is read";
        EXPECT_EQ(reader.Dropped(), c.kept ? 0u : 1u);
        KQQDPReleasePayload(first);
    }

    // A data element the pool has no buffer for.
    KQQDPPacketReader reader;
    KQDataPool tiny(1, 32, 4);
    // Holding this buffer leaves the pool with none for the reader. The data element below is well
    // formed, so its drop comes from the pool alone.
    KQDataPoolBuffer* taken = KQDataPool::Allocate(&tiny);
    const Bytes data = QDPDatagramOf({{0x03, 1, 2, 'a'}, {0x50, 3, 4}});
    ASSERT_TRUE(reader.Begin(data.data(), static_cast<std::uint32_t>(data.size())));
    KQQDPPacketElement* element = reader.Next(&tiny);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetControlType(), kQDPReliableCloseControl);
    EXPECT_EQ(reader.Dropped(), 1u);
    KQDataPool::Unlock(taken);
    KQDataPool::Release(taken);
}

TEST(QDPPacket, TheWriterPutsVoiceLastAndKeepsToItsSize) {
    Pool pool;
    KQDataPoolBuffer* payload = KQDataPool::Allocate(&pool.pool);
    ASSERT_TRUE(KQDataPool::Resize(payload, 100));
    payload->SetUsedSize(100);
    KQDataPool::Unlock(payload);

    std::uint8_t buffer[140] = {};
    KQQDPPacketWriter writer;
    writer.Begin(buffer, sizeof(buffer));
    KQQDPReliableClosePacketElement close;
    close.mReceiverPort = 1;
    close.mSenderPort = 2;
    KQQDPVoiceDataPacketElement voice;
    voice.mPayload = payload;
    ASSERT_TRUE(writer.Add(close));
    ASSERT_TRUE(writer.Add(voice));
    // Set up after the two accepted adds, so that it is in place for the refused ones only.
    tavrin::test::AssertRecorder asserts;
    // Order is the reason here, not space: 12 + 3 + 103 = 118 bytes are used, and another 3 would
    // fit in 140.
    EXPECT_FALSE(writer.Add(close)) << "nothing after the voice";
    // A second voice element would bring the packet to 118 + 103 = 221 bytes.
    EXPECT_FALSE(writer.Add(voice)) << "beyond the size";
    // The refused adds leave the lengths as they were. The data length of 15 includes the 12-byte
    // table, and the voice length is its 3 fixed bytes plus the 100 of payload.
    EXPECT_EQ(writer.Finish(), 12u + 3 + 103);
    EXPECT_EQ(writer.DataLength(), 15u);
    EXPECT_EQ(writer.VoiceLength(), 103u);

    KQQDPPacketWriter nothing;
    nothing.Begin(buffer, sizeof(buffer));
    EXPECT_EQ(nothing.Finish(), 0u) << "an empty packet is not sent";
    // Cleared first, so the voice element does not keep a pointer to a released buffer.
    voice.mPayload = nullptr;
    KQDataPool::Release(payload);
}

}  // namespace
