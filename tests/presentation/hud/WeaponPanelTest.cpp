// The weapon panel: the digit cells of the rounds and spare counts and the compact text's
// digits; a soldier's rifle read into the quads (30 / 120, the level colours at 9 of 30 and
// at 0, the bullets of the fire modes); the weapon flash's opening and model over 1.66 s; the
// messages that mark it dirty and switch it; the split-screen offsets.
#include <gtest/gtest.h>

#include <cmath>

#include "data/equipment/GunFile.h"
#include "frame/messages/KQMessageIDs.h"
#include "presentation/PresentationFixture.h"
#include "presentation/hud/HUDLayout.h"
#include "presentation/hud/HUDSoldiers.h"
#include "presentation/hud/WeaponPanel.h"

namespace presentation_test {
namespace {

TEST(WeaponPanelCells, CountsFillTheirCellsRightAligned) {
    constexpr std::int32_t _ = -1, D = 10;  // blank, dash
    const struct {
        std::int32_t rounds;
        std::int32_t cells[3];
    } rounds[] = {{-1, {_, D, _}}, {0, {_, _, 0}}, {9, {_, _, 9}}, {30, {_, 3, 0}}, {120, {1, 2, 0}}, {1234, {9, 9, 9}}};
    for (const auto& c : rounds) {
        std::int32_t cells[3];
        WeaponPanel::RoundsCells(c.rounds, cells);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(cells[i], c.cells[i]) << c.rounds << " cell " << i;
    }
    const struct {
        std::int32_t spare, mode;
        std::int32_t cells[3];
    } spares[] = {{120, 0, {1, 2, 0}}, {45, 0, {_, 4, 5}}, {7, 0, {_, 7, _}},  {-1, 0, {_, D, _}},
                  {1234, 0, {9, 9, 9}}, {60, 1, {_, D, _}}, {60, 2, {_, _, _}}};
    for (const auto& c : spares) {
        std::int32_t cells[3];
        WeaponPanel::SpareCells(c.spare, c.mode, cells);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(cells[i], c.cells[i]) << c.spare << "/" << c.mode << " cell " << i;
    }
    // The compact text: three rounds digits with their zeros; the spare's last two digits.
    const struct {
        std::int32_t count, mode;
        const char16_t* rounds;
        const char16_t* spare;
    } texts[] = {{30, 0, u"030", u"30"}, {7, 0, u"007", u"07"}, {120, 0, u"120", u"99"}, {1234, 0, u"999", u"99"},
                 {-1, 0, u"-", u"-"},    {30, 1, u"030", u"-"}, {30, 2, u"030", u""}};
    for (const auto& c : texts) {
        char16_t r[4], s[3];
        WeaponPanel::CompactRoundsText(c.count, r);
        WeaponPanel::CompactSpareText(c.count, c.mode, s);
        EXPECT_EQ(std::u16string(r), std::u16string(c.rounds)) << c.count;
        EXPECT_EQ(std::u16string(s), std::u16string(c.spare)) << c.count << "/" << c.mode;
    }
}

// A rifle of a 30-round magazine with its rounds and fire mode set by the test.
class PanelRifle : public HUDFirearm {
public:
    std::uint16_t RoundsInWeapon() const override { return mRounds; }
    std::uint32_t TotalRounds() const override { return mSpare; }
    std::uint16_t GetMagazineCapacity() const override { return 30; }
    const SelectiveOption* GetSelectiveOption() const override { return &mOption; }
    KQString GetModelFileName() const override { return KQString("harrow_k7.pob"); }
    std::uint16_t mRounds = 30;
    std::uint32_t mSpare = 120;
    SelectiveOption mOption;
};

class PanelSoldier : public HUDSoldier {
public:
    PanelSoldier() : HUDSoldier(7, 0, {0.0f, 0.0f, 0.0f}) { mInventory.mSlots[0] = &mRifle; }
    std::uint8_t GetSelectedSlot() const override { return mSlot; }
    KQObject* GetSelectedItem() const override { return mInventory.mSlots[mSlot]; }
    std::uint8_t GetMotionChannelState() const override { return mMotion; }
    std::uint8_t mSlot = 0;
    std::uint8_t mMotion = 0;
    PanelRifle mRifle;
};

class WeaponPanelTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        HUDSetScreenSize(640, 480);
        panel_.Initialize();
        panel_.Reset();
    }
    void TearDown() override {
        panel_.Shutdown();
        HUDSetScreenSize(640, 480);
        PresentationTest::TearDown();
    }
    void DrawOne(float now) { panel_.Draw(&soldier_, 0, 1, now, 0, 0, 640, 480); }
    // A quad's texture corner in texels of the 256 x 256 texture.
    KQVector2 Texel(std::uint32_t quad) const {
        const KQVector2 uv = panel_.GetModel().GetVertexTexCoord(4 * quad, 0);
        return KQVector2(uv.x * 256.0f, uv.y * 256.0f);
    }
    KQColor QuadColor(std::uint32_t quad) const { return panel_.GetModel().GetVertexColor(4 * quad); }
    float QuadTop(std::uint32_t quad) const { return panel_.GetModel().GetVertexPosition(4 * quad).y; }

