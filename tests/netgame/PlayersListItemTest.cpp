// A player's entry of the Live players list: the gamertag with a guest's mark, the Live id only
// while the entry shows a player, the voice states, who talks to the pages' controller, and the
// order of two entries.
#include <gtest/gtest.h>

#include "frame/input/IVoiceManager.h"
#include "frame/messages/BusFixture.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "netgame/players/KQPlayersListItem.h"
#include "state/player/KQXbOnlineUserInfo.h"
#include "state/player/VokPlayerInfo.h"

namespace {

// The Live manager as far as the entry asks it: the pages' controller.
class PagesController final : public IKQXboxOnlineMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    void MoveUserToDepartedOnUIXPlayerList(KQPlayersListItem*) override {}
    std::uint8_t GetUIXController() const override { return controller; }
    std::uint8_t controller = 0;
};

// Who talks to whom, by player id bytes.
class TalkingVoice final : public IVoiceManager {
public:
    // Answers by the speaking player alone. The local player it is asked for is merely written
    // down, so a test has to check it through asked.
    bool IsTalking(std::uint8_t player, std::uint8_t localPlayer) override {
        asked.emplace_back(player, localPlayer);
        return player == talker;
    }
    unsigned char talker = 0;
    std::vector<std::pair<unsigned char, unsigned char>> asked;
};

class PlayersListItemTest : public bus_test::BusTest {
protected:
    void SetUp() override {
        bus_test::BusTest::SetUp();
        PlayThreeSystems(0, true);
        previousOnline_ = IKQXboxOnlineMgr::Set(&online_);
        previousVoice_ = gVoiceManager;
        gVoiceManager = &voice_;
    }
    // Restores the globals before the fixture's members go away, so nothing is left pointing at
    // them. The players are released here because the entries made in a test are gone by then.
    void TearDown() override {
        gVoiceManager = previousVoice_;
        IKQXboxOnlineMgr::Set(previousOnline_);
        for (VokPlayerInfo* player : players_) player->Release();
        bus_test::BusTest::TearDown();
    }
    // Makes a player with a fixed Live id of 0x1234 and the caller's guest bits. The fixture keeps
    // the reference from Create in players_, so a test uses the pointer without releasing it.
    VokPlayerInfo* Player(const char16_t* gamertag, std::uint32_t userFlags, std::uint16_t flags = 0) {
        VokPlayerInfo* player = VokPlayerInfo::Create();
        KQXbOnlineUserInfo& user = player->GetOnlineUserInfo();
        user.SetGamertag(KQUnicodeString(gamertag));
        user.SetOnlineUserId(plat::XUID{0x1234, userFlags});
        player->SetFlag(flags, true);
        players_.push_back(player);
        return player;
    }

    PagesController online_;
    TalkingVoice voice_;
    std::vector<VokPlayerInfo*> players_;
    IKQXboxOnlineMgr* previousOnline_ = nullptr;
    IVoiceManager* previousVoice_ = nullptr;
};

TEST_F(PlayersListItemTest, TheNameAndIdFollowThePlayerAndAGuestIsMarked) {
    KQPlayersListItem empty;
    // An entry without a player gives an empty name, while its id is null and must be checked
    // before use.
    EXPECT_EQ(std::u16string(empty.GetName()), u"");
    EXPECT_EQ(empty.GetXUID(), nullptr);
    EXPECT_EQ(empty.GetReserved(), 0u);

    KQPlayersListItem item(Player(u"Kessa1", 0));
    EXPECT_EQ(std::u16string(item.GetName()), u"Kessa1");
    ASSERT_NE(item.GetXUID(), nullptr);
    EXPECT_EQ(item.GetXUID()->qwUserID, 0x1234u);
    // Guest numbers 1 to 3 all mark the name.
    for (const std::uint32_t guest : {1u, 2u, 3u}) {
        // The guest number sits in the low bits. The 0x10000 above it must neither hide the mark
        // nor get lost from the id's flags.
        item.SetPlayer(Player(u"Kessa1", 0x10000u | guest));
        EXPECT_EQ(std::u16string(item.GetName()), u"Kessa1 (G)") << guest;
        EXPECT_EQ(item.GetXUID()->dwUserFlags, 0x10000u | guest);
    }
    // The longest gamertag keeps its mark inside the entry's 30 characters.
    item.SetPlayer(Player(u"ABCDEFGHIJKLMNO", 1));
    // 15 letters and the 4 characters of the mark make 19.
    EXPECT_EQ(std::u16string(item.GetName()), u"ABCDEFGHIJKLMNO (G)");
    item.Clear();
    EXPECT_EQ(std::u16string(item.GetName()), u"");
    EXPECT_EQ(item.GetXUID(), nullptr);
    EXPECT_EQ(item.GetPlayer(), nullptr);
    item.SetPlayer(Player(u"Kessa2", 0));
    // Setting no player has to empty the name just as Clear does, here straight after an entry
    // that showed one.
    item.SetPlayer(nullptr);
    EXPECT_EQ(std::u16string(item.GetName()), u"");
}

