// The equipment screen over a kit given by hand: which page a slot opens on, the secondary
// weapon that follows the primary, the squad page, and the kit messages of the last A.
#include <map>
#include <string>
#include <vector>

#include "data/equipment/WeaponSetFile.h"
#include "presentation/shell/VokActionBox.h"
#include "screens/EquipmentSetup.h"
#include "screens/ScreensFixture.h"

namespace screens_test {
namespace {

constexpr std::uint16_t kGun = EquipmentSetup::kKindGun;
constexpr std::uint16_t kHandHeld = 49;
constexpr std::uint32_t kSoldier = 77;

// Replaces the three calls through which the screen learns about the soldier, the squad and the
// items, so a test sets the public fields and then shows the screen. Everything else that runs is
// the real EquipmentSetup.
class TestEquipment : public EquipmentSetup {
public:
    Loadout loadout;
    // Keyed by file name in lower case, since DescribeItem compares names exactly.
    std::map<std::string, ItemInfo> items;
    std::vector<MemberKit> members;

    // An item file's id, kind, model and secondary weapon.
    void Item(const char* file, std::uint16_t id, std::uint16_t kind, const char* secondary = "") {
        ItemInfo info;
        info.id = id;
        info.kind = kind;
        // The extension is appended to the whole file name, not swapped: "gl_40.gun" gets the
        // model "gl_40.gun.pob".
        info.model = KQString((std::string(file) + ".pob").c_str());
        info.magazine = 30;
        info.secondary = KQString(secondary);
        items[file] = info;
    }
    // The soldier carries the file in the slot.
    void Carry(std::uint32_t slot, const char* file, std::int32_t count = 3) {
        SlotItem& item = loadout.slots[slot];
        item.file = KQString(file);
        // The file has to be described first, by Item or Kit. For an unknown name operator[] would
        // insert an empty entry, the slot would get its default id and kind, and a later Kit call
        // would find the name present and not describe it.
        const ItemInfo& info = items[file];
        item.id = info.id;
        item.kind = info.kind;
        item.count = count;
        item.model = info.model;
    }

protected:
    bool GatherLoadout(Loadout& out) override {
        out = loadout;
        return true;
    }
    bool GatherMember(std::int32_t member, MemberKit& kit) override {
        // The sign is tested before the cast, because a negative index would turn into a huge
        // unsigned one.
        if (member < 0 || static_cast<std::size_t>(member) >= members.size()) return false;
        kit = members[static_cast<std::size_t>(member)];
        return true;
    }
    ItemInfo DescribeItem(const KQString& file) override {
        const auto found = items.find(file.CStr());
        return found == items.end() ? ItemInfo() : found->second;
    }
};

// A message the screen sent: its id and payloads.
struct Sent {
    std::uint16_t id;
    std::vector<std::int64_t> values;
};

// Builds the screen with the child components it works on, points its loadout at the fixture's own
// kit, and records three kinds of message the screen sends. A test fills the kit, lets the soldier
// carry items, calls Open, and then drives the screen with Navigate and the button methods.
class EquipmentSetupTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        PlayThreeSystems(0, true);
        screen_ = Screen(new TestEquipment(), "EQUIP_SETUP");
        auto* info = Child<KQContainer>(screen_, "EQUIP_INFO");
        for (const char* name : {"TITLE", "SELECT_TEXT"}) Child<KQTextComponent>(info, name);
        for (const char* name : {"LEFT", "RIGHT"}) Child<KQComponent>(info, name);
        wedges_ = Child<VokActionMenuBox>(info, "WEDGES");
        for (const char* name : {"AMMO_0", "AMMO_1", "AMMO_2", "AMMO_3"}) Child<KQTextComponent>(info, name);
        auto* squad = Child<KQContainer>(screen_, "SQUAD_INFO");
        name_ = Child<KQTextComponent>(squad, "NAME");
        for (const char* part : {"WEAPON_TEXT", "AMMO_TEXT"})
            for (int i = 0; i < 4; ++i) Child<KQTextComponent>(squad, (part + std::to_string(i)).c_str());
        screen_->Finish();
        for (std::uint16_t id : {kMsgID_AddInventoryItem, kMsgID_EntireKitSent, kMsgID_ShowEquipSetup})
            KQGameMessageHandler<EquipmentSetupTest>::Register(this, id, &EquipmentSetupTest::Record, KQSenderRights::Anyone());
        screen_->loadout.soldier = kSoldier;
        // The loadout holds a pointer, so a test must change kit_ in place; assigning a new
        // WeaponSetFile to it keeps the pointer valid.
        screen_->loadout.kit = &kit_;
        screen_->loadout.squadSize = 1;
    }
    void TearDown() override {
        // The fixture is registered by address, so it has to leave before it is destroyed. The ids
        // must match those registered in SetUp.
        if (IKQGameMessageMgr* mgr = IKQGameMessageMgr::Get())
            for (std::uint16_t id : {kMsgID_AddInventoryItem, kMsgID_EntireKitSent, kMsgID_ShowEquipSetup}) mgr->UnregisterProcessor(id, this);
        ScreensTest::TearDown();
    }
    void Record(KQGameMessage* msg) {
        Sent sent{msg->GetMessageID(), {}};
        for (std::uint32_t i = 0; i < msg->GetPayloadCount(); ++i) {
            // The payload types are tried one by one and widened to 64 bits, so a whole message
            // can be compared with a list of numbers. An unexpected type becomes -999 instead of
            // being dropped, which keeps the later values at their positions.
            if (msg->GetPayloadChecked(i, kClassID_KQUInt)) sent.values.push_back(msg->GetPayloadUInt(i));
            else if (msg->GetPayloadChecked(i, kClassID_KQChar)) sent.values.push_back(msg->GetPayloadChar(i));
            else if (msg->GetPayloadChecked(i, kClassID_KQUShort)) sent.values.push_back(msg->GetPayloadUShort(i));
            else if (msg->GetPayloadChecked(i, kClassID_KQInt)) sent.values.push_back(msg->GetPayloadInt(i));
            else if (msg->GetPayloadChecked(i, kClassID_KQBool)) sent.values.push_back(msg->GetPayloadBool(i) ? 1 : 0);
            else sent.values.push_back(-999);
        }
        sent_.push_back(sent);
    }
    // Adds the files to the slot's kit (count 2 each) and describes them as guns.
    void Kit(std::uint32_t slot, std::vector<const char*> files) {
        for (const char* file : files) {
            kit_.AddItem(slot, KQString(file), 2, 100);
            KQString lower(file);
            lower.ToLower();
            // The kit keeps the name as written while the description goes under its lower-case
            // form. Names already described keep their id and secondary weapon, so a test that
            // needs special ones calls Item first. Others get 10 plus the number of items known so
            // far: after one Item call, the first new file gets 11.
            if (!screen_->items.count(lower.CStr()))
                screen_->Item(lower.CStr(), static_cast<std::uint16_t>(10 + screen_->items.size()), kGun);
        }
    }
    void Navigate(std::int32_t direction) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_UIMessage);
        msg->AddPayload(1);
        msg->AddPayload(direction);
        // The message is handed straight to the screen, not posted, so its effect on the screen
        // can be checked right after the call.
        screen_->ProcessMessage(msg);
        msg->Release();
    }
    void Open() {
        screen_->Show(true);
        // Delivers what is still queued before the record is cleared, so sent_ then holds only
        // messages from after the opening.
        mgr_->Update();
        sent_.clear();
    }
    std::vector<std::uint16_t> SentIDs() const {
        std::vector<std::uint16_t> ids;
        for (const Sent& s : sent_) ids.push_back(s.id);
        return ids;
    }

    TestEquipment* screen_ = nullptr;
    VokActionMenuBox* wedges_ = nullptr;
    KQTextComponent* name_ = nullptr;
    WeaponSetFile kit_;
    std::vector<Sent> sent_;
};

