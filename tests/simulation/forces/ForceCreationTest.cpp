// Force creation on the master: the message sequence and payloads of a company with one
// soldier and one vehicle, member indices, script control of fire teams, the kit, vehicle
// classes and the refusals of entries that are missing or incomplete.
#include <gtest/gtest.h>

#include "sim/payloads/SimHumanInitData.h"
#include "simulation/SetupFixture.h"

namespace simulation_test {
namespace {

// Company Red (1): platoon 2 with team "_Alpha" (3) holding actors 4, 5 and 6, and vehicle 7.
const char* const kCompany =
    "<Engine><Units><Company VeskId=\"1\" Name=\"Red\"><Platoon VeskId=\"2\" Name=\"P\">"
    "<Team VeskId=\"3\" Name=\"_Alpha\"><Actor VeskId=\"4\" Name=\"a\"/><Actor VeskId=\"5\" Name=\"b\"/>"
    "<Actor VeskId=\"6\" Name=\"c\"/></Team></Platoon>"
    "<Vehicle VeskId=\"7\" Name=\"Mule\" File=\"mule\"/></Company></Units></Engine>";

// Each test starts from the company above, read into data_ and completed so that all of it can be
// created: soldiers and vehicle have a place, and the weapon set, item numbers and vehicle type
// they refer to exist. A test then changes just the part it is about, so a new field that creation
// comes to depend on belongs in SetUp.
class ForceCreationTest : public SetupTest {
protected:
    void SetUp() override {
        SetupTest::SetUp();
        ReadSetup(data_.Setup(), kCompany);
        SetupFileData& setup = data_.Setup();
        // Each soldier's x is his index in the setup, while y and z are the same for all. The
        // height of 2.0 is what the first test builds on when it expects a start height of 2.1.
        for (std::uint32_t i = 0; i < setup.GetNumActors(); ++i) {
            SetupFileActorEntry& actor = setup.GetActor(i);
            actor.mPositionValid = true;
            actor.mPosition = KQVector3(static_cast<float>(i), 1.0f, 2.0f);
            actor.mWeaponSet = "rifleman";
        }
        SetupFileVehicleEntry& mule = setup.GetVehicle(0);
        mule.mPositionValid = true;
        mule.mPosition = KQVector3(9.0f, 9.0f, 0.0f);
        WeaponSetFile& rifleman = data_.mWeaponSets["rifleman"];
        // One item for slot 0 and one for slot 1, so a full kit sends exactly two item messages.
        // The names must also be keys of mItems below, because the messages carry the numbers
        // found there, 3 and 8, and not the names.
        rifleman.AddItem(0, KQString("m4.gun"), 6, 100);
        rifleman.AddItem(1, KQString("frag.prj"), 2, 100);
        data_.mItems = {{"m4.gun", 3}, {"frag.prj", 8}};
        data_.mVehicles["mule"].SetType(2);
    }
    const SetupFileCompanyEntry& Red() { return data_.Setup().GetCompany(0); }
};

TEST_F(ForceCreationTest, OneSoldierAndOneVehicleInTheirOrder) {
    SetupFileData& setup = data_.Setup();
    // Only the team's list of ids is cut down to actor 4. The entries of actors 5 and 6 stay in
    // the setup, which shows that a team creates the soldiers it lists and not all that the setup
    // holds.
    setup.GetTeam(0).mActorIds.RemoveAll();
    setup.GetTeam(0).mActorIds.Add(4);
    tap_.Listen({kMsgID_AddCompany, kMsgID_AddPlatoon, kMsgID_AddFireTeam, kMsgID_CreateGameObject,
                 kMsgID_SetKitFilename, kMsgID_AddInventoryItem, kMsgID_EntireKitSent, kMsgID_SelectSlot0,
                 kMsgID_AddHumanToFireTeam, kMsgID_AddVehicleToCompany});
    ASSERT_TRUE(sim_->CreateCompany(Red(), setup, 0));
    // The order matters as much as the set. A unit is announced before its members, a soldier's
    // object comes before his kit, the slot is selected only after the kit is complete, and he
    // joins the team last. The vehicle follows once the platoon is finished.
    EXPECT_EQ(tap_.IDs(), (std::vector<std::uint16_t>{
                              kMsgID_AddCompany, kMsgID_AddPlatoon, kMsgID_AddFireTeam, kMsgID_CreateGameObject,
                              kMsgID_SetKitFilename, kMsgID_AddInventoryItem, kMsgID_AddInventoryItem,
                              kMsgID_EntireKitSent, kMsgID_SelectSlot0, kMsgID_AddHumanToFireTeam,
                              kMsgID_CreateGameObject, kMsgID_AddVehicleToCompany}));
    EXPECT_EQ(ai_.mCalls, (std::vector<std::string>{"company 0.0.0 Red", "platoon 0.0.0 P", "team 0.0.0 _Alpha",
                                                    "human 0.0.0 a member 0 id 0", "ground 0.0.0 Mule"}));

    const std::vector<KQGameMessage*> created = tap_.Of(kMsgID_CreateGameObject);
    // Payload 0 is the class of the object: 26 for the soldier and 40 for a ground vehicle.
    // Payload 3 is a whole message of its own, the init message, which is why it is cast and
    // unpacked below.
    EXPECT_EQ(created[0]->GetPayloadUShort(0), 26);
    EXPECT_EQ(created[1]->GetPayloadUShort(0), 40);
    const auto* init = dynamic_cast<const KQGameMessage*>(created[0]->GetPayload(3));
    ASSERT_TRUE(init && init->GetMessageID() == kMsgID_InitSimHuman);
    const auto* data = dynamic_cast<const SimHumanInitData*>(init->GetPayload(0));
    ASSERT_NE(data, nullptr);
    EXPECT_FLOAT_EQ(data->GetStartPosition().z, 2.1f) << "raised by 0.1";
    // Starting from -1 makes sure that the 0 expected below was really written by the call.
    std::int32_t awareness = -1;
    EXPECT_TRUE(data->GetNewAwareness(awareness));
    EXPECT_EQ(awareness, 0);
    const auto* vehicle = dynamic_cast<const KQGameMessage*>(created[1]->GetPayload(3));
    ASSERT_TRUE(vehicle && vehicle->GetMessageID() == kMsgID_InitSimVehicle);
    EXPECT_STREQ(vehicle->GetPayloadString(1), "mule");
    EXPECT_EQ(vehicle->GetPayloadUShort(3), 1) << "the soldier took awareness number 0";
    EXPECT_EQ(sim_->GetAwareControllerCount(), 2);

    // Index 1 is the second item sent, frag.prj. It carries slot 1, item number 8 from mItems and
    // the 2 that SetUp gave to AddItem.
    const KQGameMessage* item = tap_.Of(kMsgID_AddInventoryItem)[1];
    EXPECT_EQ(item->GetPayloadChar(1), 1);
    EXPECT_EQ(item->GetPayloadUShort(3), 8);
    EXPECT_EQ(item->GetPayloadUInt(4), 2u);
    // Both objects exist on this system too, made by the registry.
    EXPECT_NE(objects_->GetGameObject(0), nullptr);
    // Soldier and vehicle take object ids 0 and 1 from one common sequence, in the order of
    // creation.
    EXPECT_NE(objects_->GetGameObject(1), nullptr);
    EXPECT_EQ(sim_->CountControllers(), 2u);
}

TEST_F(ForceCreationTest, TheForcesOfASetupAreItsCompaniesAndSupplyPoints) {
    // A second read into the same setup adds to it. Company Red from SetUp is still there, which
    // is why one AddCompany is expected before the supply point.
    ReadSetup(data_.Setup(),
              "<Engine><SupplyPointList><SupplyPoint Name=\"crate\"/></SupplyPointList></Engine>");
    ASSERT_EQ(data_.Setup().GetNumSupplyPoints(), 1u);
    tap_.Listen({kMsgID_AddCompany, kMsgID_CreateSupplyPoint});
    EXPECT_TRUE(sim_->CreateForces(data_.Setup()));
    EXPECT_EQ(tap_.IDs(), (std::vector<std::uint16_t>{kMsgID_AddCompany, kMsgID_CreateSupplyPoint}));
    // The company text gives no allegiance, so this is the default of the entry, an enemy.
    EXPECT_EQ(tap_.Of(kMsgID_AddCompany)[0]->GetPayloadInt(2), kAllegiance_Enemy) << "the company's own allegiance";
    EXPECT_TRUE(Logged("VokSimulationMgr: Created supply point crate"));
}

TEST_F(ForceCreationTest, AbsentSoldiersTakeNoMemberIndex) {
    // Clearing this one flag keeps soldier b out. Soldier c, third in the list, then becomes
    // member 1 with id 1 instead of 2 and 2, so both numbers count created soldiers and not list
    // positions.
    data_.Setup().GetActor(1).mOnNormal = false;
    ASSERT_TRUE(sim_->CreateFireTeam(data_.Setup().GetTeam(0), data_.Setup(), 0, 0, false, 0));
    // Call 0 is the fire team itself, so the soldiers start at index 1.
    EXPECT_EQ(ai_.mCalls[1], "human 0.0.0 a member 0 id 0");
    EXPECT_EQ(ai_.mCalls[2], "human 0.0.0 c member 1 id 1");
}

TEST_F(ForceCreationTest, FireTeamsAreScriptControlledFromTheFirstOtherTeamWithSoldiers) {
    // The flag stays on once a team outside the squad's own names has come. With "_Alpha",
    // "_Bravo", "Third" only the last is script controlled; with "Third" in front, "_Alpha" and
    // "_Bravo" behind it are as well. Their names alone therefore do not decide it, the order
    // does.
    const struct {
        const char* order[3];
        std::vector<bool> script;
    } cases[] = {
        {{"_Alpha", "_Bravo", "Third"}, {false, false, true}},
        {{"Third", "_Alpha", "_Bravo"}, {true, true, true}},
    };
    for (const auto& c : cases) {
        // A new setup for each case, since reading into a used one would add the second case's
        // company behind the first, and GetPlatoon(0) would still return the old platoon.
        SetupFileData setup;
        ReadSetup(setup,
                  std::string("<Engine><Units><Company VeskId=\"1\" Name=\"C\"><Platoon VeskId=\"2\" Name=\"P\">") +
                      "<Team VeskId=\"3\" Name=\"" + c.order[0] + "\"><Actor VeskId=\"6\" Name=\"x\"/></Team>" +
                      "<Team VeskId=\"4\" Name=\"" + c.order[1] + "\"><Actor VeskId=\"7\" Name=\"y\"/></Team>" +
                      "<Team VeskId=\"5\" Name=\"" + c.order[2] + "\"><Actor VeskId=\"8\" Name=\"z\"/></Team>" +
                      "</Platoon></Company></Units></Engine>");
        // The text gives these soldiers no weapon set and no place. Only the weapon set is filled
        // in, and the platoon is still expected to succeed, unlike a vehicle, which is refused
        // without a start position.
        for (std::uint32_t i = 0; i < setup.GetNumActors(); ++i) setup.GetActor(i).mWeaponSet = "rifleman";
        ai_.mScriptControlled.clear();
        ASSERT_TRUE(sim_->CreatePlatoon(setup.GetPlatoon(0), &setup, 0, 0));
        EXPECT_EQ(ai_.mScriptControlled, c.script) << c.order[0];
    }
}

TEST_F(ForceCreationTest, KitRestrictionsAreFoundByTheLastPartOfTheName) {
    WeaponSetFile empty;
    // The prefix kr_ counts only in the part after the last backslash. This name is therefore
    // looked up among the restrictions, while "kr_folder\\rifleman" below ends in "rifleman" and
    // is looked up among the weapon sets.
    data_.mKitRestrictions["kit\\kr_pistols"] = empty;
    data_.mWeaponSets["kr_folder\\rifleman"] = data_.mWeaponSets["rifleman"];
    tap_.Listen({kMsgID_AddInventoryItem, kMsgID_EntireKitSent, kMsgID_SelectSlot0});
    sim_->CreateInventoryForHuman(3, KQString("kit\\kr_pistols"), false);
    EXPECT_EQ(tap_.IDs(), (std::vector<std::uint16_t>{kMsgID_EntireKitSent})) << "an empty kit selects nothing";
    // Drops the messages recorded so far, so that the next check counts those of its own call
    // alone.
    tap_.Release();
    sim_->CreateInventoryForHuman(3, KQString("kr_folder\\rifleman"), true);
    // Two items, then the end of the kit and the slot selection, make four messages.
    EXPECT_EQ(tap_.IDs().size(), 4u) << "a kr_ folder is no restriction";
    tap_.Release();
    sim_->CreateInventoryForHuman(3, KQString("missing"), false);
    // An unknown name sends nothing, not even the end of the kit, and leaves only the log line.
    // That differs from a kit which exists but is empty.
    EXPECT_TRUE(tap_.IDs().empty());
    EXPECT_TRUE(Logged("Weapon set file missing does not exist"));
}

// An entry may carry its own character record, given unchanged; a member of the players'
// squad takes the first item of each kit slot (here never the set's own choice) and is
// marked a squad member in its init record.
TEST_F(ForceCreationTest, AnEntryGivesItsOwnRecordAndASquadMemberTheFirstItems) {
    WeaponSetFile& kit = data_.mWeaponSets["chooser"];
    // Both guns share slot 0. The last argument gives the first gun no chance and the second all
    // of it, so the set's own choice is ak.gun, number 5, and taking the first item gives m4.gun,
    // number 3. The item number alone then tells which way was taken.
    kit.AddItem(0, KQString("m4.gun"), 6, 0);
    kit.AddItem(0, KQString("ak.gun"), 4, 100);
    data_.mItems["ak.gun"] = 5;
    const struct {
        bool ownRecord, squad;
        std::uint16_t item;
    } cases[] = {{true, true, 3}, {false, false, 5}};
    std::uint32_t id = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.squad);
        // A copy, so the changes of one case reach neither the setup nor the next case.
        SetupFileActorEntry actor = data_.Setup().GetActor(0);
        actor.mWeaponSet = "chooser";
        // The record below is filled in both cases. This flag alone decides whether it is handed
        // on, which is why GetActorData is expected to return false in the second case.
        actor.mUseActorData = c.ownRecord;
        actor.mActorData.SetName(KQString("holt_own"));
        actor.mActorData.AddAttachment(KQString("pack"), KQString("gear\\pack.mdl"));
        actor.mSquadMember = c.squad;
        tap_.Listen({kMsgID_CreateGameObject, kMsgID_AddInventoryItem});
        ASSERT_TRUE(sim_->CreateHuman(actor, 0, 0, 0, id++, 0, nullptr, -1));
        const std::vector<KQGameMessage*> created = tap_.Of(kMsgID_CreateGameObject);
        ASSERT_EQ(created.size(), 1u);
        const auto* init = dynamic_cast<const KQGameMessage*>(created[0]->GetPayload(3));
        const auto* record = init ? dynamic_cast<const SimHumanInitData*>(init->GetPayload(0)) : nullptr;
        ASSERT_NE(record, nullptr);
        ActorData given;
        EXPECT_EQ(record->GetActorData(given), c.ownRecord) << "no generated record in this world";
        if (c.ownRecord) {
            EXPECT_STREQ(given.GetName().CStr(), "holt_own");
            EXPECT_EQ(given.GetNumAttachments(), 1u);
        }
        // Starts as the opposite of the expected value, so the check passes only if the call
        // writes it.
        bool squad = !c.squad;
        EXPECT_TRUE(record->GetKorrin(squad));
        EXPECT_EQ(squad, c.squad);
        const std::vector<KQGameMessage*> items = tap_.Of(kMsgID_AddInventoryItem);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0]->GetPayloadUShort(3), c.item);
        // The tap is stopped and emptied before the next case, which expects exactly one object
        // and one item of its own.
        tap_.Stop();
        tap_.Release();
    }
}

