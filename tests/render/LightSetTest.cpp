// The light set: the four lists' add, remove and growth, and the transform order with the
// sun first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/math/KQMatrix43.h"
#include "render/KQColor.h"
#include "render/KQLightSet.h"

namespace {

// Writes its name into a shared log when brought into an object's space.
class TestLight final : public IKQLight {
public:
    // The log is borrowed and shared by the lights of a test, so it must outlive them.
    TestLight(std::string label, std::vector<std::string>* log) : mLabel(std::move(label)), mLog(log) {}
    void SetName(const char* name) override { mName = name; }
    void SetType(std::int32_t type) override { mType = type; }
    // The transform is ignored; appending the label is enough to show which lights were reached
    // and in what order.
    void UpdateForObject(const KQMatrix43&) override { mLog->push_back(mLabel); }
    // The rest of the interface is not read by the light set.
    std::int32_t GetType() const override { return mType; }
    bool IsEnabled() const override { return true; }
    // The interface returns colours and vectors by reference, so these getters need members to
    // refer to and cannot return temporaries.
    const KQColor& GetColor() const override { return mColor; }
    float GetIntensity() const override { return 1.0f; }
    const KQVector3& GetPosition() const override { return mZero; }
    const KQVector3& GetDirection() const override { return mZero; }
    float GetReach() const override { return 0.0f; }
    float GetConeAngle() const override { return 0.0f; }
    float GetConeCosine() const override { return 0.0f; }
    bool IsShadowMapped() const override { return false; }
    float GetIntensityAt(const KQVector3&) const override { return 0.0f; }
    void ToObjectSpace(const KQTransform&) override {}
    const KQVector3& GetObjectSpacePosition() const override { return mZero; }
    const KQVector3& GetObjectSpaceDirection() const override { return mZero; }
    float GetObjectSpaceStart() const override { return 0.0f; }
    float GetObjectSpaceEnd() const override { return 0.0f; }
    float GetObjectSpaceReach() const override { return 0.0f; }
    float GetObjectSpaceConstantFactor() const override { return 0.0f; }
    float GetObjectSpaceLinearFactor() const override { return 0.0f; }
    // Public so that a test can read what SetSunLight writes through SetName and SetType.
    std::string mName;
    std::int32_t mType = 0;

private:
    // Kept apart from mName, because the set renames its sun to "SunLight" while the log must
    // still show the test's own label.
    std::string mLabel;
    std::vector<std::string>* mLog;
    KQColor mColor{0.0f, 0.0f, 0.0f, 1.0f};
    KQVector3 mZero{0.0f, 0.0f, 0.0f};
};

// Adding returns the new entry's index. The list a, b, a loses its first a and becomes b, a, so
// the second entry for the same light survives.
TEST(LightSetTest, ListsKeepDuplicatesAndRemoveTheFirstMatch) {
    std::vector<std::string> log;
    TestLight a("a", &log), b("b", &log);
    KQLightSet set;
    EXPECT_EQ(set.AddNodeLight(&a), 0u);
    EXPECT_EQ(set.AddNodeLight(&b), 1u);
    EXPECT_EQ(set.AddNodeLight(&a), 2u);
    set.RemoveNodeLight(&a);
    ASSERT_EQ(set.GetNumberOfNodeLights(), 2u);
    EXPECT_EQ(set.GetNodeLight(0), &b) << "later entries move down";
    EXPECT_EQ(set.GetNodeLight(1), &a);
    // The light is still in the node list at this point, but the room list is separate and has
    // never held it.
    set.RemoveRoomLight(&a);
    EXPECT_EQ(set.GetNumberOfRoomLights(), 0u) << "removing what is absent changes nothing";
    auto* effect = reinterpret_cast<EffectsBase*>(&log);  // only ever compared
    set.AddLightEffect(effect);
    EXPECT_EQ(set.GetLightEffect(0), effect);
    set.RemoveLightEffect(effect);
    EXPECT_EQ(set.GetNumberOfLightEffects(), 0u);
}

// Nothing is allocated until the first add. Capacity then goes from 0 to 64 and stays there
// through the 64th entry; the 65th raises it to 128.
TEST(LightSetTest, AListGrowsSixtyFourEntriesAtATime) {
    std::vector<std::string> log;
    TestLight light("l", &log);
    KQLightSet set;
    EXPECT_EQ(set.GetNodeLightCapacity(), 0u);
    set.AddNodeLight(&light);
    EXPECT_EQ(set.GetNodeLightCapacity(), 64u);
    // Counting starts at 1 because one light is already in, so the loop ends with exactly 64
    // entries. One light can fill the list since duplicates are kept.
    for (int i = 1; i < 64; ++i) set.AddNodeLight(&light);
    EXPECT_EQ(set.GetNodeLightCapacity(), 64u);
    set.AddNodeLight(&light);
    EXPECT_EQ(set.GetNodeLightCapacity(), 128u);
}

TEST(LightSetTest, TheSunComesFirstThenNodeRoomAndPixelLights) {
    std::vector<std::string> log;
    TestLight sun("sun", &log), node("node", &log), room("room", &log), pixel("pixel", &log);
    KQLightSet set;
    const KQMatrix43 transform;
    set.TransformLights(transform);
    EXPECT_TRUE(log.empty()) << "no sun installed yet";
    // Installing the sun also writes to the light itself: it receives the name "SunLight" and type
    // 1.
    set.SetSunLight(&sun);
    EXPECT_EQ(sun.mName, "SunLight");
    EXPECT_EQ(sun.mType, 1);
    set.TransformLights(transform);
    EXPECT_EQ(log, std::vector<std::string>{"sun"}) << "empty lists: the sun alone";
    // Without this the entry from the previous transform would stay in front and the full
    // comparison below would fail.
    log.clear();
    // The lights are added in the reverse of the expected order, so the result shows that the
    // order comes from the lists and not from the sequence of adds.
    set.AddPixelLight(&pixel);
    set.AddRoomLight(&room);
    set.AddNodeLight(&node);
    set.TransformLights(transform);
    EXPECT_EQ(log, (std::vector<std::string>{"sun", "node", "room", "pixel"}));
}

}  // namespace
