// The data manager: start-up over the sample data as a glob and as directories, the
// dispatch and its refusals, name lookups, required files (broken or unreadable), sets
// loaded on first use, reloading only in the shell, content packages and the built-in
// explosions.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "GlobWriter.h"
#include "state/DataRoot.h"
#include "core/files/KQModSystem.h"
#include "core/files/KQPath.h"
#include "data/character/CharacterModelSetFile.h"
#include "data/equipment/GunFile.h"
#include "hud/IVokDisplayMgr.h"
#include "platform/kernel/KernelDrives.h"
#include "state/IVokSoundMgr.h"
#include "state/IVokStateMgr.h"
#include "frame/system/KQPlayerID.h"
#include "data/equipment/GunFile.h"
#include "state/datamgr/VokDataMgr.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

namespace fs = std::filesystem;
using data_test::DataRoot;
using data_test::Files;
using data_test::MakeDir;
using data_test::SourceData;
using tavrin::test::AssertRecorder;
using tavrin::test::ChannelCapture;

// A glob of the files (names as given) written into the directory as vokdata.glb.
void WriteGlob(const fs::path& root, const Files& files) {
    // The names go in untouched, so a backslash path such as "equip\\c.gun" is stored as one entry
    // name. The bytes are copied from the text without a closing zero, as a file on disk would
    // hold them.
    std::vector<globpack::InputFile> entries;
    for (const auto& [name, text] : files) entries.push_back({name, std::vector<std::uint8_t>(text.begin(), text.end())});
    std::ofstream out(root / "vokdata.glb", std::ios::binary);
    // ASSERT_TRUE in a helper returns from the helper alone: the calling test records the failure
    // but runs on, and its later checks then work on whatever glob was written. The stream is
    // closed when the function ends, so a caller can read the file straight after the call.
    ASSERT_TRUE(globpack::WriteGlob(out, entries, globpack::Packing::Smaller));
}

// The token is the only part that differs between two such guns, so a test can tell by
// GetNameToken which text was read. The file name a gun answers to is not in the text; it comes
// from the file or glob entry.
std::string Gun(const char* token) {
    return std::string("<GunFile><NameToken>") + token +
           "</NameToken><Selective><SelectiveOption RateOfFire=\"600\" RoundsPerPull=\"1\"/></Selective></GunFile>";
}
// The element name 100 starts with a digit, which standard XML does not allow, so the reader
// behind the data manager has to accept such names. The item comes back as GetItem(0, 0) with the
// name given here.
std::string Kit(const char* item) {
    return std::string("<WeaponSetFile><Primary><100 name=\"") + item + "\" count=\"1\"/></Primary></WeaponSetFile>";
}
// GlobDispatchByName reads the 150 back through GetValue(kHeadFactor), which shows that this text
// reached the combat model.
const std::string kCombatModel = "<CombatModelFile><BallisticHeadFactor>150</BallisticHeadFactor></CombatModelFile>";
// One numbered entry, so GetNumWeapons is 1 once this has been read and 0 while the manager still
// has its defaults.
const std::string kAttachments = "<WeaponAttachmentFile><g><1 Name=\"s\" Point=\"p\"/></g></WeaponAttachmentFile>";

// ---- start-up over the sample data, packed and plain

class SampleData : public ::testing::TestWithParam<bool> {};

