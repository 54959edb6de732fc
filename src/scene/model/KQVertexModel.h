// KQVertexModel: what the line and point models share: their vertex list, bounding sphere,
// blend, alpha-test and depth records and one texture stage (clamped), with the per-vertex
// accessors over the list. kTexCoordSets is how many texture-coordinate sets a vertex has.
#pragma once

#include <cstdint>

#include "core/math/KQBoundingSphere.h"
#include "core/math/KQVector.h"
#include "render/KQColor.h"
#include "render/KQRenderStateRecords.h"
#include "render/KQTextureStage.h"
#include "scene/model/KQVertexList.h"
#include "scene/objects/KQBaseObject.h"

template <class V, std::uint32_t kTexCoordSets>
class KQVertexModel : public KQBaseObject {
public:
    KQVertexModel(std::int32_t memoryBlock, std::int32_t objectType) : KQBaseObject(memoryBlock, objectType) {
        mTextureStage.SetAddressMode(kAddress_Clamp);
    }
    KQVertexModel(const KQVertexModel&) = delete;
    KQVertexModel& operator=(const KQVertexModel&) = delete;

    // Index accessors assert an index at or past the vertex count and then do nothing
    // (getters answer a default).
    virtual KQColor GetColor(std::uint32_t i) const { return mVertices.GetColor(i); }
    virtual void SetAllColors(const KQColor& color) { mVertices.SetAllColors(color); }
    virtual void SetColor(std::uint32_t i, const KQColor& color) { mVertices.SetColor(i, color); }
    virtual std::uint32_t GetPackedColor(std::uint32_t i) const { return mVertices.GetPackedColor(i); }
    virtual void SetAllPackedColors(std::uint32_t packed) { mVertices.SetAllPackedColors(packed); }
    virtual void SetPackedColor(std::uint32_t i, std::uint32_t packed) { mVertices.SetPackedColor(i, packed); }
    // A set past the vertex's sets asserts and is not written.
    virtual void SetTexCoord(std::uint32_t i, float u, float v, std::uint32_t set) {
        mVertices.SetTexCoord(i, u, v, set, kTexCoordSets - 1);
    }
    virtual void SetTexCoord(std::uint32_t i, const KQVector2& uv, std::uint32_t set) { SetTexCoord(i, uv.x, uv.y, set); }
    virtual KQVector3 GetNormal(std::uint32_t i) const { return mVertices.GetNormal(i); }
    virtual void SetNormal(std::uint32_t i, const KQVector3& normal) { mVertices.SetNormal(i, normal); }
    virtual void SetBlendState(const KQBlendState& state) { mBlendState = state; }
    virtual void SetAlphaTestState(const KQAlphaTestState& state) { mAlphaTestState = state; }
    virtual void SetDepthState(const KQDepthState& state) { mDepthState = state; }
    virtual void SetTextureStage(const KQTextureStage& stage) { mTextureStage = stage; }
    // The geometry format whose vertex layout the draw uses: 0.
    virtual std::uint32_t GetVertexFormat(std::uint32_t, std::uint32_t, std::uint32_t) const { return 0; }
    // The sphere around the positions of every allocated vertex.
    virtual void ComputeBoundingSphere() { mBoundingSphere = mVertices.ComputeBoundingSphere(); }

    std::uint32_t GetNumberOfVertices() const { return mVertices.Count(); }
    const KQBoundingSphere& GetBoundingSphere() const { return mBoundingSphere; }
    const KQBlendState& GetBlendState() const { return mBlendState; }
    const KQAlphaTestState& GetAlphaTestState() const { return mAlphaTestState; }
    const KQDepthState& GetDepthState() const { return mDepthState; }
    const KQTextureStage& GetTextureStage() const { return mTextureStage; }

protected:
    bool CheckIndex(std::uint32_t i) const { return mVertices.CheckIndex(i); }

    KQVertexList<V> mVertices;
    KQBoundingSphere mBoundingSphere;
    KQBlendState mBlendState{kBlend_Off, kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha};
    KQAlphaTestState mAlphaTestState{kAlphaTest_Off, kCompare_GreaterEqual, 0};
    KQDepthState mDepthState{kDepth_On, kCompare_LessEqual, kDepthWrite_On, 0, 0};
    KQTextureStage mTextureStage;
};
