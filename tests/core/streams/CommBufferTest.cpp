/*
 * Checks the byte format, refusals, sharing and growth of KQCommBuffer against hand-worked bytes.
 * A table of items, each with its encoder, its expected bytes and a decoder that checks the value,
 * drives the round trips and is used again to test skipping. Other tests put a buffer into one
 * particular state, such as failed, untyped, shared or moved, and then check its bytes, position,
 * flags or record. Buffers draw their storage from one shared pool, so the tests on pool
 * exhaustion and block placement depend on which blocks are still held when they run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/streams/KQCommBuffer.h"
#include "core/text/KQString.h"
#include "support/AssertRecorder.h"

namespace {

using tavrin::test::AssertRecorder;
using Bytes = std::vector<std::uint8_t>;

// Copies only the DataSize() bytes in use, since the capacity beyond them holds filler. Being a
// copy, the result can be kept from before a call and compared with the buffer after it.
Bytes Used(const KQCommBuffer& buffer) { return Bytes(buffer.Data(), buffer.Data() + buffer.DataSize()); }

// One item of the format. The same decode function runs on a typed and on an untyped buffer, so it
// must not depend on the tag, and it returns false for a wrong value as well as for a failed read.
struct EncodeCase {
    const char* name;
    std::function<bool(KQCommBuffer&)> encode;
    Bytes typed;                                  // the item as a typed buffer holds it
    std::function<bool(KQCommBuffer&)> decode;    // reads it back and checks the value
};

// Builds one or more items for each tag from 0x00 to 0x0B. Numbers are stored low byte first, so
// 0x1234 becomes 34 12. The compact float 1.0 has mantissa bytes 01 80, which is -32767, and
// exponent 1: -32767 / 65534 is -0.5, adding 1 gives 0.5, and 0.5 * 2 is 1.0. A mantissa of 0
// stands for 0.0 and has no exponent byte. The ranged 0.5 in [0, 1] is 0.5 * 65535 = 32767.5,
// truncated to 32767, or FF 7F.
std::vector<EncodeCase> WorkedItems() {
    return {
        {"bool", [](KQCommBuffer& b) { return b.Encode(true); }, {0x00, 0x01},
         [](KQCommBuffer& b) { bool v = false; return b.Decode(&v) && v; }},
        {"Int8", [](KQCommBuffer& b) { return b.Encode(std::int8_t{-3}); }, {0x01, 0xFD},
         [](KQCommBuffer& b) { std::int8_t v = 0; return b.Decode(&v) && v == -3; }},
        {"UInt8", [](KQCommBuffer& b) { return b.Encode(std::uint8_t{200}); }, {0x02, 0xC8},
         [](KQCommBuffer& b) { std::uint8_t v = 0; return b.Decode(&v) && v == 200; }},
        {"Int16", [](KQCommBuffer& b) { return b.Encode(std::int16_t{-2}); }, {0x03, 0xFE, 0xFF},
         [](KQCommBuffer& b) { std::int16_t v = 0; return b.Decode(&v) && v == -2; }},
        {"UInt16", [](KQCommBuffer& b) { return b.Encode(std::uint16_t{0x1234}); }, {0x04, 0x34, 0x12},
         [](KQCommBuffer& b) { std::uint16_t v = 0; return b.Decode(&v) && v == 0x1234; }},
        {"Int32", [](KQCommBuffer& b) { return b.Encode(std::int32_t{-2}); }, {0x05, 0xFE, 0xFF, 0xFF, 0xFF},
         [](KQCommBuffer& b) { std::int32_t v = 0; return b.Decode(&v) && v == -2; }},
        {"UInt32", [](KQCommBuffer& b) { return b.Encode(std::uint32_t{0x01020304}); }, {0x06, 4, 3, 2, 1},
         [](KQCommBuffer& b) { std::uint32_t v = 0; return b.Decode(&v) && v == 0x01020304u; }},
        {"string", [](KQCommBuffer& b) { return b.Encode("abc"); }, {0x08, 0x03, 0x00, 'a', 'b', 'c'},
         [](KQCommBuffer& b) {
             // This form of Decode hands back an array that the caller must free with delete[].
             // Starting from null keeps the delete[] valid when the decode fails and leaves the
             // pointer alone.
             char* v = nullptr;
             const bool ok = b.Decode(&v) && std::string(v) == "abc";
             delete[] v;
             return ok;
         }},
        {"null string", [](KQCommBuffer& b) { return b.Encode(static_cast<const char*>(nullptr)); }, {0x08, 0, 0},
         [](KQCommBuffer& b) { KQString v("x"); return b.Decode(&v) && v.IsEmpty(); }},
        {"empty string", [](KQCommBuffer& b) { return b.Encode(""); }, {0x08, 0, 0},
         [](KQCommBuffer& b) {
             // An empty string must come back as an array holding just the terminator, not as a
             // null pointer, because v[0] is read here and the array is freed afterwards.
             char* v = nullptr;
             const bool ok = b.Decode(&v) && v[0] == '\0';
             delete[] v;
             return ok;
         }},
        {"KQString", [](KQCommBuffer& b) { return b.Encode(KQString("hi")); }, {0x08, 0x02, 0x00, 'h', 'i'},
         [](KQCommBuffer& b) { KQString v; return b.Decode(&v) && v == "hi"; }},
        {"block", [](KQCommBuffer& b) { const std::uint8_t d[3] = {7, 8, 9}; return b.Encode(d, 3); },
         {0x09, 0x03, 0x00, 7, 8, 9},
         [](KQCommBuffer& b) {
             // The second argument is the room in d, the third receives the length found. With
             // room for 4 and a block of 3, n must be 3, so the room is a limit and not an
             // expected size.
             std::uint8_t d[4] = {};
             std::uint16_t n = 0;
             return b.Decode(d, 4, &n) && n == 3 && d[0] == 7 && d[2] == 9;
         }},
        {"nested", [](KQCommBuffer& b) { KQCommBuffer n; n.Encode(std::uint8_t{5}); return b.Encode(n); },
         {0x07, 0x02, 0x00, 0x01, 0x02, 0x05},
         [](KQCommBuffer& b) {
             // The target takes its typed flag from the flag byte that follows the 16-bit length.
             // That length counts the inner bytes only: 02 00 covers the inner 02 05 and leaves
             // out the flag.
             KQCommBuffer n;
             std::uint8_t v = 0;
             return b.Decode(&n) && n.HasTypeInformation() && n.Decode(&v) && v == 5;
         }},
        {"compact 1.0", [](KQCommBuffer& b) { return b.Encode(1.0f); }, {0x0A, 0x01, 0x80, 0x01},
         [](KQCommBuffer& b) { float v = 0; return b.Decode(&v) && v == 1.0f; }},
        {"compact -1.0", [](KQCommBuffer& b) { return b.Encode(-1.0f); }, {0x0A, 0xFF, 0x7F, 0x01},
         [](KQCommBuffer& b) { float v = 0; return b.Decode(&v) && v == -1.0f; }},
        {"compact 0.0", [](KQCommBuffer& b) { return b.Encode(0.0f); }, {0x0A, 0x00, 0x00},
         [](KQCommBuffer& b) { float v = 5; return b.Decode(&v) && v == 0.0f; }},
        {"ranged 0.5", [](KQCommBuffer& b) { return b.Encode(0.5f, 0, 1); }, {0x0B, 0xFF, 0x7F},
         [](KQCommBuffer& b) { float v = 0; return b.Decode(&v, 0, 1) && std::fabs(v - 0.5f) < 1e-4f; }},
    };
}

// Encodes each item into a fresh buffer, compares the bytes and reads them back, then repeats the
// read with the tag removed. DecodeComplete() after one decode shows that the item was consumed to
// its last byte.
TEST(CommBuffer, WorkedBytesOfEveryItemTypedAndUntyped) {
    for (const EncodeCase& c : WorkedItems()) {
        SCOPED_TRACE(c.name);
        KQCommBuffer typed;
        ASSERT_TRUE(c.encode(typed));
        EXPECT_EQ(Used(typed), c.typed);
        EXPECT_TRUE(c.decode(typed));
        EXPECT_TRUE(typed.DecodeComplete());
        EXPECT_FALSE(typed.DecodeFailed());

        // The same bytes without the tag read through an untyped buffer.
        Bytes untaggedBytes(c.typed.begin() + 1, c.typed.end());
        if (c.typed[0] == kTypeCommBuffer) untaggedBytes = {0x02, 0x00, 0x01, 0x02, 0x05};
        KQCommBuffer untyped;
        untyped.Set(untaggedBytes.data(), static_cast<std::uint16_t>(untaggedBytes.size()), false);
        EXPECT_FALSE(untyped.HasTypeInformation());
        EXPECT_TRUE(c.decode(untyped));
        EXPECT_TRUE(untyped.DecodeComplete());
    }

    // The first item takes one block, the rest of which holds the free byte.
    KQCommBuffer buffer;
    ASSERT_TRUE(buffer.Encode(std::uint16_t{0x1234}));
    EXPECT_EQ(buffer.BufferSize(), 32u);
    // The item takes a tag and two value bytes, so filler starts at index 3 and runs to the end of
    // the 32-byte block.
    for (int i = 3; i < 32; ++i) EXPECT_EQ(buffer.Data()[i], 0xCA) << i;
}

// Each refused encode must return false and leave the earlier bytes exactly as they were. Where an
// assertion text is given, it pins down which check refused the item, because an item can break
// more than one rule here.
TEST(CommBuffer, RefusedItemsAppendNothing) {
    // One character above the limit. With its two length bytes a string of 65,534 comes to 65,536,
    // one more than a 16-bit size can hold.
    const std::string tooLong(KQCommBuffer::kMaxStringLength + 1, 'x');
    const std::vector<std::uint8_t> big(60000, 1);
    struct Refusal {
        const char* name;
        std::function<bool(KQCommBuffer&)> encode;
        const char* assertion;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The ranged form divides 65535 by the width of the range in whole numbers, so a width of
    // 70000 gives a precision of 0 and is refused. The largest float is just under 2^128; as a
    // fraction between 0.5 and 1 it needs exponent 128, one above what a signed byte holds.
    // Entries with a null assertion are checked only for the refusal and the unchanged bytes.
    const Refusal refusals[] = {
        {"ranged [0, 0]", [](KQCommBuffer& b) { return b.Encode(0.0f, 0, 0); }, "rangeMaximum > rangeMinimum"},
        {"ranged 1.5 in [0, 1]", [](KQCommBuffer& b) { return b.Encode(1.5f, 0, 1); },
         "(datum >= (Float32) rangeMinimum) && (datum <= (Float32) rangeMaximum)"},
        {"ranged [0, 70000]", [](KQCommBuffer& b) { return b.Encode(5.0f, 0, 70000); }, "precision > 0"},
        {"ranged NaN", [&](KQCommBuffer& b) { return b.Encode(nan, 0, 1); },
         "(datum >= (Float32) rangeMinimum) && (datum <= (Float32) rangeMaximum)"},
        {"string of 65,534", [&](KQCommBuffer& b) { return b.Encode(tooLong.c_str()); },
         "( (UInt32) stringLength + (UInt32) kStringSize) <= USHRT_MAX"},
        {"null block with a length", [](KQCommBuffer& b) { return b.Encode(static_cast<const void*>(nullptr), 4); },
         "datum != NULL"},
        {"compact NaN", [&](KQCommBuffer& b) { return b.Encode(nan); }, nullptr},
        {"compact infinity", [&](KQCommBuffer& b) { return b.Encode(-inf); }, nullptr},
        {"compact largest float", [](KQCommBuffer& b) { return b.Encode(std::numeric_limits<float>::max()); },
         "(exponent >= SCHAR_MIN) && (exponent <= SCHAR_MAX)"},
        {"past 65,535 bytes", [&](KQCommBuffer& b) { return b.Encode(big.data(), 6000); }, "!encodingViolation"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        AssertRecorder asserts;
        KQCommBuffer buffer;
        // Fills the buffer to 60,003 bytes, and the next item makes it 60,005. The last refusal
        // then adds 6,003 bytes, which would reach 66,008 and pass the 65,535 limit, although a
        // block of 6,000 is fine by itself.
        ASSERT_TRUE(buffer.Encode(big.data(), 60000));
        ASSERT_TRUE(buffer.Encode(std::uint8_t{9}));
        const Bytes before = Used(buffer);
        EXPECT_FALSE(r.encode(buffer));
        EXPECT_EQ(Used(buffer), before);
        if (r.assertion) {
            EXPECT_TRUE(asserts.Fired(r.assertion));
        }
    }
}

// A type mismatch consumes the tag and marks the buffer failed. From then on every read and skip
// tried here is refused until ResetDecode(), which also returns the position to the start.
TEST(CommBuffer, AFailedDecodeStaysFailedUntilResetAndWritesNoResult) {
    KQCommBuffer buffer;
    ASSERT_TRUE(buffer.Encode(std::int16_t{7}) && buffer.Encode(std::uint8_t{1}));
    AssertRecorder asserts;
    // The starting value is a marker: if the failed decode wrote anything to its result, the
    // comparison below would show it.
    std::uint16_t wrong = 0xEEEE;
    EXPECT_FALSE(buffer.Decode(&wrong));
    EXPECT_TRUE(asserts.None()) << "bytes of a peer are refused with a line, not an assertion";
    EXPECT_EQ(wrong, 0xEEEE);
    EXPECT_EQ(buffer.DecodePosition(), 1u) << "the tag stays consumed";
    EXPECT_TRUE(buffer.DecodeFailed());
    // A failed buffer also reports itself complete, so a loop that reads until DecodeComplete()
    // ends on bad input. Such a loop has to ask DecodeFailed() to tell the two endings apart.
    EXPECT_TRUE(buffer.DecodeComplete());
    std::int16_t right = 0;
    EXPECT_FALSE(buffer.Decode(&right)) << "failed until ResetDecode";
    EXPECT_FALSE(buffer.Skip(kTypeInt16));
    buffer.ResetDecode();
    EXPECT_TRUE(buffer.Decode(&right));
    EXPECT_EQ(right, 7);

    // Items cut short, a block beyond the caller's room, and an unknown tag.
    struct Cut {
        const char* name;
        Bytes bytes;
        std::function<bool(KQCommBuffer&)> decode;
    };
    // Most entries promise more than they hold: the first string claims 5 characters and has 1,
    // and the nested item ends before its flag byte. The compact entry has a nonzero mantissa, so
    // a missing exponent is an error there, unlike for 0.0. The block of 3 is whole, so only the
    // room of 2 can refuse it.
    const Cut cuts[] = {
        {"UInt32 of 3 bytes", {0x06, 1, 2, 3}, [](KQCommBuffer& b) { std::uint32_t v; return b.Decode(&v); }},
        {"string longer than the bytes", {0x08, 0x05, 0x00, 'a'}, [](KQCommBuffer& b) { KQString v; return b.Decode(&v); }},
        {"string without its length", {0x08, 0x05}, [](KQCommBuffer& b) { return b.Skip(kTypeString); }},
        {"nested header cut", {0x07, 0x01, 0x00}, [](KQCommBuffer& b) { KQCommBuffer n; return b.Decode(&n); }},
        {"compact without exponent", {0x0A, 0x01, 0x80}, [](KQCommBuffer& b) { float v; return b.Decode(&v); }},
        {"block above its maximum", {0x09, 0x03, 0x00, 1, 2, 3},
         [](KQCommBuffer& b) { std::uint8_t d[2]; std::uint16_t n; return b.Decode(d, 2, &n); }},
        {"skip of a tag above 11", {12, 0}, [](KQCommBuffer& b) { return b.Skip(static_cast<KQCommBufferDataType>(12)); }},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.name);
        KQCommBuffer cut;
        cut.Set(c.bytes.data(), static_cast<std::uint16_t>(c.bytes.size()), true);
        EXPECT_FALSE(c.decode(cut));
        EXPECT_TRUE(cut.DecodeFailed());
    }

    // Every item type is passed over by its size.
    KQCommBuffer items;
    for (const EncodeCase& c : WorkedItems()) ASSERT_TRUE(c.encode(items));
    // Skips the items in the order they were encoded, since each call must name the tag that comes
    // next. One size worked out wrongly would put every later tag out of step. The compact 0.0 is
    // the delicate case, as its item is a byte shorter than other compact floats.
    for (const EncodeCase& c : WorkedItems()) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(items.Skip(static_cast<KQCommBufferDataType>(c.typed[0])));
    }
    EXPECT_TRUE(items.DecodeComplete());
    EXPECT_FALSE(items.DecodeFailed());
}

// An untyped buffer can be read by a caller who knows the layout but refuses Encode, as a tagged
// item would not fit among untagged bytes. The typed flag travels with a nested item, so the
// receiver reads it the same way as the sender.
TEST(CommBuffer, UntypedBytesAreReadOnlyAndNestedItemsCarryTheirFlag) {
    const std::uint8_t raw[3] = {0x34, 0x12, 0x01};
    KQCommBuffer untyped;
    untyped.Set(raw, 3, false);
    std::uint16_t value = 0;
    bool flag = false;
    EXPECT_TRUE(untyped.Decode(&value) && untyped.Decode(&flag));
    EXPECT_EQ(value, 0x1234);
    EXPECT_TRUE(flag);
    {
        AssertRecorder asserts;
        EXPECT_FALSE(untyped.Encode(std::uint8_t{1}));
        EXPECT_TRUE(asserts.Fired("HasTypeInformation()"));
    }
    EXPECT_EQ(untyped.DataSize(), 3u);

    // An untyped buffer nests with its flag, and an empty nested item clears the target.
    KQCommBuffer outer;
    KQCommBuffer empty;
    ASSERT_TRUE(outer.Encode(untyped) && outer.Encode(empty));
    // The same target is decoded into twice. The second decode must replace both the three bytes
    // and the untyped flag left by the first one.
    KQCommBuffer target;
    ASSERT_TRUE(outer.Decode(&target));
    EXPECT_FALSE(target.HasTypeInformation());
    EXPECT_EQ(Used(target), Bytes(raw, raw + 3));
    ASSERT_TRUE(outer.Decode(&target));
    EXPECT_EQ(target.DataSize(), 0u);
    EXPECT_TRUE(target.HasTypeInformation());

    // A buffer nested into itself carries its bytes from before.
    KQCommBuffer self;
    // The buffer is source and destination at once. The nested length is 2, the size before this
    // call, so the new tag and header must not be counted or copied as part of the content.
    ASSERT_TRUE(self.Encode(std::uint8_t{4}) && self.Encode(self));
    EXPECT_EQ(Used(self), (Bytes{0x02, 0x04, 0x07, 0x02, 0x00, 0x01, 0x02, 0x04}));
}

// Copying a buffer raises the reference count of its record instead of copying bytes. The first
// write through a sharer gives that sharer its own record, so the other one keeps its bytes and
// its count falls back to 1.
TEST(CommBuffer, CopiesShareTheRecordAndWritesCopyIt) {
    KQCommBuffer original;
    ASSERT_TRUE(original.Encode(std::uint32_t{1}));
    KQCommBuffer copy(original);
    EXPECT_EQ(copy.Record(), original.Record());
    EXPECT_EQ(original.Record()->GetReferenceCount(), 2u);
    ASSERT_TRUE(copy.Encode(std::uint8_t{2}));
    EXPECT_NE(copy.Record(), original.Record());
    EXPECT_EQ(Used(original), (Bytes{0x06, 1, 0, 0, 0}));
    EXPECT_EQ(Used(copy), (Bytes{0x06, 1, 0, 0, 0, 0x02, 2}));
    EXPECT_EQ(original.Record()->GetReferenceCount(), 1u);

    // Position and failed flag are each buffer's own, and come along with a copy.
    std::uint32_t value = 0;
    ASSERT_TRUE(copy.Decode(&value));
    KQCommBuffer reader = copy;
    EXPECT_EQ(reader.DecodePosition(), copy.DecodePosition());
    // Self-assignment must not release the record before taking it again, or the bytes would be
    // lost.
    reader = reader;
    EXPECT_EQ(reader.DataSize(), copy.DataSize());

    // Past 254 sharers a copy takes its own bytes instead.
    std::vector<std::unique_ptr<KQCommBuffer>> shares;
    while (original.Record()->GetReferenceCount() < 254) shares.push_back(std::make_unique<KQCommBuffer>(original));
    // The original and its 253 copies make 254 references, the most a record takes. This further
    // copy therefore gets a new record with equal bytes, and the count stays at 254.
    KQCommBuffer own(original);
    EXPECT_NE(own.Record(), original.Record());
    EXPECT_EQ(Used(own), Used(original));
    EXPECT_EQ(original.Record()->GetReferenceCount(), 254u);
}

// Needs a pool with no records held elsewhere, because every buffer in the first loop has to
// obtain its own. Once the pool is full, a new record is refused, while sharing an existing one
// still works.
TEST(CommBuffer, TheFullPoolRefusesTheFirstEncodeAndEmptiesACopy) {
    std::vector<std::unique_ptr<KQCommBuffer>> live;
    for (int i = 0; i < kCommBufferPoolBuffers; ++i) {
        live.push_back(std::make_unique<KQCommBuffer>());
        ASSERT_TRUE(live.back()->Encode(std::uint8_t{1})) << i;
    }
    KQCommBuffer extra;
    EXPECT_FALSE(extra.Encode(std::uint8_t{1}));
    EXPECT_EQ(extra.DataSize(), 0u);
    const std::uint8_t bytes[2] = {2, 3};
    extra.Set(bytes, 2, true);
    EXPECT_EQ(extra.DataSize(), 0u) << "Set leaves the buffer empty";

    // A copy that can neither share nor copy is empty and failed.
    while (live[0]->Record()->GetReferenceCount() < 254) live.push_back(std::make_unique<KQCommBuffer>(*live[0]));
    KQCommBuffer copy(*live[0]);
    EXPECT_EQ(copy.DataSize(), 0u);
    EXPECT_TRUE(copy.DecodeFailed());
    std::uint8_t value = 0;
    EXPECT_FALSE(copy.Decode(&value));
}

// Growth adds the size of the new item to the current capacity, not to the bytes in use, and
// rounds up to whole 32-byte blocks. One byte beyond the data always has to remain spare.
TEST(CommBuffer, CapacityGrowsByTheItemInWholeBlocks) {
    const std::uint8_t data[64] = {};
    KQCommBuffer buffer;
    ASSERT_TRUE(buffer.Encode(data, 40));  // 43 bytes: two blocks
    EXPECT_EQ(buffer.BufferSize(), 64u);
    ASSERT_TRUE(buffer.Encode(data, 18));  // 21 bytes fit the 21 left, but not with the spare byte
    EXPECT_EQ(buffer.DataSize(), 64u);
    EXPECT_EQ(buffer.BufferSize(), 96u);  // 64 + 21, to the next block
    for (int i = 64; i < 96; ++i) EXPECT_EQ(buffer.Data()[i], 0xCA) << i;

    // Blocks after the record taken by another buffer: the record moves with its bytes and
    // gives its old blocks back; the other buffer's bytes stay as they were.
    KQCommBuffer first;
    KQCommBuffer second;
    ASSERT_TRUE(first.Encode(std::uint32_t{0xA1B2C3D4}));
    ASSERT_TRUE(second.Encode(std::uint16_t{0x5566}));
    const std::uint16_t firstBlock = first.Record()->GetStartBlock();
    // The case needs the second record directly behind the first. Without that neighbour the first
    // record might grow in place and the move would go untested.
    ASSERT_EQ(second.Record()->GetStartBlock(), firstBlock + 1);
    const std::uint32_t freeBefore = gCommBufferPool.FreeBlockCount();
    ASSERT_TRUE(first.Encode(data, 40));
    EXPECT_NE(first.Record()->GetStartBlock(), firstBlock);
    // The capacity of 32 plus an item of 43 is 75, which rounds up to 96, even though the 48 bytes
    // in use would fit into two blocks.
    EXPECT_EQ(first.BufferSize(), 96u);
    // The moved record takes three blocks and returns its old one, a net loss of two.
    EXPECT_EQ(gCommBufferPool.FreeBlockCount(), freeBefore - 2);
    EXPECT_FALSE(gCommBufferPool.IsBlockUsed(firstBlock));
    std::uint32_t word = 0;
    // Starts with a 1 so that the zero checked below must have come from the decoded block.
    std::uint8_t block[40] = {1};
    std::uint16_t length = 0;
    EXPECT_TRUE(first.Decode(&word) && word == 0xA1B2C3D4u);
    EXPECT_TRUE(first.Decode(block, sizeof(block), &length) && length == 40 && block[0] == 0);
    std::uint16_t half = 0;
    EXPECT_TRUE(second.Decode(&half) && half == 0x5566);
}

// Checks how much precision each float form loses, and that decoding is exact to the bit for every
// mantissa that carries an exponent.
TEST(CommBuffer, FloatsComeBackWithinTheirSteps) {
    struct Compact {
        float in;
        float out;
        std::size_t size;
    };
    // For 0.75 the stored part is -0.25 * 65534 = -16383.5; mantissa -16383 restores about
    // 0.750008. The value 1e-40 would need exponent -132, below the range of a signed byte, and is
    // stored as zero in 3 bytes, while a too large value is refused. 2^-126 needs only -125 and
    // keeps its exponent.
    const Compact compacts[] = {
        {1.0f, 1.0f, 4},       {0.75f, 0.750008f, 4}, {1e-40f, 0.0f, 3}, {-1e-40f, 0.0f, 3},
        {-123.5f, -123.5f, 4}, {1e30f, 1e30f, 4},     {std::ldexp(1.0f, -126), std::ldexp(1.0f, -126), 4},
    };
    for (const Compact& c : compacts) {
        SCOPED_TRACE(c.in);
        KQCommBuffer buffer;
        ASSERT_TRUE(buffer.Encode(c.in));
        EXPECT_EQ(buffer.DataSize(), c.size);
        float out = 99.0f;
        ASSERT_TRUE(buffer.Decode(&out));
        // The tolerance is relative to the expected value, so where zero is expected it is zero
        // too and the result must match exactly.
        EXPECT_NEAR(out, c.out, std::fabs(c.out) * 2e-5f);
        if (c.size == 4) {
            EXPECT_NE(out, 0.0f);
        }
    }

    // Every mantissa a peer can send restores the float of the division by 65,534 done in
    // double, to the bit.
    int differing = 0;
    // The counter is wider than the 16-bit mantissa so that it can step past 32767 and end the
    // loop. Zero is left out because it has no exponent byte. Exponent 3 multiplies by 8: mantissa
    // -32767 gives -0.5, then 0.5, then 4.0.
    for (std::int32_t mantissa = -32768; mantissa <= 32767; ++mantissa) {
        if (mantissa == 0) continue;
        const std::uint8_t bytes[4] = {0x0A, static_cast<std::uint8_t>(mantissa & 0xFF),
                                       static_cast<std::uint8_t>((mantissa >> 8) & 0xFF), 3};
        KQCommBuffer buffer;
        buffer.Set(bytes, sizeof(bytes), true);
        float out = 0.0f;
        ASSERT_TRUE(buffer.Decode(&out));
        const float f = static_cast<float>(mantissa / 65534.0);
        const float expected = static_cast<float>((f < 0.0f ? f + 1.0f : f - 1.0f) * 8.0f);
        // Compares bits, not values, so even a difference in the last place counts. Counting the
        // misses gives one result at the end instead of up to 65,535 separate failures.
        if (std::memcmp(&out, &expected, sizeof(out)) != 0) ++differing;
    }
    EXPECT_EQ(differing, 0);

    struct Ranged {
        float in;
        std::int32_t low;
        std::int32_t high;
        float step;
    };
    // For [-180, 180] the precision is 65535 / 360 = 182 in whole numbers, hence the step of
    // 1/182. The value 42.42 becomes 222.42 * 182 = 40480.44, is cut to 40480 and returns as about
    // 42.4176, slightly below the input.
    const Ranged ranged[] = {
        {0.0f, 0, 1, 1.0f / 65535}, {1.0f, 0, 1, 1.0f / 65535}, {0.3f, 0, 1, 1.0f / 65535},
        {-180.0f, -180, 180, 1.0f / 182}, {179.99f, -180, 180, 1.0f / 182}, {42.42f, -180, 180, 1.0f / 182},
    };
    for (const Ranged& r : ranged) {
        SCOPED_TRACE(r.in);
        KQCommBuffer buffer;
        ASSERT_TRUE(buffer.Encode(r.in, r.low, r.high));
        float out = 99.0f;
        ASSERT_TRUE(buffer.Decode(&out, r.low, r.high));
        EXPECT_LE(out, r.in + 1e-4f);  // truncated toward the minimum
        EXPECT_GT(out, r.in - r.step - 1e-4f);
    }

    // Decoding with bounds it cannot carry fails and keeps the value.
    KQCommBuffer buffer;
    ASSERT_TRUE(buffer.Encode(0.5f, 0, 1));
    AssertRecorder asserts;
    float out = 7.0f;
    // The bounds are not stored in the item, so the reader has to supply the ones used for
    // writing. A width of 70000 leaves a precision of 0, and the decode must fail before it
    // touches the result.
    EXPECT_FALSE(buffer.Decode(&out, 0, 70000));
    EXPECT_EQ(out, 7.0f);
}

// The text for an unused buffer ends at EMPTY. For one in use it gives bytes used and capacity,
// here a tag and two value bytes out of one block, and the failure mark appears after the position
// where decoding stopped.
TEST(CommBuffer, TextLineNamesSizesPositionAndFailure) {
    KQCommBuffer buffer;
    std::ostringstream empty;
    empty << buffer;
    EXPECT_EQ(empty.str(), "KQCommBuffer@" + std::to_string(reinterpret_cast<std::uintptr_t>(&buffer)) + " (EMPTY)");

    ASSERT_TRUE(buffer.Encode(std::uint16_t{5}));
    AssertRecorder asserts;
    std::uint8_t wrong = 0;
    // Reading a UInt16 item as UInt8 fails on purpose after consuming the tag, which gives the
    // position 1 and the failure mark looked for below.
    buffer.Decode(&wrong);
    std::ostringstream line;
    line << buffer;
    const std::string text = line.str();
    EXPECT_NE(text.find(" (With Type Data) 3 of 32 used. Buffer Data Block Address "), std::string::npos) << text;
    EXPECT_NE(text.find(" Decode Position 1 [DECODE FAILED]"), std::string::npos) << text;
}

}  // namespace