constexpr std::int32_t kLeft = 0, kRight = 1, kUp = 2, kDown = 3;

// The number of entries alone does not decide: six files open on the categories only if they fall
// into more than one of them.
TEST_F(EquipmentSetupTest, ASmallListOpensOnItsItemsALargeOneOnItsCategories) {
    const struct {
        const char* what;
        std::vector<const char*> files;
        std::int32_t page;
    } cases[] = {
        {"five entries", {"a.gun", "b.gun", "c.gun", "d.gun", "e.gun"}, EquipmentSetup::kItem},
        {"six entries in two categories", {"a.gun", "b.gun", "sr_c.gun", "d.gun", "e.gun", "f.gun"}, EquipmentSetup::kCategory},
        {"six entries of one category", {"a.gun", "b.gun", "c.gun", "d.gun", "e.gun", "f.gun"}, EquipmentSetup::kItem},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case with an empty kit. The item descriptions stay from case to case, so
        // "a.gun" keeps the id it got first.
        kit_ = WeaponSetFile();
        Kit(0, c.files);
        screen_->Carry(0, c.files[1]);
        // Hiding first makes the next Open a fresh showing, which takes up the new kit and carried
        // item.
        screen_->Show(false);
        Open();
        Navigate(kUp);
        EXPECT_EQ(screen_->GetMode(), c.page);
        // The carried file is the second in each list, so the index is 1 whichever page opens.
        EXPECT_EQ(screen_->GetItemIndex(0), 1);
        // The item page entered directly goes back to the overview with B; the category
        // page steps over its empty categories.
        if (c.page == EquipmentSetup::kCategory) {
            EXPECT_EQ(screen_->GetCategory(0), 0);
            Navigate(kRight);
            EXPECT_EQ(screen_->GetCategory(0), 3) << "categories 1 and 2 are empty";
            screen_->OnAccept();
            EXPECT_EQ(screen_->GetMode(), EquipmentSetup::kItem);
            // The index counts through the slot's whole kit list and not within the category:
            // sr_c.gun follows a.gun and b.gun, so it is 2.
            EXPECT_EQ(screen_->GetItemIndex(0), 2) << "the sniper rifle, the category's only entry";
        }
        screen_->OnBack();
        EXPECT_EQ(screen_->GetMode(), c.page == EquipmentSetup::kItem ? EquipmentSetup::kOverview : EquipmentSetup::kItem);
    }
    // The oicw_ prefix gives 4 even with the flag set, while a name without a known prefix gives 2
    // with it.
    EXPECT_EQ(EquipmentSetup::CategoryOf(KQString("oicw_x.gun"), true), 4);
    EXPECT_EQ(EquipmentSetup::CategoryOf(KQString("saw_x.gun"), false), 1);
    EXPECT_EQ(EquipmentSetup::CategoryOf(KQString("x.gun"), true), 2);
}

