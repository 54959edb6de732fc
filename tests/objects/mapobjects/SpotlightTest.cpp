#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

#include "objects/mapobjects/MapObjectFixture.h"
#include "human/soldier/SimHuman.h"
#include "objects/mapobjects/SimSpotlight.h"

namespace objects_test {
namespace {

class SpotlightTest : public MapObjectTest {
protected:
    // A searchlight: a lamp part "<tracking>" 2 m up, facing along x, whose model carries
    // the "basedirection" helper of that name (none when empty).
    SimSpotlight& Searchlight(const char* helper, std::uint32_t id = kObjectID) {
        const KQBoundbox box(KQVector3(-0.5f, -0.5f, 0.0f), KQVector3(0.5f, 0.5f, 1.0f));
        auto* root = new PropertyNode("class=SimSpotlight\ncollision3d=box\n", box);
        auto* lamp = new KQNode();
        lamp->SetName(KQString("<tracking>"));
        lamp->GetLocalTransform().SetTranslation(KQVector3(0.0f, 0.0f, 2.0f));
        auto* head = new PropertyNode("lamp", KQBoundbox(KQVector3(-0.2f, -0.2f, -0.2f), KQVector3(0.2f, 0.2f, 0.2f)));
        if (*helper) head->Model().AddPoint(helper, KQVector3(0.3f, 0.0f, 0.0f));
        lamp->AddChild(head);
        root->AddChild(lamp);
        return MakeOn<SimSpotlight>(root, KQVector3(0.0f, 0.0f, 0.0f), true, id);
    }

    // 875 as the master sends it.
    static void Track(SimSpotlight& light, std::uint32_t soldierID) {
        bus_test::MessageRef track(kMsgID_SpotlightTrackTarget);
        track->AddPayload(static_cast<unsigned int>(light.GetGameObjectID()));
        track->AddPayload(static_cast<unsigned int>(soldierID));
        light.HandleMessage(track.get());
    }
    // Frames of 0.1 s, the lamp run in each.
    void Frames(SimSpotlight& light, int count) {
        for (int i = 0; i < count; ++i) {
            Run(100);
            light.Update();
        }
    }
};

TEST_F(SpotlightTest, TheBaseDirectionsNameCarriesTheLimits) {
    const struct {
        const char* helper;
        float horiz, low, high;
    } cases[] = {
        {"", 45.0f, -60.0f, 45.0f},
        {"basedirection(30)(-10)(20)", 30.0f, -10.0f, 20.0f},
        {"basedirection(30)", 30.0f, -60.0f, 45.0f},
        {"basedirection(abc)(-5", 0.0f, -60.0f, 45.0f},
    };
    std::uint32_t id = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.helper);
        SimSpotlight& light = Searchlight(c.helper, id++);
        ASSERT_NE(light.GetBeamNode(), light.GetNode()) << "the lamp part";
        EXPECT_NEAR(light.GetHorizLimit(), c.horiz * 0.017453292f, 1e-6f);
        EXPECT_NEAR(light.GetMinVertAngle(), c.low * 0.017453292f, 1e-6f);
        EXPECT_NEAR(light.GetMaxVertAngle(), c.high * 0.017453292f, 1e-6f);
    }
    EXPECT_NE(log_.Text().find("base vertical angle"), std::string::npos);
}

TEST_F(SpotlightTest, TheLampTurnsTwentyFiveDegreesASecondWithinItsLimits) {
    SimSpotlight& light = Searchlight("");
    bool reachable = false;
    Frame(100);
    light.TurnTowards(KQVector3(0.0f, 10.0f, 2.0f), reachable);  // 90 degrees to the left
    EXPECT_NEAR(light.GetHorizAngle(), 0.1f * 0.43633232f, 1e-4f) << "one step of a 0.1 s frame";
    EXPECT_TRUE(reachable);
    for (int i = 0; i < 40; ++i) light.TurnTowards(KQVector3(0.0f, 10.0f, 2.0f), reachable);
    EXPECT_NEAR(light.GetHorizAngle(), 0.7853982f, 1e-6f) << "held at 45 degrees";
    EXPECT_FALSE(reachable) << "beyond the limits";
    // Up and down: -60 to +45 degrees.
    for (int i = 0; i < 40; ++i) light.TurnTowards(KQVector3(10.0f, 0.0f, -30.0f), reachable);
    EXPECT_NEAR(light.GetVertAngle(), -1.0471976f, 1e-6f);
    EXPECT_FALSE(reachable);
    const KQVector3 forward = light.GetLampForward();
    EXPECT_LT(forward.z, -0.8f) << "the lamp's node turned with it";
    bool aimed = false;
    for (int i = 0; i < 80 && !aimed; ++i) aimed = light.TurnTowards(KQVector3(10.0f, 0.0f, 2.0f), reachable);
    EXPECT_TRUE(aimed);
    EXPECT_TRUE(reachable);
}

