// The Live service's competitions through the game's own client: Kessa1 (General of Ravens),
// Kessa2 (a member) and Kessa3 (a recruit who has not answered) on ports 0 to 2 of one console;
// Kessa4, on no port, the General of Hawks. Who may create is the service's to check; the
// queries answer each item as its specs ask, a page at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <string>
#include <vector>

#include "platform/online/LiveWire.h"
#include "platform/online/OnlineCompetitions.h"
#include "platform/online/OnlineLogon.h"
#include "services/live/LiveServiceTestSupport.h"

namespace {

using live_test::LiveServiceTest;

// All 32 privilege bits set. The other two Ravens rows are stored with 0, and the create test
// expects success for Kessa2 all the same, so creating does not hang on these bits.
constexpr std::uint32_t kGeneral = 0xFFFFFFFFu;
// A day in 100-nanosecond ticks: 86,400 seconds times 10,000,000.
constexpr std::uint64_t kDay = 864000000000ull;

// A small spec list: the id, the name, the creator's gamertag, the owner's name, the
// registration's close and the match days.
const XOnlineAttributeSpec kSpecs[] = {{0x80000000, 8}, {0x8011000E, 16}, {0x00110002, 16},
                                       {0x81100001, 16}, {0x80010004, 8},  {0x80010007, 8}};
// Bytes of one answered item, 122 in all: a text spec of 16 units takes 32 bytes. The fields Read
// decodes end at 120; the last 2 bytes are counted in the stride but not decoded. A change to
// kSpecs needs the same change here and in Read's offsets.
constexpr std::size_t kItemSize = 8 + 32 + 32 + 32 + 8 + 8 + 2;

struct Item {
    std::uint64_t id = 0;
    std::u16string name, creator, owner;
    std::uint64_t closes = 0, matchDays = 0;
};

// Assembles the value low byte first, whatever the host's byte order: 01 02 followed by zeros
// gives 0x0201, or 513. The cast comes before the shift because shifts reach 56 bits, more than an
// int holds.
std::uint64_t Read64(const std::uint8_t* at) {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value |= static_cast<std::uint64_t>(at[i]) << (8 * i);
    return value;
}
// Stops at the first zero unit or after `units`, so a name that fills its field needs no
// terminator. Both bytes must be zero to end the text: 'A' is stored as 41 00 and is kept.
std::u16string ReadText(const std::uint8_t* at, std::size_t units) {
    std::u16string text;
    for (std::size_t i = 0; i < units && (at[2 * i] | at[2 * i + 1]); ++i)
        text.push_back(static_cast<char16_t>(at[2 * i] | (at[2 * i + 1] << 8)));
    return text;
}

// A default-attribute record: entrants, registration from `now` for a day, the match days and
// the round setting.
std::vector<std::uint8_t> Record(std::uint32_t minimum, std::uint32_t maximum, std::uint32_t rounds,
                                 std::uint64_t now = 0) {
    // Fields not put below stay zero. The record's length is fixed by its last field, 4 bytes at
    // 68.
    std::vector<std::uint8_t> record(72, 0);
    // Writes the low `size` bytes of the value, low byte first, with no bounds check: at + size
    // must stay within 72.
    const auto put = [&](std::size_t at, std::uint64_t value, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) record[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    // The maximum lies before the minimum in the record, the reverse of the parameter order.
    put(4, maximum, 4);
    put(8, minimum, 4);
    put(12, now, 8);
    // With the default `now` of 0 registration closes at kDay; with 5 * kDay it closes at 6 *
    // kDay, the value the details test reads back.
    put(20, now + kDay, 8);
    put(60, 127, 4);
    put(68, rounds, 4);
    return record;
}

class LiveCompetitionsTest : public LiveServiceTest {
protected:
    // A failed ASSERT here leaves SetUp at once and gtest then skips the test body, so the tests
    // can count on the accounts and the logon.
    void SetUp() override {
        LiveServiceTest::SetUp();
        std::string error;
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(store_.AddAccount("Kessa" + std::to_string(i + 1), users_[i], error)) << error;
        // Teams come after the accounts because Team copies user ids and gamertags out of users_.
        // Each row is the index in users_, the privileges, and whether he is still a recruit.
        ravens_ = Team(u"Ravens", {{0, kGeneral, false}, {1, 0, false}, {2, 0, true}});
        hawks_ = Team(u"Hawks", {{3, kGeneral, false}});
        StartConsole();
        plat::OnlineLogonAccount accounts[3];
        // The null fourth port leaves port 3 without a user, which the create test uses for its
        // invalid-user case.
        const plat::OnlineLogonAccount* ports[4] = {&accounts[0], &accounts[1], &accounts[2], nullptr};
        for (int i = 0; i < 3; ++i) {
            accounts[i].userID = users_[i].userID;
            std::memcpy(accounts[i].key, users_[i].key, sizeof accounts[i].key);
        }
        // The zero from OnlineLogon says only that the task started; the logon's outcome is the
        // status from Finish. `accounts` outlives the task, which is closed before SetUp returns.
        plat::OnlineTaskHandle task = nullptr;
        ASSERT_EQ(plat::OnlineLogon(ports, &task), 0);
        ASSERT_EQ(Finish(task), XONLINETASK_S_SUCCESS);
        plat::OnlineTaskClose(task);
    }
    // The first row founds the team through AddTeam, and the others are added under the id found
    // in `team` afterwards. `rows` must not be empty, and the recruit flag of its first row is not
    // read. The checks are EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    std::uint64_t Team(const std::u16string& name, const std::vector<std::tuple<int, std::uint32_t, bool>>& rows) {
        LiveTeamRow team;
        team.name = name;
        LiveTeamMemberRow first;
        first.userID = users_[std::get<0>(rows[0])].userID;
        first.gamertag = users_[std::get<0>(rows[0])].gamertag;
        first.privileges = std::get<1>(rows[0]);
        bool taken = false;
        EXPECT_TRUE(store_.AddTeam(team, first, taken));
        for (std::size_t i = 1; i < rows.size(); ++i) {
            LiveTeamMemberRow row;
            row.teamID = team.teamID;
            row.userID = users_[std::get<0>(rows[i])].userID;
            row.gamertag = users_[std::get<0>(rows[i])].gamertag;
            row.privileges = std::get<1>(rows[i]);
            row.flags = std::get<2>(rows[i]) ? kLiveTeamMemberFlag_Recruit : 0;
            EXPECT_TRUE(store_.SetTeamMember(row));
        }
        return team.teamID;
    }
    // The port's user creates a competition: the status, and the id in `made`.
    std::int32_t Create(std::uint32_t port, std::uint64_t team, const std::vector<std::uint8_t>& record,
                        const char16_t* name, std::uint64_t* made = nullptr,
                        std::vector<XOnlineAttribute> extra = {}) {
        // The name is always attribute 0 and `extra` follows it, so one extra makes a count of 2.
        // The entries hold pointers to the caller's text, not copies.
        std::vector<XOnlineAttribute> attributes(1);
        attributes[0].dwAttributeID = 0x8011000E;
        attributes[0].info.string = name;
        attributes.insert(attributes.end(), extra.begin(), extra.end());
        plat::OnlineTaskHandle task = nullptr;
        // The team's 64-bit id travels as two 32-bit halves, low half first.
        const std::int32_t started = plat::OnlineCompetitionCreateSingleElimination(
            port, 1, static_cast<std::uint32_t>(team), static_cast<std::uint32_t>(team >> 32), record.data(),
            static_cast<std::uint32_t>(attributes.size()), attributes.data(), &task);
        // A refusal at the start and a failure of the finished task come back the same way, so a
        // test compares one status without knowing which side refused.
        if (started < 0) return started;
        const std::int32_t status = Finish(task);
        // The id is fetched before the task is closed, and only on success; after a failure `made`
        // keeps its old value.
        if (made && status >= 0) {
            EXPECT_EQ(plat::OnlineCompetitionCreateGetResults(task, made), 0);
        }
        plat::OnlineTaskClose(task);
        return status;
    }
    // A query's status, total and items.
    struct Found {
        // Holds the start's error or the task's final status. `total` counts all matches for a
        // search, but only the returned items for a lookup by id.
        std::int32_t status = 0;
        std::uint32_t total = 0;
        std::vector<Item> items;
    };
    // Finishes a query started by All, ByName, Details or a test, decodes its items and closes the
    // task. `search` must match the call that started it, since the two kinds have different
    // result functions.
    Found Read(std::int32_t started, plat::OnlineTaskHandle task, bool search) {
        Found found;
        found.status = started < 0 ? started : Finish(task);
        if (found.status >= 0) {
            // Room for 50 items, the page size the searches ask for; a larger page needs a larger
            // buffer.
            std::vector<std::uint8_t> buffer(50 * kItemSize);
            std::uint32_t returned = 0;
            std::uint32_t size = static_cast<std::uint32_t>(buffer.size());
            if (search) {
                EXPECT_EQ(plat::OnlineCompetitionSearchGetResults(task, &found.total, &returned, &size, buffer.data()), 0);
                // `size` goes in as the buffer's capacity and comes back as the bytes used: 20
                // items give 2,440.
                EXPECT_EQ(size, returned * kItemSize);
            } else {
                EXPECT_EQ(plat::OnlineQueryFindFromIdsGetResults(task, &returned, buffer.data(), size), 0);
                found.total = returned;
            }
            for (std::uint32_t i = 0; i < returned; ++i) {
                // Items lie back to back, so item 2 starts at byte 244. Within an item each offset
                // is the sum of the sizes before it: 8 + 32 = 40 for the creator, 72 for the
                // owner, 104 for the close.
                const std::uint8_t* at = buffer.data() + i * kItemSize;
                Item& item = found.items.emplace_back();
                item.id = Read64(at);
                item.name = ReadText(at + 8, 16);
                item.creator = ReadText(at + 40, 16);
                item.owner = ReadText(at + 72, 16);
                item.closes = Read64(at + 104);
                item.matchDays = Read64(at + 112);
            }
        }
        // A query refused at its start may leave no task to close.
        if (task) plat::OnlineTaskClose(task);
        return found;
    }
    // Procedure 3 takes no attributes, so neither a name nor a time narrows the result. Pages
    // count from 0.
    Found All(std::uint32_t page) {
        plat::OnlineTaskHandle task = nullptr;
        const std::int32_t started = plat::OnlineCompetitionSearch(0, 3, 1, page, 50, 0, nullptr, 6, kSpecs, &task);
        return Read(started, task, true);
    }
    // Procedure 1 takes five attributes, matched to `ids` by position: the time to test
    // registration against, the low and high name, then a second pair of text bounds held fixed
    // here.
    Found ByName(std::uint64_t time, const char16_t* low, const char16_t* high) {
        XOnlineAttribute attributes[5]{};
        const std::uint32_t ids[5] = {0x82000003, 0x8211000E, 0x8211FFFF, 0x02110002, 0x0211FFFE};
        for (int i = 0; i < 5; ++i) attributes[i].dwAttributeID = ids[i];
        attributes[0].info.integer = time;
        attributes[1].info.string = low;
        attributes[2].info.string = high;
        attributes[3].info.string = u"";
        attributes[4].info.string = u"ZZZZZZZZZZZZZZZ";
        plat::OnlineTaskHandle task = nullptr;
        const std::int32_t started = plat::OnlineCompetitionSearch(0, 1, 1, 0, 50, 5, attributes, 6, kSpecs, &task);
        return Read(started, task, true);
    }
    // Looks up one id through the query call, with the same specs as the searches, so Read decodes
    // both alike.
    Found Details(std::uint64_t id) {
        plat::OnlineTaskHandle task = nullptr;
        const std::int32_t started = plat::OnlineQueryFindFromIds(0, 1, 6, kSpecs, 1, &id, &task);
        return Read(started, task, false);
    }

    // Index i is Kessa(i + 1), and for 0 to 2 also the port he is signed in on.
    LiveAccount users_[4];
    std::uint64_t ravens_ = 0, hawks_ = 0;
};

// Each case changes one thing against a create that succeeds, so its status points at one rule.
// Sender cases vary the port or the team; record cases keep the General of Ravens and vary the
// numbers.
TEST_F(LiveCompetitionsTest, OnlyAFullMemberCreatesForHisTeamAndOnlyWithTheEntrantsAndRoundsAllowed) {
    struct Case {
        const char* what;
        std::uint32_t port;
        bool ownTeam;
        std::vector<std::uint8_t> record;
        std::int32_t status;
    };
    // Record takes the minimum first: 128, 64 puts the minimum above the maximum, and 12 is no
    // power of two. Round settings 1 and 4 are accepted, 0 and 5 refused, which marks both ends of
    // the range.
    const Case cases[] = {
        {"the General", 0, true, Record(8, 128, 4), XONLINETASK_S_SUCCESS},
        {"a member", 1, true, Record(16, 16, 1), XONLINETASK_S_SUCCESS},
        {"a recruit who has not answered", 2, true, Record(8, 128, 4), XONLINE_E_COMP_ACCESS_DENIED},
        {"another team", 0, false, Record(8, 128, 4), XONLINE_E_COMP_ACCESS_DENIED},
        {"fewer entrants than the minimum", 0, true, Record(128, 64, 4), XONLINE_E_QUERY_UNEXPECTED_ATTRIBUTE},
        {"an entrant count not a power", 0, true, Record(12, 128, 4), XONLINE_E_QUERY_UNEXPECTED_ATTRIBUTE},
        {"no round setting", 0, true, Record(8, 128, 0), XONLINE_E_QUERY_UNEXPECTED_ATTRIBUTE},
        {"round setting 5", 0, true, Record(8, 128, 5), XONLINE_E_QUERY_UNEXPECTED_ATTRIBUTE},
    };
    // Counts the cases expected to succeed, 2 of the 8. Comparing it with the store afterwards
    // shows that a refused create leaves no row behind.
    std::size_t made = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(Create(c.port, c.ownTeam ? ravens_ : hawks_, c.record, u"Cup"), c.status) << c.what;
        made += c.status >= 0;
    }
    EXPECT_EQ(store_.CountCompetitions(), made);
    // A port with no user asks for nothing.
    EXPECT_EQ(Create(3, ravens_, Record(8, 128, 4), u"Cup"), XONLINE_E_LOGON_INVALID_USER);
    // The recruit has a row in the team, yet is refused with the same reason as someone outside
    // it.
    EXPECT_NE(Log().find("competition create of Kessa3 refused: not a member of the owner team"), std::string::npos);
}

