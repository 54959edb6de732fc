/*
 * Builds small binary inputs by hand in a string, reads them back through a string stream and
 * checks what the token reader makes of them. A read that does not fit puts the reader in a failed
 * state that lasts: a line naming the file goes to channel 0 and later reads answer zero. The last
 * test leaves the reader aside and checks that a physics chunk trades its contents with the lists
 * and meshes it is given.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "assets/model/KQTokenReader.h"
#include "render/resources/KQPhysicsChunk.h"
#include "support/TestDrives.h"

namespace {

// Appends the value's bytes as they lie in memory, so the type argument fixes the width and the
// host the byte order.
template <typename T>
void Put(std::string& out, T value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The length goes first and no terminator follows: "stone.kqb" takes 4 + 9 = 13 bytes.
void PutString(std::string& out, const std::string& text) {
    Put(out, static_cast<std::uint32_t>(text.size()));
    out += text;
}

TEST(TokenReaderTest, ChunkHeadersReadSizeTypeVersionName) {
    std::string bytes;
    Put<std::uint32_t>(bytes, 4);
    Put<std::uint32_t>(bytes, 38);
    Put<std::uint32_t>(bytes, 9);
    PutString(bytes, "stone.kqb");
    // Stands right behind the 25-byte header, so reading it back shows that the header consumed
    // exactly its own bytes. It is also the 4-byte body the header's size announces.
    Put<std::uint32_t>(bytes, 0xABCD);
    std::istringstream in(bytes);
    KQTokenReader reader(in, "header.qob");
    KQChunkHeader header;
    ASSERT_TRUE(reader.ChunkHeader(header));
    EXPECT_EQ(header.size, 4u);
    EXPECT_EQ(header.type, 38u);
    EXPECT_EQ(header.version, 9u);
    EXPECT_EQ(header.name, "stone.kqb");
    EXPECT_EQ(reader.U32(), 0xABCDu);
    EXPECT_TRUE(reader.Ok());
}

TEST(TokenReaderTest, WhatDoesNotFitFailsOnceWithTheFileName) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* line;
    };
    std::string longString;
    // All 65535 characters are really there, so the refusal comes from the length itself and not
    // from the end of the data.
    Put<std::uint32_t>(longString, 65535);
    longString += std::string(65535, 'a');
    std::string shortString;
    PutString(shortString, "abc");
    // The prefix still says 3 while two characters are left.
    shortString.pop_back();
    std::string bigChunk;
    Put<std::uint32_t>(bigChunk, 1000);
    Put<std::uint32_t>(bigChunk, 7);
    Put<std::uint32_t>(bigChunk, 1);
    PutString(bigChunk, "");
    const Case cases[] = {
        {"a string of 65535 characters", longString, "bad.qob - text length 65535 out of range"},
        {"a string past the end", shortString, "bad.qob - text length 3 out of range"},
        {"a chunk body past the end", bigChunk, "bad.qob - chunk body longer than the file; bytes 1000"},
    };
    for (const Case& c : cases) {
        tavrin::test::ChannelCapture channel0(0);
        std::istringstream in(c.bytes);
        KQTokenReader reader(in, "bad.qob");
        KQChunkHeader header;
        // The chunk case is recognised by its bytes; a further chunk case would have to be let in
        // here too.
        if (c.bytes == bigChunk) {
            EXPECT_FALSE(reader.ChunkHeader(header)) << c.what;
        } else {
            EXPECT_EQ(reader.String(), "") << c.what;
        }
        EXPECT_FALSE(reader.Ok());
        EXPECT_EQ(reader.U32(), 0u) << "every later read answers zero";
        EXPECT_NE(channel0.Text().find(c.line), std::string::npos) << c.what << ": " << channel0.Text();
    }
    // A count is held to the bytes its records need.
    std::string counts;
    Put<std::int32_t>(counts, -3);
    Put<std::uint32_t>(counts, 5);
    Put<std::uint32_t>(counts, 0);
    std::istringstream in(counts);
    KQTokenReader reader(in, "counts.qob");
    EXPECT_EQ(reader.CountLong(12, 0xFFFF, "boxes"), 0u) << "below 1 reads none";
    EXPECT_TRUE(reader.Ok());
    tavrin::test::ChannelCapture channel0(0);
    EXPECT_EQ(reader.CountU32(4, 0xFFFF, "index count"), 0u) << "5 records of 4 bytes in 4 bytes";
    EXPECT_FALSE(reader.Ok());
}

TEST(PhysicsChunkTest, SetExchangesListsAndMeshes) {
    KQPhysicsChunk chunk(0);
    ASSERT_TRUE(chunk.SetNumBoxes(1));
    chunk.SetBox(0, KQBoundbox(KQVector3(0, 0, 0), KQVector3(1, 1, 1)));
    KQArray16<KQBoundbox> boxes(2, 2);
    KQArray16<KQBoundingSphere> spheres(1, 1);
    // Goes in as the second cylinder pointer with the first one null, hence none at index 0 and
    // one at index 1 below.
    const KQBoundingSphere cylinder(KQVector3(1, 2, 3), 0.5f);
    KQCollisionChunk high;
    high.GetVertexArray().resize(3);
    high.SetFlag(true);
    chunk.Set(boxes, spheres, nullptr, &cylinder, nullptr, &high, nullptr);
    EXPECT_EQ(chunk.GetNumBoxes(), 2u);
    EXPECT_EQ(boxes.Size(), 1u) << "the chunk's previous boxes come back";
    EXPECT_EQ(chunk.GetNumSpheres(), 1u);
    EXPECT_EQ(chunk.GetNumCylinders(0), 0u);
    EXPECT_EQ(chunk.GetNumCylinders(1), 1u);
    EXPECT_FLOAT_EQ(chunk.GetCylinder(1, 0).GetRadius(), 0.5f);
    EXPECT_EQ(chunk.GetCollisionChunk().GetNumVertices(), 3u);
    EXPECT_TRUE(chunk.GetCollisionChunk().GetFlag());
    EXPECT_EQ(high.GetNumVertices(), 0u);
    EXPECT_GE(chunk.GetMemorySize(), sizeof(KQPhysicsChunk) + 2 * sizeof(KQBoundbox) + 3 * sizeof(KQVector3));
}

}  // namespace