TEST_F(SpotlightTest, ALostTargetIsSearchedForTenSecondsThenTheLampReturns) {
    SimSpotlight& light = Searchlight("basedirection(30)(-10)(20)");
    light.GetDynamicState()->mFlags = SimSpotlight::kBeam_Tracking;
    std::stringstream saved;
    light.Write(saved);
    std::string bytes = saved.str();
    // The target id (before the beam's radius and length): a soldier who is not there.
    const std::uint32_t missing = 77;
    std::memcpy(&bytes[bytes.size() - 12], &missing, 4);

    SimSpotlight& copy = Searchlight("", 101);
    std::istringstream in(bytes);
    copy.Read(in);
    ASSERT_TRUE(in);
    EXPECT_TRUE(copy.HasTarget());
    EXPECT_EQ(copy.GetTargetID(), missing);
    EXPECT_NEAR(copy.GetHorizLimit(), 0.7853982f, 1e-6f) << "its own lamp's limits, not the saved one's";
    EXPECT_FLOAT_EQ(copy.GetBeamRadius(), 3.5f);

    copy.Update();
    EXPECT_EQ(copy.GetBeamState(), SimSpotlight::kBeam_Lost) << "a soldier who is gone is lost at once";
    for (int i = 0; i < 95; ++i) {
        Run(100);
        copy.Update();
    }
    EXPECT_EQ(copy.GetBeamState(), SimSpotlight::kBeam_Lost) << "still searching";
    for (int i = 0; i < 10; ++i) {
        Run(100);
        copy.Update();
    }
    EXPECT_EQ(copy.GetBeamState(), SimSpotlight::kBeam_Returning);
    // Back towards the rest point at 25 degrees a second (here straight down, out of reach).
    for (int i = 0; i < 60 && copy.GetBeamState() == SimSpotlight::kBeam_Returning; ++i) {
        Run(100);
        copy.Update();
    }
    EXPECT_EQ(copy.GetBeamState(), 0) << "back at rest";
    EXPECT_FALSE(copy.HasTarget());

    // Tracking asks for a living soldier; from anyone but the master nothing happens.
    bus_test::MessageRef track(kMsgID_SpotlightTrackTarget);
    track->AddPayload(static_cast<unsigned int>(101));
    track->AddPayload(static_cast<unsigned int>(kSoldierID));
    copy.HandleMessage(track.get());
    EXPECT_FALSE(copy.HasTarget()) << "the fixture's soldier is no SimHuman";
}

// A soldier of the game in the beam: 875 sets the lamp after him and it follows him as he
// walks; behind the test scene's wall (x = 10) he is lost and the lamp searches; one who
// walks out of its limits is lost at once.
TEST_F(SpotlightTest, ASoldierInTheBeamIsFollowedUntilAWallHidesHim) {
    SimSpotlight& light = Searchlight("");
    SimHuman& soldier = Soldier(300, KQVector3(8.0f, 1.0f, 0.0f));
    ASSERT_TRUE(light.CanSee(&soldier, 3.7f)) << "within 3.7 of the beam, nothing between";
    EXPECT_FALSE(light.CanSee(&soldier, 2.0f));
    Track(light, 300);
    ASSERT_EQ(light.GetBeamState(), SimSpotlight::kBeam_Tracking);
    // He walks across the beam, 0.1 m a frame, slower than the lamp turns.
    for (int i = 0; i < 30; ++i) {
        Walk(soldier, KQVector3(8.0f, 1.0f + 0.1f * static_cast<float>(i), 0.0f));
        Frames(light, 1);
    }
    EXPECT_EQ(light.GetBeamState(), SimSpotlight::kBeam_Tracking);
    EXPECT_NEAR(light.GetHorizAngle(), std::atan2(3.9f, 8.0f), 0.05f) << "the lamp follows him";
    EXPECT_TRUE(light.HasTarget());

    // On behind the wall.
    Walk(soldier, KQVector3(11.0f, 3.9f, 0.0f));
    Frames(light, 2);
    EXPECT_EQ(light.GetBeamState(), SimSpotlight::kBeam_Lost) << "behind the wall";
    Frames(light, 101);
    EXPECT_NE(light.GetBeamState(), SimSpotlight::kBeam_Lost) << "searched for ten seconds";
    Frames(light, 60);
    EXPECT_EQ(light.GetBeamState(), 0) << "back at rest";
    EXPECT_FALSE(light.HasTarget());

    // Out of the lamp's limits (45 degrees across): lost at once.
    SimSpotlight& other = Searchlight("", 101);
    Soldier(301, KQVector3(1.0f, 8.0f, 0.0f));
    Track(other, 301);
    Frames(other, 1);
    EXPECT_EQ(other.GetBeamState(), SimSpotlight::kBeam_Lost);
}

}  // namespace
}  // namespace objects_test
