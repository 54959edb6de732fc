// The lightning of the sky: sources from the sky model, strikes, the per-frame fade of the
// flashes, their billboards and the lights and extra ambient colour they give the rooms.
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/debug/KQAssert.h"
#include "core/math/KQQuat.h"
#include "core/math/KQRandom.h"
#include "render/KQRenderer.h"
#include "scene/env/SceneEnvFile.h"
#include "scene/node/KQModelNode.h"
#include "scene/portal/Room.h"
#include "scene/portal/Scene.h"
#include "scene/sky/KQSky.h"
#include "scene/sky/KQSkyBillboard.h"

namespace {

constexpr float kTwoPi = 6.28318531f;
constexpr float kDegreesToRadians = 0.01745329f;
// Flag, spread, scale, weight, red, green and blue, in that order.
constexpr std::uint32_t kLightningTokens = 7;
constexpr float kLightDistance = 1000.0f;
constexpr float kLightAttenuationStart = 4000.0f;
constexpr float kLightAttenuationEnd = 5000.0f;

KQColor Scaled(const KQColor& color, float k) { return KQColor(color.r * k, color.g * k, color.b * k, color.a * k); }

// The gap between the flashes of one strike: half to all of a short flash.
float NextFlashDelay() {
    // The short profile lasts 0.25 + 0 + 0.5 = 0.75 seconds, so the gap falls between 0.375 and
    // 0.75 seconds.
    const float total = kLightningFlashProfiles[0].Total();
    return gEffectsRandom.FloatRange(0.5f * total, total, __FILE__, __LINE__);
}

// The shortest-arc turn from one unit vector to another (half a turn about x for
// opposite ones).
KQQuat Arc(const KQVector3& from, const KQVector3& to) {
    KQQuat q;
    // Opposite vectors have a zero cross product and so give no axis to turn about; a fixed axis
    // stands in for it.
    if (from.Dot(to) < -1.0f + 1e-6f) return KQQuat(KQVector3(1.0f, 0.0f, 0.0f), 3.14159265f);
    q.FromTwoVectors(from, to);
    return q;
}

}  // namespace

// Visits the rooms only while this sky is the scene's current one; for any other sky, or with no
// scene, the visitor is not called at all. Empty room slots are skipped.
template <typename Visit>
void KQSky::ForEachLightningRoom(Visit visit) {
    Scene* scene = Scene::Get();
    if (!scene || scene->GetSky() != this) return;
    const std::uint32_t count = scene->GetRoomCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        if (Room* room = scene->GetRoom(i)) visit(*room);
    }
}

// Reads the bracketed tokens by position and ignores the text between them. The token order
// differs from the parameter order: "lightning[1][30][8][1][255][128][0]" gives flag true, spread
// 0.5236 radians, scale 8, weight 1 and colour (1, 0.502, 0). The outputs are written as the
// tokens are met, so after a false return some may already be changed and the caller has to
// discard them.
bool KQSky::ParseLightningName(const KQString& name, bool& flag, float& weight, float& spread, float& scale,
                               KQColor& color) {
    const std::string text = name.CStr() ? name.CStr() : "";
    std::uint32_t tokens = 0;
    std::size_t at = 0;
    while (true) {
        const std::size_t open = text.find('[', at);
        if (open == std::string::npos) break;
        // An opening bracket without a closing one ends the scan, which leaves the count short
        // unless all seven tokens came before it.
        const std::size_t close = text.find(']', open + 1);
        if (close == std::string::npos) break;
        const std::string token = text.substr(open + 1, close - open - 1);
        at = close;
        const char* value = token.c_str();
        switch (tokens) {
            case 0: flag = std::atoi(value) == 1; break;
            case 1: spread = static_cast<float>(std::atof(value)) * kDegreesToRadians; break;
            case 2: scale = static_cast<float>(std::atof(value)); break;
            case 3: weight = static_cast<float>(std::atof(value)); break;
            case 4: color.r = static_cast<float>(std::atoi(value)) / 255.0f; break;
            case 5: color.g = static_cast<float>(std::atoi(value)) / 255.0f; break;
            case 6: color.b = static_cast<float>(std::atoi(value)) / 255.0f; break;
            // An eighth token asserts and still raises the count, so a name with too many tokens
            // fails just like one with too few.
            default: KQASSERT(false); break;
        }
        ++tokens;
    }
    return tokens == kLightningTokens;
}

