/*
 * Runs two independent layers of wind, each with a countdown that switches it between a looping
 * sound and silence. When a countdown ends, Update fades out a sounding layer or has StartLayer
 * pick a new sound, then NextTimer sets the next spell. The strength selects both the sounds and
 * the times, and at -1 Update does nothing. The emitters are borrowed from the sound manager and
 * go back through ReleaseLayer.
 */
#include "sound/emitters/WindEmitter.h"

#include "core/debug/KQAssert.h"
#include "core/math/KQRandom.h"
#include "sound/VokSoundMgr.h"
#include "sound/emitters/Emitter.h"

namespace {

constexpr float kFade = 2.0f;
// Seconds added to each spell, sounding or silent, on top of the table's time.
constexpr float kSlack = 2.0f;

struct SoundRange {
    std::int32_t first;
    std::int32_t last;
};
// By strength band (0-2, 3-5, 6-8): the base layer, the gust layer in a zone, and elsewhere.
constexpr SoundRange kBaseSounds[3] = {{729, 732}, {747, 749}, {741, 741}};
constexpr SoundRange kGustInZone[3] = {{725, 728}, {744, 746}, {736, 738}};
constexpr SoundRange kGustElsewhere[3] = {{724, 724}, {742, 743}, {733, 735}};

// Seconds by strength: gust play, jitter, gust silence, jitter, base play, jitter, base
// silence, jitter.
constexpr float kTiming[WindEmitter::kStrengths][8] = {
    {20, 4, 12, 4, 14, 4, 32, 12}, {22, 6, 12, 4, 16, 4, 28, 12}, {24, 6, 12, 4, 18, 4, 24, 12},
    {32, 12, 10, 4, 18, 6, 18, 6}, {36, 12, 10, 4, 20, 6, 18, 6}, {40, 12, 10, 4, 20, 6, 18, 6},
    {52, 16, 8, 4, 22, 6, 20, 8},  {56, 16, 8, 4, 24, 6, 20, 8},  {62, 16, 8, 4, 28, 6, 18, 8},
};

}  // namespace

WindEmitter::WindEmitter() { Clear(); }

WindEmitter::~WindEmitter() { Clear(); }

void WindEmitter::Clear() {
    mStrength = -1;
    ReleaseLayer(kGust);
    ReleaseLayer(kBase);
    // Zero timers make both layers start on the first Update after a strength is set.
    mTimers[kGust] = mTimers[kBase] = 0.0f;
    mVolume = mSecondVolume = 0;
}

void WindEmitter::ReleaseLayer(Layer layer) {
    if (!mLayers[layer]) return;
    if (VokSoundMgr* sound = VokSoundMgr::Get()) sound->ReleaseEmitter(mLayers[layer]);
    // Forgotten even when there is no sound manager to take it back.
    mLayers[layer] = nullptr;
}

// A change between two strengths leaves the current sounds and timers alone; each layer picks it
// up when its own timer next runs out.
void WindEmitter::SetStrength(std::int32_t strength) {
    mStrength = strength;
    if (strength == -1) {
        ReleaseLayer(kGust);
        ReleaseLayer(kBase);
    }
}

void WindEmitter::SetVolume(std::int16_t volume) {
    mVolume = volume;
    const std::int16_t sum = static_cast<std::int16_t>(mVolume + mSecondVolume);
    for (Emitter* emitter : mLayers) {
        if (emitter) emitter->SetVolume(sum, true);
    }
}

std::int32_t WindEmitter::ChooseSound(std::int32_t strength, Layer layer, bool inZone, KQRandom& random) {
    if (strength < 0 || strength >= kStrengths) {
        KQASSERT(!"a wind strength outside 0 to 8");
        return -1;
    }
    // Three strengths share a band: 4 / 3 is band 1, so a gust in a zone draws from 744 to 746.
    // The base layer ignores the zone.
    const std::int32_t band = strength / 3;
    const SoundRange range = layer == kBase ? kBaseSounds[band] : (inZone ? kGustInZone[band] : kGustElsewhere[band]);
    return random.IntRange(range.first, range.last);
}

void WindEmitter::Period(std::int32_t strength, Layer layer, bool playing, float& period, float& jitter) {
    if (strength < 0 || strength >= kStrengths) {
        period = jitter = 0.0f;
        return;
    }
    // The row holds four pairs, gust first, playing before silent. The silent base layer is column
    // 4 + 2 = 6, which at strength 3 reads 18 s with a jitter of 6.
    const std::uint32_t column = (layer == kBase ? 4u : 0u) + (playing ? 0u : 2u);
    period = kTiming[strength][column];
    jitter = kTiming[strength][column + 1];
}

float WindEmitter::NextTimer(Layer layer, bool playing) {
    float period = 0.0f, jitter = 0.0f;
    Period(mStrength, layer, playing, period, jitter);
    VokSoundMgr* sound = VokSoundMgr::Get();
    KQRandom& random = sound ? sound->GetRandom() : gRandom;
    // At strength 0 a playing gust lasts 20 s, give or take 4, plus 2: from 18 to 26 s.
    return period + random.FloatRange(-jitter, jitter) + kSlack;
}

void WindEmitter::StartLayer(Layer layer) {
    VokSoundMgr* sound = VokSoundMgr::Get();
    if (!sound) return;
    const std::int32_t soundID = ChooseSound(mStrength, layer, sound->IsListenerInZone32(), sound->GetRandom());
    // The old emitter goes back before a new one is asked for, so a layer never holds two. If any
    // later step fails the layer stays empty, and Update tries again after a full playing spell.
    ReleaseLayer(layer);
    if (soundID == -1) return;
    Emitter* emitter = sound->GetPersistentEmitter(soundID);
    if (!emitter) return;
    emitter->Setup(EmitterParams(soundID, 0, 0x40, 0, 0, 0));
    emitter->SetVolume(static_cast<std::int16_t>(mVolume + mSecondVolume), true);
    // Volume and fade are set before Play, so the loop does not begin at full level.
    emitter->FadeInFromSilence(kFade);
    emitter->Play(true, 0.0f);
    mLayers[layer] = emitter;
}

void WindEmitter::Update(float dt) {
    if (mStrength == -1) return;
    for (Layer layer : {kGust, kBase}) {
        mTimers[layer] -= dt;
        if (mTimers[layer] > 0.0f) continue;
        // The faded emitter stays in its layer until the next StartLayer. The shortest silence, 8
        // - 4 + 2 = 6 s, outlasts the 2 s fade. A sound that ended by itself counts as silent and
        // is replaced.
        if (mLayers[layer] && mLayers[layer]->IsActive()) {
            mLayers[layer]->FadeOut(kFade);
            mTimers[layer] = NextTimer(layer, false);
        } else {
            StartLayer(layer);
            mTimers[layer] = NextTimer(layer, true);
        }
    }
}

float WindEmitter::GetLevel() {
    // Strength 5 with both layers sounding gives 0.5 + 0.02 + 0.04 = 0.56.
    float level = static_cast<float>(mStrength) * 0.1f;
    if (mLayers[kGust] && mLayers[kGust]->IsActive()) level += 0.02f;
    if (mLayers[kBase] && mLayers[kBase]->IsActive()) level += 0.04f;
    return level;
}
