// EffectTracks: the parts the effect kinds' definitions share: keyed float and colour tracks
// (up to four keys over a period), the animated surface list, the four blend modes, and the
// readers of a definition's numbers, counts and indices. Numbers from a file are finite, and
// counts and indices bounded: a value outside its range is ignored with one line on channel 0
// that names the kind. A period of 0 or below counts as the effect's lifetime; a frame index
// is always below the surface count.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "render/IKQSurface.h"
#include "render/KQColor.h"
#include "render/KQComPtr.h"
#include "render/KQImmediateDraw.h"
#include "render/KQRenderStateRecords.h"
#include "render/KQTextureStage.h"
#include "scene/effect/EffectsBase.h"

class KQXMLTag;

namespace EffectRead {
// A definition's numbers, read from an element's text (the element's name is the field) or
// an attribute ("<element> <attribute>"). A float that is not finite and an integer text that
// holds no number are refused: the value keeps what it held, and one line on channel 0 names
// the kind and the file being read (KQReadingFile, made around each definition's read) and
// the field. False when refused or, for an attribute, when the element has none.
bool Float(const KQXMLTag& element, float& out);
bool Int32(const KQXMLTag& element, std::int32_t& out);
// An integer flag: true when the number is not 0.
bool IntFlag(const KQXMLTag& element, bool& out);
bool FloatAttribute(const KQXMLTag& element, const char* name, float& out);
// "r;g;b;" in the list form; refused when a component is not finite.
bool VectorAttribute(const KQXMLTag& element, const char* name, KQVector3& out);
bool Vector(const KQXMLTag& element, KQVector3& out);
// "TRUE" exactly.
bool Flag(const KQString& text);
// A count from 0 to limit; false (out unchanged, with a line naming the kind and the
// element) outside or when the text is no number.
bool Count(const KQString& text, std::uint32_t limit, const char* kind, const char* element, std::uint32_t& out);
// An index below count; false (with a line) when it is not.
bool Index(const KQString& text, std::uint32_t count, const char* kind, const char* element, std::uint32_t& out);
}  // namespace EffectRead

// The name and the times every effect kind keeps of its run (effect-clock milliseconds):
// when it was first updated and how long ago, its delay, lifetime and fade fractions, and
// the scale it was started with.
class EffectRun {
public:
    const KQString& GetName() const { return mName; }
    void SetName(const KQString& name) { mName = name; }
    float GetLifetime() const { return mLifetime; }
    float GetElapsed() const { return mElapsed; }
    float GetDelay() const { return mDelay; }
    float GetFadeIn() const { return mFadeIn; }
    float GetFadeOut() const { return mFadeOut; }

protected:
    KQString mName;
    float mStartTime = -1.0f;  // -1 until the first update
    float mElapsed = -1.0f;
    float mDelay = 0.0f;
    float mScale = 1.0f;
    float mLifetime = 0.0f;
    float mFadeIn = 0.0f;
    float mFadeOut = 1.0f;
};

// The time a track runs over: its own period, or the lifetime for a period of 0 or below.
inline float EffectPeriod(float period, float lifetime) { return period > 0.0f ? period : lifetime; }

// Up to four float keys over a period.
struct EffectFloatTrack {
    float period = 1000.0f;
    std::uint32_t count = 1;
    float values[EffectsBase::kMaxKeys] = {1.0f, 1.0f, 1.0f, 1.0f};
    float times[EffectsBase::kMaxKeys] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::int32_t cycle = 1;

    explicit EffectFloatTrack(float defaultValue = 1.0f, float defaultPeriod = 1000.0f) : period(defaultPeriod) {
        for (float& v : values) v = defaultValue;
    }
    // The keyed value at run time t; the period given (0 or below: the lifetime).
    float At(float t, float lifetime) const {
        if (count <= 1) return values[0];  // one key holds throughout
        return EffectsBase::ComputeKeyedValue(t, count, values, times, EffectPeriod(period, lifetime));
    }
    // The count, the period and the keys in use.
    void CopyFrom(const EffectFloatTrack& other);
    // A key element: its content the index, valueAttribute and "KeyValue" its values.
    void ReadKey(const KQXMLTag& tag, const char* valueAttribute, const char* kind);
};

// Up to four colour keys over a period (alpha 1 as read).
struct EffectColorTrack {
    float period = 1000.0f;
    std::uint32_t count = 1;
    KQColor values[EffectsBase::kMaxKeys] = {KQColor(1.0f, 1.0f, 1.0f, 1.0f), KQColor(1.0f, 1.0f, 1.0f, 1.0f),
                                             KQColor(1.0f, 1.0f, 1.0f, 1.0f), KQColor(1.0f, 1.0f, 1.0f, 1.0f)};
    float times[EffectsBase::kMaxKeys] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::int32_t cycle = 1;

    explicit EffectColorTrack(float defaultPeriod = 1000.0f) : period(defaultPeriod) {}
    KQColor At(float t, float lifetime) const {
        if (count <= 1) return values[0];  // one key holds throughout
        return EffectsBase::ComputeKeyedColor(t, count, values, times, EffectPeriod(period, lifetime));
    }
    void CopyFrom(const EffectColorTrack& other);
    // A "Color" element: "ColorValue" red;green;blue, "KeyValue".
    void ReadKey(const KQXMLTag& tag, const char* kind);
};