TEST_F(LiveCompetitionsTest, TheCreatorIsTheSenderAndTheItemsAnswerTheirSpecs) {
    std::uint64_t id = 0;
    // Kessa2 names Kessa1 as the creator: the service keeps Kessa2.
    std::vector<XOnlineAttribute> creator(2);
    creator[0].dwAttributeID = 0x00010001;
    creator[0].info.integer = users_[0].userID;
    creator[1].dwAttributeID = 0x00110002;
    creator[1].info.string = u"Kessa1";
    // Sent from port 1, Kessa2's. The start of 5 * kDay gives a close that differs from the
    // default record's.
    ASSERT_EQ(Create(1, ravens_, Record(8, 128, 4, 5 * kDay), u"RidgeCup", &id, creator), XONLINETASK_S_SUCCESS);
    EXPECT_NE(id, 0u);
    // The service's own ids are not the console's to set.
    std::vector<XOnlineAttribute> own(1);
    own[0].dwAttributeID = 0x80000001;
    own[0].info.integer = hawks_;
    EXPECT_EQ(Create(1, ravens_, Record(8, 128, 4), u"Other", nullptr, own), XONLINE_E_QUERY_UNEXPECTED_ATTRIBUTE);

    const Found details = Details(id);
    ASSERT_EQ(details.status, XONLINETASK_S_SUCCESS);
    ASSERT_EQ(details.items.size(), 1u);
    EXPECT_EQ(details.items[0].id, id);
    EXPECT_EQ(details.items[0].name, u"RidgeCup");
    EXPECT_EQ(details.items[0].creator, u"Kessa2");
    EXPECT_EQ(details.items[0].owner, u"Ravens");
    EXPECT_EQ(details.items[0].closes, 6 * kDay);
    EXPECT_EQ(details.items[0].matchDays, 127u);
    // Relies on no row having the next id: the only other create in this test was refused.
    EXPECT_EQ(Details(id + 1).status, XONLINE_E_QUERY_ENTITY_NOT_FOUND);
}