TEST_F(PlayersListItemTest, VoiceStatesAsATable) {
    struct Case {
        std::uint16_t flags;
        std::uint32_t state;
    };
    // The order of precedence: a ban gives 2 whatever else is set, then a voice device gives 0,
    // then speakers give 1, and a player with none of these gives 2.
    const Case cases[] = {
        {kPlayerFlag_VoiceDevice, 0},
        {kPlayerFlag_VoiceThroughSpeakers, 1},
        {kPlayerFlag_VoiceDevice | kPlayerFlag_VoiceThroughSpeakers, 0},
        {0, 2},
        {kPlayerFlag_VoiceDevice | kPlayerFlag_VoiceBanned, 2},
        {kPlayerFlag_VoiceThroughSpeakers | kPlayerFlag_VoiceBanned, 2},
    };
    for (const Case& c : cases) {
        KQPlayersListItem item(Player(u"Kessa1", 0, c.flags));
        EXPECT_EQ(item.GetVoiceState(), c.state) << c.flags;
    }
    EXPECT_EQ(KQPlayersListItem().GetVoiceState(), 2u);
}

TEST_F(PlayersListItemTest, TalkingIsAskedForThePagesControllersLocalPlayer) {
    VokPlayerInfo* player = Player(u"Kessa2", 0);
    player->SetSystemID(1);
    // The controller is in the top two bits of the id and the system below them: 1 << 6 plus 1 is
    // 0x41.
    player->SetControllerIdx(1);  // player id 0x41
    KQPlayersListItem item(player);
    voice_.talker = 0x41;
    online_.controller = 0;
    EXPECT_TRUE(item.IsTalking());
    ASSERT_EQ(voice_.asked.size(), 1u);
    EXPECT_EQ(voice_.asked[0].first, 0x41);
    // The second argument is the local player at the pages' controller, not the player shown by
    // the entry.
    EXPECT_EQ(voice_.asked[0].second, rules_.GetLocalPlayerID(0).GetByte());
    voice_.talker = 0x02;
    EXPECT_FALSE(item.IsTalking());
    // Without a feature's controller nobody is asked.
    online_.controller = 4;
    // Emptied first, so that a question asked with the bad controller would show. Ports run from 0
    // to 3, and 4 must be stopped before it is turned into a player id.
    voice_.asked.clear();
    EXPECT_FALSE(item.IsTalking());
    EXPECT_TRUE(Asserted("port >= 0 && port < kMaxSplitScreenViews"));
    EXPECT_TRUE(voice_.asked.empty());
}

TEST_F(PlayersListItemTest, CompareOrdersByGamertag) {
    KQPlayersListItem kessa1(Player(u"Kessa1", 0)), kessa2(Player(u"Kessa2", 0)), again(Player(u"Kessa1", 0)),
        longer(Player(u"Kessa10", 0)), empty;
    struct Case {
        KQPlayersListItem* a;
        ITitlePlayersListItem* b;
        std::int32_t result;
    };
    // The results are exactly -1, 0 or 1. A name that is the beginning of another comes first, so
    // Kessa1 is before Kessa10. An entry comes before a null one, and an entry without a name
    // comes before a named one.
    const Case cases[] = {
        {&kessa1, &again, 0}, {&kessa2, &kessa1, 1}, {&kessa1, &kessa2, -1}, {&longer, &kessa1, 1},
        {&kessa1, &longer, -1}, {&kessa1, nullptr, -1}, {&empty, &kessa1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a->Compare(c.b), c.result) << &c - cases;
}

}  // namespace