// The TOE holds the players' own squad: whatever its company entry says (the default is an
// enemy), its soldiers are on the players' side and start in the insertion zone, not at the
// origin as enemies without a start.
TEST_F(ForceCreationTest, TheSquadOfTheTOEStartsInTheInsertionZone) {
    ReadSetup(data_.mTOE.GetSetupData(),
              "<Engine><Units><Company VeskId=\"1\" Name=\"_Company\"><Platoon VeskId=\"2\" Name=\"_Platoon\">"
              "<Team VeskId=\"3\" Name=\"_Alpha\"><Actor VeskId=\"4\" Name=\"_Vane\" WeaponSetFile=\"rifleman\"/>"
              "<Actor VeskId=\"5\" Name=\"_Holt\" WeaponSetFile=\"rifleman\"/></Team></Platoon></Company></Units></Engine>");
    data_.mTOE.SetLoaded(true);
    SetupFileZoneEntry insertion;
    // A flat square of 6 by 6 metres with one corner at the origin, which gives the bounds tested
    // for each soldier below.
    insertion.mType = ztBox;
    insertion.mCorner0 = KQVector3(0.0f, 0.0f, 0.0f);
    insertion.mCorner1 = KQVector3(6.0f, 6.0f, 0.0f);
    scripts_.mInsertion[0] = insertion;
    tap_.Listen({kMsgID_AddCompany, kMsgID_CreateGameObject});
    // The squad is created through the message that loads the TOE, not by a direct call, so the
    // handling of that message is covered too.
    KQGameMessage* load = KQGameMessage::Create(kMsgID_LoadTOE);
    load->AddPayload(true);
    Deliver(load);
    ASSERT_EQ(tap_.Of(kMsgID_AddCompany).size(), 1u);
    EXPECT_EQ(tap_.Of(kMsgID_AddCompany)[0]->GetPayloadInt(2), kAllegiance_Allied);
    const std::vector<KQGameMessage*> created = tap_.Of(kMsgID_CreateGameObject);
    ASSERT_EQ(created.size(), 2u);
    for (const KQGameMessage* msg : created) {
        const auto* init = dynamic_cast<const KQGameMessage*>(msg->GetPayload(3));
        const auto* soldier = init ? dynamic_cast<const SimHumanInitData*>(init->GetPayload(0)) : nullptr;
        ASSERT_NE(soldier, nullptr);
        const KQVector3 at = soldier->GetStartPosition();
        // The place within the zone is not fixed, so only the bounds are tested. The origin is a
        // corner of the zone and would pass here, so the absent log line below is needed to rule
        // out a start as an enemy without a place.
        EXPECT_TRUE(at.x >= 0.0f && at.x <= 6.0f && at.y >= 0.0f && at.y <= 6.0f) << at.x << " " << at.y;
        EXPECT_FLOAT_EQ(at.z, world_.mFloor + 0.05f + 0.1f) << "on the floor, raised by 0.1";
    }
    EXPECT_FALSE(Logged("This enemy has no start location"));
}