TEST_F(EquipmentSetupTest, ThePrimarysSecondaryFillsSlotOneAndNoLauncherIsLeftWithoutIt) {
    // Described before Kit runs, so that Kit leaves these ids and the rifle's launcher as given
    // here.
    screen_->Item("rifle.gun", 1, kGun);
    screen_->Item("rifle_gl.gun", 2, kGun, "gl_40.gun");
    screen_->Item("pistol.gun", 3, kGun);
    screen_->Item("gl_40.gun", 4, kGun);
    Kit(0, {"rifle.gun", "rifle_gl.gun"});
    Kit(1, {"pistol.gun", "gl_40.gun"});
    screen_->Carry(0, "rifle.gun");
    screen_->Carry(1, "pistol.gun");
    Open();
    EXPECT_FALSE(screen_->IsSlotLocked(1));
    Navigate(kUp);
    ASSERT_EQ(screen_->GetMode(), EquipmentSetup::kItem);
    // Moves from rifle.gun at 0 to rifle_gl.gun at 1. Its secondary, gl_40.gun, is entry 1 of slot
    // 1, so that slot follows and is locked.
    Navigate(kRight);
    EXPECT_EQ(screen_->GetItemIndex(0), 1);
    EXPECT_EQ(screen_->GetItemIndex(1), 1) << "the launcher under the rifle";
    EXPECT_EQ(screen_->GetItemID(1), 4);
    EXPECT_TRUE(screen_->IsSlotLocked(1));
    EXPECT_EQ(screen_->GetModelView(1).GetModelName(), KQString("gl_40.gun.pob"));
    // The list has two entries, so a step right from 1 wraps to 0, the plain rifle.
    Navigate(kRight);
    EXPECT_EQ(screen_->GetItemIndex(1), 0) << "back to the pistol";
    EXPECT_FALSE(screen_->IsSlotLocked(1));

    // A soldier who opens the screen with the launcher rifle has slot 1 locked; a plain
    // rifle then moves slot 1 past the launcher it was committed with.
    screen_->Show(false);
    screen_->Carry(0, "rifle_gl.gun");
    // Here the launcher is what slot 1 was opened with, so going back to the committed item would
    // leave it without its rifle; the slot must take the pistol at 0 instead.
    screen_->Carry(1, "gl_40.gun");
    Open();
    EXPECT_TRUE(screen_->IsSlotLocked(1));
    Navigate(kUp);
    Navigate(kLeft);
    EXPECT_EQ(screen_->GetItemIndex(0), 0);
    EXPECT_EQ(screen_->GetItemIndex(1), 0) << "never a launcher without its rifle";
    EXPECT_FALSE(screen_->IsSlotLocked(1));
}