// Runs once with the packed data and once with the plain directories. The expected counts are the
// same for both, so the two ways of loading have to fill the tables alike; new sample data must be
// added to both and counted here.
TEST_P(SampleData, InitializeFillsEveryTable) {
    const bool packed = GetParam();
    const fs::path root = packed ? fs::path(TAVRIN_GAMEDATA_DIR) : SourceData();
    ASSERT_FALSE(root.empty()) << "TAVRIN_SOURCE_DIR is not set";
    // The root must hold a glob exactly when the packed run is asked for. Without this check a
    // stray or missing vokdata.glb would send the run down the other path, and the counts below
    // could still agree.
    ASSERT_EQ(fs::exists(root / "vokdata.glb"), packed);
    DataRoot drive(root);
    // The capture has to be open before Initialize, because the lines searched for below are
    // written during it.
    ChannelCapture log;
    VokDataMgr data;
    ASSERT_EQ(data.Initialize(), 0) << log.Text();
    EXPECT_TRUE(data.IsInitialized());
    // With no glob the message ends in an empty name. A glob that is there but cannot be read
    // whole is reported with its path instead, as AGlobReadOnlyInPartFallsBackToTheDirectories
    // checks, so the two cases can be told apart in the log.
    EXPECT_NE(log.Text().find(packed ? "VokDataMgr::LoadData: read the data glob d:\\vokdata.glb\n"
                                     : "VokDataMgr::LoadData: unable to load glob file \n"),
              std::string::npos)
        << log.Text();

    EXPECT_EQ(data.GetNumGuns(), 8u);  // seven hand-held (a rifle's launcher and a rocket launcher among them), one mounted
    // The rifle grenade, the launcher's rocket, the tank shell, the hand grenade, the breakable
    // crate's two debris and the ten rounds of the barrages.
    EXPECT_EQ(data.GetNumProjectiles(), 16u);
    // The shard grenade, the smoke canister, the target designator, the timed charge and the
    // watch sensor.
    EXPECT_EQ(data.GetNumHandHeldItems(), 5u);
    EXPECT_EQ(data.GetNumVehicles(), 5u);  // bastion, the crawler, the truck, the kite and the lance
    EXPECT_EQ(data.GetNumKitRestrictions(), 1u);  // npc_rifleman.wsf is no kit restriction
    EXPECT_EQ(data.GetNumWeaponSets(), 0u);       // weapon sets load on first use
    EXPECT_EQ(data.GetNumMissionLobbies(), data_test::SampleMissionFiles());  // one lobby a mission file
    EXPECT_EQ(data.GetNumGameTypes(), 3u);
    EXPECT_EQ(data.GetNumMPCharacterModelSets(), 1u);  // only the "mp_" sets at start-up
    EXPECT_EQ(data.GetNumMPCharacterGameSets(), 1u);
    EXPECT_EQ(data.GetNumCharacterModelSets(), 0u);
    EXPECT_EQ(data.GetNumCharacterGameSets(), 0u);
    EXPECT_EQ(data.GetGameTypeByName(KQString("quick.gtf"))->GetLobbyConfig(), 2);
    EXPECT_EQ(data.GetMPCharacterModelSetByName(KQString("mp_blue_team.cms"))->GetNumOfBodyModels(), 2u);
    EXPECT_EQ(data.GetMPCharacterGameSetByName(KQString("mp_blue_team.cgs"))->GetName(), "Blue Team");
    EXPECT_EQ(data.GetCombatModel()->GetFileName(), "cmbtmodl.xml");
    EXPECT_EQ(data.GetWeaponAttachments().GetFileName(), "weapon_attachments.waf");
    EXPECT_EQ(data.GetWeaponAttachments().GetNumWeapons(), 4u);
    EXPECT_EQ(data.GetCampaignFile()->GetNumMissions(), 2u);
    EXPECT_NE(log.Text().find("VokDataMgr: guns: 8\n"), std::string::npos);

    // Every name leads to the entry that carries it.
    for (std::uint16_t i = 0; i < data.GetNumGuns(); ++i) {
        // The pointers are compared, not the contents. If two guns shared a file name the lookup
        // could lead to only one of them, and the other index would fail here.
        EXPECT_EQ(data.GetGunByName(data.GetGun(i)->GetFileName()), data.GetGun(i));
    }
    struct Lookup {
        const char* name;
        std::uint16_t classID;
        bool found;
    };
    // The class has to come from the name itself: absent.prj is in no table and is still expected
    // to report the projectile class, together with the null index.
    const Lookup lookups[] = {
        {"harrow_k7.gun", kInventoryClass_Gun, true},
        {"rifle_grenade.prj", kInventoryClass_Projectile, true},
        {"hand_grenade.prj", kInventoryClass_Projectile, true},
        {"shard_grenade.itm", kInventoryClass_HandHeldItem, true},
        {"smoke_canister.itm", kInventoryClass_HandHeldItem, true},
        {"absent.prj", kInventoryClass_Projectile, false},
    };
    for (const Lookup& l : lookups) {
        // Cleared for each name, so a class left from the lookup before cannot pass for an answer.
        std::uint16_t classID = 0;
        const std::uint16_t index = data.GetInventoryObjectIndex(KQString(l.name), &classID);
        EXPECT_EQ(classID, l.classID) << l.name;
        EXPECT_EQ(index != kNullDataIndex, l.found) << l.name;
    }
    ASSERT_NE(data.GetVehicleByName(KQString("bastion.vcl")), nullptr);
    EXPECT_EQ(data.GetVehicleByName(KQString("bastion.vcl"))->GetNumWeapons(), 2u);
    EXPECT_NE(data.GetKitRestrictionByName(KQString("kr_01_no_restrictions.wsf")), nullptr);
    // The rifle with a launcher under its barrel names a launcher the data holds; the enemy's
    // rifle fumbles a reload now and then.
    const GunFile* carbine = data.GetGunByName(KQString("harrow_k7_ugl.gun"));
    ASSERT_NE(carbine, nullptr);
    EXPECT_TRUE(carbine->HasUnderbarrelWeapon());
    // The name a gun gives for its underbarrel weapon goes into the gun lookup as it stands. The
    // launcher is therefore a gun entry of its own, counted among the eight, and it leads on to a
    // projectile by file name in the same way.
    const GunFile* launcher = data.GetGunByName(carbine->GetUnderbarrelWeaponName());
    ASSERT_NE(launcher, nullptr);
    EXPECT_EQ(launcher->GetWeaponMotionType(), kGrenadeLauncherWeaponMotionType);
    EXPECT_NE(data.GetProjectileIndex(launcher->GetProjectileFileName()), kNullDataIndex);
    EXPECT_GT(data.GetGunByName(KQString("harrow_k7.gun"))->GetFumbleChance(), 0.0f);
    EXPECT_NE(data.GetMissionLobbyByPath(KQString("d:\\missions\\qm_ridge_relay.mis")), nullptr);
    // FindMissionLobby takes less than a file name: "quarry" leads to m02_quarry_road.mis. An
    // empty text must give null and not the first lobby, which a plain "contains" test would
    // return, since an empty text is part of any name.
    EXPECT_EQ(data.FindMissionLobby(KQString("quarry"))->GetFileName(), "m02_quarry_road.mis");
    EXPECT_EQ(data.FindMissionLobby(KQString()), nullptr);
}

