#include "scene/material/KQMaterial.h"

#include <cstdlib>
#include <cstring>

#include "core/console/KQConsole.h"
#include "core/debug/KQAssert.h"

bool gSpecPowerOverride = false;
float gSpecPower = 4.0f;
bool gSpecOverride = false;
bool gEmissiveOverride = false;
KQColor gSpecOverrideColor{0.0f, 0.0f, 0.0f, 0.0f};
KQColor gEmissiveOverrideColor{0.0f, 0.0f, 0.0f, 0.0f};

namespace {

void SetOverrideColor(KQColor& color, std::int32_t argc, char** argv) {
    if (argc < 4) {
        if (KQConsole* console = KQConsole::GetInstancePointer())
            console->Print("Usage: %s <red> <green> <blue> in [0..1]\n", argc > 0 && argv[0] ? argv[0] : "");
        return;
    }
    color.r = static_cast<float>(std::atof(argv[1]));
    color.g = static_cast<float>(std::atof(argv[2]));
    color.b = static_cast<float>(std::atof(argv[3]));
}

}  // namespace

void KQSpecColorCommand(std::int32_t argc, char** argv) { SetOverrideColor(gSpecOverrideColor, argc, argv); }
void KQEmissiveColorCommand(std::int32_t argc, char** argv) { SetOverrideColor(gEmissiveOverrideColor, argc, argv); }

KQMaterial::KQMaterial(std::uint32_t memoryBlock)
    : KQMaterialBase(memoryBlock), KQBaseObject(static_cast<std::int32_t>(memoryBlock), kObjectType_Material) {
    // Every stage starts clamped with trilinear filtering.
    for (std::uint32_t i = 0; i < kStageCount; ++i) {
        GetStage(i).SetAddressMode(kAddress_Clamp);
        GetStage(i).SetFilterMode(kFilter_Trilinear);
    }
    mExtraStage.SetAddressMode(kAddress_Clamp);
    mExtraStage.SetFilterMode(kFilter_Trilinear);
}

void KQMaterial::ReportZeroRelease() const {
    KQASSERT(GetRefCount() != 0 && "Msterial Refcount has gotten out of sync");
}

KQTextureStage& KQMaterial::GetStage(std::uint32_t index) {
    if (index < kStageCount) return KQMaterialBase::GetStage(static_cast<Stage>(index));
    KQASSERT(index < kStageCount);
    return mExtraStage;
}

const KQTextureStage& KQMaterial::GetStage(std::uint32_t index) const {
    if (index < kStageCount) return KQMaterialBase::GetStage(static_cast<Stage>(index));
    KQASSERT(index < kStageCount);
    return mExtraStage;
}

std::uint32_t KQMaterial::GetMemorySize() const {
    std::uint32_t size = sizeof(KQMaterial);
    if (const IKQAnimatedTexture* animation = GetStage(0).GetAnimation()) size += animation->GetMemorySize();
    return size;
}

void KQMaterial::NotImplemented() { KQASSERT(false); }

namespace {

// The binding of a stage without its animation (the material's stage keeps that). A
// binding that has not changed since the last call is left alone: no reference churn.
void CopyBinding(KQTextureStage& to, const KQTextureStage& from) {
    if (to.GetSurface().Get() == from.GetSurface().Get() && to.GetAddressMode() == from.GetAddressMode() &&
        to.GetFilterMode() == from.GetFilterMode() && to.GetUVScale().x == from.GetUVScale().x &&
        to.GetUVScale().y == from.GetUVScale().y && to.GetUVOffset().x == from.GetUVOffset().x &&
        to.GetUVOffset().y == from.GetUVOffset().y)
        return;
    to.Set(from.GetSurface(), from.GetAddressMode(), from.GetUVScale().x, from.GetUVScale().y, from.GetUVOffset().x,
           from.GetUVOffset().y, from.GetFilterMode());
}

// Makes to hold from's bits; true when that changed them.
template <typename T>
bool Update(T& to, const T& from) {
    if (std::memcmp(&to, &from, sizeof to) == 0) return false;
    to = from;
    return true;
}
// Member by member: the record has padding bytes an assignment need not copy.
bool Update(KQAlphaTestState& to, const KQAlphaTestState& from) {
    if (to.mode == from.mode && to.comparison == from.comparison && to.reference == from.reference) return false;
    to = from;
    return true;
}

// The last revision a shader record took (over all materials).
std::uint64_t gShaderMaterialRevisions = 0;

}  // namespace

thread_local constinit std::uint64_t tShaderMaterialScope = 0;
thread_local constinit std::uint64_t tLastDrawScope = 0;

void KQMaterial::CopyBindings(KQShaderMaterial& out) const {
    CopyBinding(out.baseStage, GetStage(kBaseMap1));
    CopyBinding(out.detailStage, GetStage(kDetailMap1));
    CopyBinding(out.specularMaskStage, GetStage(kShininessMap1));
    CopyBinding(out.bumpStage, GetStage(kBumpMap));
    CopyBinding(out.baseStage2, GetStage(kBaseMap2));
    CopyBinding(out.detailStage2, GetStage(kDetailMap2));
    CopyBinding(out.specularMaskStage2, GetStage(kShininessMap2));
    CopyBinding(out.mixStage, GetStage(kMixMap));
    CopyBinding(out.opacityStage, GetStage(kOpacityMap1));
    CopyBinding(out.opacityStage2, GetStage(kOpacityMap2));
}

const KQShaderMaterial& KQMaterial::UpdateShaderMaterial() const {
    KQShaderMaterial& out = mShaderMaterial;
    mShaderMaterialDraw = tShaderMaterialScope;
    bool changed = Update(out.blend, mBlendState);
    changed |= Update(out.alphaTest, mAlphaTestState);
    changed |= Update(out.depth, mDepthState);
    // While no stage binding anywhere has changed since the last copy, the ten copies
    // would each find their binding equal and leave it; they are skipped.
    const std::uint64_t epoch = KQTextureStage::GetBindingEpoch();
    if (epoch != mShaderBindingEpoch) {
        CopyBindings(out);
        // The copies themselves move the count when they change a binding; the next call
        // checks once more and finds them equal.
        changed |= KQTextureStage::GetBindingEpoch() != epoch;
    }
    mShaderBindingEpoch = epoch;
    changed |= Update(out.specularPower, GetSpecularExponent());
    changed |= Update(out.specularColor, *GetSpecularColor());
    changed |= Update(out.emissiveColor, *GetEmissiveColor());
    changed |= Update(out.environmentType, static_cast<std::uint32_t>(mEnvironmentMapType > 0 ? mEnvironmentMapType : 0));
    changed |= Update(out.environmentLevel, mEnvironmentMapLevel);
    if (changed) mShaderMaterialRevision = ++gShaderMaterialRevisions;
    return out;
}