KQModelNode* KQSky::MakeBillboard(float halfWidth, float halfHeight, std::int32_t axis, const char* textureName,
                                  const KQColor& color) {
    // The node owns the model from here on, so deleting the returned node frees both.
    KQModelNode* node = new KQSkyBillboardNode(new KQSkyBillboard(halfWidth, halfHeight, axis, textureName, color));
    node->SetMemoryBlock(static_cast<std::int32_t>(KQSkyBillboard::kMemoryBlock));
    node->Update();
    return node;
}

// Needs mEnvironment and mRootNode in place. Each flash record is overwritten without freeing the
// billboard it held, so ReleaseLightning has to run before a second setup.
void KQSky::SetupLightning() {
    mDefaultLightningSource = KQLightningSource();
    mDefaultLightningSource.color = mEnvironment->GetLightningColor();
    mLightningSources.Clear();
    IKQModel* model = mSkyBoxNode ? mSkyBoxNode->GetModel() : nullptr;
    const std::uint16_t points = model ? model->GetNumberOfHelperPoints() : 0;
    for (std::uint16_t i = 0; i < points; ++i) {
        // Sources are added in helper point order but only for matching names, so the index
        // TriggerLightning takes counts lightning points, not all helper points.
        const KQHelperPoint* point = model->GetHelperPoint(i);
        if (!point || !point->name.StartsWith("lightning")) continue;
        KQLightningSource source;
        source.color.a = 1.0f;
        if (!ParseLightningName(point->name, source.flag, source.weight, source.spread, source.scale,
                                source.color)) {
            // Replaces the whole record, which also drops values from a half-read name. The
            // position is set afterwards and is kept either way.
            source = mDefaultLightningSource;
        }
        source.position = point->position;
        mLightningSources.Add(source);
    }

    // Without the flash array the sky still works: AdvanceLightning returns at once and StartFlash
    // finds no free slot.
    if (!mLightningFlashes.SetSize(kLightningFlashCount)) return;
    for (KQLightningFlash& flash : mLightningFlashes) {
        flash = KQLightningFlash();
        flash.billboard = MakeBillboard(4.0f, 4.0f, 0, "lightning_flash.kqb", KQColor(1.0f, 1.0f, 1.0f, 1.0f));
        mRootNode->AddChild(flash.billboard);
        flash.light.SetType(1);
        flash.light.SetColor(mEnvironment->GetLightningColor());
    }
}

void KQSky::ReleaseLightning() {
    for (KQLightningFlash& flash : mLightningFlashes) {
        if (flash.lightAdded) {
            // Rooms are given the address of the light inside the flash record, so the light has
            // to leave them before the array is cleared below.
            ForEachLightningRoom([&flash](Room& room) { room.RemoveDynamicLight(&flash.light); });
            flash.lightAdded = false;
        }
        if (flash.billboard) {
            // The billboard is a child of the root node, so it is unhooked before it is deleted;
            // otherwise the root would keep a pointer to freed memory.
            if (mRootNode) mRootNode->RemoveChild(flash.billboard);
            delete flash.billboard;
            flash.billboard = nullptr;
        }
    }
    mLightningFlashes.Clear();
    mLightningSources.Clear();
}

// Takes the first idle flash and places it; returns false with started null when all are busy. The
// strike must not have zero length, because it is divided by its length below. The returned
// pointer leads into mLightningFlashes and holds only as long as that array is not resized.
bool KQSky::StartFlash(const KQLightningSource& source, const KQVector3& strike, float delay, std::int32_t profile,
                       KQLightningFlash*& started) {
    started = nullptr;
    for (KQLightningFlash& flash : mLightningFlashes) {
        if (flash.active) continue;
        flash.active = true;
        flash.phase = kLightningPhase_FadeIn;
        flash.profile = profile;
        // A delayed flash takes its slot now but starts in the future; AdvanceLightning keeps it
        // dark until the clock reaches this time.
        flash.startTime = mLightningClock + delay;
        flash.intensity = 0.0f;
        flash.baseColor = source.color;
        flash.lightAdded = false;

        // Somewhere within the source's spread around the strike, as far out as it.
        const float length = std::sqrt(strike.LengthSquared());
        const float a = gEffectsRandom.UnitFloat(__FILE__, __LINE__) * kTwoPi;
        const float rho = gEffectsRandom.UnitFloat(__FILE__, __LINE__) * source.spread;
        // A random vector in a cone around +z. rho is the tangent of the tilt, so the default
        // spread of 0.2618 tilts it by at most about 14.7 degrees. Drawing rho evenly makes
        // directions near the centre more likely than those at the rim.
        KQVector3 v(rho * std::cos(a), rho * std::sin(a), 1.0f);
        v.Normalize();
        // Turns the cone from +z onto the strike direction, then restores the strike's length, so
        // the scatter changes the direction but not the distance.
        const KQVector3 offset = Arc(KQVector3(0.0f, 0.0f, 1.0f), strike * (1.0f / length)).Rotate(v) * length;
        if (flash.billboard) {
            KQTransform& placement = flash.billboard->GetLocalTransform();
            placement.SetRotation(FacingRotation(offset, true));
            placement.SetTranslation(offset);
            placement.SetScale(source.scale);
            flash.billboard->UpdateAndPropagate();
        }
        started = &flash;
        return true;
    }
    return false;
}

