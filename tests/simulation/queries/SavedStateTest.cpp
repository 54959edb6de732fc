// The simulation's part of a saved game: a round trip with and without aware objects, queued
// general explosions that go off at the first frame step after the load, forms cut short or
// claiming more than they hold, and the Action phase's end switching the cheats off.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/VokStreamReader.h"
#include "simulation/SimulationMgrFixture.h"
#include "world/awareness/AwarenessMgr.h"

namespace simulation_test {
namespace {

// Writes the simulation's state to a byte string with WriteState, reads it back with ReadSaved,
// and checks that loading runs in two steps. Reading only accepts or refuses the bytes; the live
// simulation changes when ApplySaved puts the accepted part in place, so a test calls the two in
// that order. Some tests save a live state, wipe it and restore it, while others load a form put
// together field by field, whose counts can be made to disagree with its contents. The last test
// leaves saving aside and drives the change of game phase by message.
class SavedStateTest : public SimulationMgrTest {
protected:
    void Actors(unsigned short count) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_AllActorsSent);
        msg->AddPayload(count);
        Deliver(msg);
    }
    std::string Saved() const {
        std::ostringstream out;
        sim_->WriteState(out);
        return out.str();
    }
    bool Load(const std::string& bytes) {
        std::istringstream in(bytes);
        return sim_->ReadSaved(in);
    }
    // Wipes the live points and the aware count between saving and loading, so values found
    // afterwards must come from the bytes. The avatar-message switch is not covered here; the
    // round trip flips it itself.
    void Forget() {
        sim_->SetDemoPoints(nullptr, 0);
        Actors(0);
    }
    // A form written by hand: no objects, awareness or barrages, the explosions and points given.
    static std::string Form(std::uint32_t explosions, std::uint32_t demoPoints, std::uint32_t claimedDemoPoints) {
        // The fields have to follow the order the loader reads them in, because nothing in the
        // form names them. The claimed count of points is written apart from the points
        // themselves, so a test can make the two disagree.
        std::ostringstream out;
        VokPut<std::uint32_t>(out, 0);
        VokPut<std::uint16_t>(out, 0);
        VokPut<std::uint32_t>(out, 0);
        VokPut<std::uint8_t>(out, 1);
        VokPut<std::uint32_t>(out, explosions);
        for (std::uint32_t i = 0; i < explosions; ++i) {
            VokPut<std::int32_t>(out, 0);
            for (float f : {1.0f, 2.0f, 3.0f}) VokPut<float>(out, f);
            VokPut<std::uint16_t>(out, 0xFFFF);
        }
        VokPut<std::uint32_t>(out, claimedDemoPoints);
        // Three floats per point, counting up from 0: two points are (0, 1, 2) and (3, 4, 5).
        for (std::uint32_t i = 0; i < demoPoints * 3; ++i) VokPut<float>(out, static_cast<float>(i));
        VokPut<std::uint32_t>(out, 0);
        VokPut<std::uint32_t>(out, 0);
        VokPut<std::uint32_t>(out, 0);
        return out.str();
    }
};

TEST_F(SavedStateTest, ARoundTripRestoresThePartWithAndWithoutAwareObjects) {
    Make(4, kClass_Soldier, "rifleman");
    const KQVector3 points[] = {KQVector3(1.0f, 2.0f, 3.0f), KQVector3(4.0f, 5.0f, 6.0f)};
    for (unsigned short aware : {0, 3}) {
        Actors(aware);
        sim_->SetDemoPoints(points, 2);
        sim_->SetAvatarMessages(false);
        const std::string bytes = Saved();
        Forget();
        sim_->SetAvatarMessages(true);
        ASSERT_TRUE(Load(bytes)) << aware;
        EXPECT_EQ(sim_->GetDemoPoints().Size(), 0u) << "nothing changes before the part is applied";
        sim_->ApplySaved();
        EXPECT_EQ(sim_->GetAwareControllerCount(), aware);
        ASSERT_EQ(sim_->GetDemoPoints().Size(), 2u) << "the points after the awareness part stay in place";
        EXPECT_FLOAT_EQ(sim_->GetDemoPoints()[1].z, 6.0f);
        EXPECT_FALSE(sim_->AreAvatarMessagesOn());
        EXPECT_NE(objects_->GetGameObject(4), nullptr);
    }
}

