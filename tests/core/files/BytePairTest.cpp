/*
 * Hand-made pair tables and packed bytes go through the decoder to fix the format, then broken
 * ones to check that it refuses them. Each block holds a pair table, a two-byte length and the
 * packed codes, and a code stands for itself or for two further codes. A shared helper decodes
 * into a guarded buffer, so every case also checks the output limit. The last test sends larger
 * inputs through the encoder and back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "GlobWriter.h"
#include "core/files/KQBytePair.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A pair table in which every code stays a literal: skip 0-127, give 128, skip the rest.
const Bytes kLiteralTable = {255, 128, 254};

Bytes Block(const Bytes& table, const Bytes& packed) {
    Bytes block = table;
    // The length is stored high byte first in two bytes, so one block can hold at most 65535
    // packed bytes.
    block.push_back(static_cast<std::uint8_t>(packed.size() >> 8));
    block.push_back(static_cast<std::uint8_t>(packed.size()));
    block.insert(block.end(), packed.begin(), packed.end());
    return block;
}

struct Decoded {
    bool ok;
    Bytes out;
};

Decoded Decode(const Bytes& packed, std::uint32_t capacity = 4096) {
    Bytes out(capacity + 1, 0xEE);  // one guard byte past the capacity
    // The start value is larger than any capacity used here, so the check below fails if the
    // decoder returns without setting the length, even when it refuses the input.
    std::uint32_t length = 0xFFFFFFFF;
    const bool ok = KQBytePairDecode(packed.data(), static_cast<std::uint32_t>(packed.size()), out.data(), capacity, &length);
    EXPECT_LE(length, capacity);
    EXPECT_EQ(out[capacity], 0xEE) << "wrote past the output capacity";
    out.resize(length);
    return {ok, out};
}

TEST(BytePair, DecodesTheTableForms) {
    // A count up to 127 is followed by count + 1 codes. A larger count skips count - 127 codes and
    // then gives one code, unless code 256 has been reached. A code equal to its own number is a
    // literal and has no right byte.
    Bytes twoRuns = {127};
    for (int c = 0; c < 128; ++c) twoRuns.push_back(static_cast<std::uint8_t>(c));
    twoRuns.push_back(127);
    for (int c = 128; c < 256; ++c) twoRuns.push_back(static_cast<std::uint8_t>(c));

    // 258 is stored as the bytes 1 and 2. Read in the wrong order they would mean 513, so this
    // length shows the byte order where a short one hides it.
    Bytes long258(258);
    for (std::size_t i = 0; i < long258.size(); ++i) long258[i] = static_cast<std::uint8_t>('a' + i % 26);

    struct Case {
        const char* what;
        Bytes packed;
        Bytes expected;
    } cases[] = {
        // Count 255 skips codes 0-127, then code 128 = (65, 66); 254 skips the rest.
        {"skip then one code", Block({255, 65, 66, 254}, {128}), {65, 66}},
        {"two runs of 128 literals", Block(twoRuns, {'x', 'y', 'z'}), {'x', 'y', 'z'}},
        {"big-endian packed length", Block(kLiteralTable, long258), long258},
        // Code 200 = (65, 201), code 201 = (66, 67): the left part expands first.
        {"nested pairs", Block({255, 128, 198, 65, 201, 0, 66, 67, 181}, {200}), {65, 66, 67}},
        {"two blocks", [] {
             // Each block brings its own table: code 128 expands to 65, 66 in the first block and
             // is a plain byte in the second.
             Bytes b = Block({255, 65, 66, 254}, {128, 'z'});
             Bytes second = Block(kLiteralTable, {128});
             b.insert(b.end(), second.begin(), second.end());
             return b;
         }(),
         {65, 66, 'z', 128}},
        {"empty input", {}, {}},
    };
    for (const Case& c : cases) {
        Decoded d = Decode(c.packed);
        EXPECT_TRUE(d.ok) << c.what;
        EXPECT_EQ(d.out, c.expected) << c.what;
    }
}

TEST(BytePair, RefusesMalformedInput) {
    // Codes 0-2 in one run: 0 literal, 1 = (2, 0), 2 = (1, 0); then skip 128, give
    // code 131 as a literal, skip the rest. Codes 1 and 2 expand into each other.
    const Bytes cycle = {2, 0, 2, 0, 1, 0, 255, 131, 251};
    struct Case {
        const char* what;
        Bytes packed;
        // Most cases leave ample room, so that the input alone is at fault. The last two set 3
        // because four literals, or two pairs, need 4 bytes.
        std::uint32_t capacity;
    } cases[] = {
        {"skip past code 255", {255, 128, 255}, 4096},
        {"run past code 255", {255, 128, 127, /* 128 codes from 129 */ 1, 2, 3}, 4096},
        {"table cut short", {127, 0, 1, 2}, 4096},
        {"right byte missing", {255, 65}, 4096},
        {"packed length missing", {255, 128, 254, 0}, 4096},
        {"packed length past the input", {255, 128, 254, 0, 5, 'a', 'b'}, 4096},
        {"pairs deeper than the stack", Block(cycle, {1}), 4096},
        {"output past its capacity", Block(kLiteralTable, {'a', 'b', 'c', 'd'}), 3},
        {"pair output past its capacity", Block({255, 65, 66, 254}, {128, 128}), 3},
    };
    for (const Case& c : cases) {
        // The cycle's table is well formed and ends exactly at code 256, so only expansion can
        // refuse it: 1 gives 2, 0, then 1, 0, 0, and the pending codes pile up without a byte of
        // output. Decode checks its guard byte for these refused inputs as well.
        Decoded d = Decode(c.packed, c.capacity);
        EXPECT_FALSE(d.ok) << c.what;
    }
}

TEST(BytePair, RoundTripsThroughTheEncoder) {
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string text;
    while (text.size() < 30000) text += "the squad moves to the ridge; the squad holds the ridge. ";
    Bytes everyByte(40000);
    for (auto& b : everyByte) b = static_cast<std::uint8_t>(random());
    Bytes skewed(20000);
    // Picking from "aab" makes a about twice as frequent as b, which gives the encoder many
    // repeated pairs. The random bytes above give it hardly any.
    for (auto& b : skewed) b = static_cast<std::uint8_t>("aab"[random() % 3]);
    const Bytes inputs[] = {Bytes(text.begin(), text.end()), everyByte, skewed, Bytes(1, 'q'), Bytes(9000, 0)};
    for (const Bytes& input : inputs) {
        Bytes packed = globpack::BytePairEncode(input.data(), input.size());
        // The capacity is exactly the input size, so a decoder that writes even one byte too many
        // fails here.
        Decoded d = Decode(packed, static_cast<std::uint32_t>(input.size()));
        EXPECT_TRUE(d.ok) << input.size();
        EXPECT_EQ(d.out, input);
    }
    const Bytes& repetitive = inputs[0];
    // A correct round trip alone would also pass if nothing were packed, so the repeated sentences
    // must shrink to less than half.
    EXPECT_LT(globpack::BytePairEncode(repetitive.data(), repetitive.size()).size(), repetitive.size() / 2);
}

}  // namespace