// Rows go straight into the store, so the 120 competitions need no create task each.
TEST_F(LiveCompetitionsTest, ASearchAnswersAPageOfFiftyWithTheTotal) {
    for (int i = 0; i < 120; ++i) {
        LiveCompetitionRow row;
        row.ownerTeamID = ravens_;
        row.creatorID = users_[0].userID;
        row.record = Record(8, 128, 4);
        // Names repeat after 26 rows, so rows 0 and 26 are both CupA. The pages are therefore
        // compared by id, not by name.
        row.attributes.push_back({0x8011000E, 0, u"Cup" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)), {}});
        ASSERT_TRUE(store_.AddCompetition(row));
    }
    const Found first = All(0);
    ASSERT_EQ(first.status, XONLINETASK_S_SUCCESS);
    EXPECT_EQ(first.total, 120u);
    ASSERT_EQ(first.items.size(), 50u);
    EXPECT_EQ(first.items[0].owner, u"Ravens");
    // Page 2 starts at item 100 and holds the remaining 20; page 3 would start at 150, past the
    // end, and is empty without being an error.
    const Found last = All(2);
    EXPECT_EQ(last.total, 120u);
    ASSERT_EQ(last.items.size(), 20u);
    // The pages follow one order: none is answered twice.
    for (const Item& a : first.items)
        for (const Item& b : last.items) EXPECT_NE(a.id, b.id);
    EXPECT_EQ(All(3).items.size(), 0u);
}

