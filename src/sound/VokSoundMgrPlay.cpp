// The sound manager's play operations, the interface sounds, the barrages, the explosions and
// scripted effects, and the console's test sounds.
#include <cctype>
#include <cmath>
#include <cstring>

#include "core/console/KQConsole.h"
#include "core/console/KQConsoleWords.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "frame/input/IVoiceManager.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageRights.h"
#include "hud/IVokDisplayMgr.h"
#include "sim/effects/DisplaySceneExplosionEffectData.h"
#include "sound/VokSoundMgr.h"

namespace {

// Divides a distance to give a delay in seconds, so positions are taken to be in metres.
constexpr float kSpeedOfSound = 342.0f;
constexpr std::int32_t kBarrageLaunchSound = 517;
constexpr std::int32_t kFirstBarrageKind = 6;
constexpr std::int32_t kLastBarrageKind = 12;
constexpr float kIncomingLead = 0.95f;
constexpr std::uint32_t kFlatPlayFlags = 1;
constexpr std::int32_t kAlternatingFirst = 47;
constexpr std::int32_t kAlternatingSecond = 46;
constexpr float kAlternatingVolume = 0.7f;
constexpr std::uint32_t kAlternatingType = 10;
constexpr std::int32_t kTestFireSound = 206;
// Visual types of explosions with sounds, and the surface kinds that change them.
constexpr std::uint32_t kLastExplosionType = 13;
constexpr std::int32_t kKindWater = 8;
constexpr std::int32_t kKindHard = 3;
// A scripted effect's sound: 2D voice, its flags and propagation, its pan focus.
constexpr std::uint32_t kEffectPlayFlags = 260;
constexpr std::uint32_t kEffectPropagation = 8;
constexpr float kEffectPanFocus = 0.1f;
constexpr std::size_t kMaxEffectName = 128;

struct UISound {
    std::int32_t mSoundID;
    float mVolume;
};
// Indexed by the interface sound's type, so the order of the entries matters. For type 10 only the
// volume, 0.7, is used by PlayUISound, which picks the id itself.
constexpr UISound kUISounds[] = {
    {44, 0.6f}, {48, 0.6f}, {49, 0.5f}, {50, 0.6f}, {51, 0.6f}, {52, 0.6f},
    {53, 0.6f}, {54, 0.5f}, {54, 0.5f}, {45, 0.6f}, {47, 0.7f}, {44, 0.55f},
};

struct EffectSound {
    const char* mName;
    std::int32_t mSoundID;
};
// Names are searched for in a lower-case copy of the effect's name, so an entry with a capital
// letter would never match. The first entry found wins.
constexpr EffectSound kEffectSounds[] = {
    {"fuel_truck_explosion", 688}, {"propane_tank_explosion", 691}, {"tower_falling_plume", 692},
    {"tower_lingering_dust", 693}, {"jet_explosion", 690},          {"pagoda_bridge_demo", 694},
};

// "testfire N": the test gunshot from start offset N (none: 0).
void TestFireCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    if (VokSoundMgr* sound = VokSoundMgr::Get()) sound->TestFire(argc >= 2 ? KQConsoleReadInt(argv[1]) : 0);
}

// "speech": the voice engine with speech recognition on every port, then off, in turn.
bool gSpeechOn = false;

void SpeechCommand(KQConsoleVariable*, std::int32_t, char**) {
    // Without a voice manager the switch is left alone, so the command does not use up a turn.
    if (!gVoiceManager) return;
    gSpeechOn = !gSpeechOn;
    if (gSpeechOn) {
        gVoiceManager->Initialize();
        gVoiceManager->EnableSpeechRecognition(true);
    } else {
        gVoiceManager->Shutdown();
    }
}

KQConsoleFunction gTestFireFunction("testfire", TestFireCommand, 0, false);
KQConsoleFunction gSpeechFunction("speech", SpeechCommand, 0, false);

}  // namespace

void VokSoundMgr::PlaySoundAt(std::int32_t soundID, const KQVector3& position, float delay) {
    Emitter* emitter = GetEmitter(soundID);
    if (!emitter) return;
    emitter->Setup(EmitterParams(soundID, false));
    emitter->SetPosition(position);
    emitter->Play(false, delay);
}

// Reads the source's position once, at the start. The sound stays there if the source moves on.
void VokSoundMgr::PlaySoundAtEmitter(std::int32_t soundID, const Emitter& source, std::int32_t startOffset) {
    Emitter* emitter = GetEmitter(soundID);
    if (!emitter) return;
    EmitterParams params(soundID, false);
    // A negative offset becomes 0, since the cast alone would turn it into a huge unsigned one.
    params.SetOffsets(startOffset < 0 ? 0u : static_cast<std::uint32_t>(startOffset), 0);
    emitter->Setup(params);
    emitter->SetPosition(source.GetPosition());
    emitter->Play(false, 0.0f);
}

