// Motion banks: the write and read round trip, a bank whose records do not match its
// header, the bank in data/, and the down-sampling of rotations to common key indices.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "assets/anim/MotionBank.h"
#include "assets/anim/MotionNames.h"
#include "core/files/KQModSystem.h"
#include "core/streams/KQStreamIO.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"
#include "support/TestEnvironment.h"

namespace {

// Two motions with keys, velocity, flags and tags.
void FillBank(MotionBank& bank) {
    bank.SetNumMotions(2);
    for (std::uint16_t id = 0; id < 2; ++id) {
        MotionData& motion = *bank.GetMotionData(id);
        // Allocation fixes the frame and bone counts and comes before the keys are set. The frame
        // counts differ, 10 and 11, so that the two records cannot be mistaken for each other.
        motion.Allocate(static_cast<std::uint16_t>(10 + id), 3);
        motion.SetMotionID(static_cast<std::int16_t>(id));
        // Velocity, flags and tag text all depend on the id, so a reader that mixed up the motions
        // would be noticed.
        motion.SetVelocity(KQVector3(0.5f * id, 1.0f, 0.0f));
        motion.SetMotionFlags(0x80000u | id);
        motion.SetNumKeyFrameTags(1);
        motion.SetKeyFrameTag(0, 4, id ? "right" : "left");
        for (std::uint16_t b = 0; b < 3; ++b) {
            // Bone b gets b + 1 translation keys: 1 + 2 + 3 = 6 per motion and 12 in the bank.
            // With 2 rotation keys on each of 3 bones, rotations also come to 6 per motion and 12
            // in all.
            motion.SetNumTranslationKeys(b, static_cast<std::uint16_t>(b + 1));
            motion.SetNumRotationKeys(b, 2);
            // Keys sit on frames 0 to b, and their value names key, bone and motion. For example,
            // key 1 of bone 2 in motion 0 is (1, 2, 0).
            for (std::uint16_t k = 0; k <= b; ++k) motion.SetTranslationKey(b, k, k, KQVector3(k, b, id));
            motion.SetRotationKey(b, 0, 0, KQQuat());
            // Frame 9 is the last frame of the shorter motion, so the same key is valid in both.
            // The quaternion has unit length, as 0.36 + 0.64 = 1.
            motion.SetRotationKey(b, 1, 9, KQQuat(0.0f, 0.6f, 0.0f, 0.8f));
        }
    }
}

// Gives the bank's stream form as a string, so tests can compare banks byte for byte, patch single
// fields or cut the data short.
std::string BankBytes(MotionBank& bank) {
    std::ostringstream out;
    bank.Write(out);
    return out.str();
}

}  // namespace

TEST(MotionBank, ReadsBackWhatItWrote) {
    MotionBank bank;
    FillBank(bank);
    const std::string bytes = BankBytes(bank);
    // Two motions with 1 + 2 + 3 translation keys each. The test of records beyond the header
    // relies on this total being 12.
    EXPECT_EQ(bank.GetTotalTranslationKeys(), 12u);
    EXPECT_EQ(bank.GetTotalRotationKeys(), 12u);

    MotionBank back;
    std::istringstream in(bytes);
    ASSERT_TRUE(back.Read(in));
    ASSERT_EQ(back.GetNumMotions(), 2);
    // Ids run from 0 to 1, so the first id past the end gives null instead of a motion.
    EXPECT_EQ(back.GetMotionData(2), nullptr);
    for (std::uint16_t id = 0; id < 2; ++id) {
        const MotionData& a = *bank.GetMotionData(id);
        const MotionData& b = *back.GetMotionData(id);
        EXPECT_EQ(b.GetNumFrames(), a.GetNumFrames());
        EXPECT_EQ(b.GetNumBones(), a.GetNumBones());
        EXPECT_EQ(b.GetMotionID(), a.GetMotionID());
        EXPECT_EQ(b.GetMotionFlags(), a.GetMotionFlags());
        EXPECT_TRUE(b.GetVelocity().IsEqual(a.GetVelocity()));
        EXPECT_EQ(b.GetKeyFrameTag(0)->id, a.GetKeyFrameTag(0)->id);
        EXPECT_EQ(b.GetKeyFrameTag(0)->frame, 4);
        for (std::uint16_t bone = 0; bone < 3; ++bone) {
            // The counts are asserted before any sampling, since comparing poses means little when
            // the keys do not match.
            ASSERT_EQ(b.GetNumTranslationKeys(bone), a.GetNumTranslationKeys(bone));
            ASSERT_EQ(b.GetNumRotationKeys(bone), 2);
            KQVector3 va, vb;
            KQQuat qa, qb;
            // Frame 0.5 falls between the keys on frames 0 and 1 for bones 1 and 2, while bone 0
            // has only its single key. Both ways of answering are compared.
            a.GetTranslation(0.5f, bone, va);
            b.GetTranslation(0.5f, bone, vb);
            // Frame 7.5 lies between the rotation keys on frames 0 and 9, so this compares an
            // interpolated value and not just a stored key.
            a.GetRotation(7.5f, bone, qa);
            b.GetRotation(7.5f, bone, qb);
            EXPECT_TRUE(va.IsEqual(vb));
            // Exact equality holds because both banks interpolate from the same stored keys.
            EXPECT_EQ(qa.y, qb.y);
        }
    }
    // The writer wrote the same bytes a second time.
    EXPECT_EQ(BankBytes(back), bytes);
}

