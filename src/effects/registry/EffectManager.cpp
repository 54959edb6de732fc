/*
 * Owns the effect presets, the wind, the tagged nodes and the players' colour remap states, and
 * drives the effect kinds. Initialize readies the pools and forces, LoadPresets fills the preset
 * slots with combination templates, and the create operations start live copies from them by slot,
 * name or file. Update advances wind, gusts and each kind once a frame, and Draw renders the
 * visible kinds. Reset returns to an empty level: it releases the live effects and forgets the
 * presets, so LoadPresets must run again before preset effects can be created.
 */
#include "effects/registry/EffectManager.h"

#include <cmath>
#include <cstring>

#include "core/console/KQConsole.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQRandom.h"
#include "data/equipment/SpecialEffectsFile.h"
#include "effects/kinds/BillboardEffect.h"
#include "effects/kinds/ColorRemapEffect.h"
#include "effects/kinds/ComboEffect.h"
#include "effects/kinds/LightEffect.h"
#include "effects/kinds/ParticleEffect.h"
#include "effects/kinds/ProjectileEffect.h"
#include "effects/registry/RemapPreset.h"
#include "frame/clock/KQClockMgr.h"
#include "scene/decal/DecalEffect.h"
#include "scene/effect/AnimatedTextureEffect.h"
#include "scene/node/KQNode.h"
#include "scene/particles/KQGravityForce.h"
#include "scene/particles/KQParticleSystem.h"
#include "scene/particles/KQWindForce.h"
#include "state/VokConstants.h"

namespace {

// The special-effects file's element of each combination preset.
constexpr const char* kPresetElements[EffectManager::kNumPresets] = {
    "TracerEffect",      "MuzzleFlash",          "TankFlashEffect",         "MuzzleSmokeEffect",
    "RocketTrailEffect", "FlareTrailEffect",     "AT4BackblastEffect",      "AT4LingeringSmokeEffect",
    "DustEffect",        "FireEffect",           "SmokeEffect",             "SparkEffect",
    "VehicleFireEffect", "VehicleSmokeEffect",   "HumanShotEffect",         "HumanBulletDamageEffect",
    "HumanShrapnelDamageEffect", "HumanBloodPoolEffect", "HumanWaterWakeEffect", "HumanWaterRippleEffect",
    "HumanTorchEffect",  "BreathEffect",         "HumanRainSplash",
};
// Presets 21 and 22 are loaded only when their name is not empty.
constexpr std::int32_t kFirstOptionalPreset = 21;

constexpr float kHalfPi = 1.5707964f;

// Distances from the viewer to a remap trigger: full weight up to the first, none from the second
// on. ApplyTriggers reads them at each call, so a change on the console works from the next frame.
float gRemapExplosionFadeStart = 10.0f;
float gRemapExplosionFadeEnd = 30.0f;
KQConsoleVariable gRemapExplosionFadeStartVariable("remapExplosionFadeStart", &gRemapExplosionFadeStart, "float", 0);
KQConsoleVariable gRemapExplosionFadeEndVariable("remapExplosionFadeEnd", &gRemapExplosionFadeEnd, "float", 0);

// A single static set serves every manager, which lets GetShaderGusts work without an instance.
// UpdateGusts writes it and Reset clears it.
EffectManager::ShaderGusts& Gusts() {
    static EffectManager::ShaderGusts gusts{};
    return gusts;
}

// Matches by element name, not by index, so the preset order here need not follow the order in the
// file class. An element that is not found gives the empty name, which LoadSlot turns into a null
// preset.
const KQString& PresetName(const SpecialEffectsFile& file, std::int32_t preset) {
    for (std::uint32_t i = 0; i < SpecialEffectsFile::kNumNamedEffects; ++i) {
        if (std::strcmp(SpecialEffectsFile::GetNamedEffectElement(i), kPresetElements[preset]) == 0) {
            return file.GetNamedEffect(i);
        }
    }
    return file.GetNamedEffect(SpecialEffectsFile::kNumNamedEffects);  // the empty name
}

// A NaN fails both comparisons and passes through unchanged.
float Clamp(float v, float low, float high) { return v < low ? low : (v > high ? high : v); }

// The file and line handed on are those of this wrapper, so the draws made through it all report
// the same place.
float Random(float low, float high) { return gEffectsRandom.FloatRange(low, high, __FILE__, __LINE__); }

// Looping and protected: a placed effect lives until the level goes.
template <typename T>
T* Keep(T* effect) {
    // A failed create passes through as null.
    if (effect) {
        effect->SetValue(1);
        effect->SetProtected(true);
    }
    return effect;
}

}  // namespace

