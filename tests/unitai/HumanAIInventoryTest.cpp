// A soldier's weapon handling over the items of his slots: which slot each item type picks,
// the fire mode it steps to, the reload threshold, and when the weapon counts as ready.
#include <gtest/gtest.h>

#include <sstream>

#include "data/equipment/GunFile.h"
#include "frame/messages/VokStreamReader.h"
#include "simulation/CombatFixture.h"
#include "unitai/HumanAIInventory.h"

namespace {

using simulation_test::FakeItem;

// A firearm with a magazine capacity and rounds left.
class Gun : public FakeItem {
public:
    // Rounds and capacity are independent, so a test can set up an odd gun such as 1 round with
    // capacity 0. The total is 30 above the rounds loaded, whatever the capacity, so an empty gun
    // still has something to reload from.
    Gun(std::int32_t motion, std::uint16_t rounds, std::uint16_t capacity = 30) : FakeItem(kFirearm, 1), mCapacity(capacity) {
        mMotionType = motion;
        mRounds = rounds;
    }
    std::uint16_t GetMagazineCapacity() const override { return mCapacity; }
    // Spare magazines are full.
    std::uint32_t TotalRounds() const override { return mRounds + 30u; }
    std::uint16_t mCapacity;
};

class HandHeld : public FakeItem {
public:
    explicit HandHeld(std::int32_t type) : FakeItem(kPlaced, 2) { mItemType = type; }
};

class Thrown : public FakeItem {
public:
    Thrown() : FakeItem(kThrown, 3) {}
};

// Single shot, a three-round burst and full auto, in that order.
GunFile& ThreeModes() {
    // Built on the first call and shared by every test that asks for it, so a test that changed it
    // would change it for the others too.
    static GunFile gun;
    static bool made = false;
    if (!made) {
        gun.SetNumSelectiveOptions(3);
        gun.SetSelectiveOption(0, SelectiveOption{600, 1, false, KQString(), KQString(), {}});
        gun.SetSelectiveOption(1, SelectiveOption{600, 3, false, KQString(), KQString(), {}});
        gun.SetSelectiveOption(2, SelectiveOption{600, 1, true, KQString(), KQString(), {}});
        made = true;
    }
    return gun;
}

// The view is filled with pointers to the items beside it. Copying a Loadout would leave the
// copy's view pointing into the original, so the tests set each one up in place.
struct Loadout {
    Gun rifle{kRifleWeaponMotionType, 30};
    Gun launcher{kGrenadeLauncherWeaponMotionType, 1, 1};
    Gun at4{kAT4WeaponMotionType, 1, 1};
    HandHeld charge{1};
    Thrown grenade;
    HumanAIWeaponView view;
};

TEST(HumanAIInventory, TheSlotOfEachTypeAndItsFallBacks) {
    // The five flags say which slots are filled, 0 to 4 in that order. Slot 255 stands for no
    // item. The last row has no rifle, so type 1 goes past the empty slot 0 and settles on slot 1,
    // ahead of the AT4 in slot 2.
    const struct {
        const char* why;
        std::int32_t type;
        bool rifle, launcher, at4, charge, grenade;
        bool vale;
        std::int32_t slot;
        std::int32_t typeAfter;
    } cases[] = {
        {"nothing puts the item away", 0, true, false, false, false, false, false, 255, 0},
        {"a firearm is the rifle", 1, true, true, false, false, false, false, 0, 1},
        {"a charge is the charge", 4, true, false, false, true, false, false, 3, 4},
        {"no charge: type 1 the same update", 4, true, false, false, false, false, false, 0, 1},
        {"an AT4 is the AT4", 5, true, false, true, false, false, false, 2, 5},
        {"no AT4: the rifle, and the type stays 5", 5, true, false, false, false, false, false, 0, 5},
        {"a grenade is the launcher first", 3, true, true, false, false, true, false, 1, 3},
        {"then a thrown grenade", 3, true, false, false, false, true, false, 4, 3},
        {"quiet rules: a grenade is the rifle", 3, true, true, false, false, true, true, 0, 3},
        {"no grenade at all: type 1", 3, true, false, false, false, false, false, 0, 1},
        {"a sniper rifle falls to the rifle", 2, true, false, false, false, false, false, 0, 2},
        {"a firearm prefers one that is not a launcher", 1, false, true, true, false, false, false, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Loadout l;
        if (c.rifle) l.view.items[0] = &l.rifle;
        if (c.launcher) l.view.items[1] = &l.launcher;
        if (c.at4) l.view.items[2] = &l.at4;
        if (c.charge) l.view.items[3] = &l.charge;
        if (c.grenade) l.view.items[4] = &l.grenade;
        l.view.valeROE = c.vale;
        HumanAIInventory inventory;
        inventory.SetDesiredItemType(c.type);
        // The search can rewrite the desired type, so the type is read after it. Asking for 4
        // without a charge yields slot 0 and type 1 in the same call, whereas asking for 5 without
        // an AT4 yields slot 0 but keeps 5, so a later AT4 would still be wanted.
        EXPECT_EQ(inventory.FindSlot(l.view), c.slot);
        EXPECT_EQ(inventory.GetDesiredItemType(), c.typeAfter);
    }
}

TEST(HumanAIInventory, ReadyOnlyOnceSelectedAtTheRateLoadedAndNotSwitching) {
    Loadout l;
    l.view.items[0] = &l.rifle;
    l.view.guns[0] = &ThreeModes();
    // Entry 2 of ThreeModes is full auto, so no change of mode stands between the rifle and being
    // ready; only the selection and the switch do.
    l.rifle.mSelector = 2;
    HumanAIInventory inventory;
    HumanAIWeaponRequests asked = inventory.Update(l.view);
    EXPECT_EQ(asked.selectSlot, 0) << "the rifle is asked for";
    EXPECT_FALSE(inventory.IsWeaponReady());

    // Update only returns requests and moves nothing in the view. The test plays the body's part:
    // first it reports slot 0 selected with the switch running, then the switch finished.
    // Readiness follows on the Update after each change.
    l.view.selected = 0;
    l.view.motionState = 2;
    asked = inventory.Update(l.view);
    EXPECT_EQ(asked.selectSlot, -1);
    EXPECT_FALSE(inventory.IsWeaponReady()) << "the switch is still under way";

    l.view.motionState = 0;
    inventory.Update(l.view);
    EXPECT_TRUE(inventory.IsWeaponReady());
    EXPECT_TRUE(inventory.CanFireSingle());
    EXPECT_TRUE(inventory.CanFireBurst());
    EXPECT_TRUE(inventory.CanFireFullAuto());

    // A prone soldier never readies an AT4.
    Loadout prone;
    prone.view.items[2] = &prone.at4;
    // Already selected, so the refusal can't come from a slot change still to be made.
    prone.view.selected = 2;
    prone.view.stance = 2;
    HumanAIInventory rocket;
    rocket.SetDesiredItemType(kAT4HumanAIItemType);
    rocket.Update(prone.view);
    EXPECT_FALSE(rocket.IsWeaponReady());
}

TEST(HumanAIInventory, TheFireModeIsTheFastestOrTheFirst) {
    for (const bool fastest : {true, false}) {
        SCOPED_TRACE(fastest);
        Loadout l;
        l.view.items[0] = &l.rifle;
        l.view.guns[0] = &ThreeModes();
        l.view.selected = 0;
        // Starts on the burst, entry 1, because neither preference wants it: the fastest is entry
        // 2 and the first is entry 0. Either way a step must be asked for, and the test then sets
        // the selector to the wanted entry as the body would.
        l.rifle.mSelector = 1;
        HumanAIInventory inventory;
        inventory.SetPreferFastestFire(fastest);
        EXPECT_TRUE(inventory.Update(l.view).nextSelective) << "the burst is neither";
        l.rifle.mSelector = fastest ? 2 : 0;
        EXPECT_FALSE(inventory.Update(l.view).nextSelective);
        EXPECT_TRUE(inventory.IsWeaponReady());
    }
}

TEST(HumanAIInventory, ReloadAtAQuarterOrOnlyWhenEmpty) {
    // A quarter of 30 is 7.5, so 7 rounds reload and 8 do not. When the head behaviour controls
    // the firing, the threshold drops to an empty magazine. A capacity of 0 gives no quarter to
    // measure against, so again only 0 rounds reload.
    const struct {
        const char* why;
        std::uint16_t rounds, capacity;
        bool headFires;
        bool reload;
    } cases[] = {
        {"7 of 30 reloads", 7, 30, false, true},
        {"8 of 30 does not", 8, 30, false, false},
        {"a firing head waits for empty", 7, 30, true, false},
        {"empty under a firing head reloads", 0, 30, true, true},
        {"no capacity: only an empty magazine", 1, 0, false, false},
        {"no capacity and empty reloads", 0, 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Gun rifle(kRifleWeaponMotionType, c.rounds, c.capacity);
        HumanAIWeaponView view;
        view.items[0] = &rifle;
        view.selected = 0;
        view.headControlsFiring = c.headFires;
        HumanAIInventory inventory;
        EXPECT_EQ(inventory.Update(view).reload, c.reload);
    }
}

TEST(HumanAIInventory, ItsStreamFormIsAnIntAndFiveBytes) {
    HumanAIInventory inventory;
    inventory.SetDesiredItemType(kGrenadeHumanAIItemType);
    inventory.SetPreferFastestFire(false);
    std::ostringstream out;
    inventory.Save(out);
    // Four bytes for the int and one for each of five more fields make 9. A field added to the
    // saved form has to change this number.
    EXPECT_EQ(out.str().size(), 9u);
    std::istringstream in(out.str());
    VokStreamReader reader(in, "inventory");
    HumanAIInventory back;
    ASSERT_TRUE(back.Load(reader));
    EXPECT_EQ(back.GetDesiredItemType(), kGrenadeHumanAIItemType);
    EXPECT_FALSE(back.IsPreferFastestFire());
    // Six bytes hold the whole int and two of the five single bytes, so the data runs out part way
    // through and Load must report failure instead of accepting what it has read.
    std::istringstream cut(out.str().substr(0, 6));
    VokStreamReader short_(cut, "inventory");
    EXPECT_FALSE(HumanAIInventory().Load(short_));
}

}  // namespace