TEST(MotionBank, RefusesRecordsBeyondTheHeaderAndShortBanks) {
    MotionBank bank;
    FillBank(bank);
    const std::string bytes = BankBytes(bank);
    // Totals smaller than the records need: the pools would be overrun.
    for (std::size_t at : {std::size_t{2}, std::size_t{6}}) {
        // Offsets 2 and 6 are where the two 32-bit totals sit, translations and rotations in the
        // order tried here. Each pass damages one of them and leaves the records as they were.
        std::string fewer = bytes;
        // One less than the 12 keys the records really hold, the smallest shortfall there can be.
        const std::uint32_t total = 11;
        fewer.replace(at, 4, reinterpret_cast<const char*>(&total), 4);
        MotionBank broken;
        std::istringstream in(fewer);
        EXPECT_FALSE(broken.Read(in)) << at;
        // A refused bank must end up empty, not with the motions read before the failure.
        EXPECT_EQ(broken.GetNumMotions(), 0);
    }
    // Totals far beyond the file, and every cut of it.
    std::string huge = bytes;
    // Just below the 32-bit maximum, and far more keys than the stream has bytes. The refusal has
    // to come back as false, since an exception from a huge allocation would fail the test too.
    const std::uint32_t many = 0xFFFFFFF0u;
    huge.replace(2, 4, reinterpret_cast<const char*>(&many), 4);
    MotionBank hugeBank;
    std::istringstream hugeIn(huge);
    EXPECT_FALSE(hugeBank.Read(hugeIn));
    // Created before the loop so that it covers all the shortened reads, and examined once after
    // them.
    tavrin::test::AssertRecorder asserts;
    // Goes from an empty stream upwards in steps of five bytes, which lets the end fall at varying
    // places inside the fields. The full length is never reached, so every pass has to be refused.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 5) {
        MotionBank cutBank;
        std::istringstream in(bytes.substr(0, cut));
        EXPECT_FALSE(cutBank.Read(in)) << cut;
    }
    // A short stream is to be reported by the return value, without setting off this assertion on
    // the way.
    EXPECT_FALSE(asserts.Fired("readLen<kUInt16Max"));
}