EffectManager::EffectManager() {
    GetGravityForce().SetDirection(KQVector3(0.0f, 0.0f, -1.0f));
    GetAntiGravityForce().SetDirection(KQVector3(0.0f, 0.0f, 1.0f));
    // The registry's forces carry its marks: flag A set, flag B clear.
    for (KQForce* force : {static_cast<KQForce*>(&KQParticleSystem::GetWindForce()),
                           static_cast<KQForce*>(&GetGravityForce()), static_cast<KQForce*>(&GetAntiGravityForce())}) {
        // These marks are set once here; Initialize later changes only directions and strengths.
        force->SetOwnerFlagA(1);
        force->SetOwnerFlagB(0);
    }
}

const EffectManager::ShaderGusts& EffectManager::GetShaderGusts() { return Gusts(); }

KQGravityForce& EffectManager::GetGravityForce() {
    static KQGravityForce gravity;
    return gravity;
}

KQGravityForce& EffectManager::GetAntiGravityForce() {
    static KQGravityForce antiGravity;
    return antiGravity;
}

bool EffectManager::Initialize() {
    BillboardEffect::InitPool();
    DecalEffect::Initialize();
    ParticleEffect::InitPool();
    ProjectileEffect::InitPool();
    // Falls back to 9.8 when the constants are not there.
    const float gravity = VokConstants::Get() ? VokConstants::Get()->GetGravityMagnitude() : 9.8f;
    // The registry's gravity and the particle system's own are two separate forces and are kept
    // equal.
    for (KQGravityForce* force : {&GetGravityForce(), &KQParticleSystem::GetGravityForce()}) {
        force->SetDirection(KQVector3(0.0f, 0.0f, -1.0f));
        force->SetStrength(gravity);
    }
    GetAntiGravityForce().SetDirection(KQVector3(0.0f, 0.0f, 1.0f));
    // The upward force has half the strength: 4.9 for a gravity of 9.8.
    GetAntiGravityForce().SetStrength(gravity / 2.0f);
    // The tagged list is emptied here but not in Reset, so tags outlast a reset.
    mTaggedNodes.Resize(0);
    for (EffectRemapState& state : mRemapStates) state.Reset();
    RemapPresetTable::Get().LoadBaseRows();
    mRemapStatesMade = true;
    return true;
}

bool EffectManager::Shutdown() {
    // Live effects go back to their pools first, because a pool's shutdown handles free effects; a
    // live projectile would otherwise keep its texture stage.
    Reset();
    BillboardEffect::ShutdownPool();
    DecalEffect::Shutdown();
    ParticleEffect::ShutdownPool();
    ProjectileEffect::ShutdownPool();
    mRemapStatesMade = false;
    return true;
}

bool EffectManager::Reset() {
    // Combinations go first, since their members wait for the parent to release them. The later
    // calls then take the effects that stand alone.
    ComboEffect::ReleaseAll();
    BillboardEffect::ReleaseAll();
    DecalEffect::ReleaseAll();
    LightEffect::ReleaseAll();
    ParticleEffect::ReleaseAll();
    ProjectileEffect::ReleaseAll();
    ColorRemapEffect::ReleaseAll();
    // The slots point to templates and own nothing, so clearing them is enough. Until the next
    // LoadPresets, the create operations that use them return null.
    for (ComboEffect*& slot : mPresets) slot = nullptr;
    mNamedCombos.Resize(0);
    mWindOverride = 0;
    mWindStrength = 1.0f;
    mWindDirection = KQVector3(1.0f, 0.0f, 0.0f);
    ShaderGusts& gusts = Gusts();
    // UpdateGusts would clear these only at the next frame; readers of the shared set must not see
    // the old wind until then.
    for (std::int32_t i = 0; i < kNumGusts; ++i) {
        gusts.strength[i] = 0.0f;
        gusts.direction[i] = KQVector3(0.0f, 0.0f, 0.0f);
    }
    for (EffectRemapState& state : mRemapStates) state.Reset();
    // Drops the rows that LoadPresets added for the triggers and keeps the base rows.
    RemapPresetTable::Get().CutToBase();
    mRemapBitmap = "";
    return true;
}

