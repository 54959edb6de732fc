// motionmake: writes our standing, walking, running, side-stepping, turning, fidget, hand-work, equipment, riding and
// clamber motions of the soldier's skeleton as motion files in <data>/motion/, named as the motion-name table names those motions, then
// loads them as the game does into the bank "motion.dat": one slot per motion id of the
// table, the slots of motions we do not make left empty.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SmtWriter.h"
#include "assets/anim/BoneList.h"
#include "assets/anim/MotionBank.h"
#include "assets/anim/MotionLoader.h"
#include "assets/anim/MotionNames.h"
#include "core/files/KQModSystem.h"
#include "core/math/KQFastMath.h"
#include "platform/kernel/KernelDrives.h"

namespace {

// Bit 19 of a motion's flag word: the motion travels, so its root movement on the
// ground plane is taken out into its velocity.
constexpr std::uint32_t kMotionFlag_Travels = 1u << 19;

struct MotionFile {
    const char* name;
    smt::Motion (*make)();
    std::uint32_t flags;
};

using smt::Posture;
smt::Motion StandCrouched() { return smt::MakeStand(Posture::kCrouched); }
smt::Motion StandProne() { return smt::MakeStand(Posture::kProne); }
smt::Motion WalkCrouched() { return smt::MakeWalk(Posture::kCrouched); }
smt::Motion WalkProne() { return smt::MakeWalk(Posture::kProne); }
// Going backwards at a pace (1 slow, 2 walk, 3 run).
template <Posture P, int Pace>
smt::Motion Backwards() { return smt::MakeWalkBack(P, Pace); }
smt::Motion Shuffle() { return smt::MakeShuffle(Posture::kUpright); }
smt::Motion ShuffleCrouched() { return smt::MakeShuffle(Posture::kCrouched); }
smt::Motion RunCrouched() { return smt::MakeRun(Posture::kCrouched); }
smt::Motion RunProne() { return smt::MakeRun(Posture::kProne); }
smt::Motion PivotLeft() { return smt::MakePivot(Posture::kUpright, 0.8f); }
smt::Motion PivotRight() { return smt::MakePivot(Posture::kUpright, -0.8f); }
smt::Motion PivotCrouchedLeft() { return smt::MakePivot(Posture::kCrouched, 0.8f); }
smt::Motion PivotCrouchedRight() { return smt::MakePivot(Posture::kCrouched, -0.8f); }

// Grip bits of a motion's flag word, read by the hand updater: the weapon in the right hand,
// the left and the right hand on it.
constexpr std::uint32_t kGrip_InRightHand = 1u << 22;
constexpr std::uint32_t kGrip_LeftOn = 1u << 23;
constexpr std::uint32_t kGrip_RightOn = 1u << 24;
constexpr std::uint32_t kGrip_Rifle = kGrip_InRightHand | kGrip_LeftOn | kGrip_RightOn;
constexpr std::uint32_t kGrip_OneHand = kGrip_InRightHand | kGrip_RightOn;

// The hands' work: a reload changes the magazine at "reload"; a throw cocks at "hold" and
// lets go at "throw"; a holster puts the item away and a draw takes the next at "swap"; a
// placing sets the item down at "place"; a lowered weapon stays down from "hold".
template <Posture P>
smt::Motion Reload() { return smt::MakeHandAction(P, 91, {{45, "reload"}}); }
template <Posture P>
smt::Motion Throw() { return smt::MakeHandAction(P, 61, {{20, "hold"}, {40, "throw"}}); }
template <Posture P>
smt::Motion Holster() { return smt::MakeHandAction(P, 31, {{20, "swap"}}); }
template <Posture P>
smt::Motion Draw() { return smt::MakeHandAction(P, 31, {{10, "swap"}}); }
template <Posture P>
smt::Motion Place() { return smt::MakeHandAction(P, 61, {{40, "place"}}); }
template <Posture P>
smt::Motion Lower() { return smt::MakeHandAction(P, 31, {{25, "hold"}}); }

// A hand signal to the squad, given in a second with the arms only.
template <Posture P>
smt::Motion Signal() { return smt::MakeHandAction(P, 61, {}); }

// The world's equipment: a mounted gun's pose, the gun camera's poses held from "hold", the
// work at a supply point, riding a vehicle (the seated pose stands in a crouch) and getting
// off it.
template <Posture P>
smt::Motion Camera() { return smt::MakeHandAction(P, 31, {{20, "hold"}}); }
template <Posture P>
smt::Motion Work() { return smt::MakeHandAction(P, 91, {}); }
smt::Motion GetOff() { return smt::MakeHandAction(Posture::kUpright, 61, {}); }

// A peek: the hands' ready pose with the body leaning out to one side over its first two
// thirds, the stomach and chest each rolling 0.2 rad about the forward axis, and the tag that
// holds the lean ("Lhold" or "Rhold") where it is full; the motion's hold bit lets it be held.
constexpr std::uint32_t kMotionFlag_HoldAtTag = 1u << 16;
template <Posture P, bool Left>
smt::Motion Peek() {
    constexpr std::int32_t kFrames = 31, kFull = 20;
    smt::Motion motion = smt::MakeHandAction(P, kFrames, {{kFull, Left ? "Lhold" : "Rhold"}});
    for (std::size_t bone : {std::size_t{9}, std::size_t{10}}) {
        for (smt::RotationKey& r : motion.bones[bone].rotations) {
            const float along = r.frame >= kFull ? 1.0f : static_cast<float>(r.frame) / kFull;
            // In the bones' own frames a lean to the left is a positive roll about x.
            const float half = (Left ? 0.2f : -0.2f) * along * 0.5f;
            const float lx = std::sin(half), lw = std::cos(half);
            // The lean after the bone's own turn: lean * r.
            const smt::RotationKey turned{r.frame, lw * r.x + lx * r.w, lw * r.y - lx * r.z, lw * r.z + lx * r.y,
                                          lw * r.w - lx * r.x};
            r = turned;
        }
    }
    return motion;
}

// Stepping sideways at a pace (1 slow, 2 walk, 3 run), to the left or the right.
template <Posture P, int Pace, bool Left>
smt::Motion SideStep() { return smt::MakeSideStep(P, Pace, Left); }
constexpr Posture kUp = Posture::kUpright;
constexpr Posture kCrouch = Posture::kCrouched;
constexpr Posture kProne = Posture::kProne;

// A glance over the shoulder to one side.
template <Posture P, bool Left>
smt::Motion Glance() { return smt::MakeGlance(P, Left); }

// Going down or up a stance in place: half a second between upright and crouched, three
// quarters between crouched and prone, a second between upright and prone.
template <Posture From, Posture To, std::int32_t Frames>
smt::Motion StanceChange() { return smt::MakeStanceChange(From, To, Frames); }

// A clamber: the soldier gathers down into a crouch over the first half and rises out of it
// over the second, the state lifting him onto the top meanwhile; the knee, waist and chest
// clambers take one, one and a quarter and one and a half seconds.
template <std::int32_t Frames>
smt::Motion Clamber() {
    constexpr std::int32_t kDown = Frames / 2 + 1;
    smt::Motion motion = smt::MakeStanceChange(Posture::kUpright, Posture::kCrouched, kDown);
    const smt::Motion up = smt::MakeStanceChange(Posture::kCrouched, Posture::kUpright, Frames - kDown + 1);
    // The rise starts on the crouch's last frame: its first key is that frame's again.
    for (std::size_t b = 0; b < motion.bones.size(); ++b) {
        for (std::size_t k = 1; k < up.bones[b].translations.size(); ++k) {
            smt::TranslationKey t = up.bones[b].translations[k];
            t.frame += kDown - 1;
            motion.bones[b].translations.push_back(t);
        }
        for (std::size_t k = 1; k < up.bones[b].rotations.size(); ++k) {
            smt::RotationKey r = up.bones[b].rotations[k];
            r.frame += kDown - 1;
            motion.bones[b].rotations.push_back(r);
        }
    }
    motion.numFrames = Frames;
    return motion;
}

// Standing, walking and running in each stance and alert class, empty-handed and with a
// rifle, turning in place, and the look-about fidget: what the sample mission plays most.
const MotionFile kMotions[] = {
    {"5000_us_cas_a", &smt::MakeIdle, 0},
    {"5004_us_cas_none", &smt::MakeIdle, 0},
    {"5001_us_cas_b", &smt::MakeIdle, 0},
    {"5009_us_alert_a", &smt::MakeIdle, 0},
    {"5010_us_alert_b", &smt::MakeIdle, 0},
    {"5011_us_alert_c", &smt::MakeIdle, 0},
    {"5039_us_cmbt_a", &smt::MakeIdle, 0},
    {"5040_us_cmbt_b", &smt::MakeIdle, 0},
    {"5041_us_cmbt_c", &smt::MakeIdle, 0},
    {"5051_us_cmbt_none", &smt::MakeIdle, 0},
    // Standing with a grenade in hand, in each stance.
    {"5019_us_alert_grn", &smt::MakeIdle, 0},
    {"5033_cs_alert_grn", &StandCrouched, 0},
    {"5065_ps_cmbt_grn", &StandProne, 0},
    {"5005_cs_cas_a", &StandCrouched, 0},
    {"5006_cs_cas_b", &StandCrouched, 0},
    {"5008_cs_cas_none", &StandCrouched, 0},
    {"5025_cs_alert_a", &StandCrouched, 0},
    {"5026_cs_alert_b", &StandCrouched, 0},
    {"5027_cs_alert_c", &StandCrouched, 0},
    {"5052_cs_cmbt_a", &StandCrouched, 0},
    {"5053_cs_cmbt_b", &StandCrouched, 0},
    {"5054_cs_cmbt_c", &StandCrouched, 0},
    {"5062_ps_cmbt", &StandProne, 0},
    {"5070_ps_cmbt_none", &StandProne, 0},
    {"5114_eum_cas_wlk2", &smt::MakeWalk, kMotionFlag_Travels},
    {"5115_eum_cas_wlk2_none", &smt::MakeWalk, kMotionFlag_Travels},
    {"5116_tum_cmbt_wlk2", &smt::MakeWalk, kMotionFlag_Travels},
    {"5119_tum_alert_wlk2", &smt::MakeWalk, kMotionFlag_Travels},
    {"5125_tcm_cmbt_wlk2", &WalkCrouched, kMotionFlag_Travels},
    {"5127_tcm_alert_wlk2", &WalkCrouched, kMotionFlag_Travels},
    {"5130_tpm_wlk2", &WalkProne, kMotionFlag_Travels},
    // Shuffling forward slowly, upright and crouched.
    {"5071_tum_cmbt_wlk1", &Shuffle, kMotionFlag_Travels},
    {"5074_tum_alert_wlk1", &Shuffle, kMotionFlag_Travels},
    {"5078_tcm_cmbt_wlk1", &ShuffleCrouched, kMotionFlag_Travels},
    {"5080_tcm_alert_wlk1", &ShuffleCrouched, kMotionFlag_Travels},
    // Stepping back slowly, upright and crouched.
    {"5083_tum_cmbt_wlkb1", &Backwards<Posture::kUpright, 1>, kMotionFlag_Travels},
    {"5085_tum_alert_wlkb1", &Backwards<Posture::kUpright, 1>, kMotionFlag_Travels},
    {"5088_tcm_cmbt_wlkb1", &Backwards<Posture::kCrouched, 1>, kMotionFlag_Travels},
    // Walking and running backwards, upright, crouched and prone.
    {"5131_tum_cmbt_wlkb2", &Backwards<Posture::kUpright, 2>, kMotionFlag_Travels},
    {"5133_tum_alert_wlkb2", &Backwards<Posture::kUpright, 2>, kMotionFlag_Travels},
    {"5136_tcm_cmbt_wlkb2", &Backwards<Posture::kCrouched, 2>, kMotionFlag_Travels},
    {"5137_tcm_alert_wlkb2", &Backwards<Posture::kCrouched, 2>, kMotionFlag_Travels},
    {"5139_tpm_wlkb2", &Backwards<Posture::kProne, 2>, kMotionFlag_Travels},
    {"5178_tum_cmbt_runb3", &Backwards<Posture::kUpright, 3>, kMotionFlag_Travels},
    {"5180_tum_alert_runb3", &Backwards<Posture::kUpright, 3>, kMotionFlag_Travels},
    {"5182_tcm_cmbt_runb3", &Backwards<Posture::kCrouched, 3>, kMotionFlag_Travels},
    {"5183_tcm_alert_runb3", &Backwards<Posture::kCrouched, 3>, kMotionFlag_Travels},
    {"5185_tpm_runb3", &Backwards<Posture::kProne, 3>, kMotionFlag_Travels},
    {"5166_eum_cas_jog", &smt::MakeRun, kMotionFlag_Travels},
    {"5167_eum_cas_jog_none", &smt::MakeRun, kMotionFlag_Travels},
    {"5168_tum_cmbt_run3", &smt::MakeRun, kMotionFlag_Travels},
    {"5171_tum_alert_run3", &smt::MakeRun, kMotionFlag_Travels},
    {"5173_tcm_cmbt_run3", &RunCrouched, kMotionFlag_Travels},
    {"5175_tcm_alert_run3", &RunCrouched, kMotionFlag_Travels},
    {"5177_tpm_run3", &RunProne, kMotionFlag_Travels},
    // Side steps, upright and crouched, slow, walking and running, to either side.
    {"5090_tum_cmbt_ssl1", &SideStep<kUp, 1, true>, kMotionFlag_Travels},
    {"5093_tum_alert_ssl1", &SideStep<kUp, 1, true>, kMotionFlag_Travels},
    {"5097_tcm_cmbt_ssl1", &SideStep<kCrouch, 1, true>, kMotionFlag_Travels},
    {"5099_tcm_aler_ssl1", &SideStep<kCrouch, 1, true>, kMotionFlag_Travels},
    {"5102_tum_cmbt_ssr1", &SideStep<kUp, 1, false>, kMotionFlag_Travels},
    {"5105_tum_alert_ssr1", &SideStep<kUp, 1, false>, kMotionFlag_Travels},
    {"5109_tcm_cmbt_ssr1", &SideStep<kCrouch, 1, false>, kMotionFlag_Travels},
    {"5111_tcm_alert_ssr1", &SideStep<kCrouch, 1, false>, kMotionFlag_Travels},
    {"5140_tum_cmbt_ssl2", &SideStep<kUp, 2, true>, kMotionFlag_Travels},
    {"5141_eum_cmbt_ssl2", &SideStep<kUp, 2, true>, kMotionFlag_Travels},
    {"5142_eum_cmbt_ssl2_hip", &SideStep<kUp, 2, true>, kMotionFlag_Travels},
    {"5143_tum_alert_ssl2", &SideStep<kUp, 2, true>, kMotionFlag_Travels},
    {"5144_eum_alert_ssl2", &SideStep<kUp, 2, true>, kMotionFlag_Travels},
    {"5145_eum_alert_ssl2_hip", &SideStep<kUp, 2, true>, kMotionFlag_Travels},
    {"5147_tcm_cmbt_ssl2", &SideStep<kCrouch, 2, true>, kMotionFlag_Travels},
    {"5148_ecm_cmbt_ssl2", &SideStep<kCrouch, 2, true>, kMotionFlag_Travels},
    {"5149_tcm_alert_ssl2", &SideStep<kCrouch, 2, true>, kMotionFlag_Travels},
    {"5150_ecm_alert_ssl2", &SideStep<kCrouch, 2, true>, kMotionFlag_Travels},
    {"5153_tum_cmbt_ssr2", &SideStep<kUp, 2, false>, kMotionFlag_Travels},
    {"5154_eum_cmbt_ssr2", &SideStep<kUp, 2, false>, kMotionFlag_Travels},
    {"5155_eum_cmbt_ssr2_hip", &SideStep<kUp, 2, false>, kMotionFlag_Travels},
    {"5156_tum_alert_ssr2", &SideStep<kUp, 2, false>, kMotionFlag_Travels},
    {"5157_eum_alert_ssr2", &SideStep<kUp, 2, false>, kMotionFlag_Travels},
    {"5158_eum_alert_ssr2_hip", &SideStep<kUp, 2, false>, kMotionFlag_Travels},
    {"5160_tcm_cmbt_ssr2", &SideStep<kCrouch, 2, false>, kMotionFlag_Travels},
    {"5161_ecm_cmbt_ssr2", &SideStep<kCrouch, 2, false>, kMotionFlag_Travels},
    {"5162_tcm_alert_ssr2", &SideStep<kCrouch, 2, false>, kMotionFlag_Travels},
    {"5163_ecm_alert_ssr2", &SideStep<kCrouch, 2, false>, kMotionFlag_Travels},
    {"5186_tum_cmbt_ssl3", &SideStep<kUp, 3, true>, kMotionFlag_Travels},
    {"5187_eum_cmbt_ssl3", &SideStep<kUp, 3, true>, kMotionFlag_Travels},
    {"5188_eum_cmbt_ssl3_hip", &SideStep<kUp, 3, true>, kMotionFlag_Travels},
    {"5189_tum_alert_ssl3", &SideStep<kUp, 3, true>, kMotionFlag_Travels},
    {"5191_tcm_cmbt_ssl3", &SideStep<kCrouch, 3, true>, kMotionFlag_Travels},
    {"5193_tcm_alert_ssl3", &SideStep<kCrouch, 3, true>, kMotionFlag_Travels},
    {"5196_tum_cmbt_ssr3", &SideStep<kUp, 3, false>, kMotionFlag_Travels},
    {"5197_eum_cmbt_ssr3", &SideStep<kUp, 3, false>, kMotionFlag_Travels},
    {"5198_eum_cmbt_ssr3_hip", &SideStep<kUp, 3, false>, kMotionFlag_Travels},
    {"5199_tum_alert_ssr3", &SideStep<kUp, 3, false>, kMotionFlag_Travels},
    {"5201_tcm_cmbt_ssr3", &SideStep<kCrouch, 3, false>, kMotionFlag_Travels},
    {"5202_ecm_cmbt_ssr3", &SideStep<kCrouch, 3, false>, kMotionFlag_Travels},
    {"5203_tcm_alert_ssr3", &SideStep<kCrouch, 3, false>, kMotionFlag_Travels},
    // Stance changes in place.
    {"5238_t_up_crch_cas", &StanceChange<kUp, kCrouch, 31>, 0},
    {"5241_tt_up_crch", &StanceChange<kUp, kCrouch, 31>, 0},
    {"5249_tt_crch_up", &StanceChange<kCrouch, kUp, 31>, 0},
    {"5247_tt_crch_up_hip", &StanceChange<kCrouch, kUp, 31>, 0},
    {"5243_tt_crch_prn", &StanceChange<kCrouch, kProne, 46>, 0},
    {"5245_tt_prn_crch", &StanceChange<kProne, kCrouch, 46>, 0},
    {"5252_tt_up_prn", &StanceChange<kUp, kProne, 61>, 0},
    {"5255_tt_prn_up", &StanceChange<kProne, kUp, 61>, 0},
    {"5254_et_prn_up", &StanceChange<kProne, kUp, 61>, 0},
    {"5494_ua_alert_pivot_r", &PivotRight, 0},
    {"5502_ua_cmbt_pivot_r", &PivotRight, 0},
    {"5752_ua_alert_pivot_l", &PivotLeft, 0},
    {"5753_ua_cmbt_pivot_l", &PivotLeft, 0},
    {"1089_tcm_pivot_l", &PivotCrouchedLeft, 0},
    {"1090_tcm_pivot_r", &PivotCrouchedRight, 0},
    {"5548_ua_cfgt_look", &smt::MakeLookAround, 0},
    // Glances over the shoulder, upright and crouched, to the left and to the right.
    {"5510_ua_lookl", &Glance<kUp, true>, 0},
    {"5511_ua_lookr", &Glance<kUp, false>, 0},
    {"5512_ca_lookl", &Glance<kCrouch, true>, 0},
    {"5513_ca_lookr", &Glance<kCrouch, false>, 0},
    // Reloads, throws, item changes, placings and the lowered weapon of the sample soldier.
    {"5325_ua_mag", &Reload<Posture::kUpright>, kGrip_OneHand},
    {"5326_ua_mag_slow", &Reload<Posture::kUpright>, kGrip_OneHand},
    {"5340_ca_mag", &Reload<Posture::kCrouched>, kGrip_OneHand},
    {"5341_ca_mag_slow", &Reload<Posture::kCrouched>, kGrip_OneHand},
    {"5355_pa_mag", &Reload<Posture::kProne>, kGrip_OneHand},
    {"5366_ua_pst", &Reload<Posture::kUpright>, kGrip_OneHand},
    {"5372_ua_shldr_reload", &Reload<Posture::kUpright>, kGrip_OneHand},
    {"5373", &Reload<Posture::kCrouched>, kGrip_OneHand},
    {"5314_ua_thro_grn", &Throw<Posture::kUpright>, 0},
    {"5315_ua_lob_grn", &Throw<Posture::kUpright>, 0},
    {"5316_ca_thro_grn", &Throw<Posture::kCrouched>, 0},
    {"5317_ca_lob_grn", &Throw<Posture::kCrouched>, 0},
    {"5320_pa_thro_grn", &Throw<Posture::kProne>, 0},
    {"5449_ua_hls_rifle", &Holster<Posture::kUpright>, kGrip_OneHand},
    {"5450_ua_drw_rifle", &Draw<Posture::kUpright>, kGrip_OneHand},
    {"5453_ua_hls_pst", &Holster<Posture::kUpright>, kGrip_OneHand},
    {"5454_ua_drw_pst", &Draw<Posture::kUpright>, kGrip_OneHand},
    {"5455_ua_hls_grn", &Holster<Posture::kUpright>, 0},
    {"5456_ua_drw_grn", &Draw<Posture::kUpright>, 0},
    {"5457_ua_hls_kit", &Holster<Posture::kUpright>, 0},
    {"5458_ua_drw_kit", &Draw<Posture::kUpright>, 0},
    {"5461_ca_hls_rifle", &Holster<Posture::kCrouched>, kGrip_OneHand},
    {"5462_ca_drw_rifle", &Draw<Posture::kCrouched>, kGrip_OneHand},
    {"5465_ca_hls_grn", &Holster<Posture::kCrouched>, 0},
    {"5466_ca_drw_grn", &Draw<Posture::kCrouched>, 0},
    {"5467_ca_hls_kit", &Holster<Posture::kCrouched>, 0},
    {"5468_ca_drw_kit", &Draw<Posture::kCrouched>, 0},
    // The shoulder-fired launcher, upright and crouched (it is never carried prone).
    {"5459_ua_drw_maw", &Draw<Posture::kUpright>, kGrip_OneHand},
    {"5460_ua_hls_maw", &Holster<Posture::kUpright>, kGrip_OneHand},
    {"5469_ca_drw_maw", &Draw<Posture::kCrouched>, kGrip_OneHand},
    {"5470_ca_hls_maw", &Holster<Posture::kCrouched>, kGrip_OneHand},
    {"5481_pa_hls_rifle", &Holster<Posture::kProne>, kGrip_OneHand},
    {"5482_pa_drw_rifle", &Draw<Posture::kProne>, kGrip_OneHand},
    {"5485_pa_hls_grn", &Holster<Posture::kProne>, 0},
    {"5486_pa_drw_grn", &Draw<Posture::kProne>, 0},
    {"5441_ua_dmo_set", &Place<Posture::kUpright>, 0},
    {"5442_ca_dmo_set", &Place<Posture::kCrouched>, 0},
    {"5444_pa_dmo_set", &Place<Posture::kProne>, 0},
    {"5735_ua_lowergun", &Lower<Posture::kUpright>, kGrip_Rifle},
    {"5736_ca_lowergun", &Lower<Posture::kCrouched>, kGrip_Rifle},
    // The squad's hand signals, upright, crouched and prone.
    {"5374_ua_sgnl_free", &Signal<kUp>, 0},
    {"5386_ca_sgnl_free", &Signal<kCrouch>, 0},
    {"5398_pa_sgnl_free", &Signal<kProne>, 0},
    {"5375_ua_sgnl_hldfire", &Signal<kUp>, 0},
    {"5387_ca_sgnl_hldfire", &Signal<kCrouch>, 0},
    {"5399_pa_sgnl_hldfire", &Signal<kProne>, 0},
    {"5376_ua_sgnl_hldpos", &Signal<kUp>, 0},
    {"5388_ca_sgnl_hldpos", &Signal<kCrouch>, 0},
    {"5400_pa_sgnl_hldpos", &Signal<kProne>, 0},
    {"5377_ua_sgnl_regroup", &Signal<kUp>, 0},
    {"5389_ca_sgnl_regroup", &Signal<kCrouch>, 0},
    {"5401_pa_sgnl_regroup", &Signal<kProne>, 0},
    {"5379_ua_sgnl_flnkl", &Signal<kUp>, 0},
    {"5391_ca_sgnl_flnkl", &Signal<kCrouch>, 0},
    {"5403_pa_sgnl_flnkl", &Signal<kProne>, 0},
    {"5378_ua_sgnl_flnkr", &Signal<kUp>, 0},
    {"5390_ca_sgnl_flnkr", &Signal<kCrouch>, 0},
    {"5402_pa_sgnl_flnkr", &Signal<kProne>, 0},
    {"5380_ua_sgnl_action", &Signal<kUp>, 0},
    {"5392_ca_sgnl_action", &Signal<kCrouch>, 0},
    {"5406_pa_sgnl_action", &Signal<kProne>, 0},
    {"5383_ua_sgnl_sprssf", &Signal<kUp>, 0},
    {"5395_ca_sgnl_sprssf", &Signal<kCrouch>, 0},
    {"5407_pa_sgnl_sprssf", &Signal<kProne>, 0},
    {"5411_ua_sgnl_l", &Signal<kUp>, 0},
    {"5415_eca_sgnl_l", &Signal<kCrouch>, 0},
    {"5418", &Signal<kProne>, 0},
    {"5410_ua_sgnl_r", &Signal<kUp>, 0},
    {"5414_eca_sgnl_r", &Signal<kCrouch>, 0},
    {"5419", &Signal<kProne>, 0},
    {"5412_ua_sgnl_f", &Signal<kUp>, 0},
    {"5416_eca_sgn_f", &Signal<kCrouch>, 0},
    {"5420", &Signal<kProne>, 0},
    {"5413_ua_sgnl_regroup", &Signal<kUp>, 0},
    {"5417_eca_sgn_regroup", &Signal<kCrouch>, 0},
    {"5421", &Signal<kProne>, 0},
    // Mounted guns, the gun camera, supply points and vehicles.
    {"5751_us_fxdgun_b", &smt::MakeIdle, 0},
    {"5256_ua_pkl_cam", &Camera<Posture::kUpright>, 0},
    {"5257_ua_pkr_cam", &Camera<Posture::kUpright>, 0},
    {"5302_ua_pkup_cam", &Camera<Posture::kUpright>, 0},
    {"5721_ua_pkr45_cam", &Camera<Posture::kUpright>, 0},
    {"5722_ua_pkl45_cam", &Camera<Posture::kUpright>, 0},
    {"5268", &Camera<Posture::kCrouched>, 0},
    {"5269", &Camera<Posture::kCrouched>, 0},
    {"5303", &Camera<Posture::kCrouched>, 0},
    {"5290", &Camera<Posture::kProne>, 0},
    {"5291", &Camera<Posture::kProne>, 0},
    {"5304", &Camera<Posture::kProne>, 0},
    {"5651_ua_md_fix", &Work<Posture::kUpright>, 0},
    {"5650_ca_md_fix", &Work<Posture::kCrouched>, 0},
    {"1039_tsa_base", &StandCrouched, 0},
    {"2280_esa_drv_a", &StandCrouched, 0},
    {"5025_v_wz551_dis_a", &GetOff, 0},
    {"5029_v_truck_dis_a", &GetOff, 0},
    {"5030_v_truck_drv_dis", &GetOff, 0},
    {"5031_v_truck_pas_dis", &GetOff, 0},
    // An incapacitated soldier lying in pain (the down loop every wound's plays), and getting
    // up once a medic has treated him.
    {"5675_md_pain", &StandProne, 0},
    {"5678_md_getup", &StanceChange<kProne, kUp, 61>, 0},
    // Clambering over a low wall by its height.
    {"5705_uc_knee", &Clamber<61>, 0},
    {"5706_uc_waist", &Clamber<76>, 0},
    {"5707_uc_chest", &Clamber<91>, 0},
    // Peeking round a corner, left and right, with a rifle and with a grenade in hand.
    {"5258_ua_pkl", &Peek<kUp, true>, kMotionFlag_HoldAtTag},
    {"5259_ua_pkr", &Peek<kUp, false>, kMotionFlag_HoldAtTag},
    {"5260_ua_pkl_gn", &Peek<kUp, true>, kMotionFlag_HoldAtTag},
    {"5261_ua_pkr_gn", &Peek<kUp, false>, kMotionFlag_HoldAtTag},
    {"5270_ca_pkl", &Peek<kCrouch, true>, kMotionFlag_HoldAtTag},
    {"5271_ca_pkr", &Peek<kCrouch, false>, kMotionFlag_HoldAtTag},
    {"5272_ca_pkl_grn", &Peek<kCrouch, true>, kMotionFlag_HoldAtTag},
    {"5273_ca_pkr_grn", &Peek<kCrouch, false>, kMotionFlag_HoldAtTag},
    {"5292_pa_pkl", &Peek<kProne, true>, kMotionFlag_HoldAtTag},
    {"5293_pa_pkr", &Peek<kProne, false>, kMotionFlag_HoldAtTag},
    {"5294_pa_pkl_grn", &Peek<kProne, true>, kMotionFlag_HoldAtTag},
    {"5295_pa_pkr_grn", &Peek<kProne, false>, kMotionFlag_HoldAtTag},
    // Prone side moves: the slow shuffle and the roll, to the left and to the right.
    {"5152_tpm_ssl2", &SideStep<kProne, 2, true>, kMotionFlag_Travels},
    {"5165_tpm_ssr2", &SideStep<kProne, 2, false>, kMotionFlag_Travels},
    {"5195_tpm_ssl3", &SideStep<kProne, 3, true>, kMotionFlag_Travels},
    {"5205_tpm_ssr3", &SideStep<kProne, 3, false>, kMotionFlag_Travels},
};

// The death motions, every id between the table's two death markers: a half-second fall to
// the ground from the stance the death tables play them in (the crouched deaths' rows, the
// two prone deaths, upright for the rest); the ragdoll takes the body over early in each.
smt::Motion DeathUpright() { return smt::MakeStanceChange(Posture::kUpright, Posture::kProne, 31); }
smt::Motion DeathCrouched() { return smt::MakeStanceChange(Posture::kCrouched, Posture::kProne, 31); }
smt::Motion DeathProne() { return smt::MakeStanceChange(Posture::kProne, Posture::kProne, 31); }

smt::Motion (*DeathMotionFor(std::int32_t id))() {
    if (id == 413 || id == 430) return &DeathProne;
    const bool crouched = (id >= 405 && id <= 412) || (id >= 422 && id <= 429) || (id >= 439 && id <= 446);
    return crouched ? &DeathCrouched : &DeathUpright;
}

// Every motion motionmake writes: the list above, then the deaths.
std::vector<MotionFile> AllMotions() {
    std::vector<MotionFile> all(std::begin(kMotions), std::end(kMotions));
    for (std::int32_t id = kBegin_Death_Motion_Check + 1; id < kEnd_Death_Motion_Check; ++id)
        all.push_back({GetMotionName(static_cast<MotionNameType>(id)), DeathMotionFor(id), 0});
    return all;
}

// The tracked vehicle's treads: their one motion on the treads' skeleton, written with the
// soldier's (before the file system lists the folder), then loaded into its own bank,
// "treadsmotion.dat", slot 0.
bool WriteTreadsMotion(const std::filesystem::path& motionDir) {
    std::ofstream out(motionDir / "treads_rest.smt", std::ios::binary | std::ios::trunc);
    smt::Write(out, smt::MakeTreadsRest());
    if (!out) std::fprintf(stderr, "motionmake: cannot write treads_rest.smt\n");
    return static_cast<bool>(out);
}

bool WriteTreadsBank(const std::filesystem::path& motionDir) {
    BoneList bones;
    const std::vector<smt::SkeletonBone>& skeleton = smt::TreadsSkeleton();
    bones.SetNumBones(static_cast<std::uint16_t>(skeleton.size()));
    for (std::size_t i = 0; i < skeleton.size(); ++i) bones.SetBoneName(static_cast<std::uint16_t>(i), skeleton[i].name);
    MotionBank bank;
    bank.SetNumMotions(1);
    MotionLoader loader;
    loader.SetBoneList(&bones);
    if (!loader.Load(*bank.GetMotionData(0), "motion\\treads_rest", 0, 0)) {
        std::fprintf(stderr, "motionmake: treads_rest.smt does not load\n");
        return false;
    }
    std::filesystem::remove(motionDir / "treadsmotion.dat");
    if (!bank.WriteMotionDataBank("d:\\motion\\treadsmotion.dat")) {
        std::fprintf(stderr, "motionmake: cannot write treadsmotion.dat\n");
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: motionmake <data directory>\n");
        return 2;
    }
    const std::filesystem::path data = std::filesystem::absolute(argv[1]);
    const std::filesystem::path motionDir = data / "motion";
    std::filesystem::create_directories(motionDir);
    const std::vector<MotionFile> motions = AllMotions();
    for (const MotionFile& file : motions) {
        std::ofstream out(motionDir / (std::string(file.name) + ".smt"), std::ios::binary | std::ios::trunc);
        smt::Write(out, file.make());
        if (!out) {
            std::fprintf(stderr, "motionmake: cannot write %s.smt\n", file.name);
            return 1;
        }
    }
    if (!WriteTreadsMotion(motionDir)) return 1;

    KQFastMath::BuildTables();
    // Load them back as the game does: through the mod file system, thinned at rate 4.
    plat::SetDriveRoot('d', data.c_str());
    plat::SetRunDirectory(data.c_str());
    KQModSystem mods;
    mods.AddDiscMod();
    BoneList bones;
    const std::vector<smt::SkeletonBone>& skeleton = smt::SoldierSkeleton();
    bones.SetNumBones(static_cast<std::uint16_t>(skeleton.size()));
    for (std::size_t i = 0; i < skeleton.size(); ++i) bones.SetBoneName(static_cast<std::uint16_t>(i), skeleton[i].name);
    MotionBank bank;
    bank.SetNumMotions(static_cast<std::uint16_t>(kNumMotions));
    for (const MotionFile& file : motions) {
        const std::int32_t id = GetMotionNameID(file.name);
        if (id >= kNumMotions) {
            std::fprintf(stderr, "motionmake: %s is not a motion name\n", file.name);
            return 1;
        }
        const std::uint8_t travels = (file.flags & kMotionFlag_Travels) ? 1 : 0;
        MotionLoader loader;
        loader.SetBoneList(&bones);
        loader.SetReductionMode(MotionLoader::kReduction_ByRate);
        loader.SetReductionParameter(4.0f);
        loader.SetRebaseTranslation(1, 1, 1);
        loader.SetExtractVelocity(travels, travels, 0);
        if (!loader.Load(*bank.GetMotionData(id), (std::string("motion\\") + file.name).c_str(), static_cast<std::int16_t>(id), file.flags)) {
            std::fprintf(stderr, "motionmake: %s.smt does not load\n", file.name);
            return 1;
        }
    }
    std::filesystem::remove(motionDir / "motion.dat");
    if (!bank.WriteMotionDataBank("d:\\motion\\motion.dat")) {
        std::fprintf(stderr, "motionmake: cannot write motion.dat\n");
        return 1;
    }
    return WriteTreadsBank(motionDir) ? 0 : 1;
}
