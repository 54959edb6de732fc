// KQMaterial: the full surface description every mesh draws with: the renderer's material
// (its id and ten texture stages) plus four colours, a specular exponent, blend/alpha-test/
// depth records, an extra stage and an environment map. Made by the renderer's
// KQMaterialManager (CreateMaterial<KQMaterial>) with a count of 0 and held through KQComPtr;
// the last Release takes it out of that registry and deletes it. The specular colour,
// emissive colour and exponent getters honour the console overrides.
#pragma once

#include <cstdint>

#include "render/KQColor.h"
#include "render/KQRenderStateRecords.h"
#include "render/KQTextureStage.h"
#include "render/resources/KQMaterialBase.h"
#include "render/shader/KQShaderMesh.h"
#include "scene/objects/KQBaseObject.h"

// Console settings read by the getters at each call.
extern bool gSpecPowerOverride;      // "specPowerOverride"
extern float gSpecPower;             // "specPower", 4.0
extern bool gSpecOverride;           // "specOverride"
extern bool gEmissiveOverride;       // "emissiveOverride"
extern KQColor gSpecOverrideColor;   // set by the command "specColor"
extern KQColor gEmissiveOverrideColor;  // set by the command "emissiveColor"

// The handlers of "specColor" and "emissiveColor": three numbers after the name set red,
// green and blue (alpha is kept); fewer print the usage line.
void KQSpecColorCommand(std::int32_t argc, char** argv);
void KQEmissiveColorCommand(std::int32_t argc, char** argv);

// The KQShaderMaterialDrawScope this thread is in (0: none), and the last one it opened.
extern thread_local constinit std::uint64_t tShaderMaterialScope;
extern thread_local constinit std::uint64_t tLastDrawScope;

class KQMaterial : public KQMaterialBase, public KQBaseObject {
public:
    // Type 2, every member at its default (see the .cpp), reference count 0.
    explicit KQMaterial(std::uint32_t memoryBlock);
    ~KQMaterial() override = default;

    // The registry's memory block and the object's are the same number.
    using KQBaseObject::GetMemoryBlock;

    void SetAmbientColor(const KQColor& color) { mAmbientColor = color; }
    const KQColor& GetAmbientColor() const { return mAmbientColor; }
    void SetDiffuseColor(const KQColor& color) { mDiffuseColor = color; }
    const KQColor& GetDiffuseColor() const { return mDiffuseColor; }
    void SetSpecularColor(const KQColor& color) { mSpecularColor = color; }
    // The override colour while "specOverride" is on.
    const KQColor* GetSpecularColor() const { return gSpecOverride ? &gSpecOverrideColor : &mSpecularColor; }
    void SetEmissiveColor(const KQColor& color) { mEmissiveColor = color; }
    const KQColor* GetEmissiveColor() const { return gEmissiveOverride ? &gEmissiveOverrideColor : &mEmissiveColor; }
    void SetSpecularExponent(float exponent) { mSpecularExponent = exponent; }
    // "specPower" while "specPowerOverride" is on.
    float GetSpecularExponent() const { return gSpecPowerOverride ? gSpecPower : mSpecularExponent; }

    virtual void SetBlendState(const KQBlendState& state) { mBlendState = state; }
    virtual void SetAlphaTestState(const KQAlphaTestState& state) { mAlphaTestState = state; }
    virtual void SetDepthState(const KQDepthState& state) { mDepthState = state; }
    const KQBlendState& GetBlendState() const { return mBlendState; }
    const KQAlphaTestState& GetAlphaTestState() const { return mAlphaTestState; }
    const KQDepthState& GetDepthState() const { return mDepthState; }

    // Each assigns its stage from the given one (the animation is duplicated) and returns it.
    virtual KQTextureStage& SetStage0(const KQTextureStage& stage) { return GetStage(0) = stage; }
    virtual KQTextureStage& SetStage1(const KQTextureStage& stage) { return GetStage(1) = stage; }
    virtual KQTextureStage& SetStage2(const KQTextureStage& stage) { return GetStage(2) = stage; }
    virtual KQTextureStage& SetStage3(const KQTextureStage& stage) { return GetStage(3) = stage; }
    // Index 0-9 (the renderer's stages); a larger index is asserted and answers the extra stage.
    KQTextureStage& GetStage(std::uint32_t index);
    const KQTextureStage& GetStage(std::uint32_t index) const;
    KQTextureStage& GetExtraStage() { return mExtraStage; }
    const KQTextureStage& GetExtraStage() const { return mExtraStage; }