// ---- the create operations

ComboEffect* EffectManager::CreateBulletImpact(std::int32_t impactClass, const KQVector3& position,
                                               const KQVector3& point, KQInstanceObject* object, Room* room,
                                               Actor* owner, float scale, float delay) {
    if (impactClass < 0 || impactClass >= kNumImpactClasses) return nullptr;
    const ComboEffect* slot = mPresets[kFirstImpactSlot + impactClass];
    // An impact class without a loaded effect is normal and simply shows nothing.
    if (!slot) return nullptr;
    // The slot holds a template, not a live effect; only its key is used, to start a new copy. The
    // last three values are duration 0, fade-in 0 and fade-out 1.
    return ComboEffect::Create(slot->GetTemplateKey(), position, point, object, room, owner, scale, delay, 0.0f, 0.0f,
                               1.0f);
}

ComboEffect* EffectManager::CreateExplosion(std::int32_t type, std::int32_t medium, const KQVector3& position,
                                            const KQVector3& point, KQInstanceObject* object, Room* room, Actor* owner,
                                            float scale, float delay) {
    if (type < 0 || type >= kNumExplosionTypes || medium < 0 || medium >= kNumMedia) return nullptr;
    // Explosions lie in rows by type with one column for each medium: type 2 in medium 1 is 2 *
    // kNumMedia + 1 slots past the first. LoadPresets must fill them by the same formula.
    const ComboEffect* slot = mPresets[kFirstExplosionSlot + type * kNumMedia + medium];
    if (!slot) return nullptr;
    return ComboEffect::Create(slot->GetTemplateKey(), position, point, object, room, owner, scale, delay, 0.0f, 0.0f,
                               1.0f);
}

ComboEffect* EffectManager::CreatePresetCombo(std::int32_t preset, const KQVector3& position, const KQVector3& point,
                                              KQInstanceObject* object, Room* room, Actor* owner, float scale,
                                              float delay, float duration, float fadeIn, float fadeOut) {
    // The range test has to come first, as it guards the array access after it.
    if (preset < 0 || preset >= kNumPresets || !mPresets[preset]) return nullptr;
    return ComboEffect::Create(mPresets[preset]->GetTemplateKey(), position, point, object, room, owner, scale, delay,
                               duration, fadeIn, fadeOut);
}

ComboEffect* EffectManager::CreateLinkedPresetCombo(std::int32_t preset, const KQVector3& position,
                                                    const KQVector3& point, KQInstanceObject* object,
                                                    KQInstanceObject* object2, Room* room, Actor* owner, float scale,
                                                    float delay, float duration, float fadeIn, float fadeOut) {
    if (preset < 0 || preset >= kNumPresets || !mPresets[preset]) return nullptr;
    // Differs from CreatePresetCombo in passing a second object, so the combination can run
    // between two carriers.
    return ComboEffect::CreateBetween(mPresets[preset]->GetTemplateKey(), position, point, object, object2, room,
                                      owner, scale, delay, duration, fadeIn, fadeOut);
}

ComboEffect* EffectManager::CreateNamedCombo(KQString& name, const KQVector3& position, const KQVector3& point,
                                             KQInstanceObject* object, Room* room, Actor* owner, float scale,
                                             float delay, float duration, float fadeIn, float fadeOut) {
    // This changes the caller's own string, which stays in lower case after the call.
    name.ToLower();
    for (const ComboEffect* combo : mNamedCombos) {
        // The first match in load order wins, so a later combination with the same name is not
        // reached.
        if (combo && combo->GetName() == name) {
            return ComboEffect::Create(combo->GetTemplateKey(), position, point, object, room, owner, scale, delay,
                                       duration, fadeIn, fadeOut);
        }
    }
    return nullptr;
}

