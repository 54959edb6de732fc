/*
 * Reads the numbers, keys and surfaces of effect definitions, picks the surface to show at a given
 * time, and sets up the drawing. The readers write to their target only after a value passes its
 * checks, so a refused one leaves the default or earlier setting in place. A definition's surface
 * count has to be read before its surfaces, since it sizes the list they go into. When drawing,
 * EffectDrawRun calls EffectBeginDraw only when the records or surface change or no list is open,
 * and otherwise just starts a new triangle list.
 */
#include "effects/kinds/EffectTracks.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/debug/KQDebugger.h"
#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLTag.h"
#include "data/KQDataFields.h"
#include "data/KQDataValues.h"
#include "render/KQDeviceCheck.h"
#include "render/KQImmediateDraw.h"
#include "render/KQRenderer.h"
#include "render/KQTextureStage.h"
#include "render/shader/KQCoreShader.h"
#include "render/shader/KQShaderConstants.h"
#include "render/shader/KQShaderDevice.h"
#include "core/math/KQMatrix.h"
#include "core/math/KQTransform.h"
#include "scene/camera/KQCamera.h"
#include "scene/objects/KQInstanceObject.h"
#include "scene/model/KQShaderJoin.h"

namespace EffectRead {

namespace {

// "<element> <attribute>", the field an attribute's refusal names.
std::string AttributeField(const KQXMLTag& element, const char* name) {
    std::string field = element.GetName().CStr();
    field += ' ';
    field += name;
    return field;
}

}  // namespace

bool Float(const KQXMLTag& element, float& out) {
    return KQReadingFile::ReadFinite(element.GetContent(), out, element.GetName().CStr());
}

bool Int32(const KQXMLTag& element, std::int32_t& out) {
    return KQReadingFile::ReadInt(element.GetContent(), out, element.GetName().CStr());
}

// The number goes into a local first, so a refused text leaves the flag as it was. Any number but
// 0 sets it, -1 included.
bool IntFlag(const KQXMLTag& element, bool& out) {
    std::int32_t value = 0;
    if (!Int32(element, value)) return false;
    out = value != 0;
    return true;
}

bool FloatAttribute(const KQXMLTag& element, const char* name, float& out) {
    KQString value;
    if (!element.GetAttributeValue(name, value)) return false;
    return KQReadingFile::ReadFinite(value, out, AttributeField(element, name).c_str());
}

bool VectorAttribute(const KQXMLTag& element, const char* name, KQVector3& out) {
    KQString value;
    if (!element.GetAttributeValue(name, value)) return false;
    return KQReadingFile::ReadFiniteVector(value, out, AttributeField(element, name).c_str());
}

bool Vector(const KQXMLTag& element, KQVector3& out) {
    return KQReadingFile::ReadFiniteVector(element.GetContent(), out, element.GetName().CStr());
}

bool Flag(const KQString& text) { return text == "TRUE"; }

bool Count(const KQString& text, std::uint32_t limit, const char* kind, const char* element, std::uint32_t& out) {
    std::int32_t value = 0;
    if (!KQReadingFile::ReadInt(text, value, element)) return false;
    // The limit itself is allowed: with a limit of 32, 32 passes and 33 is refused. The sign is
    // tested before the cast, which would turn -1 into a huge count.
    if (value < 0 || static_cast<std::uint32_t>(value) > limit) {
        KQChannelLine(0, kind, ": ", element, " ", text.CStr(), " is outside 0 to ", limit, "; ignored");
        return false;
    }
    out = static_cast<std::uint32_t>(value);
    return true;
}

// Unlike Count, the bound itself is refused: a count of 4 takes 0 to 3, and a count of 0 refuses
// every index.
bool Index(const KQString& text, std::uint32_t count, const char* kind, const char* element, std::uint32_t& out) {
    std::int32_t value = 0;
    if (!KQReadingFile::ReadInt(text, value, element)) return false;
    if (value < 0 || static_cast<std::uint32_t>(value) >= count) {
        KQChannelLine(0, kind, ": ", element, " index ", text.CStr(), " is not below ", count, "; ignored");
        return false;
    }
    out = static_cast<std::uint32_t>(value);
    return true;
}

}  // namespace EffectRead

namespace {

// The period, the count and the keys in use of a float or colour track.
template <typename Track>
void CopyTrack(Track& to, const Track& from) {
    to.period = from.period;
    // The count is a public field, so it is clamped here before it bounds the loop over the fixed
    // arrays. Keys past it keep what the target held.
    to.count = from.count < EffectsBase::kMaxKeys ? from.count : EffectsBase::kMaxKeys;
    for (std::uint32_t i = 0; i < to.count; ++i) {
        to.values[i] = from.values[i];
        to.times[i] = from.times[i];
    }
}

}  // namespace

