// The HUD layout functions: the converters at a full and a half-width HUD area (elements keep
// their pixels from their anchor), the snap's .5 rounding, the quads' texture flags, and the
// ammunition status of the items the weapon displays show.
#include <gtest/gtest.h>

#include "presentation/hud/HUDLayout.h"
#include "render/KQColor.h"
#include "sim/objects/IInventoryItem.h"
#include "state/IVokStateMgr.h"
#include "state/records/VokGameInfo.h"

namespace {

// The HUD area's size is global and the converters read it, so it goes back to 640 x 480 after
// each test; a 320 x 240 left behind would change the results of the next one.
class HUDLayout : public ::testing::Test {
protected:
    void TearDown() override { HUDSetScreenSize(640, 480); }
};

TEST_F(HUDLayout, ConvertersKeepTheirPixelsFromTheAnchor) {
    // f is a fraction of 640 x 480 whatever the area's size. HUDLeftX(0.1) is 64 pixels plus
    // 0.53125, and stays 64.53125 in an area 320 wide. HUDRightX(0.9) lies 64 pixels from the
    // right edge, so it gives 640 - 64.53125 or 320 - 64.53125. HUDCentreX(0.4) is pixel 256, 64
    // left of the centre at 320, and keeps that distance from 160. In the snap rows 1.5 becomes 1
    // and 2.5 becomes 2, so halves go down and not to the even number, while 2.6 becomes 3.
    const struct {
        std::int32_t width, height;
        float (*convert)(float);
        float f;
        float pixels;  // the result times the area's extent
    } cases[] = {
        {640, 480, HUDLeftX, 0.1f, 64.53125f},         {320, 240, HUDLeftX, 0.1f, 64.53125f},
        {640, 480, HUDRightX, 0.9f, 640 - 64.53125f},  {320, 240, HUDRightX, 0.9f, 320 - 64.53125f},
        {640, 480, HUDTopY, 0.1f, 48.53125f},          {320, 240, HUDTopY, 0.1f, 48.53125f},
        {640, 480, HUDBottomY, 0.9f, 480 - 48.53125f}, {320, 240, HUDBottomY, 0.9f, 240 - 48.53125f},
        {640, 480, HUDCentreX, 0.4f, 320 - 64.53125f}, {320, 240, HUDCentreX, 0.4f, 160 - 64.53125f},
        {640, 480, HUDCentreY, 0.4f, 240 - 48.53125f}, {320, 240, HUDCentreY, 0.4f, 120 - 48.53125f},
        // The snap: a length on .5 rounds down.
        {640, 480, HUDLeftX, 0.5f / 640, 0.53125f},    {640, 480, HUDLeftX, 1.5f / 640, 1.53125f},
        {640, 480, HUDLeftX, 2.5f / 640, 2.53125f},    {640, 480, HUDLeftX, 2.6f / 640, 3.53125f},
    };
    for (const auto& c : cases) {
        HUDSetScreenSize(c.width, c.height);
        // The X converters return a fraction of the width and the Y converters one of the height,
        // so a new X converter in the table must be added to this test as well.
        const float extent = c.convert == HUDLeftX || c.convert == HUDRightX || c.convert == HUDCentreX
                                 ? static_cast<float>(c.width) : static_cast<float>(c.height);
        EXPECT_NEAR(c.convert(c.f) * extent, c.pixels, 1e-3f) << c.width << " x " << c.height << " f " << c.f;
    }
    HUDSetScreenSize(320, 240);
    EXPECT_EQ(HUDGetScreenWidth(), 320);
    EXPECT_EQ(HUDGetScreenHeight(), 240);
    // The scale stays 1 at half size: a smaller area moves the elements and does not shrink them.
    EXPECT_EQ(HUDGetScaleX(), 1.0f);
    EXPECT_EQ(HUDGetScaleY(), 1.0f);
    // Without a renderer the screen forms measure the 640 x 480 screen.
    EXPECT_FLOAT_EQ(HUDScreenRightX(0.9f), (640 - 64.53125f) / 640);
    // The area is still 320 x 240 here, so a result measured against 480 shows that the screen
    // forms do not use it.
    EXPECT_FLOAT_EQ(HUDScreenCentreY(0.4f), (240 - 48.53125f) / 480);
}

TEST_F(HUDLayout, RectanglesTakeTheirAnchorsConverters) {
    // At half width the anchors are far apart, so a wrong converter cannot pass by chance: 0.1 is
    // about 64.5 pixels from the left edge with HUDLeftX, but about 320 - 576.5 with HUDRightX,
    // left of the area.
    HUDSetScreenSize(320, 240);
    const KQScreenRectF r{0.1f, 0.2f, 0.3f, 0.9f};
    // The function names give the horizontal anchor first and the vertical one second. All four
    // edges are converted on their own, so the right edge of a left-anchored rectangle is measured
    // from the left too.
    const KQScreenRectF lb = HUDRectLeftBottom(r);
    EXPECT_FLOAT_EQ(lb.left, HUDLeftX(0.1f));
    EXPECT_FLOAT_EQ(lb.top, HUDBottomY(0.2f));
    EXPECT_FLOAT_EQ(lb.right, HUDLeftX(0.3f));
    EXPECT_FLOAT_EQ(lb.bottom, HUDBottomY(0.9f));
    const KQScreenRectF rc = HUDRectRightCentre(r);
    EXPECT_FLOAT_EQ(rc.left, HUDRightX(0.1f));
    EXPECT_FLOAT_EQ(rc.bottom, HUDCentreY(0.9f));
    const KQScreenRectF cb = HUDRectCentreBottom(r);
    EXPECT_FLOAT_EQ(cb.right, HUDCentreX(0.3f));
    EXPECT_FLOAT_EQ(cb.top, HUDBottomY(0.2f));
    const KQScreenRectF lt = HUDRectLeftTop(r);
    EXPECT_FLOAT_EQ(lt.top, HUDTopY(0.2f));
    const KQScreenRectF rb = HUDRectRightBottom(r);
    EXPECT_FLOAT_EQ(rb.right, HUDRightX(0.3f));
    // This one returns a vector instead of a rectangle: x is the left edge and w the bottom.
    const KQVector4 c = HUDRectCentre(r);
    EXPECT_FLOAT_EQ(c.x, HUDCentreX(0.1f));
    EXPECT_FLOAT_EQ(c.w, HUDCentreY(0.9f));
    const KQScreenRectF src = HUDScreenRectRightCentre(r);
    EXPECT_FLOAT_EQ(src.left, HUDScreenRightX(0.1f));
    EXPECT_FLOAT_EQ(src.top, HUDScreenCentreY(0.2f));
}

TEST_F(HUDLayout, QuadModelsAndTheirTextureFlags) {
    KQScreenSpaceModel model;
    // Three quads take 4 vertices and 2 faces each: 12 and 6.
    HUDCreateQuadModel(model, 3, nullptr);
    EXPECT_EQ(model.GetNumberOfVertices(), 12u);
    EXPECT_EQ(model.GetFaceCount(), 6u);
    EXPECT_EQ(model.GetBlendState().mode, static_cast<std::uint32_t>(kBlend_On));
    EXPECT_EQ(model.GetDepthState().enable, static_cast<std::uint32_t>(kDepth_Off));
    // The number is the quad's first vertex, not its index, so 4 means the second quad, vertices 4
    // to 7. Vertex 7 is its bottom right corner, hence 0.3 and 0.4.
    HUDSetQuadRect(model, 4, KQScreenRectF{0.1f, 0.2f, 0.3f, 0.4f});
    EXPECT_FLOAT_EQ(model.GetVertexPosition(7).x, 0.3f);
    EXPECT_FLOAT_EQ(model.GetVertexPosition(7).y, 0.4f);
    EXPECT_FLOAT_EQ(model.GetVertexPosition(4).z, 0.001f);
    HUDSetQuadColor(model, 4, KQColor(1.0f, 0.0f, 0.0f, 1.0f));
    // Only the alpha changes; the red of 1 set just before has to survive. Setting the colour
    // after the alpha would overwrite the 0.25.
    HUDSetQuadAlpha(model, 4, 0.25f);
    EXPECT_FLOAT_EQ(model.GetVertexColor(5).r, 1.0f);
    EXPECT_FLOAT_EQ(model.GetVertexColor(5).a, 0.25f);

    const KQScreenRectF uv{0.0f, 0.25f, 0.5f, 1.0f};
    // Rewrites all four coordinates of quad 0 on every call, so no case leans on the one before.
    // The corners come back as top left, top right, bottom left, bottom right.
    auto corners = [&](bool mx, bool my, bool middle, bool ends) {
        HUDSetQuadTexCoords(model, 0, uv, mx, my, middle, ends);
        std::vector<std::pair<float, float>> out;
        for (std::uint32_t i = 0; i < 4; ++i) out.emplace_back(model.GetVertexTexCoord(i, 0).x, model.GetVertexTexCoord(i, 0).y);
        return out;
    };
    using P = std::vector<std::pair<float, float>>;
    EXPECT_EQ(corners(false, false, false, false), (P{{0.0f, 0.25f}, {0.5f, 0.25f}, {0.0f, 1.0f}, {0.5f, 1.0f}}));
    // Both mirrors are a half turn: each corner shows the opposite one.
    EXPECT_EQ(corners(true, true, false, false), (P{{0.5f, 1.0f}, {0.0f, 1.0f}, {0.5f, 0.25f}, {0.0f, 0.25f}}));
    // The middle flag swaps corners 1 and 2 and leaves 0 and 3.
    EXPECT_EQ(corners(false, false, true, false), (P{{0.0f, 0.25f}, {0.0f, 1.0f}, {0.5f, 0.25f}, {0.5f, 1.0f}}));
    // The ends flag swaps corners 0 and 3 and leaves the middle two.
    EXPECT_EQ(corners(false, false, false, true), (P{{0.5f, 1.0f}, {0.5f, 0.25f}, {0.0f, 1.0f}, {0.0f, 0.25f}}));
}

// An item as the weapon displays read it.
class FakeItem : public IInventoryItem, public IFirearm {
public:
    // The kind alone decides the item's answers to the type queries; kOther says no to all of
    // them.
    enum Kind { kFirearm, kThrown, kHandHeld, kOther };
    // The count and the rounds are separate: thrown items are told by their count, firearms by
    // rounds, total and capacity. The defaults let the other kinds leave the last three out.
    FakeItem(Kind kind, std::uint32_t count, std::uint16_t rounds = 0, std::uint32_t total = 0, std::uint16_t capacity = 0)
        : mKind(kind), mCount(count), mRounds(rounds), mTotal(total), mCapacity(capacity) {}