// The volume is an attenuation already, unlike the 0 to 1 level that PlaySound2D takes.
void VokSoundMgr::PlayWithParams(const EmitterParams& params, std::int16_t volume) {
    Emitter* emitter = GetEmitter(params.mSoundID);
    if (!emitter) return;
    emitter->Setup(params);
    emitter->SetVolume(volume, false);
    emitter->Play(false, 0.0f);
}

void VokSoundMgr::PlaySound2D(std::int32_t soundID, float volume, float delay) {
    // This check also stops the id -1 that GetUISound gives for an unknown type.
    if (soundID < 0 || soundID >= SoundCatalogue::kSoundCount) return;
    Emitter* emitter = GetEmitter(soundID);
    if (!emitter) return;
    EmitterParams params(soundID, true);
    params.mFlags = kFlatPlayFlags;
    emitter->Setup(params);
    // Clamping first keeps the result between -6400 and 0, which fits the 16-bit volume. A level
    // of 1 gives 0, 0.5 gives -3200 and 0 gives -6400.
    const float level = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
    emitter->SetVolume(static_cast<std::int16_t>(static_cast<std::int32_t>(level * 6400.0f) - 6400), true);
    emitter->Play(false, delay);
}

void VokSoundMgr::GetUISound(std::uint32_t type, std::int32_t& soundID, float& volume) {
    if (type >= sizeof kUISounds / sizeof kUISounds[0]) {
        KQASSERT(false);
        soundID = -1;
        volume = 0.6f;
        return;
    }
    soundID = kUISounds[type].mSoundID;
    volume = kUISounds[type].mVolume;
}

void VokSoundMgr::PlayUISound(std::uint32_t type) {
    std::int32_t soundID = -1;
    float volume = 0.0f;
    GetUISound(type, soundID, volume);
    // The counter moves only on calls of type 10, so other interface sounds do not disturb the
    // alternation: an even count plays 47, an odd one 46. PlayAlternatingSound has a counter of
    // its own.
    if (type == kAlternatingType) soundID = (mUISoundCalls++ % 2 == 0) ? kAlternatingFirst : kAlternatingSecond;
    PlaySound2D(soundID, volume, 0.0f);
}

// The name and the volume passed in are ignored. The pair of sounds and the level 0.7 are fixed.
void VokSoundMgr::PlayAlternatingSound(const char*, float, float delay) {
    const std::int32_t soundID = (mAlternatingCalls++ % 2 == 0) ? kAlternatingFirst : kAlternatingSecond;
    PlaySound2D(soundID, kAlternatingVolume, delay);
}

// The literal 0.0f selects the overload with a delay. Passing the bool on instead would make this
// function call itself without end.
void VokSoundMgr::PlayAlternatingSound(const char* name, float volume, bool) { PlayAlternatingSound(name, volume, 0.0f); }

// Delays the launch by the time sound needs to reach the listener: 684 metres away gives 2
// seconds. With no listener the distance counts as 0 and the sound starts at once.
void VokSoundMgr::PlayBarrageLaunchSound(std::int32_t kind, const KQVector3& launch) {
    if (kind < kFirstBarrageKind || kind > kLastBarrageKind) return;
    KQVector3 listener;
    const float distance = GetListener(listener) ? (launch - listener).Length() : 0.0f;
    PlaySoundAt(kBarrageLaunchSound, launch, distance / kSpeedOfSound);
}

void VokSoundMgr::PlayBarrageIncomingSound(std::int32_t kind, const KQVector3& impact, const KQVector3&,
                                           float impactTime) {
    const std::int32_t soundID = kind >= kFirstBarrageKind && kind <= kLastBarrageKind ? mRandom.IntRange(388, 399) : -1;
    // The sound is drawn before this line because the lead depends on its own length. With an
    // impact at 100 and a sound of 4 seconds, the start is 100 - 3.8 = 96.2, so the shell lands
    // when 95 percent has played.
    const float start = impactTime - kIncomingLead * GetSoundDuration(soundID);
    const KQClockMgr* clock = KQClockMgr::Get();
    const float wait = start - (clock ? clock->GetCurrentTime() : 0.0f);
    // The wait runs from the current clock, so impactTime must be on the same clock. At time 90
    // the example above waits 6.2 seconds, and a start already past plays at once.
    PlaySoundAt(soundID, impact, wait > 0.0f ? wait : 0.0f);
}

void VokSoundMgr::TestFire(std::int32_t startOffset) {
    Emitter* emitter = GetEmitter(kTestFireSound);
    if (!emitter) return;
    EmitterParams params(kTestFireSound, true);
    params.SetOffsets(startOffset < 0 ? 0u : static_cast<std::uint32_t>(startOffset), 0);
    emitter->Setup(params);
    emitter->Play(false, 0.0f);
}

// --- 733: an explosion