// The generator turns the flag into the last part of the test name, so the runs are listed as
// DataMgr/SampleData.InitializeFillsEveryTable/Glob and the same with /Directories, and either can
// be picked with a filter.
INSTANTIATE_TEST_SUITE_P(DataMgr, SampleData, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Glob" : "Directories"; });

// ---- lookups and their refusals

TEST(DataMgr, LookupsAndTheNullIndex) {
    // The indices checked below count on a.gun being read before b.gun.
    DataRoot drive(MakeDir({{"equip/a.gun", Gun("A")}, {"equip/b.gun", Gun("B")}}));
    VokDataMgr data;
    ASSERT_EQ(data.Initialize(), 0);
    // Opened after Initialize, so that the log and the asserts hold only what the lookups cause.
    ChannelCapture log;
    AssertRecorder asserts;
    struct Case {
        const char* name;
        std::uint16_t index;
    };
    // Names are not folded to lower case: "A.gun" trips the lower-case assert and misses, although
    // a.gun is at index 0. The misses assert or log but still return the null index, so a caller
    // has to check for it.
    const Case cases[] = {{"a.gun", 0}, {"b.gun", 1}, {"c.gun", kNullDataIndex}, {"A.gun", kNullDataIndex}, {"", kNullDataIndex}};
    for (const Case& c : cases) EXPECT_EQ(data.GetGunIndex(KQString(c.name)), c.index) << c.name;
    EXPECT_TRUE(asserts.Fired("name.IsLowerCase()"));
    EXPECT_TRUE(asserts.Fired("index != kNullDataIndex"));
    EXPECT_NE(log.Text().find("KQHashtable::Get() called with null key\n"), std::string::npos);

    // Every by-index getter answers null for the null index and past the end.
    EXPECT_EQ(data.GetGun(kNullDataIndex), nullptr);
    // The two guns take the indices 0 and 1, which makes 2 the first one past the end.
    EXPECT_EQ(data.GetGun(2), nullptr);
    EXPECT_EQ(data.GetProjectile(kNullDataIndex), nullptr);
    EXPECT_EQ(data.GetHandHeldItem(kNullDataIndex), nullptr);
    EXPECT_EQ(data.GetVehicle(kNullDataIndex), nullptr);
    EXPECT_EQ(data.GetKitRestriction(kNullDataIndex), nullptr);
    EXPECT_EQ(data.GetWeaponSet(kNullDataIndex), nullptr);
    EXPECT_EQ(data.GetMissionLobby(kNullDataIndex), nullptr);
    // There are three built-in general explosions, at 0 to 2, so 3 is the first index without a
    // record.
    EXPECT_EQ(data.GetGeneralExplosionData(3), nullptr);
    // This getter returns a string and so has no null to give; a bad index yields an empty name.
    EXPECT_EQ(data.GetMissionLobbyFileName(kNullDataIndex), "");
}

// The server-script services of the interface reach the manager's one script.
TEST(DataMgr, ServerScriptServicesReachItsScript) {
    // Neither Initialize nor a data root is needed here: the script is there as soon as the
    // manager is constructed.
    VokDataMgr data;
    // The calls go through the interface, and the script it returns is compared with the one from
    // the concrete class, so both routes must end at the same object.
    IVokDataMgr& services = data;
    DedServerScript* script = services.GetServerScript();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script, data.GetServerScript());
    EXPECT_FALSE(script->IsActive());
    ChannelCapture log;
    EXPECT_FALSE(services.UpdateASS());
    EXPECT_NE(log.Text().find("VokDataMgr::UpdateASS - server script is currently inactive"), std::string::npos);
    // Deactivating a script that was never active is allowed and leaves it inactive.
    services.DeactivateASS();
    EXPECT_FALSE(script->IsActive());
}

// ---- the dispatch

TEST(DataMgr, GlobDispatchByName) {
    // This gun lies in a plain directory next to the glob. Its null index further down shows that
    // the directories are not read once the glob has been read whole.
    const fs::path root = MakeDir({{"equip/ignored.gun", Gun("DIR")}});
    // The order of entries fixes the gun indices: a.gun 0, broken.gun 1, b.gun 2 and c.gun 3. The
    // text file matches no kind and takes no place, and npc.wsf lacks the "kr_" prefix, so only
    // kr_one.wsf becomes a kit restriction.
    WriteGlob(root, {{"a.gun", Gun("A")},
                     {"broken.gun", "<GunFile>"},
                     {"b.gun", Gun("B")},
                     {"notes.txt", "not data"},
                     {"equip\\c.gun", Gun("C")},
                     {"kr_one.wsf", Kit("a.gun")},
                     {"npc.wsf", Kit("b.gun")},
                     {"cmbtmodl.xml", kCombatModel},
                     {"weapon_attachments.waf", kAttachments}});
    DataRoot drive(root);
    ChannelCapture log;
    VokDataMgr data;
    ASSERT_EQ(data.Initialize(), 0);
    // The broken gun keeps its place without a name: b.gun is the third entry.
    EXPECT_EQ(data.GetNumGuns(), 4u);
    EXPECT_EQ(data.GetGunIndex(KQString("b.gun")), 2u);
    // The slot of the failed gun can be fetched but has an empty file name, so code that walks the
    // guns by index must be ready for an entry without a name.
    EXPECT_EQ(data.GetGun(1)->GetFileName(), "");
    EXPECT_EQ(data.GetGunIndex(KQString("c.gun")), 3u);  // a packed directory does not count
    EXPECT_EQ(data.GetGunIndex(KQString("ignored.gun")), kNullDataIndex);
    EXPECT_NE(log.Text().find("VokDataMgr::ReadGun: failed to load broken.gun\n"), std::string::npos);
    EXPECT_EQ(data.GetNumKitRestrictions(), 1u);
    EXPECT_EQ(data.GetCombatModel()->GetValue(CombatModelFile::kHeadFactor), 150.0f);
    EXPECT_EQ(data.GetWeaponAttachments().GetNumWeapons(), 1u);
}

// A sound manager that knows one weapon sound, "BURST", at cue 40.
class FakeSoundMgr : public IVokSoundMgr {
public:
    // Set returns the manager that was installed before, and the destructor puts it back, so the
    // fake is in force exactly as long as it lives and later tests get the earlier one.
    FakeSoundMgr() : mPrevious(IVokSoundMgr::Set(this)) {}
    ~FakeSoundMgr() override { IVokSoundMgr::Set(mPrevious); }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    void Update() override {}
    void StartMenuStream() override {}
    void StopStreams() override {}
    void ApplySoundSettings() override {}
    void SetupSelectiveSounds(SelectiveOption& option) override {
        ++mResolved;
        // The gun file below spells the sound "burst_loop" in lower case and still has to match,
        // so the comparison must not depend on the case used in the data. An option that does not
        // match is left untouched.
        if (option.mStartSound.Contains(KQString("BURST"))) option.mSoundID = 40;
    }
    int mResolved = 0;

private:
    IVokSoundMgr* mPrevious;
};

TEST(DataMgr, GunSoundsAreResolvedAfterTheRead) {
    const fs::path root = MakeDir({});
    WriteGlob(root, {{"a.gun", "<GunFile><Selective><SelectiveOption RateOfFire=\"700\" StartSound=\"burst_loop\"/>"
                                "<SelectiveOption RateOfFire=\"300\" StartSound=\"single\"/></Selective></GunFile>"}});
    DataRoot drive(root);
    // Has to exist before Initialize, since the sounds are resolved during it. Being declared
    // before the manager, it is also destroyed after it.
    FakeSoundMgr sounds;
    VokDataMgr data;
    ASSERT_EQ(data.Initialize(), 0);
    const GunFile* gun = data.GetGunByName(KQString("a.gun"));
    ASSERT_NE(gun, nullptr);
    // One call for each of the two selective options. The fake writes an ID only for the first;
    // the -1 of the second is the value the option already had, meaning no sound was found.
    EXPECT_EQ(sounds.mResolved, 2);
    EXPECT_EQ(gun->GetSelectiveOption(0).mSoundID, 40);
    EXPECT_EQ(gun->GetSelectiveOption(1).mSoundID, -1);
}