void EffectFloatTrack::CopyFrom(const EffectFloatTrack& other) { CopyTrack(*this, other); }

// The index is checked against the array size and not against the track's count, so keys may come
// before the count is set; reading a key doesn't change the count. The two attributes are
// independent: a missing or refused one leaves its own slot alone and the other is still stored.
void EffectFloatTrack::ReadKey(const KQXMLTag& tag, const char* valueAttribute, const char* kind) {
    std::uint32_t index = 0;
    if (!EffectRead::Index(tag.GetContent(), EffectsBase::kMaxKeys, kind, tag.GetName().CStr(), index)) return;
    EffectRead::FloatAttribute(tag, valueAttribute, values[index]);
    EffectRead::FloatAttribute(tag, "KeyValue", times[index]);
}

void EffectColorTrack::CopyFrom(const EffectColorTrack& other) { CopyTrack(*this, other); }

void EffectColorTrack::ReadKey(const KQXMLTag& tag, const char* kind) {
    std::uint32_t index = 0;
    if (!EffectRead::Index(tag.GetContent(), EffectsBase::kMaxKeys, kind, tag.GetName().CStr(), index)) return;
    KQVector3 rgb;
    if (EffectRead::VectorAttribute(tag, "ColorValue", rgb)) values[index] = KQColor(rgb.x, rgb.y, rgb.z, 1.0f);
    EffectRead::FloatAttribute(tag, "KeyValue", times[index]);
}

// Time wraps around the period. With 4 surfaces, a period of 1000 and t = 2600, the remainder is
// 600, the position 2.4 and the frame 2. A negative remainder gives frame 0, and the negated
// comparisons catch NaN as well. The last line keeps the index below count, which SurfaceAt relies
// on when it indexes the list.
std::uint32_t EffectSurfaces::Frame(float t, float lifetime) const {
    const float p = EffectPeriod(period, lifetime);
    if (count == 0 || !(p > 0.0f) || !std::isfinite(p) || !std::isfinite(t)) return 0;
    const float into = t >= 0.0f && t < p ? t : std::fmod(t, p);
    const float position = static_cast<float>(count) * (into / p);
    if (!(position >= 0.0f)) return 0;
    const std::uint32_t frame = static_cast<std::uint32_t>(position);
    return frame < count ? frame : count - 1;
}

// A frame whose slot was never filled falls back to the default surface too. The result is a
// reference, so the case without a renderer needs a static empty pointer to refer to. A reference
// into the list holds only until the list is cleared or resized.
const KQComPtr<IKQSurface>& EffectSurfaces::SurfaceAt(float t, float lifetime) const {
    if (count != 0 && surfaces.Size() >= count) {
        const KQComPtr<IKQSurface>& surface = surfaces[Frame(t, lifetime)];
        if (surface.Get()) return surface;
    }
    static const KQComPtr<IKQSurface> kNone;
    KQRenderer* renderer = KQRenderer::Get();
    return renderer ? renderer->GetDefaultSurface() : kNone;
}

void EffectSurfaces::ShowAt(float t, float lifetime, KQTextureStage& stage) const {
    const KQComPtr<IKQSurface>& surface = SurfaceAt(t, lifetime);
    if (stage.GetSurface().Get() != surface.Get()) stage.SetSurface(surface);
}

void EffectSurfaces::CopyFrom(const EffectSurfaces& other) {
    period = other.period;
    cycle = other.cycle;
    surfaces.Clear();
    count = 0;
    // The count is raised from 0 only once the list has its new size, so a failed SetSize leaves
    // an empty list and never a count without slots behind it.
    if (other.count != 0 && other.surfaces.Size() >= other.count && surfaces.SetSize(other.count)) {
        count = other.count;
        for (std::uint32_t i = 0; i < count; ++i) surfaces[i] = other.surfaces[i];
    }
}

void EffectSurfaces::Clear() {
    surfaces.Clear();
    count = 0;
}

void EffectSurfaces::ReadCount(const KQString& text, const char* kind) {
    std::uint32_t n = 0;
    if (!EffectRead::Count(text, kMaxSurfaces, kind, "NumSurfaces", n)) return;
    // Reached only with a valid count, so a refused text keeps the present list, while 0 empties
    // it.
    Clear();
    if (n != 0 && surfaces.SetSize(n)) count = n;
}