// The surfaces an effect's texture steps through over a period.
struct EffectSurfaces {
    // Frames a definition may list.
    static constexpr std::uint32_t kMaxSurfaces = 32;

    float period = 1000.0f;
    std::uint32_t count = 0;
    KQArray<KQComPtr<IKQSurface>> surfaces{4};
    std::int32_t cycle = 1;

    // The frame shown at run time t: below count (0 without surfaces or a usable period).
    std::uint32_t Frame(float t, float lifetime) const;
    // The surface of that frame; the renderer's default surface without surfaces.
    const KQComPtr<IKQSurface>& SurfaceAt(float t, float lifetime) const;
    // Binds the surface of the frame at run time t to the stage, when it is another.
    void ShowAt(float t, float lifetime, KQTextureStage& stage) const;
    void CopyFrom(const EffectSurfaces& other);
    void Clear();
    // "NumSurfaces": a new count drops the surfaces read before it.
    void ReadCount(const KQString& text, const char* kind);
    // "Surface": the index as the content, "Texture" the texture name (memory block Effects).
    void ReadSurface(const KQXMLTag& tag, const char* kind);
};

// The memory block the effects' textures are loaded for.
inline constexpr std::uint32_t kEffectsMemoryBlock = 6;

// Blend modes 0 alpha (source alpha, inverse source alpha), 1 additive (one, one), 2
// multiplicative (destination colour, zero), 3 additive by alpha (source alpha, one).
// Another mode leaves the record; a record that is none of them reads as mode 0.
void EffectSetBlendMode(KQBlendState& state, std::int32_t mode);
std::int32_t EffectGetBlendMode(const KQBlendState& state);
// The records every drawn effect starts with: alpha blending, no alpha test, depth tested
// and not written.
KQBlendState EffectDefaultBlendState();
KQAlphaTestState EffectDefaultAlphaTestState();
KQDepthState EffectDefaultDepthState();

class IKQAttachedEffect;
class KQInstanceObject;
// A carrier going away: when object is the carrier, the carried point becomes its world
// position (the carrier's world transform of the local point), the effect leaves the
// carrier's list and the carrier is cleared. True when it was the carrier.
bool EffectDropCarrier(KQInstanceObject* object, KQInstanceObject*& carrier, const KQVector3& local,
                       KQVector3& world, IKQAttachedEffect& effect);

// The unit vector along v; zero for a vector too short to have a direction. Inline: the
// tracers take three a frame each.
inline KQVector3 EffectUnit(const KQVector3& v) {
    const float lengthSquared = v.LengthSquared();
    if (!(lengthSquared > 1e-12f) || !std::isfinite(lengthSquared)) return KQVector3(0.0f, 0.0f, 0.0f);
    return v * (1.0f / std::sqrt(lengthSquared));
}

class KQCamera;
class KQMatrix;
class KQTransform;
// The draw set-up of a drawn effect: its three records, its stage on sampler 0, the
// effects' vertex program and the pixel program for the stage's surface, and the object
// transform (world matrix and transform) for the camera.
void EffectBeginDraw(const KQBlendState& blend, const KQAlphaTestState& alphaTest, const KQDepthState& depth,
                     const KQTextureStage& stage, const KQMatrix& world, const KQTransform& transform,
                     KQCamera& camera);

// One draw pass of a kind whose effects send world-space vertices: effects in a row with the
// same records and surface share one set-up and one triangle list (a list that would
// overflow is ended and another begun). Begin and end failures are reported and the pass
// goes on.
class EffectDrawRun {
public:
    explicit EffectDrawRun(KQCamera& camera) : mCamera(camera) {}
    ~EffectDrawRun() { Finish(); }
    EffectDrawRun(const EffectDrawRun&) = delete;
    EffectDrawRun& operator=(const EffectDrawRun&) = delete;

    // Makes ready for `vertices` more vertices drawn with these records and stage. Inline
    // for the effect that joins the open list, as most in a pass do.
    void Prepare(const KQBlendState& blend, const KQAlphaTestState& alphaTest, const KQDepthState& depth,
                 const KQTextureStage& stage, std::uint32_t vertices) {
        if (mOpen && vertices <= KQImmediateDraw::kMaxVertices - mCount && stage.GetSurface().Get() == mSurface &&
            SameRecords(blend, alphaTest, depth)) {
            mCount += vertices;
            return;
        }
        Open(blend, alphaTest, depth, stage, vertices);
    }
    // Ends the open list.
    void Finish();

private:
    bool SameRecords(const KQBlendState& blend, const KQAlphaTestState& alphaTest, const KQDepthState& depth) const {
        return blend.mode == mBlend.mode && blend.source == mBlend.source && blend.destination == mBlend.destination &&
               alphaTest.mode == mAlphaTest.mode && alphaTest.comparison == mAlphaTest.comparison &&
               alphaTest.reference == mAlphaTest.reference && depth.enable == mDepth.enable &&
               depth.comparison == mDepth.comparison && depth.write == mDepth.write;
    }
    // A new list: the records set up first when they are others, else the full list ended.
    void Open(const KQBlendState& blend, const KQAlphaTestState& alphaTest, const KQDepthState& depth,
              const KQTextureStage& stage, std::uint32_t vertices);

    KQCamera& mCamera;
    bool mOpen = false;
    std::uint32_t mCount = 0;
    KQBlendState mBlend;
    KQAlphaTestState mAlphaTest;
    KQDepthState mDepth;
    const IKQSurface* mSurface = nullptr;
};