// A glob cut short (or one whose header claims more than it holds) is no glob: what it
// gave is dropped and the directories are read instead, at any cut.
TEST(DataMgr, AGlobReadOnlyInPartFallsBackToTheDirectories) {
    // This directory only serves to produce a whole glob; the cut copies are placed in directories
    // of their own.
    const fs::path source = MakeDir({});
    WriteGlob(source, {{"a.gun", Gun("A")}, {"b.gun", Gun("B")}, {"c.gun", Gun("C")}, {"d.gun", Gun("D")}});
    std::ifstream in(source / "vokdata.glb", std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function instead of reading the file.
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string hugeHeader(16, '\0');
    // The file made from this is 47 bytes long, 16 of header and 31 of filler, while the header
    // speaks of 60000000. A reader that trusted the header would allocate or read far beyond what
    // is there.
    const std::int32_t header[4] = {2, 1, 60000000, 60000000};
    std::memcpy(hugeHeader.data(), header, sizeof header);
    std::vector<std::string> bodies;
    // The cuts fall at different depths: a glob of 1000 bytes would be cut to 300, 600 and 900.
    // Guns that were read before the end was noticed are the ones that must be dropped.
    for (int percent : {30, 60, 90}) bodies.push_back(whole.substr(0, whole.size() * percent / 100));
    bodies.push_back(hugeHeader + std::string(31, 'x'));
    for (const std::string& body : bodies) {
        // A fresh directory and a fresh manager for each body, so no gun from the body before can
        // be counted.
        const fs::path root = MakeDir({{"equip/dir_one.gun", Gun("DIR")}, {"vokdata.glb", body}});
        DataRoot drive(root);
        ChannelCapture log;
        VokDataMgr data;
        ASSERT_EQ(data.Initialize(), 0) << log.Text();
        // A gun kept from the partial glob would raise the count above 1, and one that kept its
        // slot would also push dir_one.gun away from index 0.
        EXPECT_EQ(data.GetNumGuns(), 1u) << body.size();
        EXPECT_EQ(data.GetGunIndex(KQString("dir_one.gun")), 0u) << body.size();
        EXPECT_NE(log.Text().find("unable to load glob file d:\\vokdata.glb"), std::string::npos) << log.Text();
    }
}

// With a glob the mission lobbies are its mission files (packed directories do not
// count) and come from it again after an unload; a glob without mission files, or one
// read only in part, leaves them to the directories.
TEST(DataMgr, MissionLobbiesComeFromTheGlob) {
    const std::string lobby = "<MissionFile><Shell><Name>m</Name></Shell><Lobby/></MissionFile>";
    const Files directories = {{"dir_only.mis", lobby}};
    // Five mission files with a gun among them. One lies in a packed directory and one begins with
    // "coop_", so a single list covers the order, the stripped directory and the cooperative
    // names.
    const Files missions = {{"coop_mission_a.mis", lobby}, {"b.gun", Gun("B")}, {"maps\\sp_mission_b.mis", lobby},
                            {"c.mis", lobby}, {"d.mis", lobby}, {"e.mis", lobby}};
    struct Case {
        const char* what;
        Files glob;
        std::size_t cut;  // percent of the glob kept
        std::vector<std::string> lobbies;
    };
    // The expected names are in the order of the glob. In the other two cases dir_only.mis is the
    // only answer, so a lobby kept from a cut glob would show as an extra name.
    const Case cases[] = {
        {"whole glob", missions, 100, {"coop_mission_a.mis", "sp_mission_b.mis", "c.mis", "d.mis", "e.mis"}},
        {"no mission files", {{"b.gun", Gun("B")}}, 100, {"dir_only.mis"}},
        {"cut short", missions, 70, {"dir_only.mis"}},
    };
    for (const Case& c : cases) {
        const fs::path source = MakeDir({});
        WriteGlob(source, c.glob);
        std::ifstream in(source / "vokdata.glb", std::ios::binary);
        const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Files files = directories;
        // Integer arithmetic on the size: 100 keeps the whole glob, 70 keeps the first seven
        // tenths rounded down. The file is put beside dir_only.mis, so both sources are there in
        // each case.
        files.push_back({"vokdata.glb", whole.substr(0, whole.size() * c.cut / 100)});
        DataRoot drive(MakeDir(files));
        ChannelCapture log;
        VokDataMgr data;
        ASSERT_EQ(data.Initialize(), 0) << c.what << log.Text();
        // The first pass looks at what Initialize left, the second at what a reset followed by a
        // load brings back. The second pass reloads once more at its end, so the table is full
        // again for the cooperative query below.
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<std::string> names;
            for (std::uint16_t i = 0; i < data.GetNumMissionLobbies(); ++i)
                names.push_back(data.GetMissionLobbyFileName(i).CStr());
            EXPECT_EQ(names, c.lobbies) << c.what << ", pass " << pass;
            data.ResetMissionLobbies();
            data.LoadMissionLobbies();
        }
        KQArray<KQString> coop;
        // Five lobbies means the missions came from the glob, and of those only coop_mission_a.mis
        // counts as cooperative; dir_only.mis does not.
        EXPECT_EQ(data.GetCoopMissionNames(coop), c.lobbies.size() == 5 ? 1u : 0u) << c.what;
        if (c.cut < 100) {
            EXPECT_NE(log.Text().find("ReloadMissionLobbies: the data glob d:\\vokdata.glb could not be read whole"),
                      std::string::npos)
                << log.Text();
        }
    }
}