    WeaponPanel panel_;
    PanelSoldier soldier_;
};

TEST_F(WeaponPanelTest, TheRiflesCountsShowInDigitsColouredByTheirLevel) {
    DrawOne(0.0f);
    EXPECT_TRUE(panel_.DrewPanel());
    EXPECT_EQ(panel_.GetRounds(0), 30);
    EXPECT_EQ(panel_.GetSpare(0), 120);
    // "30" in the right two large cells, the left one blank; "120" in the three small cells.
    EXPECT_EQ(Texel(WeaponPanel::kRoundsDigit).x, 0.0f);
    EXPECT_FLOAT_EQ(Texel(WeaponPanel::kRoundsDigit + 1).x, 185.0f);
    EXPECT_FLOAT_EQ(Texel(WeaponPanel::kRoundsDigit + 1).y, 100.0f);
    EXPECT_FLOAT_EQ(Texel(WeaponPanel::kRoundsDigit + 2).x, 233.0f);
    EXPECT_FLOAT_EQ(Texel(WeaponPanel::kRoundsDigit + 2).y, 123.0f);
    EXPECT_FLOAT_EQ(Texel(WeaponPanel::kSpareDigit).y, 45.0f);
    EXPECT_FLOAT_EQ(Texel(WeaponPanel::kSpareDigit + 1).y, 58.0f);
    EXPECT_FLOAT_EQ(Texel(WeaponPanel::kSpareDigit + 2).y, 162.0f);
    EXPECT_NEAR(QuadColor(WeaponPanel::kRoundsDigit + 2).g, 235.0f / 255.0f, 1e-3f);
    EXPECT_FLOAT_EQ(QuadColor(WeaponPanel::kSpareDigit).r, 0.0f) << "the spare in black";
    EXPECT_FLOAT_EQ(QuadColor(WeaponPanel::kHealthLight).g, 1.0f) << "healthy: green";
    // At 9 of 30 the rounds turn yellow, at none red.
    soldier_.mRifle.mRounds = 9;
    DrawOne(0.1f);
    EXPECT_EQ(panel_.GetLevel(0), 1);
    EXPECT_NEAR(QuadColor(WeaponPanel::kRoundsDigit + 2).b, 61.0f / 255.0f, 1e-3f);
    EXPECT_EQ(Texel(WeaponPanel::kRoundsDigit + 1).x, 0.0f) << "one digit only";
    soldier_.mRifle.mRounds = 0;
    DrawOne(0.2f);
    EXPECT_EQ(panel_.GetLevel(0), 0);
    EXPECT_NEAR(QuadColor(WeaponPanel::kRoundsDigit + 2).g, 79.0f / 255.0f, 1e-3f);
    // An empty hand keeps the last values.
    soldier_.mSlot = 3;
    DrawOne(0.3f);
    EXPECT_TRUE(panel_.DrewPanel());
    EXPECT_EQ(panel_.GetRounds(0), 0);
    // No soldier, no panel.
    panel_.Draw(nullptr, 0, 1, 0.4f, 0, 0, 640, 480);
    EXPECT_FALSE(panel_.DrewPanel());
}

TEST_F(WeaponPanelTest, TheFireModeShowsOneThreeOrFiveBullets) {
    const struct {
        bool fullAuto;
        std::uint16_t perPull;
        std::int32_t bullets;
    } cases[] = {{false, 1, 1}, {false, 2, 2}, {false, 3, 3}, {true, 1, 5}, {false, 0, 1}};
    float now = 0.0f;
    for (const auto& c : cases) {
        soldier_.mRifle.mOption.mIsFullAuto = c.fullAuto;
        soldier_.mRifle.mOption.mRoundsPerPull = c.perPull;
        DrawOne(now += 0.1f);
        EXPECT_EQ(panel_.GetBullets(0), c.bullets);
        for (std::int32_t b = 0; b < 5; ++b)
            EXPECT_FLOAT_EQ(Texel(WeaponPanel::kBullet + static_cast<std::uint32_t>(b)).x, b < c.bullets ? 14.0f : 1.0f)
                << c.bullets << " bullet " << b;
    }
}