// Kind 0 starts up to three short flashes, kind 1 a short one and then a long one; other kinds do
// nothing. A source index past the end picks the default source.
void KQSky::TriggerLightning(std::int32_t kind, std::uint32_t sourceIndex, const KQVector3& direction) {
    if (kind != 0 && kind != 1) return;
    // The direction comes with a message: a zero or broken one has no strike position.
    if (!direction.IsValid() || !(direction.LengthSquared() > 1e-12f) || !mSkyBoxNode) return;
    const KQLightningSource& source =
        sourceIndex < mLightningSources.Size() ? mLightningSources[sourceIndex] : mDefaultLightningSource;
    // A unit direction puts the strike at the radius of the sky box's bounding sphere; a longer or
    // shorter one scales that distance.
    const KQVector3 strike = direction * mSkyBoxNode->GetBoundingSphere().GetRadius();
    // A sky box with zero radius gives a zero strike even for a good direction, and StartFlash
    // could not normalise it.
    if (!(strike.LengthSquared() > 1e-12f)) return;

    float delay = 0.0f;
    if (kind == 0) {
        // The fixed z of -1 keeps this vector from being zero and always tilts it towards -z: a
        // strike direction of (1, 0, 0) gives about (-0.707, 0, -0.707), with the light placed at
        // (707, 0, 707).
        KQVector3 lightDirection(-direction.x, -direction.y, -1.0f);
        lightDirection.Normalize();
        for (std::uint32_t n = 0; n < kLightningStrikeFlashes; ++n) {
            KQLightningFlash* flash = nullptr;
            if (!StartFlash(source, strike, delay, 0, flash)) break;
            // Added after the start, so the first flash begins at once. With gaps of 0.5 and 0.6
            // seconds the three start at 0, 0.5 and 1.1.
            delay += NextFlashDelay();
            flash->light.SetType(2);
            flash->light.SetDirection(lightDirection);
            flash->light.SetPosition(-lightDirection * kLightDistance);
            flash->light.SetAttenuationEnd(kLightAttenuationEnd);
            flash->light.SetAttenuationStart(kLightAttenuationStart);
        }
        return;
    }
    // The loop counter is also the profile index: 0 is the short flash, 1 the one with a hold and
    // a longer fade.
    for (std::int32_t profile = 0; profile < 2; ++profile) {
        KQLightningFlash* flash = nullptr;
        if (!StartFlash(source, strike, delay, profile, flash)) break;
        delay += NextFlashDelay();
        flash->light.SetType(2);
        flash->light.SetPosition(direction * kLightDistance);
        flash->light.SetDirection(-direction);
        flash->light.SetAttenuationEnd(kLightAttenuationEnd);
        flash->light.SetAttenuationStart(kLightAttenuationStart);
    }
}

void KQSky::Update(float frameSeconds) {
    if (KQRenderer::Get()) {
        Update(frameSeconds, KQRenderer::Get()->GetFrameCount());
    } else {
        // Without a renderer there is no frame number to compare, so each call moves the flashes
        // on.
        AdvanceLightning(frameSeconds);
    }
}

void KQSky::Update(float frameSeconds, std::uint32_t frame) {
    // Each player view updates the sky before drawing it; the flashes move once a frame.
    if (mLightningFrameSeen && frame == mLightningFrame) return;
    // The flag lets the first call through even if its frame number equals the starting value of
    // mLightningFrame.
    mLightningFrameSeen = true;
    mLightningFrame = frame;
    AdvanceLightning(frameSeconds);
}