TEST(DataMgr, DirectoriesFilterByPrefixAndAGlobWithoutSingleFilesKeepsDefaults) {
    // Both the place and the prefix decide: kits/kr_one.wsf is taken, kits/npc.wsf lacks the
    // prefix, and equip/kr_two.wsf has the prefix but lies in the wrong directory.
    DataRoot drive(MakeDir({{"equip/a.gun", Gun("A")},
                            {"kits/kr_one.wsf", Kit("a.gun")},
                            {"kits/npc.wsf", Kit("a.gun")},
                            {"equip/kr_two.wsf", Kit("a.gun")},
                            {"actor/tank.vcl", "<VehicleFile><Type>1</Type></VehicleFile>"}}));
    VokDataMgr data;
    ASSERT_EQ(data.Initialize(), 0);
    EXPECT_EQ(data.GetNumKitRestrictions(), 1u);
    EXPECT_EQ(data.GetKitRestrictionIndex(KQString("kr_one.wsf")), 0u);
    EXPECT_EQ(data.GetNumVehicles(), 1u);
    // An empty file name marks a combat model that was not read from a file; its values, such as
    // the 60 below, are then the built-in defaults.
    EXPECT_TRUE(data.GetCombatModel()->GetFileName().IsEmpty());
    EXPECT_EQ(data.GetCombatModel()->GetIncapacitationTimeBeforeDeath(), 60.0f);
    EXPECT_EQ(data.GetWeaponAttachments().GetNumWeapons(), 0u);
}

TEST(DataMgr, AKitRestrictionReadTwiceIsReplacedNotDoubled) {
    const fs::path root = MakeDir({});
    // Once their directories are stripped, both entries are called kr_one.wsf.
    WriteGlob(root, {{"kr_one.wsf", Kit("a.gun")}, {"other\\kr_one.wsf", Kit("b.gun")}});
    DataRoot drive(root);
    VokDataMgr data;
    ASSERT_EQ(data.Initialize(), 0);
    ASSERT_EQ(data.GetNumKitRestrictions(), 1u);
    const WeaponSetFile* kit = data.GetKitRestriction(0);
    // One item, not two: the second file replaces the contents of the entry at index 0 instead of
    // adding to them, and the b.gun below shows that the later file wins.
    ASSERT_EQ(kit->GetNumItems(0), 1u);
    EXPECT_EQ(kit->GetItem(0, 0).mName, "b.gun");
    EXPECT_EQ(kit->GetFileName(), "kr_one.wsf");
}

// ---- required files

TEST(DataMgr, ABrokenRequiredFileFailsTheStartAndNamesIt) {
    struct Case {
        Files files;
        const char* named;
    };
    // The second case has a good combat model so that the start gets past it and fails at the
    // attachments. Its text is well-formed XML with the wrong root element, so that alone must
    // count as a failure, just like the unclosed element of the first case.
    const std::vector<Case> cases = {
        {{{"cmbtmodl.xml", "<CombatModelFile>"}}, "VokDataMgr: Could not load combat model file cmbtmodl.xml\n"},
        {{{"cmbtmodl.xml", kCombatModel}, {"equip/weapon_attachments.waf", "<Attachments/>"}},
         "VokDataMgr: Could not load weapon attachment file weapon_attachments.waf\n"},
    };
    for (const Case& c : cases) {
        DataRoot drive(MakeDir(c.files));
        ChannelCapture log;
        VokDataMgr data;
        EXPECT_EQ(data.Initialize(), kDataMgr_RequiredFileFailed) << c.named;
        EXPECT_FALSE(data.IsInitialized());
        EXPECT_NE(log.Text().find(c.named), std::string::npos) << log.Text();
        EXPECT_NE(log.Text().find("VokDataMgr::Initialize: a required data file could not be loaded: "),
                  std::string::npos);
    }

    // A required file that is listed but cannot be read at all: a FIFO stands in its place.
    for (const char* name : {"cmbtmodl.xml", "equip/weapon_attachments.waf"}) {
        // Both files are good to begin with and one is then swapped, so the failure can only come
        // from the file named in the loop.
        const fs::path root = MakeDir({{"cmbtmodl.xml", kCombatModel}, {"equip/weapon_attachments.waf", kAttachments}});
        fs::remove(root / name);
        // The name still shows up in the directory, but nothing ever writes to the FIFO. An
        // ordinary blocking open for reading would wait for a writer, so a loader that opened it
        // that way would hang this test instead of failing it.
        ASSERT_EQ(::mkfifo((root / name).c_str(), 0600), 0) << name;
        DataRoot drive(root);
        ChannelCapture log;
        VokDataMgr data;
        EXPECT_EQ(data.Initialize(), kDataMgr_RequiredFileFailed) << name;
        EXPECT_FALSE(data.IsInitialized()) << name;
        // The log gives the bare file name, so "equip/" has to be taken off before the comparison.
        const std::string file = fs::path(name).filename().string();
        EXPECT_NE(log.Text().find("VokDataMgr::Initialize: a required data file could not be loaded: " + file),
                  std::string::npos)
            << log.Text();
    }

    // Without any data the start goes on with empty tables and the defaults.
    DataRoot empty(MakeDir({}));
    VokDataMgr data;
    // A required file that is missing is no error; the start fails only over one that is present
    // and cannot be loaded.
    EXPECT_EQ(data.Initialize(), 0);
    EXPECT_EQ(data.GetNumGuns(), 0u);
    EXPECT_EQ(data.GetNumMissionLobbies(), 0u);
}

// ---- sets loaded on first use