TEST(MotionBank, WritesAFileOnlyWhereNoneIsAndReadsItThroughTheMods) {
    auto mods = std::make_unique<KQModSystem>();
    mods->AddDiscMod();
    MotionBank bank;
    FillBank(bank);
    ASSERT_TRUE(bank.WriteMotionDataBank("z:\\motion.dat"));
    // Reads the file through the host directory behind drive z, not through the bank's own reader,
    // so an error shared by writer and reader cannot hide.
    const std::string written = tavrin::test::ReadHostFile(tavrin::test::HostDir('z') + "/motion.dat");
    EXPECT_EQ(written, BankBytes(bank));

    // Deliberately different from the first bank, one motion against two, so an overwrite would
    // show in the bytes compared below.
    MotionBank other;
    other.SetNumMotions(1);
    other.GetMotionData(0)->Allocate(2, 0);
    EXPECT_FALSE(other.WriteMotionDataBank("z:\\motion.dat"));
    // A refused write must leave the existing file untouched; returning false is not enough.
    EXPECT_EQ(tavrin::test::ReadHostFile(tavrin::test::HostDir('z') + "/motion.dat"), written);

    // A separate bank, so the two motions counted next can only have come from the file.
    MotionBank read;
    EXPECT_TRUE(read.ReadMotionDataBank("z:\\motion.dat"));
    EXPECT_EQ(read.GetNumMotions(), 2);
    // Capture starts after the successful read, so the text holds just what the two failing reads
    // report.
    tavrin::test::ChannelCapture channel;
    EXPECT_FALSE(read.ReadMotionDataBank(""));
    EXPECT_FALSE(read.ReadMotionDataBank("z:\\none.dat"));
    EXPECT_NE(channel.Text().find("MotionBank::ReadMotionDataBank no motion bank to load\n"), std::string::npos);
    EXPECT_NE(channel.Text().find("MotionBank::ReadMotionDataBank unable to open z:\\none.dat\n"), std::string::npos);
}