TEST_F(WeaponPanelTest, AWeaponChangeOpensTheBoxAndShowsTheModelForASecond) {
    const float faceTop = QuadTop(WeaponPanel::kFace);
    DrawOne(10.0f);
    ASSERT_TRUE(panel_.IsFlashActive(0)) << "a new soldier in the view";
    EXPECT_EQ(panel_.GetModelView(0).GetModelName(), KQString("harrow_k7.pob"));
    EXPECT_EQ(panel_.GetModelView(0).GetRect().height, 38);
    EXPECT_NEAR(QuadTop(WeaponPanel::kFace), faceTop - 40.0f / 480.0f, 1e-4f) << "open 40 pixels";
    DrawOne(10.9f);
    EXPECT_EQ(panel_.GetModelView(0).GetRect().height, 38);
    // Closing: the model hidden, the box halfway down at 1.33 s.
    DrawOne(11.33f);
    EXPECT_EQ(panel_.GetModelView(0).GetRect().height, 0);
    EXPECT_NEAR(QuadTop(WeaponPanel::kFace), faceTop - 20.0f / 480.0f, 1e-3f);
    DrawOne(11.7f);
    EXPECT_FALSE(panel_.IsFlashActive(0));
    EXPECT_NEAR(QuadTop(WeaponPanel::kFace), faceTop, 1e-6f) << "shut";
    // A shot changes the rounds only: no flash. Another fire mode is a change of weapon.
    soldier_.mRifle.mRounds = 29;
    DrawOne(12.0f);
    EXPECT_FALSE(panel_.IsFlashActive(0));
    soldier_.mRifle.mOption.mIsFullAuto = true;
    DrawOne(12.1f);
    EXPECT_TRUE(panel_.IsFlashActive(0));
}

TEST_F(WeaponPanelTest, FollowingMarksItDirtyAndTheToggleSwitchesIt) {
    DrawOne(0.0f);
    EXPECT_FALSE(panel_.IsDirty());
    Deliver(kMsgID_FollowHuman, kLocal);
    EXPECT_TRUE(panel_.IsDirty());
    DrawOne(0.01f);
    EXPECT_FALSE(panel_.IsDirty());
    // A new motion of the soldier's arms marks it for the next frame, once.
    soldier_.mMotion = 42;
    DrawOne(0.02f);
    EXPECT_TRUE(panel_.IsDirty());
    DrawOne(0.03f);
    EXPECT_FALSE(panel_.IsDirty());
    // A vehicle mission starts with the panel off; a true toggle turns it on, a false one
    // changes nothing.
    panel_.SetEnabled(false);
    DrawOne(0.1f);
    EXPECT_FALSE(panel_.DrewPanel());
    DeliverBool(kMsgID_ToggleWeaponsDisplay, false);
    EXPECT_FALSE(panel_.IsEnabled());
    DeliverBool(kMsgID_ToggleWeaponsDisplay, true);
    EXPECT_TRUE(panel_.IsEnabled());
    DrawOne(0.2f);
    EXPECT_TRUE(panel_.DrewPanel());
    // An id that is not the panel's is ignored.
    panel_.HandleMessageID(kMsgID_Reset, true);
    EXPECT_TRUE(panel_.IsEnabled());
}

TEST_F(WeaponPanelTest, SplitScreenViewsTakeTheirOffsets) {
    // Two views: the rounds of view 1 stand 141 pixels left of its right edge and 73 above
    // its bottom; view 0 takes view 1's offset, 30 pixels lower.
    std::int32_t x = 0, y = 0;
    WeaponPanel::TextOrigin(false, 1, 2, 640, 240, x, y);
    EXPECT_EQ(x, 640 - 141);
    EXPECT_EQ(y, 240 - 73);
    WeaponPanel::TextOrigin(false, 0, 2, 640, 240, x, y);
    EXPECT_EQ(x, 640 - 141);
    EXPECT_EQ(y, 240 - 43);
    WeaponPanel::TextOrigin(true, 0, 4, 320, 240, x, y);
    EXPECT_EQ(x, 320 - 640 + 567 + 43);
    EXPECT_EQ(y, 240 - 480 + 416 + 30);
    // The compact quads move with the view's offset.
    panel_.SetCompact(true);
    HUDSetScreenSize(640, 240);
    panel_.Place(1, 2);
    const float top1 = QuadTop(WeaponPanel::kBullet);
    panel_.Place(0, 2);
    EXPECT_NEAR(QuadTop(WeaponPanel::kBullet) - top1, 30.0f / 240.0f, 1e-4f);
    // A compact panel draws its text and the view's model box every frame.
    panel_.Draw(&soldier_, 1, 2, 0.0f, 0, 240, 640, 240);
    EXPECT_TRUE(panel_.DrewPanel());
    EXPECT_EQ(std::u16string(panel_.GetRoundsText()), u"030");
    EXPECT_EQ(std::u16string(panel_.GetSpareText()), u"99");
    EXPECT_EQ(panel_.GetModelView(1).GetRect().y, 380);
    // Its quads lie in the lower pane: 42 pixels above the pane's bottom (and the half pixel).
    EXPECT_NEAR(QuadTop(WeaponPanel::kBullet), 0.5f + 0.5f * (240.0f - 42.53125f) / 240.0f, 1e-4f);
}

}  // namespace
}  // namespace presentation_test