void VokSoundMgr::ChooseExplosionSounds(std::uint32_t visualType, bool airborne, std::int32_t kind,
                                        std::int32_t& mainID, std::int32_t& tailID) {
    // Both ids stay -1 for type 0 and for types above 13, and HandleExplosionEffect takes a main
    // id of -1 as no sound.
    mainID = tailID = -1;
    if (visualType == 0 || visualType > kLastExplosionType) return;
    // Type 1 has main sounds of its own in the air and on dry ground, but shares 379 to 381 on
    // water. Its tail does not depend on the surface.
    if (visualType == 1) {
        mainID = airborne ? 376 : (kind == kKindWater ? mRandom.IntRange(379, 381) : mRandom.IntRange(377, 378));
        tailID = mRandom.IntRange(406, 407);
        return;
    }
    // The air is tested before the surface, so a burst above water takes the air sound. Only type
    // 2 tells hard ground from other dry ground; types 3 to 13 use one pair for both.
    if (airborne) {
        mainID = mRandom.IntRange(384, 385);
    } else if (kind == kKindWater) {
        mainID = mRandom.IntRange(379, 381);
    } else if (visualType == 2) {
        mainID = kind == kKindHard ? 383 : 382;
    } else {
        mainID = mRandom.IntRange(386, 387);
    }
    // Only type 2 on dry ground has tails by surface: a hard one gives main 383 with a tail from
    // 410 to 411. Type 5 on water gives a main from 379 to 381 with a tail from 412 to 415.
    if (visualType != 2 || airborne || kind == kKindWater) {
        tailID = mRandom.IntRange(412, 415);
    } else {
        tailID = kind == kKindHard ? mRandom.IntRange(410, 411) : mRandom.IntRange(408, 409);
    }
}

void VokSoundMgr::HandleExplosionEffect(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSoundMgr::HandleExplosionEffect";
    // The payload's class is checked before the cast below, which does no check itself.
    if (!msg || !KQHasPayloads(msg, {kClassID_DisplaySceneExplosionEffectData}, kWho)) return;
    const auto* data = static_cast<const DisplaySceneExplosionEffectData*>(msg->GetPayload(0));
    if (!data) return;
    const IVokDisplayMgr* display = IVokDisplayMgr::Get();
    // Without a display manager the kind is 0, which is neither water nor hard, so the ordinary
    // ground sounds are chosen.
    const std::int32_t kind = display ? display->GetSurfacePropertyValue(data->GetSurfaceProperty()) : 0;
    std::int32_t mainID = -1;
    std::int32_t tailID = -1;
    ChooseExplosionSounds(data->GetVisualType(), data->IsInAir(), kind, mainID, tailID);
    if (mainID == -1) return;
    ExplosionEmitter* emitter = GetExplosionEmitter();
    if (!emitter) {
        KQASSERT(false);
        return;
    }
    emitter->Start(mainID, tailID, data->GetPosition());
}

// --- 746: a scripted effect

std::int32_t VokSoundMgr::ChooseEffectSound(const char* name) {
    // Finds a sound by searching the name for known parts, ignoring case: "Jet_Explosion_01" gives
    // 690. Returns -1 for a null name or one with no known part.
    if (!name) return -1;
    char lower[kMaxEffectName];
    std::size_t n = 0;
    // At most 127 characters are kept, which leaves room for the terminator; a part beyond that is
    // not found. The cast to unsigned char is needed because tolower is undefined for negative
    // values other than EOF.
    for (; name[n] != '\0' && n < kMaxEffectName - 1; ++n)
        lower[n] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[n])));
    lower[n] = '\0';
    std::int32_t soundID = -1;
    // This choice is provisional: a match in the table below replaces it.
    if (std::strstr(lower, "generic_fire_") || std::strstr(lower, "crater_smoke")) soundID = mRandom.IntRange(419, 421);
    for (const EffectSound& effect : kEffectSounds) {
        if (std::strstr(lower, effect.mName)) {
            soundID = effect.mSoundID;
            break;
        }
    }
    if (soundID == -1) KQChannelLine(0, "^^SOUND MGR: No effect sound for: ", lower);
    return soundID;
}

void VokSoundMgr::HandleScriptEffect(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSoundMgr::HandleScriptEffect";
    // The order counts as well: the name is read from payload 0 and the position from payload 1.
    if (!msg || !KQHasPayloads(msg, {kClassID_KQStr, kClassID_KQFloat3}, kWho)) return;
    const std::int32_t soundID = ChooseEffectSound(msg->GetPayloadString(0));
    if (soundID == -1) return;
    Emitter* emitter = GetEmitter(soundID);
    if (!emitter) return;
    emitter->Setup(EmitterParams(soundID, 0, kEffectPlayFlags, kEffectPropagation, 0, 0));
    emitter->SetPosition(msg->GetPayloadFloat3(1));
    emitter->SetPanFocus(kEffectPanFocus);
    emitter->Play(false, 0.0f);
}
