// KQSkyBillboard: the model of a sky billboard (a lightning flash): one textured quad of
// four coloured vertices lying across one axis, drawn additively without depth in the sky
// pass. Its colour is set every frame by the lightning. KQSkyBillboardNode draws it and
// deletes it with itself; the count only tells who holds it.
#pragma once

#include <array>
#include <cstdint>

#include "render/IKQSurface.h"
#include "render/KQColor.h"
#include "render/KQComPtr.h"
#include "render/KQRenderStateRecords.h"
#include "render/KQTextureStage.h"
#include "scene/model/KQModel.h"
#include "scene/node/KQModelNode.h"

class KQSkyBillboard final : public KQModel {
public:
    static constexpr std::uint32_t kMemoryBlock = 6;

    // Half width and half height; axis 0, 1 or 2 is the quad's normal (any other asserts
    // and gives axis 0). The texture comes from the surface registry when a renderer has it.
    KQSkyBillboard(float halfWidth, float halfHeight, std::int32_t axis, const char* textureName,
                   const KQColor& color);

    // Every vertex takes the colour.
    void SetColor(const KQColor& color) { mColor = color; }
    const KQColor& GetColor() const { return mColor; }
    const KQVector3& GetCorner(std::uint32_t index) const { return mCorners[index & 3]; }
    const KQVector2& GetTexCoord(std::uint32_t index) const { return mTexCoords[index & 3]; }
    const KQVector3& GetNormal() const { return mNormal; }
    bool HasTexture() const { return mTextured; }
    const KQBlendState& GetBlend() const { return mBlend; }
    const KQDepthState& GetDepth() const { return mDepth; }

    const char* GetName() const override { return "Billboard"; }
    std::int32_t GetRefCount() const override { return mRefCount; }
    void IncRefCount() override { ++mRefCount; }
    void DecRefCount() override { --mRefCount; }
    std::uint32_t GetMemorySize() const override { return sizeof(KQSkyBillboard); }
    const std::array<std::uint8_t, 16>& GetModelID() const override { return mId; }
    void GetBoundingBox(KQBoundbox& box) const override { box = mBox; }
    const KQBoundingSphere& GetBoundingSphere() const override { return mSphere; }
    std::uint16_t GetNumberOfHelperPoints() const override { return 0; }
    const KQHelperPoint* GetHelperPoint(std::uint16_t) const override { return nullptr; }
    bool HasStaticLighting() const override { return false; }
    bool FindHelperPoint(const KQString&, std::uint16_t& index) const override;
    bool FindHelperPointInName(const char*, std::uint16_t& index) const override;
    // The two triangles (2, 1, 0) and (3, 2, 0) in the world, unlit, in the vertex colour.
    void Draw(KQCamera* cullCamera, KQCamera* drawCamera, const KQTransform& worldTransform,
              const KQMatrix& worldMatrix, std::uint32_t boneCount, const KQMatrix* boneMatrices) override;

private:
    KQVector3 mCorners[4];
    KQVector2 mTexCoords[4];
    KQVector3 mNormal{1.0f, 0.0f, 0.0f};
    KQColor mColor;
    KQComPtr<IKQSurface> mSurface;
    KQTextureStage mStage;
    bool mTextured = false;
    KQBlendState mBlend{kBlend_Off, kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha};
    KQAlphaTestState mAlphaTest{kAlphaTest_Off, kCompare_GreaterEqual, 0};
    KQDepthState mDepth{kDepth_Off, kCompare_LessEqual, kDepthWrite_Off, 0, 0};
    KQBoundbox mBox;
    KQBoundingSphere mSphere;
    std::array<std::uint8_t, 16> mId{};
    std::int32_t mRefCount = 1;
};

// The model node of a billboard: it owns its billboard model and deletes it with itself.
class KQSkyBillboardNode final : public KQModelNode {
public:
    explicit KQSkyBillboardNode(KQSkyBillboard* billboard) { SetModel(billboard); }
    ~KQSkyBillboardNode() override;
    KQSkyBillboard* GetBillboard() const { return static_cast<KQSkyBillboard*>(GetKQModel()); }
};
