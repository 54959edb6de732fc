// The display's aim target: what its view drawer finds under the player's reticule once a
// frame, the object looked up by id whenever it is asked for (one gone meanwhile is none), the
// aim point where the aim meets, and nothing without a drawer or a soldier.
#include <gtest/gtest.h>

#include <map>

#include "hud/IVokDisplayMgr.h"

namespace {

// A drawer whose player's reticule rests on one object of its set (objects are stand-in
// addresses: the display never uses them beyond handing them on).
class PickingDrawer : public IVokViewDrawer {
public:
    void DrawViews() override {}
    void AfterViewsDrawn() override {}
    bool PickReticuleTarget(std::uint32_t player, VokReticuleTarget& target) override {
        asked = player;
        if (!hasSoldier) return false;
        target = picked;
        return true;
    }
    IVokSimController* FindViewObject(std::uint32_t id) const override {
        const auto found = objects.find(id);
        return found == objects.end() ? nullptr : found->second;
    }
    bool hasSoldier = true;
    VokReticuleTarget picked;
    std::map<std::uint32_t, IVokSimController*> objects;
    std::uint32_t asked = 99;
};

IVokSimController* Stand(std::uintptr_t n) { return reinterpret_cast<IVokSimController*>(n * 16); }

TEST(DisplayAimTarget, TheReticulesObjectIsFoundByIdUntilItIsGoneOrTheViewsEnd) {
    VokDisplayStandIn display;
    PickingDrawer drawer;
    drawer.objects[12] = Stand(1);
    drawer.picked.mObjectID = 12;
    drawer.picked.mRange = 5.5f;
    drawer.picked.mHitPoint = KQVector3(8.0f, 4.0f, 0.6f);

    display.UpdateReticuleTarget(0);
    EXPECT_EQ(display.GetAimTarget(), nullptr) << "no drawer: nothing picked";
    display.SetViewDrawer(&drawer);
    display.UpdateReticuleTarget(2);
    EXPECT_EQ(drawer.asked, 2u);
    EXPECT_EQ(display.GetAimTarget(), Stand(1));
    EXPECT_EQ(display.GetAimPoint().y, 4.0f);
    EXPECT_EQ(display.GetReticuleTarget().mRange, 5.5f);
    // Removed before the next pick: never answered.
    drawer.objects.erase(12);
    EXPECT_EQ(display.GetAimTarget(), nullptr);

    // Aim over open ground: a point and no object.
    drawer.objects[12] = Stand(1);
    drawer.picked = VokReticuleTarget();
    drawer.picked.mHitPoint = KQVector3(3.0f, 5.4f, 0.0f);
    display.UpdateReticuleTarget(0);
    EXPECT_EQ(display.GetAimTarget(), nullptr);
    EXPECT_EQ(display.GetAimPoint().x, 3.0f);

    // A player without a soldier, then the end of the views, leave no target behind.
    drawer.picked.mObjectID = 12;
    display.UpdateReticuleTarget(0);
    ASSERT_EQ(display.GetAimTarget(), Stand(1));
    drawer.hasSoldier = false;
    display.UpdateReticuleTarget(0);
    EXPECT_EQ(display.GetAimTarget(), nullptr);
    EXPECT_EQ(display.GetAimPoint().x, 0.0f);
    display.UpdateReticuleTarget(0);
    drawer.hasSoldier = true;
    display.UpdateReticuleTarget(0);
    ASSERT_EQ(display.GetAimTarget(), Stand(1));
    display.ClearPlayerViews();
    EXPECT_EQ(display.GetAimTarget(), nullptr);
}

}  // namespace