void EffectSurfaces::ReadSurface(const KQXMLTag& tag, const char* kind) {
    std::uint32_t index = 0;
    // Checked against the current count, so a surface listed ahead of its count is refused.
    if (!EffectRead::Index(tag.GetContent(), count, kind, "Surface", index)) return;
    KQString name;
    if (!tag.GetAttributeValue("Texture", name)) return;
    if (KQRenderer* renderer = KQRenderer::Get()) surfaces[index] = renderer->GetSurface(name.CStr(), kEffectsMemoryBlock);
}

namespace {

// The row number is the blend mode: setting copies a row, reading back searches for it. A new row
// also needs the bounds in both functions below raised.
constexpr KQBlendState kBlendModes[4] = {
    {kBlend_On, kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha},
    {kBlend_On, kBlendFactor_One, kBlendFactor_One},
    {kBlend_On, kBlendFactor_DestColor, kBlendFactor_Zero},
    {kBlend_On, kBlendFactor_SrcAlpha, kBlendFactor_One},
};

}  // namespace

void EffectSetBlendMode(KQBlendState& state, std::int32_t mode) {
    if (mode < 0 || mode > 3) return;
    state = kBlendModes[mode];
}

std::int32_t EffectGetBlendMode(const KQBlendState& state) {
    for (std::int32_t mode = 0; mode < 4; ++mode) {
        const KQBlendState& b = kBlendModes[mode];
        if (state.mode == b.mode && state.source == b.source && state.destination == b.destination) return mode;
    }
    return 0;
}

KQBlendState EffectDefaultBlendState() { return kBlendModes[0]; }
KQAlphaTestState EffectDefaultAlphaTestState() { return KQAlphaTestState{kAlphaTest_Off, kCompare_GreaterEqual, 0}; }
KQDepthState EffectDefaultDepthState() { return KQDepthState{kDepth_On, kCompare_LessEqual, kDepthWrite_Off, 0, 0}; }

bool EffectDropCarrier(KQInstanceObject* object, KQInstanceObject*& carrier, const KQVector3& local,
                       KQVector3& world, IKQAttachedEffect& effect) {
    if (!object || object != carrier) return false;
    // The world point is taken while the carrier is still attached and known. The carrier
    // parameter refers to the caller's own pointer, so clearing it makes a second call for the
    // same object return false and leave the world point alone.
    world = object->GetWorldTransform().TransformPoint(local);
    object->RemoveAttachedEffect(&effect);
    carrier = nullptr;
    return true;
}

// Sets state only; beginning and ending the vertex list is left to the caller, as
// EffectDrawRun::Open does right after it.
void EffectBeginDraw(const KQBlendState& blend, const KQAlphaTestState& alphaTest, const KQDepthState& depth,
                     const KQTextureStage& stage, const KQMatrix& world, const KQTransform& transform,
                     KQCamera& camera) {
    ApplyBlendState(blend);
    ApplyAlphaTestState(alphaTest);
    ApplyDepthState(depth);
    KQSetObjectTransform(world, transform, KQMakeShaderCamera(camera));
    KQSetTextureStage(KQShaderRegister::kStage0Coordinates, 0, stage);
    KQ_FAIL_TEST(KQSelectVertexAttributeFormat(FindVertexDeclaration(0, false, false, false)));
    SetDefaultVertexProgram();
    KQ_FAIL_ASSERT(SelectUnlitPixelShader(stage.GetSurface().Get()));
}

void EffectDrawRun::Open(const KQBlendState& blend, const KQAlphaTestState& alphaTest, const KQDepthState& depth,
                         const KQTextureStage& stage, std::uint32_t vertices) {
    // True when Prepare came here only because the open list lacks room: with 6 vertices left, a
    // request for 12 ends that list and begins another under the state already set. After Finish
    // it is false even for equal records, so the state is set up again.
    const bool same = mOpen && SameRecords(blend, alphaTest, depth) && stage.GetSurface().Get() == mSurface;
    if (!same) {
        Finish();
        EffectBeginDraw(blend, alphaTest, depth, stage, KQMatrix(), KQTransform(), mCamera);
        mBlend = blend;
        mAlphaTest = alphaTest;
        mDepth = depth;
        // Kept only to compare with the next effect's surface; it is never dereferenced.
        mSurface = stage.GetSurface().Get();
    } else {
        KQ_FAIL_ASSERT(KQImmediateDraw::End());
    }
    KQ_FAIL_ASSERT(KQImmediateDraw::Begin(plat::kPrimTriangleList));
    mOpen = true;
    mCount = vertices;
}

void EffectDrawRun::Finish() {
    if (!mOpen) return;
    // Cleared before the list is ended, so the destructor's call does nothing after an explicit
    // Finish.
    mOpen = false;
    KQ_FAIL_ASSERT(KQImmediateDraw::End());
}
