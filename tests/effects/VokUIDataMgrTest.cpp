// The UI data manager: the two bone lists, the motion load table's order, the banks read
// from their files or the motions loaded one by one and the missing banks written, the
// artists' lines for the motions that do not load (none for a bare number), the menu
// characters and their release on leaving client mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "assets/anim/BoneList.h"
#include "assets/anim/MotionBank.h"
#include "assets/anim/MotionNames.h"
#include "core/files/KQModSystem.h"
#include "effects/VokUIDataMgr.h"
#include "frame/messages/BusFixture.h"
#include "frame/messages/KQMessageIDs.h"
#include "platform/gfx/RecordingGfx.h"
#include "render/KQDirect3DRenderer.h"
#include "effects/ui/UICamera.h"
#include "effects/ui/UIHuman.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"
#include "support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

// Each test lays out files on temporary host folders that stand in for the d: and r: drives,
// starts the manager, then checks what it holds and what it wrote. Order matters: the files must
// be on d: before Start, because Initialize decides there whether a bank is read or its motions
// are loaded one by one. Banks are read from d:/motion and written to r:/motion, so the two sides
// can be checked apart. The load table test needs no fixture, as it reads a static table.
class VokUIDataMgrTest : public bus_test::BusTest {
protected:
    void SetUp() override {
        bus_test::BusTest::SetUp();
        tavrin::test::UseTemporaryDrives();
        // Both folders are emptied, so a bank left by an earlier test can neither be read on d:
        // nor make Written true on r:.
        fs::remove_all(tavrin::test::HostDir('d') + "/motion");
        fs::remove_all(tavrin::test::HostDir('r') + "/motion");
    }
    void TearDown() override {
        // The manager goes before the mod system it was started with. It is still null when a test
        // skips before Start, and deleting null does nothing.
        delete manager;
        mods.reset();
        bus_test::BusTest::TearDown();
    }
    // The manager started on the d: drive as it stands.
    void Start() {
        // The disc mod is added before Initialize, which looks for the banks at once. A failing
        // ASSERT_EQ leaves only Start, not the test that called it.
        mods = std::make_unique<KQModSystem>();
        mods->AddDiscMod();
        manager = VokUIDataMgr::Create();
        ASSERT_EQ(manager->Initialize(), 0);
    }
    static bool Written(const char* name) {
        return fs::exists(tavrin::test::HostDir('r') + "/motion/" + name);
    }

    std::unique_ptr<KQModSystem> mods;
    VokUIDataMgr* manager = nullptr;
};

TEST(VokUIDataMgrTable, TheLoadTableKeepsItsOrderAndItsTellingRows) {
    const VokUIDataMgr::MotionRow* rows = VokUIDataMgr::GetMotionTable();
    // Row id - 1 holds motion id at the head of the table: id 1 is in row 0 and id 198 in row 197.
    // The second 198, in row 198, ends that rule. The two flag words differ only in bit 19,
    // 0x00080000.
    EXPECT_EQ(rows[GetMotionNameID("5116_tum_cmbt_wlk2") - 1].flags, 0x01C80001u) << "a walk travels";
    EXPECT_EQ(rows[GetMotionNameID("5039_us_cmbt_a") - 1].flags, 0x01C00001u) << "a stand does not";
    EXPECT_EQ(rows[0].id, 1);
    EXPECT_EQ(rows[0].flags, 0x01C00001u);
    EXPECT_EQ(rows[197].id, 198);
    EXPECT_EQ(rows[198].id, 198) << "198 twice";
    EXPECT_EQ(rows[204].id, 206) << "204 and 205 left out";
    EXPECT_EQ(rows[54].flags, 0x01C80001u);
    // The tail is not sorted by id: 454 comes before 453, so rows can't be found by a binary
    // search.
    EXPECT_EQ(rows[VokUIDataMgr::kNumMotionRows - 5].id, 454);
    EXPECT_EQ(rows[VokUIDataMgr::kNumMotionRows - 4].id, 453);
    EXPECT_EQ(rows[VokUIDataMgr::kNumMotionRows - 1].id, 457);
    // One more row follows the counted ones and holds the end mark, so the array has
    // kNumMotionRows + 1 entries.
    EXPECT_EQ(rows[VokUIDataMgr::kNumMotionRows].id, kMotionNameCheck_End);
    for (std::uint32_t i = 0; i < VokUIDataMgr::kNumMotionRows; ++i) {
        const std::uint16_t id = rows[i].id;
        EXPECT_TRUE(id != 0 && id != 396 && id != 458 && id != 542 && id != 543 && id != 553) << i;
        // The rows of motions that travel take their velocity out of the root (bit 19).
        const std::string name = GetMotionName(static_cast<MotionNameType>(id));
        // The name gives the expected flags first, and the ids below then replace them. Id 55 gets
        // bit 19 whatever its name says; the other special values all have bit 19 clear.
        const bool travels = name.find("_wlk") != std::string::npos || name.find("_run") != std::string::npos ||
                             name.find("_jog") != std::string::npos || name.find("_ss") != std::string::npos;
        std::uint32_t flags = travels ? 0x01C80001u : 0x01C00001u;
        if (id == 55) flags = 0x01C80001u;
        if (id == 397) flags = 0x01400121u;
        if (id >= 264 && id <= 268) flags = 0x00A00001u;
        if (id == 545) flags = 0x01402000u;
        if (id == 546) flags = 0x00002000u;
        EXPECT_EQ(rows[i].flags, flags) << id;
    }
}