    void SetEnvironmentMapType(std::int32_t type) { mEnvironmentMapType = type; }
    std::int32_t GetEnvironmentMapType() const { return mEnvironmentMapType; }
    void SetEnvironmentMapLevel(float level) { mEnvironmentMapLevel = level; }
    float GetEnvironmentMapLevel() const { return mEnvironmentMapLevel; }

    // What the shaders read of the material, brought up to date at each call (every stage
    // by its role; the animations stay with the material's own stages). Within one
    // KQShaderMaterialDrawScope it is brought up to date once.
    const KQShaderMaterial& GetShaderMaterial() const {
        const std::uint64_t scope = tShaderMaterialScope;
        if (scope != 0 && mShaderMaterialDraw == scope) return mShaderMaterial;
        return UpdateShaderMaterial();
    }
    // A number for what the shader record held when GetShaderMaterial last brought it up to
    // date: it changes whenever that changed the record, and no two changes of any material
    // take the same number (0 is the record as first made), so records of one number hold
    // the same values and whatever was worked out from one holds for the other.
    std::uint64_t GetShaderMaterialRevision() const { return mShaderMaterialRevision; }

    // The object, plus stage 0's animation (other stages' animations are not counted).
    std::uint32_t GetMemorySize() const override;
    // Asserts: no material implements it.
    virtual void NotImplemented();

protected:
    void ReportZeroRelease() const override;

private:
    // Every stage's binding by its role into the shader record.
    void CopyBindings(KQShaderMaterial& out) const;
    const KQShaderMaterial& UpdateShaderMaterial() const;

    KQColor mAmbientColor{0.0f, 0.0f, 0.0f, 0.0f};
    KQColor mDiffuseColor{0.0f, 0.0f, 0.0f, 0.0f};
    KQColor mSpecularColor{1.0f, 1.0f, 1.0f, 1.0f};
    KQColor mEmissiveColor{0.0f, 0.0f, 0.0f, 1.0f};
    float mSpecularExponent = 0.0f;
    KQBlendState mBlendState{kBlend_Off, kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha};
    KQAlphaTestState mAlphaTestState{kAlphaTest_Off, kCompare_GreaterEqual, 0};
    KQDepthState mDepthState{kDepth_On, kCompare_LessEqual, kDepthWrite_On, 0, 0};
    std::int32_t mEnvironmentMapType = 0;
    float mEnvironmentMapLevel = 0.0f;
    KQTextureStage mExtraStage;
    mutable KQShaderMaterial mShaderMaterial;
    mutable std::uint64_t mShaderMaterialDraw = 0;  // the draw scope mShaderMaterial was built in
    // The stage-binding count the record's ten bindings were last copied at (none yet).
    mutable std::uint64_t mShaderBindingEpoch = ~std::uint64_t{0};
    mutable std::uint64_t mShaderMaterialRevision = 0;
};

// One mesh's draw: its passes ask for the material's shader record several times while
// nothing changes the material, so within the scope each material builds it once. Scopes
// nest (the inner one has its own records); outside any scope every call rebuilds.
class KQShaderMaterialDrawScope {
public:
    // Inline: every model draw and deferred mesh opens one.
    KQShaderMaterialDrawScope() : mPrevious(tShaderMaterialScope), mId(++tLastDrawScope) { tShaderMaterialScope = mId; }
    // The scope numbered id (an earlier scope's Id()) open again: the records built in it
    // still hold, so it may only be opened again while nothing has changed a material since.
    explicit KQShaderMaterialDrawScope(std::uint64_t id) : mPrevious(tShaderMaterialScope), mId(id) {
        tShaderMaterialScope = mId;
    }
    ~KQShaderMaterialDrawScope() { tShaderMaterialScope = mPrevious; }
    KQShaderMaterialDrawScope(const KQShaderMaterialDrawScope&) = delete;
    KQShaderMaterialDrawScope& operator=(const KQShaderMaterialDrawScope&) = delete;

    std::uint64_t Id() const { return mId; }

private:
    std::uint64_t mPrevious;
    std::uint64_t mId;
};