TEST_F(ForceCreationTest, VehicleTypesChooseTheClassAndTheAI) {
    // Types 5 and 6 have a class and an AI of their own. Types 0 and 3 stand for the rest, which
    // become ground vehicles of class 40, as type 2 does in the first test.
    const struct {
        std::int32_t type;
        std::uint16_t classID;
        const char* ai;
    } cases[] = {{5, 39, "helicopter"}, {6, 46, "jet"}, {0, 40, "ground"}, {3, 40, "ground"}};
    tap_.Listen({kMsgID_CreateGameObject});
    for (const auto& c : cases) {
        // The type belongs to the vehicle file that the entry names, not to the entry. Changing it
        // between calls works because it is looked up when the vehicle is created.
        data_.mVehicles["mule"].SetType(c.type);
        ai_.mCalls.clear();
        tap_.Release();
        ASSERT_TRUE(sim_->CreateVehicle(data_.Setup().GetVehicle(0), data_.Setup(), 0));
        EXPECT_EQ(tap_.Of(kMsgID_CreateGameObject)[0]->GetPayloadUShort(0), c.classID) << c.type;
        // A result of 0 means that the call starts with the expected word; what follows it is not
        // compared.
        EXPECT_EQ(ai_.mCalls[0].rfind(c.ai, 0), 0u) << ai_.mCalls[0];
    }
}