TEST(DataMgr, WeaponSetsLoadOnFirstUse) {
    DataRoot drive(MakeDir({{"kits/npc.wsf", Kit("a.gun")}, {"kits/broken.wsf", "<WeaponSetFile><Primary>"}}));
    VokDataMgr data;
    ASSERT_EQ(data.Initialize(), 0);
    ChannelCapture log;
    // This lookup does the loading: it opens the path, adds the set and returns its new index. The
    // lookups after it find the entry and leave the count at 1.
    const std::uint16_t first = data.GetWeaponSetIndex(KQString("kits\\npc.wsf"));
    ASSERT_EQ(first, 0u);
    EXPECT_EQ(data.GetWeaponSetIndex(KQString("kits\\npc.wsf")), first);
    // There is no such directory on the drive, so the answer must come from the table, before any
    // file is looked for.
    EXPECT_EQ(data.GetWeaponSetIndex(KQString("elsewhere\\npc.wsf")), first);  // known by file name
    EXPECT_EQ(data.GetNumWeaponSets(), 1u);
    EXPECT_EQ(data.GetWeaponSetByPath(KQString("npc.wsf"))->GetFileName(), "npc.wsf");

    // Missing or broken: logged, the null index, the table as it was.
    EXPECT_EQ(data.GetWeaponSetIndex(KQString("kits\\absent.wsf")), kNullDataIndex);
    EXPECT_NE(log.Text().find("VokDataMgr: Could not find Weapon Set file kits\\absent.wsf\n"), std::string::npos);
    // Unlike a broken gun, a broken weapon set keeps no slot, so the count stays at 1. The log
    // names it without its directory, while a missing file is logged with the path that was asked
    // for.
    EXPECT_EQ(data.GetWeaponSetIndex(KQString("kits\\broken.wsf")), kNullDataIndex);
    EXPECT_NE(log.Text().find("VokDataMgr: Could not load Weapon Set file broken.wsf\n"), std::string::npos);
    EXPECT_EQ(data.GetNumWeaponSets(), 1u);
    EXPECT_EQ(data.GetWeaponSetByPath(KQString("kits\\absent.wsf")), nullptr);

    // Sets handed over by a mission: a second one of a name takes the name.
    for (const char* item : {"x.gun", "y.gun"}) {
        std::istringstream in(Kit(item));
        data.AddWeaponSet(in, KQString("squad.wsf"));
    }
    // One set from disk and two handed over. The first squad.wsf stays at index 1 and can be
    // reached only by index, as the name now leads to the second one at index 2.
    EXPECT_EQ(data.GetNumWeaponSets(), 3u);
    EXPECT_EQ(data.GetWeaponSetIndex(KQString("squad.wsf")), 2u);
    // This empties the weapon set table as well, so an index obtained earlier no longer leads to a
    // set and has to be looked up again by name.
    data.ResetCharacterData();
    EXPECT_EQ(data.GetNumWeaponSets(), 0u);
    EXPECT_EQ(data.GetWeaponSet(0), nullptr);
}

TEST(DataMgr, SpecialEffectsLoadWhenThePathChanges) {
    const fs::path root = MakeDir({{"fx/a.xml", "<SpecialEffectsFile><DustEffect>a.cbo</DustEffect></SpecialEffectsFile>"}});
    DataRoot drive(root);
    VokDataMgr data;
    // The caller passes the bare name and the file is found in the fx directory. Initialize is not
    // needed first.
    data.LoadSpecialEffectsFile(KQString("a.xml"));
    EXPECT_EQ(data.GetSpecialEffectsFile()->GetNamedEffect(SpecialEffectsFile::kDustEffect), "a.cbo");
    // The same path again is not read again, even after the file changed.
    std::ofstream(root / "fx/a.xml") << "<SpecialEffectsFile><DustEffect>b.cbo</DustEffect></SpecialEffectsFile>";
    data.LoadSpecialEffectsFile(KQString("a.xml"));
    EXPECT_EQ(data.GetSpecialEffectsFile()->GetNamedEffect(SpecialEffectsFile::kDustEffect), "a.cbo");
    ChannelCapture log;
    data.LoadSpecialEffectsFile(KQString("absent.xml"));
    // The new path is kept even though nothing could be read, and the effects go back to the
    // defaults: dust_hit.cbo, not the a.cbo of the file before.
    EXPECT_EQ(data.GetSpecialEffectsFile()->GetFileName(), "absent.xml");
    EXPECT_EQ(data.GetSpecialEffectsFile()->GetNamedEffect(SpecialEffectsFile::kDustEffect), "dust_hit.cbo");
}

TEST(DataMgr, CharacterSetsAndActorData) {
    DataRoot drive(SourceData());
    VokDataMgr data;
    ASSERT_EQ(data.Initialize(), 0);
    const std::uint16_t gameSet = data.GetCharacterGameSetIndex(KQString("character\\rifleman_holt.cgs"));
    ASSERT_NE(gameSet, kNullDataIndex);
    // Three spellings, one entry: a set is known by its file name once loaded, and the directory
    // in front of it no longer matters.
    EXPECT_EQ(data.GetCharacterGameSetIndex(KQString("rifleman_holt.cgs")), gameSet);
    EXPECT_EQ(data.GetCharacterGameSetIndex(KQString("actor\\other\\rifleman_holt.cgs")), gameSet);
    EXPECT_EQ(data.GetNumCharacterGameSets(), 1u);

    KQString modelSet;
    // Answers through its second argument and only gives a name: soldier1.cgs leads to
    // soldier1_woods.cms. That set is not loaded by it, as the model set count below is 1, for
    // player_woods.cms alone.
    data.GetCharacterModelSetNameForGameSet(KQString("actor\\rifleman\\soldier1.cgs"), modelSet);
    EXPECT_EQ(modelSet, "soldier1_woods.cms");

    ActorData* actor = data.GenerateActorData(KQString("player_woods.cms"), KQString("rifleman_holt.cgs"));
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->GetName(), "Bram Holt");
    EXPECT_EQ(data.GetNumCharacterModelSets(), 1u);
    // The record belongs to the manager and is handed back to it, not deleted by the caller.
    data.DestroyActorData(actor);
    {
        ChannelCapture log;
        // One missing set is enough to refuse the record, even though the game set is already
        // loaded.
        EXPECT_EQ(data.GenerateActorData(KQString("absent.cms"), KQString("rifleman_holt.cgs")), nullptr);
        EXPECT_NE(log.Text().find("VokDataMgr: Could not find Character Model Set file absent.cms\n"), std::string::npos);
    }
    // Multiplayer records are made only on the multiplayer server.
    EXPECT_EQ(data.GenerateActorData(KQPlayerID{}, KQString("mp_blue_team.cms"), KQString("mp_blue_team.cgs")), nullptr);

    data.ResetCharacterData();
    EXPECT_EQ(data.GetNumCharacterGameSets(), 0u);
    EXPECT_EQ(data.GetNumCharacterModelSets(), 0u);
    // The reset clears the single-player tables that fill on demand. The multiplayer sets were
    // read at start-up and stay, since nothing would load them again on first use here.
    EXPECT_EQ(data.GetNumMPCharacterGameSets(), 1u);
}