TEST(MotionBank, TheDataBankHoldsTheSoldierCyclesUnderTheirMotionNames) {
    const std::string source = tavrin::test::SourceDir();
    ASSERT_FALSE(source.empty());
    // Opened in binary mode because text mode may alter bytes on some platforms and would shift
    // the records.
    std::ifstream in(std::string(source) + "/data/motion/motion.dat", std::ios::binary);
    ASSERT_TRUE(in.is_open());
    MotionBank bank;
    ASSERT_TRUE(bank.Read(in));
    // Has to be fatal: the loops below use name ids as indices into the bank and dereference the
    // result.
    ASSERT_EQ(bank.GetNumMotions(), kNumMotions) << "one slot per id of the motion-name table";
    struct Cycle {
        // Looked up as a whole in the motion-name table. The leading digits alone are not unique:
        // 5025 begins both "5025_cs_alert_a" and "5025_v_wz551_dis_a".
        const char* name;
        float speed;         // m/s of the root's travel forward
        // The default lets rows without sideways travel give just a name and a speed. These rows
        // are still checked for zero movement along y.
        float left = 0.0f;   // m/s of its travel to the left (a side step; negative to the right)
    };
    // Standing, walking and running in each stance, turning in place and the fidget.
    const Cycle cycles[] = {
        {"5000_us_cas_a", 0.0f},          {"5004_us_cas_none", 0.0f},      {"5009_us_alert_a", 0.0f},
        {"5039_us_cmbt_a", 0.0f},         {"5051_us_cmbt_none", 0.0f},     {"5005_cs_cas_a", 0.0f},
        {"5008_cs_cas_none", 0.0f},       {"5025_cs_alert_a", 0.0f},       {"5052_cs_cmbt_a", 0.0f},
        {"5062_ps_cmbt", 0.0f},           {"5070_ps_cmbt_none", 0.0f},     {"5114_eum_cas_wlk2", 1.4f},
        {"5115_eum_cas_wlk2_none", 1.4f}, {"5116_tum_cmbt_wlk2", 1.4f},    {"5119_tum_alert_wlk2", 1.4f},
        {"5125_tcm_cmbt_wlk2", 0.84f},    {"5127_tcm_alert_wlk2", 0.84f},  {"5130_tpm_wlk2", 0.35f},
        {"5083_tum_cmbt_wlkb1", -0.7f},   {"5085_tum_alert_wlkb1", -0.7f}, {"5088_tcm_cmbt_wlkb1", -0.42f},
        {"5071_tum_cmbt_wlk1", 0.7f},     {"5074_tum_alert_wlk1", 0.7f},   {"5078_tcm_cmbt_wlk1", 0.42f},
        {"5080_tcm_alert_wlk1", 0.42f},
        {"5166_eum_cas_jog", 4.0f},       {"5167_eum_cas_jog_none", 4.0f}, {"5168_tum_cmbt_run3", 4.0f},
        {"5171_tum_alert_run3", 4.0f},    {"5173_tcm_cmbt_run3", 2.4f},    {"5175_tcm_alert_run3", 2.4f},
        {"5177_tpm_run3", 1.0f},          {"5494_ua_alert_pivot_r", 0.0f}, {"5502_ua_cmbt_pivot_r", 0.0f},
        {"5752_ua_alert_pivot_l", 0.0f},  {"5753_ua_cmbt_pivot_l", 0.0f},  {"1089_tcm_pivot_l", 0.0f},
        {"1090_tcm_pivot_r", 0.0f},       {"5548_ua_cfgt_look", 0.0f},     {"5001_us_cas_b", 0.0f},
        {"5010_us_alert_b", 0.0f},        {"5011_us_alert_c", 0.0f},       {"5040_us_cmbt_b", 0.0f},
        {"5041_us_cmbt_c", 0.0f},         {"5006_cs_cas_b", 0.0f},         {"5026_cs_alert_b", 0.0f},
        {"5027_cs_alert_c", 0.0f},        {"5053_cs_cmbt_b", 0.0f},        {"5054_cs_cmbt_c", 0.0f},
        // The hands' work: reloads, throws, holsters and draws, placings, the lowered weapon.
        {"5325_ua_mag", 0.0f},            {"5326_ua_mag_slow", 0.0f},      {"5340_ca_mag", 0.0f},
        {"5341_ca_mag_slow", 0.0f},       {"5355_pa_mag", 0.0f},           {"5366_ua_pst", 0.0f},
        {"5314_ua_thro_grn", 0.0f},       {"5315_ua_lob_grn", 0.0f},       {"5316_ca_thro_grn", 0.0f},
        {"5317_ca_lob_grn", 0.0f},        {"5320_pa_thro_grn", 0.0f},      {"5449_ua_hls_rifle", 0.0f},
        {"5450_ua_drw_rifle", 0.0f},      {"5453_ua_hls_pst", 0.0f},       {"5454_ua_drw_pst", 0.0f},
        {"5455_ua_hls_grn", 0.0f},        {"5456_ua_drw_grn", 0.0f},       {"5461_ca_hls_rifle", 0.0f},
        {"5462_ca_drw_rifle", 0.0f},      {"5465_ca_hls_grn", 0.0f},       {"5466_ca_drw_grn", 0.0f},
        {"5481_pa_hls_rifle", 0.0f},      {"5482_pa_drw_rifle", 0.0f},     {"5441_ua_dmo_set", 0.0f},
        {"5442_ca_dmo_set", 0.0f},        {"5444_pa_dmo_set", 0.0f},       {"5735_ua_lowergun", 0.0f},
        {"5736_ca_lowergun", 0.0f},
        // The world's equipment: a mounted gun, the gun camera, supply points, riding and
        // getting off a vehicle.
        {"5751_us_fxdgun_b", 0.0f},       {"5256_ua_pkl_cam", 0.0f},       {"5257_ua_pkr_cam", 0.0f},
        {"5302_ua_pkup_cam", 0.0f},       {"5721_ua_pkr45_cam", 0.0f},     {"5722_ua_pkl45_cam", 0.0f},
        {"5268", 0.0f},                   {"5269", 0.0f},                  {"5303", 0.0f},
        {"5290", 0.0f},                   {"5291", 0.0f},                  {"5304", 0.0f},
        {"5651_ua_md_fix", 0.0f},         {"5650_ca_md_fix", 0.0f},        {"1039_tsa_base", 0.0f},
        {"5675_md_pain", 0.0f},           {"5678_md_getup", 0.0f},
        {"2280_esa_drv_a", 0.0f},         {"5025_v_wz551_dis_a", 0.0f},    {"5029_v_truck_dis_a", 0.0f},
        {"5030_v_truck_drv_dis", 0.0f},   {"5031_v_truck_pas_dis", 0.0f},
        // Stance changes in place.
        {"5238_t_up_crch_cas", 0.0f},     {"5241_tt_up_crch", 0.0f},       {"5249_tt_crch_up", 0.0f},
        {"5247_tt_crch_up_hip", 0.0f},    {"5243_tt_crch_prn", 0.0f},      {"5245_tt_prn_crch", 0.0f},
        {"5252_tt_up_prn", 0.0f},         {"5255_tt_prn_up", 0.0f},        {"5254_et_prn_up", 0.0f},
        // Side steps, upright and crouched (0.6 of the upright pace): slow, walking, running.
        {"5090_tum_cmbt_ssl1", 0.0f, 0.7f}, {"5093_tum_alert_ssl1", 0.0f, 0.7f}, {"5097_tcm_cmbt_ssl1", 0.0f, 0.42f},
        {"5099_tcm_aler_ssl1", 0.0f, 0.42f}, {"5102_tum_cmbt_ssr1", 0.0f, -0.7f}, {"5105_tum_alert_ssr1", 0.0f, -0.7f},
        {"5109_tcm_cmbt_ssr1", 0.0f, -0.42f}, {"5111_tcm_alert_ssr1", 0.0f, -0.42f}, {"5140_tum_cmbt_ssl2", 0.0f, 1.4f},
        {"5141_eum_cmbt_ssl2", 0.0f, 1.4f}, {"5142_eum_cmbt_ssl2_hip", 0.0f, 1.4f}, {"5143_tum_alert_ssl2", 0.0f, 1.4f},
        {"5144_eum_alert_ssl2", 0.0f, 1.4f}, {"5145_eum_alert_ssl2_hip", 0.0f, 1.4f}, {"5147_tcm_cmbt_ssl2", 0.0f, 0.84f},
        {"5148_ecm_cmbt_ssl2", 0.0f, 0.84f}, {"5149_tcm_alert_ssl2", 0.0f, 0.84f}, {"5150_ecm_alert_ssl2", 0.0f, 0.84f},
        {"5153_tum_cmbt_ssr2", 0.0f, -1.4f}, {"5154_eum_cmbt_ssr2", 0.0f, -1.4f}, {"5155_eum_cmbt_ssr2_hip", 0.0f, -1.4f},
        {"5156_tum_alert_ssr2", 0.0f, -1.4f}, {"5157_eum_alert_ssr2", 0.0f, -1.4f}, {"5158_eum_alert_ssr2_hip", 0.0f, -1.4f},
        {"5160_tcm_cmbt_ssr2", 0.0f, -0.84f}, {"5161_ecm_cmbt_ssr2", 0.0f, -0.84f}, {"5162_tcm_alert_ssr2", 0.0f, -0.84f},
        {"5163_ecm_alert_ssr2", 0.0f, -0.84f}, {"5186_tum_cmbt_ssl3", 0.0f, 4.0f}, {"5187_eum_cmbt_ssl3", 0.0f, 4.0f},
        {"5188_eum_cmbt_ssl3_hip", 0.0f, 4.0f}, {"5189_tum_alert_ssl3", 0.0f, 4.0f}, {"5191_tcm_cmbt_ssl3", 0.0f, 2.4f},
        {"5193_tcm_alert_ssl3", 0.0f, 2.4f}, {"5196_tum_cmbt_ssr3", 0.0f, -4.0f}, {"5197_eum_cmbt_ssr3", 0.0f, -4.0f},
        {"5198_eum_cmbt_ssr3_hip", 0.0f, -4.0f}, {"5199_tum_alert_ssr3", 0.0f, -4.0f}, {"5201_tcm_cmbt_ssr3", 0.0f, -2.4f},
        {"5202_ecm_cmbt_ssr3", 0.0f, -2.4f}, {"5203_tcm_alert_ssr3", 0.0f, -2.4f},
        // Clambers over a knee-, waist- and chest-high obstacle (the state lifts the body).
        {"5705_uc_knee", 0.0f},           {"5706_uc_waist", 0.0f},         {"5707_uc_chest", 0.0f},
        // Standing, crouched and prone with a grenade in hand; the prone holster and draw.
        {"5019_us_alert_grn", 0.0f},      {"5033_cs_alert_grn", 0.0f},     {"5065_ps_cmbt_grn", 0.0f},
        {"5485_pa_hls_grn", 0.0f},        {"5486_pa_drw_grn", 0.0f},
        // A hand-held item's holster and draw, upright and crouched.
        {"5457_ua_hls_kit", 0.0f},        {"5458_ua_drw_kit", 0.0f},       {"5467_ca_hls_kit", 0.0f},
        {"5468_ca_drw_kit", 0.0f},
        // The rocket launcher's draw, holster and reload, upright and crouched.
        {"5459_ua_drw_maw", 0.0f},        {"5460_ua_hls_maw", 0.0f},       {"5469_ca_drw_maw", 0.0f},
        {"5470_ca_hls_maw", 0.0f},        {"5372_ua_shldr_reload", 0.0f},  {"5373", 0.0f},
        // Peeks to the left and right in each stance, with a rifle and with a grenade.
        {"5258_ua_pkl", 0.0f},            {"5259_ua_pkr", 0.0f},           {"5260_ua_pkl_gn", 0.0f},
        {"5261_ua_pkr_gn", 0.0f},         {"5270_ca_pkl", 0.0f},           {"5271_ca_pkr", 0.0f},
        {"5272_ca_pkl_grn", 0.0f},        {"5273_ca_pkr_grn", 0.0f},       {"5292_pa_pkl", 0.0f},
        {"5293_pa_pkr", 0.0f},            {"5294_pa_pkl_grn", 0.0f},       {"5295_pa_pkr_grn", 0.0f},
        // Prone side moves: the shuffle and the roll.
        {"5152_tpm_ssl2", 0.0f, 0.35f},   {"5165_tpm_ssr2", 0.0f, -0.35f},
        {"5195_tpm_ssl3", 0.0f, 1.0f},    {"5205_tpm_ssr3", 0.0f, -1.0f},
        // Walking and running backwards, upright, crouched and prone.
        {"5131_tum_cmbt_wlkb2", -1.4f}, {"5133_tum_alert_wlkb2", -1.4f}, {"5136_tcm_cmbt_wlkb2", -0.84f},
        {"5137_tcm_alert_wlkb2", -0.84f}, {"5139_tpm_wlkb2", -0.35f}, {"5178_tum_cmbt_runb3", -4.0f},
        {"5180_tum_alert_runb3", -4.0f}, {"5182_tcm_cmbt_runb3", -2.4f}, {"5183_tcm_alert_runb3", -2.4f},
        {"5185_tpm_runb3", -1.0f},
        // The squad's hand signals in place, upright, crouched and prone.
        {"5374_ua_sgnl_free", 0.0f}, {"5386_ca_sgnl_free", 0.0f}, {"5398_pa_sgnl_free", 0.0f},
        {"5375_ua_sgnl_hldfire", 0.0f}, {"5387_ca_sgnl_hldfire", 0.0f}, {"5399_pa_sgnl_hldfire", 0.0f},
        {"5376_ua_sgnl_hldpos", 0.0f}, {"5388_ca_sgnl_hldpos", 0.0f}, {"5400_pa_sgnl_hldpos", 0.0f},
        {"5377_ua_sgnl_regroup", 0.0f}, {"5389_ca_sgnl_regroup", 0.0f}, {"5401_pa_sgnl_regroup", 0.0f},
        {"5379_ua_sgnl_flnkl", 0.0f}, {"5391_ca_sgnl_flnkl", 0.0f}, {"5403_pa_sgnl_flnkl", 0.0f},
        {"5378_ua_sgnl_flnkr", 0.0f}, {"5390_ca_sgnl_flnkr", 0.0f}, {"5402_pa_sgnl_flnkr", 0.0f},
        {"5380_ua_sgnl_action", 0.0f}, {"5392_ca_sgnl_action", 0.0f}, {"5406_pa_sgnl_action", 0.0f},
        {"5383_ua_sgnl_sprssf", 0.0f}, {"5395_ca_sgnl_sprssf", 0.0f}, {"5407_pa_sgnl_sprssf", 0.0f},
        {"5411_ua_sgnl_l", 0.0f}, {"5415_eca_sgnl_l", 0.0f}, {"5418", 0.0f},
        {"5410_ua_sgnl_r", 0.0f}, {"5414_eca_sgnl_r", 0.0f}, {"5419", 0.0f},
        {"5412_ua_sgnl_f", 0.0f}, {"5416_eca_sgn_f", 0.0f}, {"5420", 0.0f},
        {"5413_ua_sgnl_regroup", 0.0f}, {"5417_eca_sgn_regroup", 0.0f}, {"5421", 0.0f},
        // Glances over the shoulder, upright and crouched, in place.
        {"5510_ua_lookl", 0.0f},          {"5511_ua_lookr", 0.0f},         {"5512_ca_lookl", 0.0f},
        {"5513_ca_lookr", 0.0f},
    };
    // Counts the motions visited by both loops and is compared at the end with the number of slots
    // that have frames.
    int made = 0;
    for (const Cycle& c : cycles) {
        SCOPED_TRACE(c.name);
        // The id serves both as the slot in the bank and as the value the motion itself must
        // carry, so a motion stored in the wrong slot is caught.
        const std::int32_t id = GetMotionNameID(c.name);
        ASSERT_LT(id, kNumMotions);
        const MotionData& motion = *bank.GetMotionData(static_cast<std::uint32_t>(id));
        EXPECT_EQ(motion.GetMotionID(), id);
        EXPECT_EQ(motion.GetNumBones(), 26);
        // More than one frame is required even of motions that stay in place: a single frame would
        // be a pose and not a cycle.
        EXPECT_GT(motion.GetNumFrames(), 1);
        EXPECT_GT(motion.GetNumRotationKeys(0), 0);
        // Standing, turning and fidgeting stay put; walking and running carry their travel in
        // the velocity, forward along +x, and side steps along y (+y to the left).
        EXPECT_NEAR(motion.GetVelocity().x * 60.0f, c.speed, 0.01f);
        // Velocity is stored per frame, and 60 frames a second turn it into m/s. A walk at 1.4 m/s
        // is about 0.0233 per frame; the crouched side step at 0.6 of that pace is 0.84 m/s.
        EXPECT_NEAR(motion.GetVelocity().y * 60.0f, c.left, 0.01f);
        ++made;
    }
    // Every death motion, each a fall in place.
    for (std::int32_t id = kBegin_Death_Motion_Check + 1; id < kEnd_Death_Motion_Check; ++id) {
        // The two bounds are markers and not motions, so the loop starts one past the first and
        // stops before the second. The id is traced because these motions have no name here.
        SCOPED_TRACE(id);
        const MotionData& motion = *bank.GetMotionData(static_cast<std::uint32_t>(id));
        EXPECT_EQ(motion.GetMotionID(), id);
        EXPECT_GT(motion.GetNumFrames(), 1);
        // Compared per frame, without the factor of 60, so the tolerance is much tighter than for
        // the cycles.
        EXPECT_NEAR(motion.GetVelocity().x, 0.0f, 1e-6f);
        ++made;
    }
    // Every other slot is empty.
    int withFrames = 0;
    // Adds one for each slot that has frames; the comparison yields 0 or 1.
    for (std::uint32_t id = 0; id < kNumMotions; ++id) withFrames += bank.GetMotionData(id)->GetNumFrames() > 0;
    // Works in both directions. A motion in the bank that is not listed above makes withFrames
    // larger, while a row listed twice, or a death motion also put in the table, makes made
    // larger. A new motion in the bank therefore needs a row here.
    EXPECT_EQ(withFrames, made);
}

