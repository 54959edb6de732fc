// The map's placed objects as a map load hands them to the simulation, on the host and on a
// client of a three-system game: each of root type 1 becomes the class its model names,
// made on that system alone with the same id, owned by the host; scenery stays scenery.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "frame/classes/IKQClassUtils.h"
#include "objects/mapobjects/MapObjectClasses.h"
#include "objects/mapobjects/MapObjectFixture.h"
#include "objects/mapobjects/SimGlass.h"
#include "objects/mapobjects/SimSpotlight.h"
#include "objects/mapobjects/SimTarget.h"
#include "scene/portal/Room.h"
#include "simulation/SimulationMgrFixture.h"
#include "world/scene/KQSimRoom.h"

namespace objects_test {
namespace {

class MapObjectsOnSystems : public simulation_test::SimulationMgrTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        SimulationMgrTest::SetUp();
        RegisterMapObjectClasses(*IKQClassUtils::Get());
        previousScene_ = SimScene::Install(&scene_);
        room_.SetName(KQString("outdoors"));
        auto* outdoors = new KQSimRoom(0, KQString("outdoors"), &room_);
        scene_.AddRoom(outdoors);
        scene_.EnterRoomName(KQString("outdoors"), outdoors);
    }
    // The scene is the test's: the simulation's shutdown must not delete it.
    void TearDown() override {
        SimScene::Install(previousScene_);
        SimulationMgrTest::TearDown();
    }
    // A placed actor of the map over a model node with that property text.
    Actor* Place(const char* name, const char* text, std::int32_t kind) {
        auto actor = std::make_unique<Actor>(kind);
        actor->SetName(KQString(name));
        actor->SetNode(new PropertyNode(text, KQBoundbox(KQVector3(-0.5f, -0.5f, 0.0f), KQVector3(0.5f, 0.5f, 1.0f))));
        actor->SetRoom(&room_);
        actors_.push_back(std::move(actor));
        return actors_.back().get();
    }

    simulation_test::WalledScene scene_;
    Room room_;
    // After the objects, which the simulation's shutdown deletes.
    std::vector<std::unique_ptr<Actor>> actors_;

private:
    SimScene* previousScene_ = nullptr;
};

TEST_P(MapObjectsOnSystems, EachPlacedObjectBecomesTheClassItsModelNames) {
    const KQSystemIDValue local = static_cast<KQSystemIDValue>(GetParam());
    PlayThreeSystems(local, local == 0);
    rules_.SetMasterSystemID(kSystemChannel_Sim, 0);
    const std::uint32_t before = sim_->CountControllers();
    const struct {
        const char* name;
        const char* text;
        std::int32_t kind;
    } placed[] = {
        {"crate_root", "crate_root", 0},
        {"supply_crate", "destroycatagory=light\ncollision3d=box\ndebris=crate_splinter.prj\n", 1},
        {"hut_window", "class=SimGlass\npenetrationType=standardGlass\n", 1},
        {"range_target", "class=SimTarget\ncollision3d=polygon\nspecialfx=range_target_fall.anm\n", 1},
        {"searchlight", "class=SimSpotlight\ncollision3d=box\n", 1},
    };
    for (const auto& entry : placed) VokSimulationMgr::MapActorCallback(Place(entry.name, entry.text, entry.kind), entry.kind);
    EXPECT_EQ(sim_->CountControllers(), before + 4) << "scenery stays scenery";
    const std::uint16_t classes[] = {kClassID_SimDynamic, kClassID_SimGlass, kClassID_SimTarget, kClassID_SimSpotlight};
    for (std::uint32_t i = 0; i < 4; ++i) {
        auto* object = dynamic_cast<SimDynamic*>(objects_->GetGameObject(i));
        ASSERT_NE(object, nullptr) << "id " << i;
        EXPECT_EQ(object->GetClassID(), classes[i]);
        EXPECT_EQ(object->GetActorName(), placed[i + 1].name);
        EXPECT_TRUE(object->BelongsToMap());
        EXPECT_EQ(object->GetRoom(), scene_.GetRoom(0));
        EXPECT_EQ(object->IsOwnedRemotely(), local != 0) << "the host owns the map's objects";
    }
    EXPECT_EQ(objects_->GetGameObject(4), nullptr);
}

INSTANTIATE_TEST_SUITE_P(HostAndClient, MapObjectsOnSystems, testing::Values(0, 1));

}  // namespace
}  // namespace objects_test
