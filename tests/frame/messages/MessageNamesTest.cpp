/*
 * Checks the lookup from message id to name text in three ways: sampled ids, named constants, and
 * a sweep over the whole id range. The samples pin exact texts at block edges and outside the
 * table, where the lookup must return "unknown message". The constants tie the enum to the table,
 * and the sweep catches what samples miss, such as a stray gap or a repeated name. The tests share
 * no state; each builds its own names object.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageNames.h"

namespace {

TEST(MessageNamesTest, NamesOfATableOfIds) {
    const KQMessageNames names;
    // Ids are 32-bit here, wider than a message id, so that 0xFFFFFFFF can test the range check
    // without being truncated.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {1, "kMsgID_Forward"},
        {44, "kMsgID_GameStateChanged"},
        {51, "kMsgID_ToggleObserverMode"},  // first id after a gap
        {154, "kMsgID_Quit"},
        {204, "kMsgID_XBtnNew"},
        {734, "kMsgID_DisplayVehcileExplosionEffect"},
        {1097, "kMsgID_ChatMsg_00"},
        {1209, "kMsgID_UpdateTeamMottoComplete"},
        {1218, "kMsgID_LiveMailboxUpdated"},
        {0, "unknown message"},
        {45, "unknown message"},
        {1208, "kMsgID_AnswerTeamRecruitComplete"},
        {1224, "kMsgID_AnswerGameInviteComplete"},
        {1221, "kMsgID_ComposeLiveMessage"},
        {1223, "kMsgID_ViewArbitraryTeamDone"},
        {1225, "unknown message"},
        {2356, "unknown message"},
        {0xFFFFFFFFu, "unknown message"},
    };
    for (const auto& [id, text] : cases) EXPECT_STREQ(names.GetMessageName(id), text) << "id " << id;
}

TEST(MessageNamesTest, ConstantsCarryTheirIdsAndNames) {
    const KQMessageNames names;
    const std::pair<KQMessageID, const char*> cases[] = {
        {kMsgID_Forward, "kMsgID_Forward"},
        {kMsgID_SyncState, "kMsgID_SyncState"},
        {kMsgID_SynchData, "kMsgID_SynchData"},
        {kMsgID_BufferMessages, "kMsgID_BufferMessages"},
        {kMsgID_OpenScreen, "kMsgID_OpenScreen"},
        {kMsgID_XboxOnlineTaskShutdown, "kMsgID_XboxOnlineTaskShutdown"},
    };
    for (const auto& [id, text] : cases) EXPECT_STREQ(names.GetMessageName(id), text);
    // Literal values are needed as well: if an enum value and its table entry moved together, the
    // name comparison above would still pass.
    EXPECT_EQ(kMsgID_SyncState, 41);
    EXPECT_EQ(kMsgID_SynchData, 101);
    EXPECT_EQ(kMsgID_CharacterData_StartPosition, 140);
    EXPECT_EQ(kMsgID_Quit, 154);
    EXPECT_EQ(kMsgID_BufferMessages, 159);
    EXPECT_EQ(kMsgID_OpenScreen, 194);
    EXPECT_EQ(kMsgID_XboxOnlineTaskShutdown, 1182);
    static_assert(sizeof(KQMessageID) == 2, "message ids are 16-bit");
}

// The gaps between the blocks, written out independently of the table.
TEST(MessageNamesTest, ExactlyTheGapsAreUnnamedAndEveryNameIsDistinct) {
    // Both ends are inclusive, so {45, 50} is six ids and {119, 119} is one. The ranges add up to
    // 608 ids, which with the 616 named ones makes 1224.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> gaps = {
        {45, 50},   {114, 115}, {119, 119}, {152, 152},   {163, 163},   {169, 170},   {224, 224},
        {226, 226}, {270, 327}, {381, 427}, {463, 527},   {549, 549},   {556, 627},   {641, 727},
        {729, 729}, {731, 731}, {754, 827}, {926, 977},   {980, 1077},  {1141, 1177},
    };
    std::set<std::uint32_t> unnamed;
    for (const auto& [first, last] : gaps)
        for (std::uint32_t id = first; id <= last; ++id) unnamed.insert(id);

    const KQMessageNames names;
    std::set<std::string> texts;
    std::uint32_t named = 0;
    for (std::uint32_t id = 1; id <= kMessageNameCount; ++id) {
        const std::string text = names.GetMessageName(id);
        EXPECT_EQ(names.IsNamed(id), unnamed.count(id) == 0) << "id " << id;
        // Unnamed ids share one text, so they must skip the uniqueness check below; otherwise 46
        // would count as a duplicate of 45.
        if (!names.IsNamed(id)) {
            EXPECT_EQ(text, "unknown message");
            continue;
        }
        ++named;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(text.rfind("kMsgID_", 0), 0u) << text;
        EXPECT_TRUE(texts.insert(text).second) << "duplicate name " << text;
    }
    EXPECT_EQ(named, kNamedMessageIDCount);
    EXPECT_EQ(named, 616u);
    // The ids just outside the loop's range, on either side.
    EXPECT_FALSE(names.IsNamed(0));
    EXPECT_FALSE(names.IsNamed(1225));
}

}  // namespace