TEST(MotionData, DownSamplesRotationsToCommonKeys) {
    struct Case {
        // The turn about z on the middle frame, in radians. The first and last frames have none,
        // so this is also how far the middle key departs from a straight blend of its neighbours.
        float middleAngle;
        float tolerance;
        std::uint16_t keys;
    };
    // A middle key equal to its neighbours' blend goes even at tolerance 0, leaving 2 keys. At 0.8
    // radians it stays for tolerance 0 and goes for 0.5, which shows that the tolerance is not
    // simply an angle in radians.
    const Case cases[] = {{0.0f, 0.0f, 2}, {0.0f, 0.5f, 2}, {0.8f, 0.0f, 3}, {0.8f, 0.5f, 2}};
    for (const Case& c : cases) {
        MotionData motion;
        motion.Allocate(3, 2);
        for (std::uint16_t b = 0; b < 2; ++b) {
            motion.SetNumRotationKeys(b, 3);
            // Bone 0 has a translation key on every frame and bone 1 has none, to cover both cases
            // when the rotations are reduced.
            motion.SetNumTranslationKeys(b, b == 0 ? 3 : 0);
            for (std::uint16_t f = 0; f < 3; ++f) {
                // Both bones get the same rotations, so they agree on which keys are needed and
                // must end with the same count.
                motion.SetRotationKey(b, f, f, KQQuat(KQVector3(0.0f, 0.0f, 1.0f), f == 1 ? c.middleAngle : 0.0f));
                if (b == 0) motion.SetTranslationKey(b, f, f, KQVector3(f, 0.0f, 0.0f));
            }
        }
        // The stored 16-bit value, read before down-sampling because the key array may be replaced
        // by it.
        const std::int16_t middleZ = motion.GetBoneMotionData(0)->GetRotationKeys()[1].z;
        motion.DownSampleRotations(c.tolerance);
        // Kept keys are copied as stored, not compressed a second time.
        if (c.keys == 3) {
            // Checked only when three keys remain, as index 1 would otherwise be the last key.
            // Expanding and compressing again could shift the value by a rounding step, so it has
            // to match exactly.
            EXPECT_EQ(motion.GetBoneMotionData(0)->GetRotationKeys()[1].z, middleZ);
        }
        EXPECT_EQ(motion.GetNumRotationKeys(0), c.keys) << c.middleAngle << " " << c.tolerance;
        EXPECT_EQ(motion.GetNumRotationKeys(1), c.keys);
        // Translations are reduced together with the rotations. Dropping the middle rotation key
        // also drops the translation key of that frame, leaving frames 0 and 2.
        EXPECT_EQ(motion.GetNumTranslationKeys(0), c.keys);
        // A bone without translation keys must not gain any.
        EXPECT_EQ(motion.GetNumTranslationKeys(1), 0);
        std::uint16_t lastFrame = 0;
        // The last key has to stay on frame 2 however many are dropped, or the motion would lose
        // its end. Starting lastFrame at 0 means a call that wrote nothing would fail the check.
        motion.GetBoneMotionData(0)->GetRotationKeyFrame(static_cast<std::uint16_t>(c.keys - 1), lastFrame);
        EXPECT_EQ(lastFrame, 2);
    }
}

TEST(MotionData, ExtractionLeavesARootWithoutTranslationKeysAlone) {
    MotionData motion;
    motion.Allocate(4, 1);
    motion.SetNumRotationKeys(0, 1);
    // All three entries are switched on in both arguments, so the zero velocity below comes from
    // the absent keys and not from a disabled axis.
    const std::uint8_t on[3] = {1, 1, 1};
    motion.ExtractVelocity(on, on, KQVector3(1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(motion.GetVelocity().IsZero());
    // Extraction must not create translation keys for a root that had none.
    EXPECT_EQ(motion.GetNumTranslationKeys(0), 0);
    // A key frame not below the frame count is refused.
    motion.SetNumTranslationKeys(0, 1);
    // With 4 frames the valid key frames are 0 to 3, so 4 is the first one refused. The same key
    // slot then accepts frame 3, so the refusal has not used it up.
    EXPECT_FALSE(motion.SetTranslationKey(0, 0, 4, KQVector3()));
    EXPECT_TRUE(motion.SetTranslationKey(0, 0, 3, KQVector3()));
}