BillboardEffect* EffectManager::CreateBillboardFromFile(const char* path, const KQVector3& position,
                                                        KQInstanceObject* object, float scale, float delay,
                                                        float duration, float fadeIn, float fadeOut) {
    // Loading comes first because Create finds its template by name, here the base name of the
    // path. The other FromFile operations work the same way.
    if (!BillboardEffect::LoadTemplate(path)) return nullptr;
    return Keep(BillboardEffect::Create(EffectBaseName(path), position, object, scale, delay, duration, fadeIn,
                                        fadeOut));
}

DecalEffect* EffectManager::CreateDecalFromFile(const char* path, const KQVector3& position,
                                                const KQVector3& direction, Room* room, Actor* owner, float scale,
                                                float delay, float duration, float fadeIn, float fadeOut) {
    if (!DecalEffect::LoadTemplate(path)) return nullptr;
    return Keep(DecalEffect::Create(EffectBaseName(path), position, direction, room, owner, scale, delay, duration,
                                    fadeIn, fadeOut));
}

LightEffect* EffectManager::CreateLightFromFile(const char* path, const KQVector3& start, const KQVector3& end,
                                                KQInstanceObject* object, KQInstanceObject* object2, Room* room,
                                                Actor* owner, float scale, float delay, float duration, float fadeIn,
                                                float fadeOut) {
    if (!LightEffect::LoadTemplate(path)) return nullptr;
    return Keep(LightEffect::Create(EffectBaseName(path), start, end, object, object2, room, owner, scale, delay,
                                    duration, fadeIn, fadeOut));
}

ParticleEffect* EffectManager::CreateParticleFromFile(const char* path, const KQVector3& position,
                                                      const KQVector3& direction, KQInstanceObject* object,
                                                      float scale, float delay, float lifetime, float fadeIn,
                                                      float fadeOut) {
    if (!ParticleEffect::LoadTemplate(path)) return nullptr;
    // Create may still return null after a good load, for example for a zero direction; Keep
    // passes that on.
    return Keep(ParticleEffect::Create(EffectBaseName(path), position, direction, object, scale, delay, lifetime,
                                       fadeIn, fadeOut));
}

ProjectileEffect* EffectManager::CreateProjectileFromFile(const char* path, const KQVector3& source,
                                                          const KQVector3& target, KQInstanceObject* object,
                                                          KQInstanceObject* object2, float scale, float delay) {
    if (!ProjectileEffect::LoadTemplate(path)) return nullptr;
    return Keep(ProjectileEffect::Create(EffectBaseName(path), source, target, object, object2, scale, delay));
}

// ---- presets

ComboEffect* EffectManager::LoadSlot(const KQString& name) {
    // An empty name means that the slot is unused, so no file is looked for.
    if (!name.LengthGreaterThanZero()) return nullptr;
    return ComboEffect::LoadTemplate(name.CStr());
}