TEST_F(LiveCompetitionsTest, TheNameSearchAnswersTheOpenCompetitionsBetweenItsBounds) {
    // A fixed time, used in the records and passed to the search, so the result does not depend on
    // the clock.
    const std::uint64_t now = 100 * kDay;
    ASSERT_EQ(Create(0, ravens_, Record(8, 128, 4, now), u"RidgeCup"), XONLINETASK_S_SUCCESS);
    ASSERT_EQ(Create(0, ravens_, Record(8, 128, 4, now), u"zebra"), XONLINETASK_S_SUCCESS);
    // Registration closed a day before now.
    ASSERT_EQ(Create(0, ravens_, Record(8, 128, 4, now - 2 * kDay), u"OldCup"), XONLINETASK_S_SUCCESS);
    const Found open = ByName(now, u"", u"ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ");
    ASSERT_EQ(open.status, XONLINETASK_S_SUCCESS);
    EXPECT_EQ(open.total, 2u);
    std::vector<std::u16string> names;
    for (const Item& item : open.items) names.push_back(item.name);
    // The order of the answer is not under test, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"RidgeCup", u"zebra"}));
    // Only zebra lies between S and ZZZZ: RidgeCup sorts before S. By code unit 'z' comes after
    // 'Z', so finding zebra shows that the bounds ignore case.
    EXPECT_EQ(ByName(now, u"S", u"ZZZZ").total, 1u);
    // A name search without its bounds, or an unknown procedure, is refused.
    plat::OnlineTaskHandle task = nullptr;
    // The same procedure as ByName, but with no attributes where it takes five.
    std::int32_t started = plat::OnlineCompetitionSearch(0, 1, 1, 0, 50, 0, nullptr, 6, kSpecs, &task);
    EXPECT_EQ(Read(started, task, true).status, XONLINE_E_QUERY_SPEC_COUNT_MISMATCH);
    started = plat::OnlineCompetitionSearch(0, 7, 1, 0, 50, 0, nullptr, 6, kSpecs, &task);
    EXPECT_EQ(Read(started, task, true).status, XONLINE_E_QUERY_PROCEDURE_NOT_FOUND);
}

}  // namespace
