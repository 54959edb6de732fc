// The unit-state responses: invincibility through the host's vulnerable flag and invisibility
// through the detectable message, for one object and for every member of an organisation; the
// teleports' failures; a scripted wound's message; the kit message.
#include <string>

#include "frame/messages/KQMessageIDs.h"
#include "human/soldier/SimHuman.h"
#include "objects/items/HandHeldItem.h"
#include "script/ScriptWorld.h"

namespace script_test {
namespace {

// The hit location code and the damage kind of each kMsgID_HumanDamaged sent.
class Wounds {
public:
    // The handler is registered with this object's own address, so the object must stay in place
    // for as long as it listens.
    Wounds() { KQGameMessageHandler<Wounds>::Register(this, kMsgID_HumanDamaged, &Wounds::Handle); }
    // Without this the message manager would go on calling an object that no longer exists.
    ~Wounds() { IKQGameMessageMgr::Get()->UnregisterProcessor(kMsgID_HumanDamaged, this); }
    void Handle(KQGameMessage* msg) {
        // Each line reads as id, location, kind, for example "20 17 2". The two bytes are widened
        // to int by to_string, so 17 is written as digits and not as a character.
        lines.push_back(std::to_string(msg->GetPayloadUInt(0)) + " " + std::to_string(msg->GetPayloadUChar(1)) + " " +
                        std::to_string(msg->GetPayloadUChar(2)));
    }
    std::vector<std::string> lines;
};

class UnitResponsesTest : public ScriptWorldTest {
protected:
    // Soldiers 10 and 11 share a fire team and 12 is in the next team of the same platoon, so the
    // three bindings of company 0 cover two, three and three soldiers. The crate and the truck
    // belong to company 1 and stay out of their reach. The ids must run on from 10 in the order of
    // adding, because At relies on it.
    void SetUp() override {
        ScriptWorldTest::SetUp();
        AddSoldier(10, 0, 0, 0, KQVector3(0.0f, 0.0f, 0.0f));
        AddSoldier(11, 0, 0, 0, KQVector3(1.0f, 0.0f, 0.0f));
        AddSoldier(12, 0, 0, 1, KQVector3(2.0f, 0.0f, 0.0f));
        Soldier& crate = AddSoldier(13, 1, 0, 0, KQVector3(9.0f, 9.0f, 0.0f));
        crate.mHuman = false;
        Soldier& truck = AddSoldier(14, 1, 0, 0, KQVector3(5.0f, 5.0f, 0.0f));
        truck.mHuman = false;
        truck.mVehicle = true;
        scripts_->BindUnit(1, UnitID(0, 0, 0));
        scripts_->BindUnit(2, UnitID(0, 0));
        scripts_->BindUnit(3, UnitID(0));
        scripts_->BindObject(4, 11);
        scripts_->BindObject(5, 13);
        scripts_->BindObject(6, 14);
        AddZone(30, 1, KQVector3(0.0f, 0.0f, 0.0f), KQVector3(3.0f, 0.0f, 0.0f));
        log_.Clear();
    }
    // Turns an id into an index, so At(12) is the third soldier added. Only the ids 10 to 14 are
    // valid here.
    Soldier& At(std::uint32_t id) { return *soldiers_[id - 10]; }
};

TEST_F(UnitResponsesTest, ATeamMadeInvincibleThenOneActorVulnerable) {
    Do(66, {1});
    EXPECT_TRUE(Logged("Script Trace: Team 1 has been made invincible"));
    // Variable 4 is soldier 11, a member of the team just made invincible, so the later response
    // must win for him and leave 10 as he was.
    Do(36, {4});
    EXPECT_TRUE(Logged("Script Trace: Actor 4 has been made vulnerable"));
    EXPECT_FALSE(At(10).IsVulnerable());
    EXPECT_TRUE(At(11).IsVulnerable());
    EXPECT_TRUE(At(12).IsVulnerable()) << "another fire team";
    // The company's form reaches the dead too.
    Kill(At(12));
    // This has to turn 11 back and also reach 12, who is dead by now.
    Do(70, {3});
    for (std::uint32_t id : {10u, 11u, 12u}) EXPECT_FALSE(At(id).IsVulnerable()) << id;
    Do(227, {6});
    EXPECT_FALSE(At(14).IsVulnerable());
    EXPECT_TRUE(Logged("Script Trace: Vehicle 6 has been made invincible"));
    Do(35, {40});
    EXPECT_TRUE(Logged("Script Error: Actor 40 not found for response InvincibilityOnActor."));
    Do(69, {40});
    EXPECT_TRUE(Logged("Scripting response InvincibilityOffPlatoon could not find platoon 40"));
}

TEST_F(UnitResponsesTest, InvisibilityGoesToEveryMemberAsAMessage) {
    Sent sent({kMsgID_SetControllerDetectable}, true, true);
    Do(74, {2});
    Do(38, {4});
    // The platoon form sends one message for each member across both fire teams, and the actor
    // form then sends a single one with the flag reversed.
    EXPECT_EQ(sent.lines, (std::vector<std::string>{"460 10 false", "460 11 false", "460 12 false", "460 11 true"}));
    EXPECT_TRUE(Logged("Script Trace: Platoon 2 has been made undetectable"));
    Do(77, {40});
    EXPECT_TRUE(Logged("Scripting response InvisibilityOffCompany could not find company 40"));
}

TEST_F(UnitResponsesTest, TeleportsRefuseWhatTheyCannotMove) {
    // Location 30 exists, so the refusal can only be due to the crate, which is neither a human
    // nor a vehicle.
    Do(39, {5, 30});
    EXPECT_TRUE(Logged("Script Error: Invalid object type for response TeleportObject."));
    EXPECT_EQ(At(13).GetWorldPosition(), KQVector3(9.0f, 9.0f, 0.0f));
    // The crate would be refused in any case, yet the unknown location still gets its own line.
    Do(39, {5, 77});
    EXPECT_TRUE(Logged("Script Error: Location 77 not found for response TeleportObject."));
    // A truck is no aircraft, with two locations or one twice.
    Do(150, {6, 30, 4, AsWord(10.0f)});
    Do(150, {6, 30, 30, AsWord(10.0f)});
    const std::string line = "Script Error: Air vehicle not found for response TeleportAirVehicle.";
    // The first and the last match differ only when the line occurs at least twice; a single line,
    // or none, makes them equal and fails the check.
    EXPECT_NE(log_.Text().find(line), log_.Text().rfind(line)) << "written twice";
    Do(150, {6, 30, 77, AsWord(10.0f)});
    EXPECT_TRUE(Logged("Script Error: Location 77 not found for response TeleportAirVehicle."));
    // Every member without a spot stays; the trace follows once the zone is found.
    Do(151, {2, 30});
    EXPECT_TRUE(Logged("Scripting response TeleportPlatoonToZone could not find spot in zone 30"));
    EXPECT_TRUE(Logged("Script Trace: Platoon teleported to zone"));
    Do(151, {2, 31});
    EXPECT_TRUE(Logged("Scripting response TeleportPlatoonToZone could not find zone 31"));
}

TEST_F(UnitResponsesTest, ASoldiersWoundTeleportAndKit) {
    // A real SimHuman is entered in the object table by hand under id 20, so the test must also
    // take him out and release him at the end.
    auto* soldier = new SimHuman();
    soldier->SetGameObjectID(20);
    objects_.Objects()[20] = soldier;
    scripts_->BindObject(8, 20);
    Wounds wounds;
    Do(170, {8, 1});
    Do(170, {8, 5});
    Do(170, {8, 6});  // no hit location: nothing sent
    // Argument 1 becomes location code 17 and argument 5 becomes code 2, both with damage kind 2.
    EXPECT_EQ(wounds.lines, (std::vector<std::string>{"20 17 2", "20 2 2"}));
    Do(170, {40, 1});
    EXPECT_TRUE(Logged("Script Error: Actor 40 not found for response InjureActor."));
    // A soldier's teleport moves only his state's position, to the location's centre.
    Do(39, {8, 30});
    EXPECT_EQ(soldier->GetLocation(), KQVector3(0.0f, 0.0f, 0.0f));
    // A bound actor serves as a location too: variable 4 is soldier 11, who stands at (1, 0, 0).
    Do(39, {8, 4});
    EXPECT_EQ(soldier->GetLocation(), KQVector3(1.0f, 0.0f, 0.0f));
    Do(211, {8});
    Do(212, {40});
    EXPECT_TRUE(Logged("Script Error: Target id 40 not found for response PlayerDamageOnlyOff"));

    ASSERT_TRUE(Load(ScriptBytes().String(3, "Xsniper.kit")));
    // Bound anew after the load, so the kit response does not depend on a binding made before it.
    scripts_->BindObject(8, 20);
    Sent kits({kMsgID_SetHumanKit});
    Do(42, {8, 3});
    // The stored text is "Xsniper.kit"; its leading letter is a prefix and is not part of the
    // kit's name.
    EXPECT_TRUE(Logged("Script Trace: Setting kit for actor 20 to sniper.kit"));
    EXPECT_EQ(kits.lines, (std::vector<std::string>{"871 20"}));
    // The entry goes before the release, so that the table is not left with a pointer to a
    // released soldier.
    objects_.Objects().erase(20);
    soldier->Release();
}

}  // namespace
}  // namespace script_test