bool EffectManager::LoadPresets(const SpecialEffectsFile& file) {
    for (std::int32_t preset = 0; preset < kNumPresets; ++preset) {
        const KQString& name = PresetName(file, preset);
        // Skipping leaves the slot as it was, while a required preset that fails to load is set to
        // null below.
        if (preset >= kFirstOptionalPreset && !name.LengthGreaterThanZero()) continue;
        mPresets[preset] = LoadSlot(name);
    }
    for (std::int32_t impact = 0; impact < kNumImpactClasses; ++impact) {
        // Only a successful load is stored, so a failed one keeps what the slot held before.
        if (ComboEffect* combo = LoadSlot(file.GetBulletImpact(static_cast<std::uint32_t>(impact)))) {
            mPresets[kFirstImpactSlot + impact] = combo;
        }
    }
    for (std::int32_t type = 0; type < kNumExplosionTypes; ++type) {
        for (std::int32_t medium = 0; medium < kNumMedia; ++medium) {
            const KQString& name = file.GetExplosion(static_cast<SpecialEffectsFile::Medium>(medium),
                                                     static_cast<std::uint32_t>(type));
            if (ComboEffect* combo = LoadSlot(name)) mPresets[kFirstExplosionSlot + type * kNumMedia + medium] = combo;
        }
    }
    for (std::uint32_t i = 0; i < file.GetNumComboEffects(); ++i) {
        // Adds without checking for duplicates or clearing the list, so a second load without a
        // Reset in between lists the combinations again.
        if (ComboEffect* combo = LoadSlot(file.GetComboEffect(i))) mNamedCombos.Add(combo);
    }
    // Each trigger's remap preset: the file of its name with the extension "remap", in a
    // row of its own; one that does not load starts the default preset.
    for (ColorRemapEffect* trigger : ColorRemapEffect::Kind().GetTemplates()) {
        if (!KQVERIFY_TEXT(trigger, "colorRemapEffect")) continue;
        KQString path = trigger->GetName();
        path += ".remap";
        trigger->SetRemapType(RemapPresetTable::Get().AddRow(path.CStr()));
    }
    return true;
}

// ---- the frame

void EffectManager::UpdateWind() {
    KQWindForce& wind = KQParticleSystem::GetWindForce();
    if (mWindOverride) {
        // The values replace the drifting wind at once, with no blending or clamping.
        wind.SetStrength(mWindStrength);
        wind.SetDirection(mWindDirection);
        return;
    }
    // A random walk: each call moves the strength by up to 0.1 from its last value. The step is
    // per call and not per millisecond, so the wind changes faster at higher frame rates. After an
    // override ends, the walk goes on from the override's values, so a strength of 5 is cut to 1
    // in the next frame.
    float strength = wind.GetStrength() + Random(-0.1f, 0.1f);
    KQVector3 direction = wind.GetDirection();
    direction.x += Random(-0.1f, 0.1f);
    direction.y += Random(-0.1f, 0.1f);
    direction.z += Random(-0.1f, 0.1f);
    strength = Clamp(strength, -1.0f, 1.0f);
    direction.x = Clamp(direction.x, -1.0f, 1.0f);
    direction.y = Clamp(direction.y, -1.0f, 1.0f);
    // The wind stays level, so the z drawn above is discarded. The draw still advances the shared
    // random sequence, and removing it would shift later numbers.
    direction.z = 0.0f;
    wind.SetStrength(strength);
    wind.SetDirection(direction);
}