TEST_F(VokUIDataMgrTest, WithTheMotionBankReadOnlyTheMissingTreadsBankIsWritten) {
    const std::string source = tavrin::test::SourceDir();
    if (source.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_TRUE(tavrin::test::CopyHostFile('d', source + "/data/motion/motion.dat", "motion/motion.dat"));
    // Taken before Start, this time shows afterwards that the bank on d: was not rewritten.
    const auto before = fs::last_write_time(tavrin::test::HostDir('d') + "/motion/motion.dat");
    Start();
    EXPECT_TRUE(manager->WasMotionBankRead());
    EXPECT_FALSE(manager->WasTreadsBankRead());
    EXPECT_TRUE(Written("treadsmotion.dat"));
    EXPECT_EQ(fs::last_write_time(tavrin::test::HostDir('d') + "/motion/motion.dat"), before);
    ASSERT_NE(manager->GetMotionBank(), nullptr);
    EXPECT_EQ(manager->GetMotionBank()->GetNumMotions(), VokUIDataMgr::kNumMotions);
    EXPECT_EQ(manager->GetTreadsMotionBank()->GetNumMotions(), 1);
    // A quarter of pi: 45 degrees in radians.
    EXPECT_FLOAT_EQ(manager->GetUICamera()->GetCamera().GetFieldOfView(), 0.7853982f);
    // The skeletons: 26 human bones, the treads' wheels at the odd and even numbers.
    ASSERT_EQ(manager->GetBoneList()->GetNumBones(), 26);
    EXPECT_EQ(manager->GetBoneList()->GetBoneName(25), KQString("forehead"));
    ASSERT_EQ(manager->GetTreadsBoneList()->GetNumBones(), 15);
    // Odd number n is lbone (n + 1) / 2 and even number n is rbone n / 2: 13 gives lbone7 and 2
    // gives rbone1.
    EXPECT_EQ(manager->GetTreadsBoneList()->GetBoneName(13), KQString("lbone7"));
    EXPECT_EQ(manager->GetTreadsBoneList()->GetBoneName(2), KQString("rbone1"));
}

TEST_F(VokUIDataMgrTest, WithoutEitherBankEveryMotionIsLoadedAndBothBanksAreWritten) {
    // The captures and the assert recorder must exist before Start, since all the output they
    // check comes from Initialize.
    tavrin::test::ChannelCapture artists(2);
    const tavrin::test::ChannelCapture& log = log_;  // the bus fixture's capture of channel 0
    tavrin::test::AssertRecorder asserts;
    // The one motion file on the drive is broken.
    ASSERT_TRUE(tavrin::test::WriteHostFile('d', "motion/5000_us_cas_a.smt", "not a motion"));
    Start();
    EXPECT_FALSE(manager->WasMotionBankRead());
    EXPECT_TRUE(Written("motion.dat"));
    EXPECT_TRUE(Written("treadsmotion.dat"));
    EXPECT_NE(log.Text().find("***********************************\n"), std::string::npos);
    EXPECT_NE(log.Text().find("mAnimationMemory : "), std::string::npos);
    EXPECT_NE(artists.Text().find("ARTIST_OUT: ****** Could not load motion t_pose"), std::string::npos);
    // The line break in the searched text makes it match the bare number alone, not a longer name
    // that begins with 5030.
    EXPECT_EQ(artists.Text().find("Could not load motion 5030\n"), std::string::npos) << "a bare number is silent";
    EXPECT_EQ(asserts.Count(), 1u) << "only the broken file asserts";
    EXPECT_TRUE(asserts.Fired("result == true"));
}

// The sample motion files without their bank: loaded one by one, each motion of the bank
// motionmake wrote is there with its frames, tags, rotation keys and travel (198, listed
// twice, read once), the others stay empty, and nothing asserts.
TEST_F(VokUIDataMgrTest, TheSampleMotionsLoadedOneByOneAreTheMotionsOfTheirBank) {
    const std::string source = tavrin::test::SourceDir();
    if (source.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_TRUE(tavrin::test::CopyHostDirectory('d', source + "/data/motion", "motion"));
    // With the bank still there, Start would read it and the one by one loading would not be
    // tested.
    fs::remove(tavrin::test::HostDir('d') + "/motion/motion.dat");
    tavrin::test::AssertRecorder asserts;
    Start();
    EXPECT_FALSE(manager->WasMotionBankRead());
    EXPECT_EQ(asserts.Count(), 0u);
    // The reference bank is read straight from the source folder, so it doesn't depend on the
    // manager.
    std::ifstream in(source + "/data/motion/motion.dat", std::ios::binary);
    MotionBank bank;
    ASSERT_TRUE(bank.Read(in));
    const MotionBank& loaded = *manager->GetMotionBank();
    int withFrames = 0;
    for (std::uint32_t id = 0; id < VokUIDataMgr::kNumMotions; ++id) {
        SCOPED_TRACE(id);
        const MotionData& want = *bank.GetMotionData(id);
        const MotionData& got = *loaded.GetMotionData(id);
        ASSERT_EQ(got.GetNumFrames(), want.GetNumFrames());
        // Both are empty here, as the frame counts were just found equal, so there is nothing more
        // to compare.
        if (want.GetNumFrames() == 0) continue;
        ++withFrames;
        EXPECT_EQ(got.GetMotionID(), want.GetMotionID());
        EXPECT_EQ(got.GetNumKeyFrameTags(), want.GetNumKeyFrameTags());
        EXPECT_EQ(got.GetTotalRotationKeys(), want.GetTotalRotationKeys());
        // A walk's travel is its velocity, as in the bank.
        EXPECT_NEAR(got.GetVelocity().x, want.GetVelocity().x, 1e-5f);
        EXPECT_NEAR(got.GetVelocity().y, want.GetVelocity().y, 1e-5f);
    }
    // Without this, two banks full of empty motions would pass the loop.
    EXPECT_GT(withFrames, 200);
    // Its second row in the table must not leave the motion empty.
    EXPECT_GT(loaded.GetMotionData(198)->GetNumFrames(), 0);
}

TEST_F(VokUIDataMgrTest, MenuCharactersAreListedFoundDeletedAndReleasedOnLeavingClientMode) {
    const std::string source = tavrin::test::SourceDir();
    if (source.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_TRUE(tavrin::test::CopyHostFile('d', source + "/data/motion/motion.dat", "motion/motion.dat"));
    ASSERT_TRUE(tavrin::test::CopyHostDirectory('d', source + "/data/character", "character"));
    // The characters' models are registered with the renderer's models.
    plat::RecordingGfxSystem system;
    // The override must be in place before the renderer is created, so that the renderer works on
    // the recording system.
    plat::SetGfxSystemOverride(&system);
    std::unique_ptr<KQDirect3DRenderer> renderer(KQDirect3DRenderer::Create());
    ASSERT_TRUE(renderer && renderer->Initialize(0, 8, "white.kqb"));
    tavrin::test::AssertRecorder asserts;
    Start();
    UIHuman* first = manager->CreateUIHuman("Sergeant");
    UIHuman* second = manager->CreateUIHuman("Medic");
    EXPECT_EQ(manager->FindUIHuman("Medic"), second);
    EXPECT_EQ(manager->FindUIHuman("medic"), nullptr) << "the name exactly";
    UIHuman stranger;
    // This one lives on the stack and was not made by the manager. It must be refused with -1 and
    // not freed, and the list must stay as it was.
    EXPECT_EQ(manager->DeleteUIHuman(&stranger), -1);
    EXPECT_EQ(manager->GetUIHumanCount(), 2u);
    const UICharacter soldier{KQString("character\\soldier.chr"), KQString("Sample soldier")};
    ASSERT_TRUE(first->SetCharacter(&soldier));
    ASSERT_TRUE(second->SetCharacter(&soldier));
    // The payload order is part of the message: the new state first, then the previous one.
    const auto changed = [&](std::uint32_t next, std::uint32_t previous) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_GameStateChanged);
        msg->AddPayloadULong(next);
        msg->AddPayloadULong(previous);
        mgr_->SendNow(msg, false);
        msg->Release();
    };
    changed(3u << 16, 3u << 16);
    EXPECT_TRUE(first->IsLoaded()) << "still a client";
    // Going from 0x00030000 to 0x00010000 leaves client mode and unloads both characters. The call
    // before had 0x00030000 on both sides and unloaded nothing.
    changed(1u << 16, 3u << 16);
    EXPECT_FALSE(first->IsLoaded());
    EXPECT_FALSE(second->IsLoaded());
    EXPECT_EQ(manager->GetUIHumanCount(), 2u) << "they stay listed";
    EXPECT_EQ(manager->DeleteUIHuman(first), 0);
    // Deleting the first entry closes the gap, so the second one moves to index 0.
    EXPECT_EQ(manager->GetUIHuman(0), second);
    EXPECT_EQ(manager->DeleteUIHuman(second), 0);
    // The characters, whose models are registered with the renderer, are gone by now. The renderer
    // goes next, and the override last, as it points at a local object.
    renderer.reset();
    plat::SetGfxSystemOverride(nullptr);
}

}  // namespace