TEST_F(EquipmentSetupTest, TheSquadPageNeedsASecondSoldier) {
    Kit(0, {"rifle.gun"});
    screen_->Carry(0, "rifle.gun");
    Open();
    // With a squad of one, X changes nothing and its legend is not shown.
    screen_->OnXButton();
    EXPECT_EQ(screen_->GetMode(), EquipmentSetup::kOverview);
    EXPECT_FALSE(root_->IsLegendX());

    screen_->Show(false);
    screen_->loadout.squadSize = 3;
    // The soldier is entry 1 of 0 to 2, so only 0 and 2 can be selected.
    screen_->loadout.ownMember = 1;
    for (const char16_t* name : {u"Ames", u"Self", u"Cole"}) {
        EquipmentSetup::MemberKit member;
        member.name.Set(name);
        screen_->members.push_back(member);
    }
    Open();
    EXPECT_TRUE(root_->IsLegendX());
    EXPECT_EQ(screen_->GetSquadMember(), 0);
    screen_->OnXButton();
    EXPECT_EQ(screen_->GetMode(), EquipmentSetup::kSquad);
    EXPECT_EQ(std::u16string(name_->GetText().CStr()), u"Ames");
    Navigate(kDown);
    EXPECT_EQ(screen_->GetSquadMember(), 2) << "the soldier's own entry is skipped";
    // Steps past the last entry and wraps from 2 to 0; the Up below wraps the other way, from 0 to
    // 2.
    Navigate(kDown);
    EXPECT_EQ(screen_->GetSquadMember(), 0);
    Navigate(kUp);
    EXPECT_EQ(std::u16string(name_->GetText().CStr()), u"Cole");
    screen_->OnXButton();
    EXPECT_EQ(screen_->GetMode(), EquipmentSetup::kOverview);
}

TEST_F(EquipmentSetupTest, TheLastAcceptSendsTheKitOnlyAfterACommit) {
    screen_->Item("smoke.itm", 5, kHandHeld);
    Kit(0, {"rifle.gun", "carbine.gun"});
    Kit(2, {"smoke.itm"});
    // The carried counts, 4 and 1, differ from the 2 that Kit gives each entry, so the count in a
    // sent message shows whether it came from the kit or from the soldier.
    screen_->Carry(0, "rifle.gun", 4);
    screen_->Carry(2, "smoke.itm", 1);
    Open();
    // Nothing has been committed yet, so this accept sends the closing message alone and no items.
    screen_->OnAccept();
    mgr_->Update();
    ASSERT_EQ(SentIDs(), std::vector<std::uint16_t>{kMsgID_ShowEquipSetup});
    EXPECT_EQ(sent_[0].values, std::vector<std::int64_t>{0});

    sent_.clear();
    Navigate(kUp);
    Navigate(kRight);
    // The first accept commits the carbine and returns to the overview; the next one, from the
    // overview, sends the kit.
    screen_->OnAccept();
    EXPECT_EQ(screen_->GetMode(), EquipmentSetup::kOverview);
    EXPECT_TRUE(screen_->IsKitChanged());
    screen_->OnAccept();
    mgr_->Update();
    // One message goes out for each of the two filled slots, then the end of the kit, then the
    // closing of the screen. The slots that hold nothing send none.
    ASSERT_EQ(SentIDs(), (std::vector<std::uint16_t>{kMsgID_AddInventoryItem, kMsgID_AddInventoryItem, kMsgID_EntireKitSent,
                                                     kMsgID_ShowEquipSetup}));
    const std::uint16_t carbine = screen_->items["carbine.gun"].id;
    // The values start with the soldier, slot, kind, id and count. The count is 2, from the kit
    // entry just chosen, and not the 4 of the rifle it replaced.
    EXPECT_EQ(sent_[0].values, (std::vector<std::int64_t>{kSoldier, 0, kGun, carbine, 2, 1}));
    // Slot 2 was not visited, so it sends the carried count of 1 although its kit entry says 2.
    EXPECT_EQ(sent_[1].values, (std::vector<std::int64_t>{kSoldier, 2, kHandHeld, 5, 1, 1})) << "the slots never visited keep theirs";
    EXPECT_EQ(sent_[2].values, (std::vector<std::int64_t>{kSoldier, 0}));
    EXPECT_EQ(sent_[3].values, std::vector<std::int64_t>{0});
}

TEST_F(EquipmentSetupTest, AMixedCaseKitNameStillFindsTheSoldiersItem) {
    Kit(0, {"rifle.gun", "Carbine.GUN"});
    screen_->Carry(0, "carbine.gun");
    Open();
    EXPECT_EQ(screen_->GetItemIndex(0), 1);
    // The kit was given "Carbine.GUN", so the screen's own list holds the name in lower case.
    EXPECT_EQ(screen_->GetKitName(0, 1), KQString("carbine.gun"));
    // An item the kit does not list maps to its first entry.
    screen_->Show(false);
    // Described but not added to the kit, so the item itself is known and only the search in the
    // slot's list fails.
    screen_->Item("other.gun", 40, kGun);
    screen_->Carry(0, "other.gun");
    Open();
    EXPECT_EQ(screen_->GetItemIndex(0), 0);
    // The fallback to entry 0 is also written to the log.
    EXPECT_NE(log_.Text().find("is not in the kit"), std::string::npos);
}

}  // namespace
}  // namespace screens_test