void EffectManager::UpdateGusts(float now) {
    ShaderGusts& gusts = Gusts();
    // Gusts exist only under a wind override with some strength. The timers are left alone, so
    // when the wind returns, a gust that has run out is replaced at once.
    if (!mWindOverride || mWindStrength == 0.0f) {
        for (std::int32_t i = 0; i < kNumGusts; ++i) {
            gusts.strength[i] = 0.0f;
            gusts.direction[i] = KQVector3(0.0f, 0.0f, 0.0f);
        }
        return;
    }
    for (std::int32_t i = 0; i < kNumGusts; ++i) {
        float t = now - mGustStart[i];
        // References, not copies: when a new gust is drawn below, the phase tests further down see
        // its times. Only t has to be computed again.
        const float& rise = mGustRise[i];
        const float& hold = mGustHold[i];
        const float& fall = mGustFall[i];
        // Starts the next gust when the pause has passed, or when the clock has gone back behind
        // the start, as after a restart of the time.
        if (t > rise + hold + fall + mGustPause[i] || t < 0.0f) {
            mGustStart[i] = now;
            mGustPreviousPeak[i] = mGustPeak[i];
            mGustPreviousDirection[i] = mGustDirection[i];
            const float r = 1000.0f * Random(0.0f, 2.0f);
            // A draw of r = 500 gives 2500 ms for both rise and fall. With 5 ms each of hold and
            // pause, the next gust begins after 5010 ms.
            mGustRise[i] = r > 0.0f ? r + 2000.0f : r - 2000.0f;
            mGustFall[i] = mGustRise[i];
            mGustHold[i] = 5.0f;
            mGustPause[i] = 5.0f;
            mGustPeak[i] = Random(2.0f * mWindStrength, 4.0f * mWindStrength);
            const float dx = Random(-1.0f, 1.0f);
            const float dy = Random(-1.0f, 1.0f);
            mGustDirection[i] = EffectUnit(KQVector3(dx, dy, 0.0f));
            // A level vector at right angles to the gust, half as long, used to sway it.
            mGustSide[i] = mGustDirection[i].Cross(KQVector3(0.0f, 0.0f, 1.0f)) * 0.5f;
            t = now - mGustStart[i];
        }
        const float peak = mGustPeak[i];
        const KQVector3& direction = mGustDirection[i];
        const KQVector3& side = mGustSide[i];
        float value = 0.0f;
        KQVector3 out = direction;
        if (t <= rise) {
            const float f = Clamp(rise != 0.0f ? t / rise : 1.0f, 0.0f, 1.0f);
            // With a peak of 1 this is a quarter sine from 0 to 1. At f = 1 it equals the value of
            // the hold, and the fall runs the same curve backwards, so the strength has no jump
            // between phases.
            value = std::sin(kHalfPi * f * peak);
            // The sway grows until f = 0.5 and shrinks again, so the direction starts and ends the
            // rise on the gust's own line. At its widest it is 0.5 * 0.5 = 0.25 to the side. The
            // fall sways to the opposite side.
            out = direction + side * (f < 0.5f ? f : 1.0f - f);
        } else if (t <= rise + hold) {
            value = std::sin(kHalfPi * peak);
        } else if (t <= rise + hold + fall) {
            const float g = Clamp(fall != 0.0f ? (t - rise - hold) / fall : 1.0f, 0.0f, 1.0f);
            value = std::sin(kHalfPi * (1.0f - g) * peak);
            out = direction - side * (g < 0.5f ? g : 1.0f - g);
        }
        // In the pause neither branch ran, so the strength is 0 and the direction is the plain
        // one.
        gusts.strength[i] = value;
        gusts.direction[i] = out;
    }
}

void EffectManager::ApplyTriggers(const IEffectViewers* viewers, float now) {
    const float start = gRemapExplosionFadeStart;
    const float end = gRemapExplosionFadeEnd;
    for (ColorRemapEffect* trigger = ColorRemapEffect::GetFirstLive(); trigger;
         trigger = ColorRemapEffect::GetNextLive(trigger)) {
        // Each trigger is judged once, in the first call that finds it started. Players who come
        // into range later are not affected.
        if (!trigger->IsStarted() || trigger->IsApplied()) continue;
        for (std::int32_t player = 0; viewers && player < kNumPlayers; ++player) {
            KQVector3 position;
            if (!viewers->GetViewerPosition(player, position)) continue;
            const float d = (trigger->GetPosition() - position).Length();
            // The distance is checked first, so the visibility query is made only for viewers in
            // range.
            if (!(d < end) || !viewers->CanSee(trigger->GetPosition())) continue;
            // With the defaults 10 and 30, a distance of 20 gives (20 - 30) / (10 - 30) = 0.5, and
            // 10 or less gives 1. Equal limits would divide by zero, so they give full weight
            // within the range.
            const float weight = start != end ? Clamp((d - end) / (start - end), 0.0f, 1.0f) : 1.0f;
            mRemapStates[player].Trigger(trigger->GetRemapType(), weight, now / 1000.0f);
        }
        // Set even when nobody was in range or no viewers were given, otherwise the trigger would
        // be judged again every frame.
        trigger->SetApplied(true);
    }
}