// The profile screens' model sets: the character directory's single-player sets in file-name
// order, whatever the on-demand table loaded before; the multiplayer ones and a soldier's own
// set (named after his game set) are not listed, and a set that does not read is not given.
TEST(DataMgr, TheProfileModelSetsAreTheSinglePlayerSetsByName) {
    const std::string cms = "<CharacterModelSetFile><VersionNumber>2.000000</VersionNumber><Body><ModelName>b.mdl</ModelName>"
                            "<PercentageChance>100</PercentageChance></Body></CharacterModelSetFile>";
    // Of the five model sets, mp_team.cms is left out for its prefix and rifleman_holt_woods.cms
    // because rifleman_holt.cgs marks it as a soldier's own. That leaves broken, desert and woods,
    // in this order.
    const fs::path root = MakeDir({{"character/woods.cms", cms},
                                   {"character/desert.cms", cms},
                                   {"character/mp_team.cms", cms},
                                   {"character/rifleman_holt.cgs", "<CharacterGameSetFile/>"},
                                   {"character/rifleman_holt_woods.cms", cms},
                                   {"character/broken.cms", "<CharacterModelSetFile>"}});
    DataRoot drive(root);
    VokDataMgr data;
    ASSERT_EQ(data.Initialize(), 0);
    // Loads woods.cms ahead of the list, so it has index 0 in the table but place 2 in the sorted
    // list. The two numberings must not be mixed.
    EXPECT_EQ(data.GetCharacterModelSetIndex(KQString("woods.cms")), 0u);
    ChannelCapture log;
    // The count is taken from the file names, so the broken set is included. It keeps its place
    // and answers null, which means a caller has to check each result and not just the count.
    ASSERT_EQ(data.GetCMSFileCount(), 3u);
    EXPECT_EQ(data.GetCMSFile(0), nullptr);
    EXPECT_NE(log.Text().find("VokDataMgr: Could not load Character Model Set file broken.cms"), std::string::npos);
    ASSERT_NE(data.GetCMSFile(1), nullptr);
    EXPECT_EQ(KQGetFileName(data.GetCMSFile(1)->GetFileName()), "desert.cms");
    ASSERT_NE(data.GetCMSFile(2), nullptr);
    EXPECT_EQ(KQGetFileName(data.GetCMSFile(2)->GetFileName()), "woods.cms");
    // The same pointer: the list hands out the entry already in the table and does not read the
    // file a second time.
    EXPECT_EQ(data.GetCMSFile(2), data.GetCharacterModelSet(0));
    EXPECT_EQ(data.GetCMSFile(3), nullptr);
    EXPECT_EQ(data.GetMPCharacterModelSetIndex(KQString("mp_team.cms")), 0u);
}

// A mission setup keeps every set file by base name; each lookup takes it as the file of
// its kind, whether read from the data, handed over by a character glob or read at start.
TEST(DataMgr, SetsNamedByBaseNameAreTheFilesOfTheirKind) {
    DataRoot drive(SourceData());
    VokDataMgr data;
    ASSERT_EQ(data.Initialize(), 0);
    ChannelCapture log;
    ActorData* actor = data.GenerateActorData(KQString("player_woods"), KQString("rifleman_vane"));
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->GetName(), "Ora Vane");
    // Only the start of the model name is compared, so whichever body with that prefix the set
    // yields will pass.
    EXPECT_TRUE(actor->GetModelName().StartsWith("body_woods_"));
    data.DestroyActorData(actor);
    // The same set by either name is one entry.
    EXPECT_EQ(data.GetCharacterModelSetIndex(KQString("player_woods.cms")),
              data.GetCharacterModelSetIndex(KQString("player_woods")));
    EXPECT_EQ(data.GetNumCharacterModelSets(), 1u);
    EXPECT_EQ(data.GetNumCharacterGameSets(), 1u);
    EXPECT_NE(data.GetWeaponSetByPath(KQString("npc_rifleman")), nullptr);
    EXPECT_EQ(data.GetWeaponSetIndex(KQString("npc_rifleman")), data.GetWeaponSetIndex(KQString("npc_rifleman.wsf")));
    EXPECT_NE(data.GetKitRestrictionByName(KQString("kr_01_no_restrictions")), nullptr);
    // A set a glob handed over under its file name is found by its base name.
    std::istringstream in(Kit("a.gun"));
    data.AddWeaponSet(in, KQString("glob_kit.wsf"));
    // A set handed over is appended, so it is the last entry. The lookup adds ".wsf" to the base
    // name and finds it without going to the drive, where no such file is expected.
    EXPECT_EQ(data.GetWeaponSetIndex(KQString("glob_kit")), data.GetNumWeaponSets() - 1u);
    // Covers the whole stretch since the capture was opened: none of the base-name lookups may
    // have logged a miss. It has to stay ahead of the deliberate miss below.
    EXPECT_EQ(log.Text(), "");
    // Only the kind's own extension is added: a base name of another kind's file is not found.
    EXPECT_EQ(data.GetCharacterGameSetIndex(KQString("player_woods")), kNullDataIndex);
    EXPECT_NE(log.Text().find("Could not find Character Game Set file player_woods.cgs\n"), std::string::npos);
}

TEST(DataMgr, MapFilesLoadWhenThePathChanges) {
    DataRoot drive(SourceData());
    VokDataMgr data;
    data.LoadSoundFile(KQString("kessa_valley.snd"));
    EXPECT_EQ(data.GetSoundFile()->GetFileName(), "kessa_valley.snd");
    // An empty path counts as a change as well: the sound file is reset to one without a name
    // instead of keeping the previous map's.
    data.LoadSoundFile(KQString());
    EXPECT_EQ(data.GetSoundFile()->GetFileName(), "");
    // Each kind remembers its own path, so loading one of these files does not disturb the others.
    data.LoadTOEFile(KQString("kessa_valley.toe"));
    data.LoadEnvironmentFile(KQString("kessa_valley.env"));
    data.LoadVehicleGridFile(KQString("kessa_valley.vgf"));
    EXPECT_EQ(data.GetTOEFile()->GetFileName(), "kessa_valley.toe");
    EXPECT_EQ(data.GetEnvironmentFile()->GetFileName(), "kessa_valley.env");
    EXPECT_EQ(data.GetVehicleGridFile()->GetFileName(), "kessa_valley.vgf");
}

