// The queries and lookups the AI, the scripts and the HUD call, on the sample mission's map:
// each answers for a known point or id, and gives its "none" answer for an unknown one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "simulation/SampleMapFixture.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/camera/SimCamera.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace simulation_test {
namespace {

class SampleMapQueriesTest : public SampleMapTest {};

TEST_F(SampleMapQueriesTest, TheWorldsQueriesAnswerForAPointOnTheMapAndNotForOneOffIt) {
    if (!StartRenderer()) GTEST_SKIP() << "no source tree or no headless GL";
    LoadSampleMap();
    ASSERT_TRUE(sim_->IsMapLoaded()) << log_.Text();
    const IVokSimulationMgr& queries = *sim_;

    const KQBoundbox bounds = queries.GetWorldBounds();
    ASSERT_LT(bounds.GetMin().x, bounds.GetMax().x);
    ASSERT_LT(bounds.GetMin().y, bounds.GetMax().y);
    const KQVector3 centre = (bounds.GetMin() + bounds.GetMax()) * 0.5f;
    const KQVector3 above(centre.x, centre.y, bounds.GetMax().z - 0.5f);
    float ground = 0.0f;
    ASSERT_TRUE(queries.FindHeightAt(above, ground));
    const KQVector3 onMap(centre.x, centre.y, ground + 0.5f);
    const KQVector3 offMap = bounds.GetMax() + KQVector3(1000.0f, 1000.0f, 0.0f);

    // The room at the point, by name, number and id; none off the map.
    const KQString* name = queries.GetRoomNameAt(onMap);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(queries.GetRoomNumberAt(onMap), std::atoi(name->CStr()));
    EXPECT_NE(queries.GetRoomIDAt(onMap), 0xFFFF);
    std::int32_t surface = -1;
    EXPECT_TRUE(queries.GetSurfaceAt(onMap, surface));
    EXPECT_EQ(queries.GetRoomNameAt(offMap), nullptr);
    EXPECT_EQ(queries.GetRoomIDAt(offMap), 0xFFFF);
    EXPECT_EQ(queries.GetRoomNumberAt(offMap), 0);
    EXPECT_FALSE(queries.GetSurfaceAt(offMap, surface));
    float height = 0.0f;
    EXPECT_FALSE(queries.FindHeightAt(offMap, height));
    const std::int32_t rooms = SimScene::Get()->GetRoomCount();
    ASSERT_GT(rooms, 0);
    EXPECT_NE(queries.GetRoomName(0), nullptr);
    EXPECT_EQ(queries.GetRoomName(-1), nullptr);
    EXPECT_EQ(queries.GetRoomName(rooms), nullptr);

    // The handed-out functions: a ray down meets the ground where the height query did; a
    // ray of no length meets nothing; a room reference reads back as its room.
    const IVokSimulationMgr::RayCastFunction cast = queries.GetRayCastFunction();
    ASSERT_NE(cast, nullptr);
    KQVector3 point, normal;
    float distance = 0.0f;
    ASSERT_TRUE(cast(above, KQVector3(above.x, above.y, ground - 5.0f), point, normal, distance));
    EXPECT_NEAR(point.z, ground, 0.05f);
    EXPECT_FALSE(cast(onMap, onMap, point, normal, distance));
    KQSimRoom* room = SimScene::Get()->GetRoom(0);
    std::ostringstream written;
    queries.GetRoomWriteFunction()(written, room);
    std::istringstream back(written.str());
    EXPECT_EQ(queries.GetRoomReadFunction()(back), room);
    std::ostringstream unknown;
    KQString::WriteBinary(unknown, KQString("no such room"));
    std::istringstream unknownIn(unknown.str());
    EXPECT_EQ(queries.GetRoomReadFunction()(unknownIn), nullptr);

    // The camera occlusion of the drawn view: the ground hides a point below it; a point
    // just above the camera is clear.
    const SimCamera* camera = sim_->GetSimCamera(0);
    ASSERT_NE(camera, nullptr);
    const KQVector3 eye = camera->GetPosition();
    float below = 0.0f;
    if (queries.FindHeightAt(eye, below) && eye.z > below + 0.1f) {
        EXPECT_EQ(queries.GetCameraOcclusionFunction()(KQVector3(eye.x, eye.y, below - 5.0f)), 1.0f);
        EXPECT_EQ(queries.GetCameraOcclusionFunction()(eye + KQVector3(0.3f, 0.0f, 0.0f)), 0.0f);
    }
    EXPECT_TRUE(fatal_.None());
}

// An AI that appends its text and follows the script for the soldiers it names.
class ScriptedAI : public RecordingAI {
public:
    bool IsHumanAIScriptControlled(std::uint32_t id) const override { return id == mScripted; }
    void DescribeHumanAIBehavior(std::uint32_t id, KQString& text) const override {
        text += "Patrol ";
        text += std::to_string(id).c_str();
    }
    std::uint32_t mScripted = 0xFFFFFFFFu;
};

TEST_F(SampleMapQueriesTest, TheLookupsAnswerForTheirKindOfObjectAndNoneForAnUnknownID) {
    ScriptedAI ai;
    ISimForceAI* before = ISimForceAI::Set(&ai);
    TestController* soldier = Make(5, 26, "Pike");
    TestController* vehicle = Make(6, 40, "Jeep");
    ASSERT_NE(soldier, nullptr);
    ASSERT_NE(vehicle, nullptr);
    state_.PlayerAt(0).mAvatarID = 5;
    const IVokObjectMgr& objects = *objects_;
    struct Case {
        std::uint32_t id;
        const VokSimController* controller;
        bool human, vehicle;
    };
    const Case cases[] = {{5, soldier, true, false}, {6, vehicle, false, true}, {77, nullptr, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(objects.GetVokSimController(c.id), c.controller);
        EXPECT_EQ(objects.GetSimHuman(c.id) != nullptr, c.human);
        // The tests' vehicle answers no vehicle interface of its own: the lookup gives what the
        // object gives.
        EXPECT_EQ(objects.GetSimVehicle(c.id),
                  c.controller ? const_cast<VokSimController*>(c.controller)->GetSimVehicleInterface() : nullptr);
        EXPECT_EQ(objects.GetFieldOfView(c.id), c.human ? soldier->GetSimHumanInterfaceConst()->GetCurrentFieldOfView()
                                                        : 0.0f);
        EXPECT_EQ(sim_lookup::GetVokSimController(c.id), c.controller);
        EXPECT_EQ(sim_lookup::GetSimHuman(c.id), c.human ? c.controller : nullptr);
        EXPECT_EQ(sim_lookup::GetSimVehicle(c.id), c.vehicle ? c.controller : nullptr);
        EXPECT_EQ(sim_lookup::GetSimRigidBody(c.id), nullptr);
        EXPECT_EQ(sim_->IsControllerAIControlled(c.id), c.controller != nullptr);
        EXPECT_FALSE(sim_->IsControllerLocalPlayerControlled(c.id));
    }
    EXPECT_EQ(sim_lookup::GetLocalPlayerSimHuman(0), soldier);
    EXPECT_EQ(sim_lookup::GetLocalPlayerSimHuman(1), nullptr);
    EXPECT_EQ(sim_lookup::GetLocalPlayerSimHuman(9), nullptr);
    // Without the rules' force there is no unit to ask.
    EXPECT_EQ(sim_lookup::GetNearestOrganizationMember(KQVector3(0.0f, 0.0f, 0.0f), 0x00FFFF00u, true), nullptr);

    // The AI's text follows the object's name; an unknown id answers the empty text.
    EXPECT_STREQ(sim_->GetAIBehaviorString(5).CStr(), "Pike: Patrol 5");
    EXPECT_STREQ(sim_->GetAIBehaviorString(6).CStr(), "Jeep: ");
    EXPECT_STREQ(sim_->GetAIBehaviorString(77).CStr(), "");
    EXPECT_TRUE(Logged("Invalid objId in GetAIBehaviorString!"));
    EXPECT_EQ(sim_->FindFirstUnscriptedHuman(), soldier);
    ai.mScripted = 5;
    EXPECT_EQ(sim_->FindFirstUnscriptedHuman(), nullptr);
    TestController* other = Make(8, 26, "Rook");
    EXPECT_EQ(sim_->FindFirstUnscriptedHuman(), other);

    // The view's aim: none before the camera found a target.
    EXPECT_EQ(sim_->GetCameraFlag(0), 0);
    EXPECT_EQ(sim_->GetCameraFlag(3), 0) << "a view without a camera";
    ISimForceAI::Set(before);
}

}  // namespace
}  // namespace simulation_test