TEST_F(ForceCreationTest, MissingEntriesAndIncompleteVehiclesFailTheirUnit) {
    SetupFileData& setup = data_.Setup();
    // The team now lists 4, 5, 6 and 99. The one missing actor fails the team, the team fails the
    // platoon and the platoon fails the company, and the log gets a line for each step expected
    // below.
    setup.GetTeam(0).mActorIds.Add(99);
    EXPECT_FALSE(sim_->CreateCompany(Red(), setup, 0));
    EXPECT_TRUE(Logged("names actor 99, which does not exist"));
    EXPECT_TRUE(Logged("Could not create fire team _Alpha"));
    EXPECT_TRUE(Logged("Could not create platoon P"));

    setup.GetVehicle(0).mPositionValid = false;
    EXPECT_FALSE(sim_->CreateVehicle(setup.GetVehicle(0), setup, 0));
    EXPECT_TRUE(Logged("Mule has no start position"));

    // A failing AI ends the unit with its line.
    ai_.mRefuse = {"P"};
    // The team still lists actor 99, so the platoon could not succeed in any case. The log line is
    // what shows that the refused platoon AI ended it.
    EXPECT_FALSE(sim_->CreatePlatoon(setup.GetPlatoon(0), &setup, 0, 0));
    EXPECT_TRUE(Logged("Could not create platoon AI for platoon P"));

    // Off the master nothing is made.
    PlayThreeSystems(1, false);
    tap_.Listen({kMsgID_CreateGameObject, kMsgID_AddCompany});
    EXPECT_FALSE(sim_->CreateCompany(Red(), setup, 0));
    EXPECT_TRUE(tap_.IDs().empty());
}

}  // namespace
}  // namespace simulation_test