TEST_F(SavedStateTest, TheAwarenessReadFromASavedGameStartsAndTakesItsMessages) {
    AwarenessMgr* awareness = sim_->GetAwarenessMgr();
    ASSERT_NE(awareness, nullptr);
    // With the handlers dropped here, the message sent after the load has to be taken by handlers
    // put back during the load or the apply.
    awareness->UnregisterMessageHandlers();
    ASSERT_TRUE(Load(Form(0, 0, 0)));
    sim_->ApplySaved();
    KQGameMessage* msg = KQGameMessage::Create(kMsgID_AddNewAwarenessNdx);
    msg->AddPayload(9999u);
    Deliver(msg);
    EXPECT_NE(log_.Text().find("awareness index 9999 beyond"), std::string::npos) << log_.Text();
}

TEST_F(SavedStateTest, RestoredGeneralExplosionsGoOffAtTheFirstFrameStep) {
    ASSERT_TRUE(Load(Form(2, 0, 0)));
    sim_->ApplySaved();
    ASSERT_EQ(sim_->GetGeneralExplosions().Size(), 2u);
    EXPECT_FLOAT_EQ(sim_->GetGeneralExplosions()[0].mPosition.y, 2.0f);
    // The count is taken as a difference, so explosions counted earlier do not matter.
    const std::uint32_t before = sim_->GetExplosionCount();
    Frame();
    EXPECT_EQ(sim_->GetGeneralExplosions().Size(), 0u);
    EXPECT_EQ(sim_->GetExplosionCount(), before + 2);
}

TEST_F(SavedStateTest, AFormCutShortOrClaimingTooMuchChangesNothing) {
    const KQVector3 live(9.0f, 9.0f, 9.0f);
    sim_->SetDemoPoints(&live, 1);
    // One explosion and two points, so the cuts below also fall inside the explosion and inside
    // the points.
    const std::string whole = Form(1, 2, 2);
    for (std::size_t length = 0; length < whole.size(); ++length)
        EXPECT_FALSE(Load(whole.substr(0, length))) << length;
    EXPECT_FALSE(Load(Form(0, 2, 1000))) << "a count the bytes left cannot hold";
    EXPECT_FALSE(Load(Form(0, 2, 0xFFFFFFFFu)));
    // Applying after nothing but refused loads must leave the live point at 9, not the 0 a form's
    // first point would bring.
    sim_->ApplySaved();
    ASSERT_EQ(sim_->GetDemoPoints().Size(), 1u);
    EXPECT_FLOAT_EQ(sim_->GetDemoPoints()[0].x, 9.0f);
    // The uncut form loads, which shows that the cuts were refused for their length and not for a
    // fault in the form.
    ASSERT_TRUE(Load(whole));
}

TEST_F(SavedStateTest, LeavingTheActionPhaseSwitchesTheCheatsOff) {
    sim_->SetChickenMode(true);
    clock_->SetTimeScale(0.3f);
    const auto changed = [&](std::uint8_t to, std::uint8_t from) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_GameStateChanged);
        // The new state goes in before the old one.
        msg->AddPayloadULong(IVokStateMgr::MakeGameState(to, kGameStateMode_SinglePlayer, 0, 0));
        msg->AddPayloadULong(IVokStateMgr::MakeGameState(from, kGameStateMode_SinglePlayer, 0, 0));
        Deliver(msg);
    };
    changed(kGameStatePhase_PreAction, kGameStatePhase_Action);
    EXPECT_TRUE(sim_->IsChickenMode()) << "a restart keeps them";
    changed(kGameStatePhase_PostAction, kGameStatePhase_Action);
    EXPECT_FALSE(sim_->IsChickenMode());
    EXPECT_FLOAT_EQ(clock_->GetTimeScale(), 1.0f);
    EXPECT_EQ(sim_->GetSimCamera(0), nullptr);
}

}  // namespace
}  // namespace simulation_test