// ---- reloading

TEST(DataMgr, ReloadOnlyInTheShell) {
    const fs::path root = MakeDir({{"equip/a.gun", Gun("GUN_A")}});
    DataRoot drive(root);
    VokStateStandIn state;
    IVokStateMgr* previous = IVokStateMgr::Set(&state);
    VokDataMgr data;
    ASSERT_EQ(data.Initialize(), 0);
    // The temporary stream is destroyed at the end of this statement, so the new text is on disk
    // before any reload. From here on the file and the loaded gun differ, which is how a reload
    // can be noticed.
    std::ofstream(root / "equip/a.gun") << Gun("GUN_CHANGED");

    ChannelCapture log;
    state.SetGameState(kGameStatePhase_Action, 1);
    // Kept to compare with the entry after the refused reload; a rebuilt table could hand out a
    // different one.
    GunFile* held = data.GetGun(0);
    data.ReloadData();
    EXPECT_EQ(data.GetGun(0), held);  // still valid: the reload was refused
    EXPECT_NE(log.Text().find("VokDataMgr::ReloadData: refused outside the shell"), std::string::npos);
    const std::uint8_t none[8] = {};
    data.ConfigureContent(none);
    EXPECT_NE(log.Text().find("VokDataMgr::ConfigureContent: refused outside the shell"), std::string::npos);

    // The group reset of the game manager keeps the data.
    data.Reset();
    EXPECT_EQ(data.GetNumGuns(), 1u);

    // Leaving the action phase lifts the refusal; the same call as above now gets as far as
    // comparing the packages.
    state.SetGameState(kGameStatePhase_Shell, 1);
    data.ConfigureContent(none);
    EXPECT_NE(log.Text().find("VokDataMgr::ConfigureContent - Client data already matches server\n"), std::string::npos);
    EXPECT_EQ(data.GetNumGuns(), 1u);
    // A package this console does not have is reported, never activated.
    const std::uint8_t remote[8] = {0x02};
    data.ConfigureContent(remote);
    EXPECT_NE(log.Text().find("VokDataMgr::ConfigureContent - 1 content package(s) of the server are not installed\n"),
              std::string::npos)
        << log.Text();
    EXPECT_EQ(data.GetNumGuns(), 1u);

    // The file has said GUN_CHANGED since before the first refusal, so the old token shows that
    // neither the refused calls nor ConfigureContent read the data again.
    EXPECT_EQ(data.GetGun(0)->GetNameToken(), "GUN_A");
    data.ReloadData();
    EXPECT_EQ(data.GetNumGuns(), 1u);
    // The gun is looked up anew: after a real reload a pointer taken earlier, such as held, must
    // not be used.
    EXPECT_EQ(data.GetGunByName(KQString("a.gun"))->GetNameToken(), "GUN_CHANGED");
    IVokStateMgr::Set(previous);
}

// ---- built-in explosions

class SurfaceDisplay : public VokDisplayStandIn {
public:
    // The surface ID is returned as its property value, so the test can pass the value it wants
    // straight to GetSurfaceExplosionData.
    std::int32_t GetSurfacePropertyValue(std::uint32_t surfaceID) const override {
        return static_cast<std::int32_t>(surfaceID);
    }
};

TEST(DataMgr, BuiltInExplosions) {
    // The explosion records are built with the manager itself; no data root and no Initialize are
    // needed.
    VokDataMgr data;
    const ExplosionData* directional = data.GetDirectionalExplosionData();
    EXPECT_TRUE(directional->IsDirectional());
    EXPECT_EQ(directional->GetBlastRadius(), 1.0f);
    EXPECT_EQ(directional->GetFrontZone().mFarHalfWidth, 0.375f);
    EXPECT_EQ(directional->GetCoefficients(0).mK2, 0.002f);
    EXPECT_EQ(directional->GetCoefficients(2).mV0, 892.857f);
    // The entry between the two filled ones is left at zero, so code using these coefficients has
    // to cope with an empty set.
    EXPECT_EQ(directional->GetCoefficients(1).mV0, 0.0f);

    SurfaceDisplay display;
    IVokDisplayMgr* previous = IVokDisplayMgr::Set(&display);
    struct Case {
        std::uint32_t value;
        float radius;
        const ExplosionData* record;
    };
    // A null record here means "any record but the default". Value 4 needs that check: its radius
    // of 3 equals the default's, so only the pointer tells them apart. Values 3 and 5 give 4,
    // while 7 and 0 fall back to the default.
    const Case cases[] = {{4, 3.0f, nullptr}, {7, 3.0f, data.GetDefaultSurfaceExplosionData()},
                          {3, 4.0f, nullptr}, {5, 4.0f, nullptr}, {0, 3.0f, data.GetDefaultSurfaceExplosionData()}};
    for (const Case& c : cases) {
        const ExplosionData* record = data.GetSurfaceExplosionData(c.value);
        EXPECT_TRUE(record->IsDirectional()) << c.value;
        EXPECT_EQ(record->GetBlastRadius(), c.radius) << c.value;
        // The front zone reaches as far as the blast: its length equals the radius, 3 or 4, so the
        // two have to be changed together.
        EXPECT_EQ(record->GetFrontZone().mLength, c.radius) << c.value;
        EXPECT_EQ(record->GetCoefficients(2).mK1, 2.5f) << c.value;
        if (c.record) EXPECT_EQ(record, c.record) << c.value;
        else EXPECT_NE(record, data.GetDefaultSurfaceExplosionData()) << c.value;
    }
    // The display is a local too; the earlier manager goes back in before it is destroyed.
    IVokDisplayMgr::Set(previous);

    ASSERT_EQ(data.GetNumGeneralExplosions(), 3u);
    const ExplosionData* general = data.GetGeneralExplosionData(2);
    EXPECT_FALSE(general->IsDirectional());
    EXPECT_EQ(general->GetBlastRadius(), 12.0f);
    // The square is held beside the radius and must agree with it: 12 times 12 is 144, which a
    // float holds exactly, so a plain comparison works.
    EXPECT_EQ(general->GetBlastRadiusSquared(), 144.0f);
    EXPECT_EQ(general->GetCoefficients(0).mV2, 0.000328571f);
}

}  // namespace