// Moves the clock, steps each active flash through its phases, passes the result to its billboard
// and light, and gives the rooms the summed colour as extra ambient. Within one flash the order
// matters: intensity first, then adding or removing the light, then the sum, which counts only
// lights still in the rooms.
void KQSky::AdvanceLightning(float frameSeconds) {
    if (mLightningFlashes.Size() == 0) return;
    mLightningClock += frameSeconds;
    KQColor sum(0.0f, 0.0f, 0.0f, 1.0f);
    for (KQLightningFlash& flash : mLightningFlashes) {
        if (!flash.active) continue;
        const KQLightningProfile& profile = kLightningFlashProfiles[flash.profile == 1 ? 1 : 0];
        const float e = mLightningClock - flash.startTime;
        switch (flash.phase) {
            case kLightningPhase_FadeIn:
                // The time is negative while a delayed flash waits for its start.
                if (e < 0.0f) {
                    flash.intensity = 0.0f;
                } else if (e <= profile.fadeIn) {
                    flash.intensity = e / profile.fadeIn;
                } else {
                    flash.phase = kLightningPhase_Hold;
                    // Each phase counts from the update that entered it, so time overshot in the
                    // previous phase is not carried over. Even with a hold of 0 a flash stays at
                    // full intensity for two updates: this one and the one that switches to the
                    // fade-out.
                    flash.startTime = mLightningClock;
                    flash.intensity = 1.0f;
                }
                break;
            case kLightningPhase_Hold:
                if (e >= profile.hold) {
                    flash.phase = kLightningPhase_FadeOut;
                    flash.startTime = mLightningClock;
                }
                break;
            case kLightningPhase_FadeOut:
                if (e <= profile.fadeOut) {
                    // With a fade-out of 0.5 seconds, 0.1 seconds in gives 1 - 0.2 = 0.8.
                    flash.intensity = 1.0f - e / profile.fadeOut;
                } else {
                    flash.intensity = 0.0f;
                    // The rest of the loop body still runs for this flash, so its billboard turns
                    // black and its light leaves the rooms in the same update.
                    flash.active = false;
                }
                break;
            default: KQASSERT(false); break;
        }

        const KQColor shade = Scaled(flash.baseColor, flash.intensity);
        if (flash.billboard) {
            if (auto* billboard = dynamic_cast<KQSkyBillboard*>(flash.billboard->GetKQModel()))
                billboard->SetColor(shade);
        }
        flash.light.SetColor(shade);
        flash.light.SetIntensity(flash.intensity);
        // The light joins the rooms at the first non-zero intensity, so a flash still waiting for
        // its start costs them no light.
        if (!flash.lightAdded && flash.intensity != 0.0f) {
            ForEachLightningRoom([&flash](Room& room) { room.AddDynamicLight(&flash.light, true); });
            flash.lightAdded = true;
        }
        if (!flash.active && flash.lightAdded) {
            ForEachLightningRoom([&flash](Room& room) { room.RemoveDynamicLight(&flash.light); });
            flash.lightAdded = false;
        }
        if (flash.lightAdded) {
            sum.r += shade.r;
            sum.g += shade.g;
            sum.b += shade.b;
            sum.a += shade.a;
        }
    }

    const float r = std::fabs(sum.r), g = std::fabs(sum.g), b = std::fabs(sum.b);
    if (r > 1.0f || g > 1.0f || b > 1.0f) {
        // Dividing by the largest channel brings the sum back to 1 and keeps the hue: (1.5, 1.2,
        // 0.6) becomes (1, 0.8, 0.4).
        const float largest = (r >= g && r >= b) ? r : (g >= b ? g : b);
        sum.r /= largest;
        sum.g /= largest;
        sum.b /= largest;
        sum.a = 1.0f;
    }
    // Also runs when no flash is active; the black sum then clears the ambient left by the last
    // flash.
    ForEachLightningRoom([&sum](Room& room) { room.SetExtraAmbient(sum); });
}

void KQSky::DrawLightning(KQCamera* camera) {
    for (KQLightningFlash& flash : mLightningFlashes) {
        // A flash waiting for its start is active too and is drawn, in the black that
        // AdvanceLightning gave it.
        if (flash.active && flash.billboard) flash.billboard->Draw(camera);
    }
}