    std::uint16_t GetTypeID() const override { return 0; }
    bool IsFirearm() const override { return mKind == kFirearm; }
    bool IsThrownItem() const override { return mKind == kThrown; }
    bool IsHandHeldItem() const override { return mKind == kHandHeld; }
    // Every FakeItem inherits IFirearm, even a grenade, so this null and not the C++ type is what
    // marks an item as no firearm.
    const IFirearm* GetFirearmConst() const override { return mKind == kFirearm ? this : nullptr; }
    std::uint16_t GetDataIndex() const override { return 0; }
    void SetCount(std::uint32_t count) override { mCount = count; }
    std::uint32_t GetCount() const override { return mCount; }
    KQString GetCountText() const override { return KQString(); }
    KQString GetNameToken() const override { return KQString(); }
    KQString GetItemFileName() const override { return KQString(); }
    KQString GetModelFileName() const override { return KQString(); }

    IInventoryItem* GetItem() override { return this; }
    std::uint16_t GetMagazineCount() const override { return 1; }
    std::uint16_t GetMagazineCapacity() const override { return mCapacity; }
    std::uint16_t GetCurrentMagazine() const override { return 0; }
    bool SetCurrentMagazine(std::uint32_t, bool) override { return false; }
    std::uint16_t ChangeMagazine() override { return 0; }
    bool FireRound() override { return false; }
    std::uint16_t RoundsInWeapon() const override { return mRounds; }
    std::uint32_t TotalRounds() const override { return mTotal; }
    std::uint16_t CountNonEmptyMagazines() const override { return 1; }
    std::uint8_t GetSelectivePosition() const override { return 0; }
    bool SetSelectivePosition(std::uint32_t) override { return false; }
    void CycleSelective() override {}
    std::int16_t GetProjectileIndex() const override { return -1; }
    std::int32_t GetWeaponMotionType() const override { return 0; }
    bool IsSilenced() const override { return false; }
    bool IsTracerRound() const override { return false; }

private:
    Kind mKind;
    std::uint32_t mCount;
    std::uint16_t mRounds;
    std::uint32_t mTotal;
    std::uint16_t mCapacity;
};

TEST_F(HUDLayout, AmmunitionStatusOfTheItemsKinds) {
    // Level 2 is enough, 1 is low and 0 is empty. With a capacity of 30, 10 rounds still count as
    // enough and 9 as low, and an empty magazine is level 0 even with 90 spare. The firearms'
    // count of 5 must not turn up in any result. Mode 2 belongs to thrown and hand-held items.
    const struct {
        const char* what;
        FakeItem item;
        std::int32_t rounds, spare, level, mode;
    } cases[] = {
        {"full rifle", FakeItem(FakeItem::kFirearm, 5, 30, 120, 30), 30, 120, 2, 0},
        {"rifle at 10 of 30", FakeItem(FakeItem::kFirearm, 5, 10, 100, 30), 10, 100, 2, 0},
        {"rifle at 9 of 30 is low", FakeItem(FakeItem::kFirearm, 5, 9, 99, 30), 9, 99, 1, 0},
        {"an empty magazine whatever the spare", FakeItem(FakeItem::kFirearm, 5, 0, 90, 30), 0, 90, 0, 0},
        {"grenades", FakeItem(FakeItem::kThrown, 3), 3, 0, 2, 2},
        {"no grenades", FakeItem(FakeItem::kThrown, 0), 0, 0, 0, 2},
        {"a hand-held item is never low", FakeItem(FakeItem::kHandHeld, 0), 0, 0, 2, 2},
        {"another item has no capacity", FakeItem(FakeItem::kOther, 2), 2, 0, 2, 0},
    };
    for (const auto& c : cases) {
        // 7 is not an expected result in any row, so an output the function forgot to write is
        // caught.
        std::int32_t rounds = 7, spare = 7, level = 7, mode = 7;
        EXPECT_TRUE(HUDGetAmmoStatus(nullptr, &c.item, rounds, spare, level, mode)) << c.what;
        EXPECT_EQ(rounds, c.rounds) << c.what;
        EXPECT_EQ(spare, c.spare) << c.what;
        EXPECT_EQ(level, c.level) << c.what;
        EXPECT_EQ(mode, c.mode) << c.what;
    }
    std::int32_t rounds = 7, spare = 7, level = 7, mode = 7;
    // Without an item the function returns false but still fills all four outputs, with -1 rounds
    // to tell it apart from an empty weapon's 0.
    EXPECT_FALSE(HUDGetAmmoStatus(nullptr, nullptr, rounds, spare, level, mode));
    EXPECT_EQ(rounds, -1);
    EXPECT_EQ(spare, 0);
    EXPECT_EQ(level, 2);
    EXPECT_EQ(mode, 2);
    EXPECT_FALSE(HUDGetSlotAmmoStatus(nullptr, 0, rounds, spare, level, mode)) << "no holder, no item";
}

TEST_F(HUDLayout, AFirearmInArcadePlayShowsTheArcadeMode) {
    VokStateStandIn state;
    VokGameInfo game;
    game.SetFlag(kGameInfoFlag_Arcade, true);
    state.mGameDescription = &game;
    // Set returns the manager it replaces. state and game are locals, so the earlier manager has
    // to be back before they go out of scope; the checks in between are EXPECTs, which let the
    // test run on to that line.
    IVokStateMgr* previous = IVokStateMgr::Set(&state);
    const FakeItem rifle(FakeItem::kFirearm, 5, 30, 120, 30);
    const FakeItem grenades(FakeItem::kThrown, 3);
    std::int32_t rounds = 0, spare = 0, level = 0, mode = 0;
    HUDGetAmmoStatus(nullptr, &rifle, rounds, spare, level, mode);
    EXPECT_EQ(mode, 1);
    // The arcade flag is still set, yet grenades keep mode 2: only the firearm's mode changes from
    // 0 to 1.
    HUDGetAmmoStatus(nullptr, &grenades, rounds, spare, level, mode);
    EXPECT_EQ(mode, 2);
    IVokStateMgr::Set(previous);
}

}  // namespace