// Times are milliseconds, and AnimatedTextureEffect gets seconds. ApplyTriggers follows the update
// of the remap effects so that it works on their state of this frame. Only the given player's
// remap state advances; a player out of range advances none, while the effects still update.
void EffectManager::Update(float now, KQCamera* camera, std::int32_t player, const IEffectViewers* viewers) {
    UpdateWind();
    UpdateGusts(now);
    AnimatedTextureEffect::UpdateAll(now / 1000.0f);
    BillboardEffect::UpdateAll(now);
    ComboEffect::UpdateAll(now);
    DecalEffect::UpdateAll(now);
    ColorRemapEffect::UpdateAll(now);
    ApplyTriggers(viewers, now);
    LightEffect::UpdateAll(now);
    ParticleEffect::UpdateAll(now);
    ProjectileEffect::UpdateAll(now, camera);
    if (player >= 0 && player < kNumPlayers) mRemapStates[player].Update(now, RemapPresetTable::Get());
}

// Reads what the last Update prepared, so it belongs after it in a frame. Decals come last.
void EffectManager::Draw(KQCamera* camera) {
    if (!camera) return;
    ParticleEffect::DrawAll(camera);
    BillboardEffect::DrawAll(camera);
    ProjectileEffect::DrawAll(camera);
    DecalEffect::DrawAll(camera);
}

// ---- tagged nodes

void EffectManager::TagNode(KQNode* node) {
    if (!node) return;
    // A node may be listed only once, because UntagNode removes a single entry. A repeated tag is
    // reported and then ignored.
    const bool fresh = mTaggedNodes.Find(node) < 0;
    KQASSERT_TEXT(fresh, "mTaggedObjects.Find( object ) == kInvalidArrayIndex");
    if (fresh) mTaggedNodes.Add(node);
}

// A node must be untagged before it is destroyed, since FindTaggedNode reads through the stored
// pointers.
void EffectManager::UntagNode(KQNode* node) {
    const std::int32_t index = mTaggedNodes.Find(node);
    if (index < 0) return;
    const std::uint32_t last = mTaggedNodes.Size() - 1;
    // The last entry fills the gap, which avoids shifting the rest but does not keep the order.
    if (static_cast<std::uint32_t>(index) != last) mTaggedNodes[static_cast<std::uint32_t>(index)] = mTaggedNodes[last];
    mTaggedNodes.Resize(last);
}

KQNode* EffectManager::FindTaggedNode(std::int32_t effectNodeID) const {
    for (KQNode* node : mTaggedNodes) {
        // If two nodes share an ID, the first in the list is returned, and an UntagNode may change
        // which one that is.
        if (node && node->GetEffectNodeID() == effectNodeID) return node;
    }
    return nullptr;
}

// ---- remap requests

void EffectManager::SetBaseRemap(std::int32_t preset, std::int32_t player) {
    // A request for a player out of range is dropped, whereas the getters below fall back to
    // player 0.
    if (player >= 0 && player < kNumPlayers) mRemapStates[player].SetBase(preset);
}

void EffectManager::TriggerRemap(std::int32_t preset, std::int32_t player, float value) {
    // Takes the time from the game clock, as a request may come outside Update, where no frame
    // time is passed in.
    if (player >= 0 && player < kNumPlayers) mRemapStates[player].Trigger(preset, value, KQClockMgr::GameTime());
}

EffectRemapParameters EffectManager::GetRemapParameters(std::int32_t player) const {
    if (player < 0 || player >= kNumPlayers) player = 0;
    // The fallback to player 0 means that a caller always gets usable parameters.
    return mRemapStates[player].GetParameters(RemapPresetTable::Get());
}

const EffectRemapState& EffectManager::GetRemapState(std::int32_t player) const {
    return mRemapStates[player < 0 || player >= kNumPlayers ? 0 : player];
}

void EffectManager::LoadBaseRemap(std::int32_t slot, const KQString& fileName) {
    // The three base slots are the rows that CutToBase keeps, so a base remap loaded here outlasts
    // a Reset.
    if (slot < 0 || slot >= 3) return;
    mBaseRemaps[slot] = fileName;
    RemapPresetTable::Get().LoadBaseRow(slot, fileName.CStr());
}

void EffectManager::ReloadRemapPresets() { RemapPresetTable::Get().ReloadAll(); }

// Stores the name only; Reset empties it again.
void EffectManager::SetRemapBitmap(const KQString& fileName) { mRemapBitmap = fileName; }
