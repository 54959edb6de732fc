// The compiled script: its stored text, the loader's string table and blocks, the refusals of a
// compiled form that does not fit, and the texts sent for script string ids.
#include <sstream>

#include "core/object/KQPrimitives.h"
#include "data/script/ScriptData.h"
#include "frame/messages/KQGameMessage.h"
#include "script/ScriptFixture.h"

namespace script_test {
namespace {

// Follows a compiled script from its stored letters to loaded blocks and texts. The letters decode
// to bytes, a head carries a check value over the rest, and the loader then reads the string table
// and after it the blocks. ScriptBytes builds such forms in memory; the refusal tests spoil one
// thing at a time and expect a false result, a log line and just the blocks read before the fault.
// The last test turns string ids into the payloads of a message.
TEST(CompiledText, DecodesTwoLettersAByteLowNibbleFirst) {
    struct Case {
        const char* text;
        std::vector<std::uint8_t> bytes;
    };
    // The letters A to P stand for 0 to 15. In BA the first letter gives the low nibble 1 and the
    // second the high nibble 0, so the byte is 0x01; AB gives 0x10.
    const Case cases[] = {
        {"BA", {0x01}},
        {"AB", {0x10}},
        {"PPAB", {0xFF, 0x10}},
        {"BAC", {0x01}},  // an odd last letter is ignored
        {"", {}},
    };
    for (const Case& c : cases) {
        KQArray<std::uint8_t> bytes;
        ASSERT_TRUE(VokScriptMgr::DecodeCompiledText(c.text, bytes)) << c.text;
        ASSERT_EQ(bytes.Size(), c.bytes.size()) << c.text;
        for (std::uint32_t i = 0; i < bytes.Size(); ++i) EXPECT_EQ(bytes[i], c.bytes[i]) << c.text;
    }
    // A text of exactly the maximum length is already refused, so the limit itself is not an
    // allowed length.
    const std::string tooLong(kMaxCompiledScriptLength, 'A');
    KQArray<std::uint8_t> bytes;
    EXPECT_FALSE(VokScriptMgr::DecodeCompiledText(tooLong.c_str(), bytes));
    EXPECT_FALSE(VokScriptMgr::DecodeCompiledText(nullptr, bytes));
}

TEST_F(ScriptTest, AnEmptyCompiledTextFailsCleanly) {
    EXPECT_FALSE(scripts_->LoadCompiledScript(""));
    EXPECT_NE(log_.Text().find("VokScriptMgr::LoadCompiledScript"), std::string::npos) << log_.Text();
    EXPECT_TRUE(fatal_.None());
}

// The stored text carries the check value of its form in its head: the text loads whole, and
// the same text with any one bit of a letter flipped, or without its head, is refused with a
// line and loads nothing.
TEST_F(ScriptTest, ACompiledTextWhoseCheckValueDoesNotMatchIsRefused) {
    const std::string form = ScriptBytes().String(3, "Xthree").Block(-1, kStartup, {}, Records(1)).Block(4, kBlack, {}, Records(2)).Bytes();
    std::uint8_t head[VokScriptMgr::kCompiledHeadSize];
    // The head is computed over the bytes of the form and put in front of them before encoding. It
    // must be written after the form is complete, since a later change would no longer match.
    VokScriptMgr::WriteCompiledHead(head, reinterpret_cast<const std::uint8_t*>(form.data()), form.size());
    const std::string text = ScriptBytes::Encode(std::string(reinterpret_cast<const char*>(head), sizeof head) + form);
    ASSERT_TRUE(scripts_->LoadCompiledScript(text.c_str())) << log_.Text();
    EXPECT_EQ(BlockCount(), 2);
    // Steps of three reach letters in the head as well as in the form, and hit low and high
    // nibbles in turn: letter 0 is a low one, letter 3 a high one.
    for (std::size_t at = 0; at < text.size(); at += 3) {
        // A flipped bit can give another valid letter or leave the alphabet: A with bit 2 becomes
        // C, with bit 1 it becomes @. Both kinds must end in the same refusal.
        for (const char bit : {1, 2, 4, 8}) {
            std::string flipped = text;
            flipped[at] = static_cast<char>(flipped[at] ^ bit);
            log_.Clear();
            EXPECT_FALSE(scripts_->LoadCompiledScript(flipped.c_str())) << "letter " << at << " bit " << int(bit);
            // Two blocks were loaded before the first damaged text, so a refused load also drops
            // the script that was there.
            EXPECT_EQ(BlockCount(), 0) << "letter " << at;
            EXPECT_NE(log_.Text().find("the compiled script is damaged or has no check value, not loaded"), std::string::npos)
                << "letter " << at << ": " << log_.Text();
        }
    }
    EXPECT_FALSE(scripts_->LoadCompiledScript(ScriptBytes::Encode(form).c_str())) << "no head";
    EXPECT_TRUE(fatal_.None());
}

TEST(ScriptBlock, StreamSizeIsTwelveBytesPlusParametersAndOperations) {
    VokScriptMgr::Block none;
    none.triggerType = kStartup;
    none.mNumOps = 3;
    none.ops.reset(new Op[3]{{1, 2}, {6, 3}, {7, 4}});
    VokScriptMgr::Block three;
    three.triggerType = 4;  // ProximityActor: actor, location, radius
    three.params[0] = 5, three.params[1] = 6, three.params[2] = 7;
    three.mNumOps = 2;
    three.ops.reset(new Op[2]{{1, 9}, {6, 10}});
    for (const VokScriptMgr::Block* block : {&none, &three}) {
        std::ostringstream out;
        ASSERT_TRUE(block->Write(out));
        const std::uint32_t params = block == &none ? 0 : 12;
        // The fixed twelve bytes are three words: id, trigger type and operation count. The first
        // block makes 12 + 0 + 3 * 8 = 36 bytes and the second 12 + 12 + 2 * 8 = 40.
        EXPECT_EQ(out.str().size(), 12 + params + 8u * block->mNumOps);
        EXPECT_EQ(block->GetStreamSize(), out.str().size());
        std::istringstream in(out.str());
        VokStreamReader reader(in, "test");
        VokScriptMgr::Block back;
        // Reading back checks the last parameter and a later operation, which come out right only
        // if the words before them were read at their proper size.
        ASSERT_TRUE(back.Read(reader));
        EXPECT_EQ(back.triggerType, block->triggerType);
        EXPECT_EQ(back.params[2], block->params[2]);
        ASSERT_EQ(back.mNumOps, block->mNumOps);
        EXPECT_EQ(back.ops[1].operand, block->ops[1].operand);
    }
}

TEST_F(ScriptTest, LoadKeepsTheFirstTextOfAnIdAndAppendsBlocksInOrder) {
    ScriptBytes script;
    // Id 4 appears twice. The load accepts the duplicate and ignores its text, and the leading X,
    // which marks a literal string, is not part of what is returned.
    script.String(4, "Xfirst").String(4, "Xsecond").String(2, "Xtwo");
    script.Block(-1, kStartup, {}, Records(1)).Block(7, kTimerExpired, {3}, Records(2));
    ASSERT_TRUE(Load(script));
    KQString text;
    ASSERT_TRUE(scripts_->GetScriptString(4, text));
    EXPECT_STREQ(text.CStr(), "first");
    ASSERT_EQ(BlockCount(), 2);
    EXPECT_EQ(scripts_->GetBlocks().First()->mValue->id, -1);
    EXPECT_EQ(scripts_->GetBlocks().First()->mNext->mValue->params[0], 3);
    // Loading again replaces the script.
    ASSERT_TRUE(Load(ScriptBytes().Block(1, kBlack, {}, {})));
    EXPECT_EQ(BlockCount(), 1);
    // The second script has no strings, so id 4 is gone together with the old table.
    EXPECT_FALSE(scripts_->GetScriptString(4, text));
}

// What the loader refuses, before reading or allocating past what the form allows.
TEST_F(ScriptTest, LoadRefusesFormsThatDoNotFitAndKeepsTheBlocksBefore) {
    // Puts one good startup block in front of a raw one, so a refusal of the second must leave one
    // block loaded. The raw block has id 5, the given type, zeroed parameters and the given
    // operation count.
    const auto withBadBlock = [](std::uint32_t type, std::int32_t opCount) {
        std::string raw;
        ScriptBytes::Put(raw, 5);
        ScriptBytes::Put(raw, static_cast<std::int32_t>(type));
        // The type is compared with the table size before it is used as an index. For type 85 the
        // loop ends at once without reading past the counts.
        for (std::int32_t i = 0; type < kScriptTriggerTypeCount && i < kTriggerParamCounts[type]; ++i) ScriptBytes::Put(raw, 0);
        ScriptBytes::Put(raw, opCount);
        // Four words are two operations, 16 bytes. A count of 3 would need 24, which makes it the
        // case that runs past the bytes left.
        for (int i = 0; i < 4; ++i) ScriptBytes::Put(raw, 0);  // two operations
        return ScriptBytes().Block(-1, kStartup, {}, Records(1)).RawBlock(raw).Bytes();
    };
    struct Case {
        const char* what;
        std::string bytes;
        std::int32_t blocksKept;
    };
    std::string longString;
    ScriptBytes::Put(longString, 1);
    ScriptBytes::Put(longString, 1);
    // The string claims 512 characters and 600 follow, so the stream is long enough and only the
    // length can be the reason for the refusal.
    ScriptBytes::Put(longString, 512);
    longString += std::string(600, 'L');
    std::string negativeCount;
    ScriptBytes::Put(negativeCount, -1);
    std::string hugeCount;
    ScriptBytes::Put(hugeCount, 0);
    // More than 268 million blocks are announced and no byte follows. The count has to be compared
    // with the bytes left before anything is allocated by it.
    ScriptBytes::Put(hugeCount, 0x10000000);
    // The faults in the raw block keep the startup block before it; the others strike before a
    // block is read and keep none. The short stream is given with its length because it contains
    // zero bytes, and its three bytes do not fill one word.
    const Case cases[] = {
        {"string of 512", longString, 0},
        {"negative string count", negativeCount, 0},
        {"block count past the bytes left", hugeCount, 0},
        {"trigger type 85", withBadBlock(85, 1), 1},
        {"empty trigger slot 17", withBadBlock(17, 1), 1},
        {"empty trigger slot 30", withBadBlock(30, 1), 1},
        {"negative op count", withBadBlock(kBlack, -1), 1},
        {"op count 10000", withBadBlock(kBlack, 10000), 1},
        {"op count past the bytes left", withBadBlock(kBlack, 3), 1},
        {"short stream", std::string("\1\0\0", 3), 0},
    };
    for (const Case& c : cases) {
        log_.Clear();
        std::istringstream in(c.bytes);
        EXPECT_FALSE(scripts_->Load(in)) << c.what;
        EXPECT_NE(log_.Text().find("VokScriptMgr::Load"), std::string::npos) << c.what;
        EXPECT_EQ(BlockCount(), c.blocksKept) << c.what;
    }
    EXPECT_TRUE(fatal_.None());
}

// Table 5; ids 3 "L", 7 "X", 9 "L": the localised strings count up from the table's first id.
TEST_F(ScriptTest, LocalisedStringsAreNumberedInIdOrderOverTheirTable) {
    ScriptBytes script;
    // The strings are added as 9, 3, 7, so the numbers checked below show that the order of the
    // ids counts and not that of the table.
    script.String(9, "Lnine").String(3, "Lthree").String(7, "Xseven");
    ASSERT_TRUE(Load(script));
    ScriptData data;
    data.SetTable(5);
    scripts_->SetScriptData(&data);
    // The table number comes from the script data, so this has to follow SetScriptData and be
    // called again after the table changes.
    scripts_->BuildLocalisedStringIDs();
    std::uint32_t id = 0;
    ASSERT_TRUE(scripts_->FindLocalisedStringID(3, id));
    // Table 5 starts at 0x500000. Id 3 takes that number and id 9 the next; the literal string 7
    // between them uses none up.
    EXPECT_EQ(id, 0x500000u);
    ASSERT_TRUE(scripts_->FindLocalisedStringID(9, id));
    EXPECT_EQ(id, 0x500001u);
    EXPECT_FALSE(scripts_->FindLocalisedStringID(7, id));

    struct Case {
        std::uint32_t stringID;
        bool sent;
        std::uint32_t id;
        const char* text;
    };
    // A literal is sent as its text with the id 0xFFFFFFFF, a localised string as its number
    // alone. The two built-in ids pass through unchanged, and an id without a string makes the
    // call return false.
    const Case cases[] = {
        {7, true, 0xFFFFFFFFu, "seven"},  // a literal, without its prefix
        {3, true, 0x500000u, ""},         // a localised id, no text
        {kScriptStringTimerExpired, true, kScriptStringTimerExpired, ""},
        {kScriptStringAllDead, true, kScriptStringAllDead, ""},
        {12, false, 0, ""},  // nothing to show
    };
    for (const Case& c : cases) {
        bus_test::MessageRef msg(kMsgID_DisplayMessageBox);
        ASSERT_EQ(scripts_->AddTextPayloads(msg.get(), c.stringID), c.sent) << c.stringID;
        if (!c.sent) continue;
        ASSERT_EQ(msg->GetPayloadCount(), 2u);
        EXPECT_EQ(msg->GetPayloadUInt(0), c.id);
        EXPECT_STREQ(msg->GetPayloadString(1), c.text);
    }

    data.SetTable(-1);
    // Building again must also discard the earlier numbers, or id 3 would still be found.
    scripts_->BuildLocalisedStringIDs();
    EXPECT_FALSE(scripts_->FindLocalisedStringID(3, id)) << "no table: every string is literal";
    // The data is a local of this test, so the manager has to let go of it before it is destroyed.
    scripts_->SetScriptData(nullptr);
}

}  // namespace
}  // namespace script_test
