// The reticule: the type the soldier's state and item give, in the order of the tests; the
// pips at rest for no spread and moved by whole pixels, none for a thrown item; a friend
// under the reticule (the marker, the friendly colour, no pips); the movement filter's
// window; the cache of six surfaces.
#include <gtest/gtest.h>

#include <cmath>

#include "core/object/KQObject.h"
#include "presentation/hud/HUDLayout.h"
#include "presentation/hud/ReticuleDisplay.h"
#include "presentation/hud/ReticuleMovementFilter.h"
#include "sim/objects/IInventoryItem.h"
#include "sim/objects/SimHumanPart.h"

namespace {

// A held item whose answers follow from its kind and one number; the rest are fixed values that
// satisfy the interfaces. It is a KQObject as well, because that is the type in which a soldier
// hands out his selected item.
class Item : public KQObject, public IInventoryItem, public IFirearm {
public:
    enum Kind { kFirearm, kThrown, kHandHeld, kOther };
    // The detail is read according to the kind: the weapon motion type of a firearm or the item
    // type of something hand-held. Thrown and other items ignore it and report -1 and 0.
    Item(Kind kind, std::int32_t detail = 0) : mKind(kind), mDetail(detail) {}
    std::uint16_t GetClassID() const override { return 34; }
    void Read(std::istream&) override {}
    void Write(std::ostream&) const override {}
    std::uint16_t GetTypeID() const override { return 34; }
    bool IsFirearm() const override { return mKind == kFirearm; }
    bool IsThrownItem() const override { return mKind == kThrown; }
    bool IsHandHeldItem() const override { return mKind == kHandHeld; }
    // The class derives from IFirearm whatever its kind, so this answer, not the C++ type, tells
    // whether the item is a firearm.
    const IFirearm* GetFirearmConst() const override { return mKind == kFirearm ? this : nullptr; }
    std::uint16_t GetDataIndex() const override { return 0; }
    void SetCount(std::uint32_t) override {}
    std::uint32_t GetCount() const override { return 1; }
    KQString GetCountText() const override { return KQString(); }
    KQString GetNameToken() const override { return KQString(); }
    KQString GetItemFileName() const override { return KQString(); }
    KQString GetModelFileName() const override { return KQString(); }
    std::int32_t GetItemType() const override { return mKind == kHandHeld ? mDetail : 0; }
    IInventoryItem* GetItem() override { return this; }
    std::uint16_t GetMagazineCount() const override { return 1; }
    std::uint16_t GetCurrentMagazine() const override { return 0; }
    bool SetCurrentMagazine(std::uint32_t, bool) override { return false; }
    std::uint16_t ChangeMagazine() override { return 0; }
    bool FireRound() override { return false; }
    std::uint16_t RoundsInWeapon() const override { return 0; }
    std::uint32_t TotalRounds() const override { return 0; }
    std::uint16_t CountNonEmptyMagazines() const override { return 0; }
    std::uint8_t GetSelectivePosition() const override { return 0; }
    bool SetSelectivePosition(std::uint32_t) override { return false; }
    void CycleSelective() override {}
    std::int16_t GetProjectileIndex() const override { return -1; }
    std::int32_t GetWeaponMotionType() const override { return mKind == kFirearm ? mDetail : -1; }
    bool IsSilenced() const override { return false; }
    bool IsTracerRound() const override { return false; }

private:
    Kind mKind;
    std::int32_t mDetail;
};

// A soldier as the reticule asks it; its shared queries are never asked here, so it stands
// as its own owner.
class Soldier : public sim_test::SimHumanPart {
public:
    // The object passes itself on while its base is still being built. The reference may be stored
    // then, but a virtual call through it at that point would not reach the overrides below.
    Soldier() : SimHumanPart(static_cast<IVokSimController&>(*this)) {}
    KQObject* GetSelectedItem() const override { return mItem; }
    bool IsManningGun() const override { return mManning; }
    bool IsPlacingItemFromSlot2() const override { return mPlacing; }
    bool IsLazing() const override { return mLazing; }
    // Not owned: the tests keep the items as locals that outlive their use here. Null means empty
    // hands.
    Item* mItem = nullptr;
    bool mManning = false, mPlacing = false, mLazing = false;
};

TEST(ReticuleType, TheFirstTestThatHoldsDecides) {
    Item sniper(Item::kFirearm, 2), rifle(Item::kFirearm, 1), grenade(Item::kThrown), other(Item::kOther);
    Item hh0(Item::kHandHeld, 0), hh1(Item::kHandHeld, 1), hh2(Item::kHandHeld, 2), hh3(Item::kHandHeld, 3),
        hh4(Item::kHandHeld, 4);
    EXPECT_EQ(ReticuleDisplay::GetTypeForHuman(nullptr), 8);
    // The first two rows set conflicting conditions to prove the order: the grenade alone would
    // give 2 and placing alone 3, yet the manned gun wins with 7; in the next row placing wins
    // over the rifle's 1.
    const struct {
        const char* what;
        Item* item;
        bool manning, placing;
        std::int32_t type;
    } cases[] = {
        {"a manned gun before anything held", &grenade, true, true, 7},
        {"placing before the item", &rifle, false, true, 3},
        {"nothing in hand", nullptr, false, false, 8},
        {"a sniper rifle", &sniper, false, false, 0},
        {"another firearm", &rifle, false, false, 1},
        {"a thrown item", &grenade, false, false, 2},
        {"neither firearm, thrown nor hand-held", &other, false, false, 8},
        {"hand-held 0", &hh0, false, false, 6},
        {"hand-held 1", &hh1, false, false, 5},
        {"hand-held 2", &hh2, false, false, 4},
        {"hand-held 3 aims like a firearm", &hh3, false, false, 1},
        {"another hand-held type", &hh4, false, false, 8},
    };
    for (const auto& c : cases) {
        // A fresh soldier for each row, so no flag carries over from the one before.
        Soldier soldier;
        soldier.mItem = c.item;
        soldier.mManning = c.manning;
        soldier.mPlacing = c.placing;
        EXPECT_EQ(ReticuleDisplay::GetTypeForHuman(&soldier), c.type) << c.what;
    }
}

TEST(ReticuleFilter, AnEqualTimeAddsNothingAndTheMeanCoversTheWindow) {
    // SetValue holds a value and AddSample records it at a time. The 5 offered again at 1.0 is
    // dropped, so 1 and 3 give a mean of 2. At 1.25 the sample from 1.0 is 0.25 s old and leaves
    // the 0.2 s window, so 3 and 5 give 4.
    ReticuleMovementFilter filter(0.2f);
    filter.SetValue(1.0f);
    filter.AddSample(1.0f);
    filter.SetValue(5.0f);
    filter.AddSample(1.0f);
    EXPECT_EQ(filter.GetSampleCount(), 1u) << "a sample at the newest time is ignored";
    EXPECT_FLOAT_EQ(filter.GetMean(), 1.0f);
    filter.SetValue(3.0f);
    filter.AddSample(1.1f);
    EXPECT_FLOAT_EQ(filter.GetMean(), 2.0f);
    filter.SetValue(5.0f);
    filter.AddSample(1.25f);
    EXPECT_EQ(filter.GetSampleCount(), 2u) << "1.0 lies more than 0.2 s before 1.25";
    EXPECT_FLOAT_EQ(filter.GetMean(), 4.0f);
}

class Reticule : public ::testing::Test {
protected:
    // The screen size is set before the reticule is initialized. At 640 x 480 one reference pixel
    // is one screen pixel, so sizes can be checked without scaling.
    void SetUp() override {
        HUDSetScreenSize(640, 480);
        reticule_.Initialize();
    }
    // The left edge of the left pip and the top of the top pip, in pixels.
    float LeftPip() const { return reticule_.GetVertexPosition(ReticuleDisplay::kLeftPip).x * 640.0f; }
    float TopPip() const { return reticule_.GetVertexPosition(ReticuleDisplay::kTopPip).y * 480.0f; }
    // Vertices 0 and 3 of a quad are opposite corners, and positions are fractions of the screen,
    // hence the factor 640. A width of 0 means the quad is collapsed and shows nothing.
    float PipWidth() const {
        return (reticule_.GetVertexPosition(ReticuleDisplay::kLeftPip + 3).x - reticule_.GetVertexPosition(ReticuleDisplay::kLeftPip).x) * 640.0f;
    }
    // One frame: the position first, with whether a friend is under the reticule, then the drawing
    // with the spread. The clock moves on 16 ms with each call, so consecutive frames never share
    // a time.
    void Draw(Soldier& soldier, float spread, bool friendUnder = false, std::uint32_t views = 1) {
        reticule_.UpdatePosition(views, 20, &soldier, friendUnder, true, false, 0.0f, 0.0f, time_ += 0.016f);
        reticule_.Draw(spread, 0, 1.5707964f, &soldier, 0, views, false, look_);
    }
    ReticuleDisplay reticule_;
    ReticuleLook look_;
    float time_ = 1.0f;
};

TEST_F(Reticule, AThrownItemShowsItsPictureWithoutPips) {
    Item grenade(Item::kThrown);
    Soldier soldier;
    soldier.mItem = &grenade;
    // The spread is not zero, so pips would have been pushed outwards if there were any; the zero
    // width below shows they are collapsed, not merely at rest.
    Draw(soldier, 3.0f);
    EXPECT_EQ(reticule_.GetType(), 2);
    // The picture: 14 x 14 texels, one reference pixel each, round the centre.
    const float left = reticule_.GetVertexPosition(0).x * 640.0f;
    const float right = reticule_.GetVertexPosition(3).x * 640.0f;
    EXPECT_NEAR(right - left, 14.0f, 1.0f);
    EXPECT_NEAR((left + right) / 2.0f, 320.0f, 1.0f);
    EXPECT_FLOAT_EQ(PipWidth(), 0.0f) << "no pips";
    EXPECT_FALSE(reticule_.IsMarkerShown());
    // The player's reticule colour.
    EXPECT_NEAR(reticule_.GetVertexColor(0).r, 204.0f / 255.0f, 1e-3f);
    EXPECT_NEAR(reticule_.GetVertexColor(0).g, 235.0f / 255.0f, 1e-3f);
}

TEST_F(Reticule, AFriendUnderTheReticuleShowsTheMarkerInTheFriendlyColour) {
    Item grenade(Item::kThrown);
    Soldier soldier;
    soldier.mItem = &grenade;
    // The three channels differ, so a mix-up between them would show. They are given from 0 to 255
    // and come out from 0 to 1: 200 becomes about 0.784.
    look_.mFriendlyColor[0] = 10, look_.mFriendlyColor[1] = 200, look_.mFriendlyColor[2] = 30;
    Draw(soldier, 0.0f, true);
    EXPECT_TRUE(reticule_.IsMarkerShown());
    // The marker is checked by its green and the reticule by its red, which together show that
    // both took the friendly colour.
    EXPECT_NEAR(reticule_.GetMarker().GetVertexColor(0).g, 200.0f / 255.0f, 1e-3f);
    EXPECT_NEAR(reticule_.GetVertexColor(0).r, 10.0f / 255.0f, 1e-3f);
    const float w = (reticule_.GetMarker().GetVertexPosition(3).x - reticule_.GetMarker().GetVertexPosition(0).x) * 640.0f;
    const float h = (reticule_.GetMarker().GetVertexPosition(3).y - reticule_.GetMarker().GetVertexPosition(0).y) * 480.0f;
    EXPECT_NEAR(w, 12.0f, 1.0f);
    EXPECT_NEAR(h, 14.0f, 1.0f);
    // Lazing: red, the marker too.
    soldier.mLazing = true;
    // No friend is reported this time, so the marker is up because of the lazing alone, and red
    // replaces the friendly colour still set in the look.
    Draw(soldier, 0.0f);
    EXPECT_TRUE(reticule_.IsMarkerShown());
    EXPECT_FLOAT_EQ(reticule_.GetVertexColor(0).r, 1.0f);
    EXPECT_FLOAT_EQ(reticule_.GetVertexColor(0).g, 0.0f);
}

TEST_F(Reticule, WithoutGunDataAFirearmShowsNoReticule) {
    // No data manager: the rifle's gun file is missing, so its rectangles are: nothing is
    // drawn rather than the last picture's coordinates.
    Item grenade(Item::kThrown), rifle(Item::kFirearm, 1);
    Soldier soldier;
    soldier.mItem = &grenade;
    Draw(soldier, 0.0f);
    // The grenade's picture must have a real width first; without that, the equal edges at the end
    // would prove nothing about clearing the old picture.
    ASSERT_GT(reticule_.GetVertexPosition(3).x, reticule_.GetVertexPosition(0).x);
    soldier.mItem = &rifle;
    Draw(soldier, 0.0f);
    // The type still comes out as a firearm's, since it follows from the item in hand and not from
    // its gun data; only the picture is empty.
    EXPECT_EQ(reticule_.GetType(), 1);
    EXPECT_FLOAT_EQ(reticule_.GetVertexPosition(3).x, reticule_.GetVertexPosition(0).x);
}

}  // namespace
