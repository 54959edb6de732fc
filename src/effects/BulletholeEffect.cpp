/*
 * Keeps bullet holes in four fixed rings and draws them as one batch of quads that darken or
 * lighten the frame behind them. AddBullethole turns a hit into a surface class, writes a hole
 * into the ring of that class and starts the matching impact effect. Draw walks each ring from its
 * oldest hole, places the corners in the world on the CPU and skips what the camera cannot see.
 * Initialize must size the rings before a hole can be stored, and DetachNode must be called before
 * an owner node dies, since holes keep a plain pointer to it.
 */
#include "effects/BulletholeEffect.h"

#include <cmath>

#include "core/debug/KQAssertText.h"
#include "core/math/KQMatrix.h"
#include "core/math/KQMatrix33.h"
#include "core/math/KQQuat.h"
#include "effects/kinds/EffectTracks.h"
#include "effects/registry/EffectManager.h"
#include "hud/IVokDisplayMgr.h"
#include "render/KQDeviceCheck.h"
#include "render/KQImmediateDraw.h"
#include "render/KQRenderer.h"
#include "render/KQSavedRenderState.h"
#include "render/KQSceneShaderSettings.h"
#include "scene/camera/KQCamera.h"
#include "scene/node/KQNode.h"

namespace {

// Half of the quad's side, so a hole measures 0.1 across at scale 1.
constexpr float kHalfSide = 0.05f;
// Distance along the normal that keeps the quad from lying in the same plane as the surface, where
// the depth test would make it flicker.
constexpr float kLift = 0.02f;
// The atlas holds two images each way, so one image spans half of the texture in u and in v.
constexpr float kImageSide = 0.5f;
constexpr float kCameraTestRadius = 1.0f;
constexpr std::uint32_t kSurfaceKind = 6;

// Every hole's own bound.
const KQBoundingSphere kHoleSphere(KQVector3(0.0f, 0.0f, 0.0f), kHalfSide);

// The rotation turning a hole's +z onto the normal. Straight down is the half-turn about x;
// a normal of no direction leaves the hole flat.
KQMatrix33 RotationOnto(const KQVector3& normal) {
    const KQVector3 n = EffectUnit(normal);
    if (n.IsZero()) return KQMatrix33();
    // For a normal opposite to +z the two vectors share no single rotation axis, so this case is
    // settled before FromTwoVectors is asked.
    if (n.z <= -1.0f + 1e-6f) return KQMatrix33(KQQuat(1.0f, 0.0f, 0.0f, 0.0f));
    KQQuat q;
    q.FromTwoVectors(KQVector3(0.0f, 0.0f, 1.0f), n);
    return KQMatrix33(q);
}

}  // namespace

BulletholeEffect::BulletholeEffect() {
    for (std::uint32_t i = 0; i < kNumBulletholeRings; ++i) mRingPointers[i] = &mRings[i];
}

BulletholeEffect::~BulletholeEffect() { Release(); }

// The outputs are written only when the answer is true. Class 4 gives ring 1 and corner (0.5, 0),
// so its holes show the image from u 0.5 to 1 and v 0 to 0.5. Classes 5 and 7 share ring 0 and so
// compete for the same 100 slots.
bool BulletholeEffect::RingOf(std::int32_t impactClass, std::uint32_t& ring, float& u, float& v) {
    switch (impactClass) {
        case 3: ring = 2; u = 0.0f; v = 0.5f; return true;
        case 4: ring = 1; u = 0.5f; v = 0.0f; return true;
        case 5:
        case 7: ring = 0; u = 0.0f; v = 0.0f; return true;
        case 6: ring = 3; u = 0.5f; v = 0.5f; return true;
        default: return false;
    }
}

// Expects empty rings: a second call without Release in between trips the assertion below.
void BulletholeEffect::Initialize() {
    mSurfaceAsked = false;
    LoadSurface();
    // The hole's colour and the frame multiply each other: a grey of 127 or 128 leaves the
    // picture as it is where the image is mid-grey.
    mBlendState = KQBlendState{kBlend_On, kBlendFactor_DestColor, kBlendFactor_SrcColor};
    mAlphaTestState = KQAlphaTestState{kAlphaTest_Off, kCompare_GreaterEqual, 0};
    // The depth test lets nearer geometry hide a hole, while writes stay off so that overlapping
    // holes do not cut each other out.
    mDepthState = KQDepthState{kDepth_On, kCompare_LessEqual, kDepthWrite_Off, 0, 0};
    // The corner order must match the texture coordinates set in AddBullethole. Draw uses only x
    // and y, so z has to stay 0.
    static const KQVector3 kCorners[4] = {KQVector3(-kHalfSide, -kHalfSide, 0.0f), KQVector3(-kHalfSide, kHalfSide, 0.0f),
                                          KQVector3(kHalfSide, kHalfSide, 0.0f), KQVector3(kHalfSide, -kHalfSide, 0.0f)};
    for (std::uint32_t r = 0; r < kNumBulletholeRings; ++r) {
        BulletholeRing& ring = *mRingPointers[r];
        KQASSERT_TEXT(ring.mBulletholes.Size() == 0, "mBulletholes.Size() == 0");
        ring.mBulletholes.SetSize(kMaxBulletholes);
        for (std::uint32_t i = 0; i < kMaxBulletholes; ++i) {
            Bullethole& hole = ring.mBulletholes[i];
            hole = Bullethole{};
            const int grey = i % 2 == 0 ? 127 : 128;
            for (std::uint32_t c = 0; c < 4; ++c) {
                hole.mColors[c] = KQColor(grey, grey, grey, 255);
                // The colours never change: the draw sends them packed once here.
                hole.mVertices[c].color = hole.mColors[c].ToARGB();
                hole.mVertices[c].position = kCorners[c];
            }
        }
        ring.mHead = ring.mNext = ring.mCount = 0;
    }
}

void BulletholeEffect::LoadSurface() {
    // The manager starts before the renderer: the atlas is asked for once there is one.
    KQRenderer* renderer = KQRenderer::Get();
    // Without a renderer the flag stays false and the next Draw tries again; once asked, a failed
    // load is not repeated until Release or Initialize clears the flag.
    if (mSurfaceAsked || !renderer) return;
    mSurfaceAsked = true;
    mSurface = renderer->GetSurface(kTextureFile, kSurfaceKind);
    KQASSERT_TEXT(mSurface.Get() != nullptr, "mSurface");
    mTextureStage.Set(mSurface, kAddress_Clamp, 1.0f, 1.0f, 0.0f, 0.0f, kFilter_Trilinear);
}

void BulletholeEffect::AddBullethole(KQCamera* camera, EffectManager& registry, const KQVector3& position,
                                     const KQVector3& normal, std::uint16_t surface, KQNode* owner,
                                     std::uint8_t createHole) {
    // Returning here drops the impact effect along with the hole. A null camera skips the test, so
    // the hit is always handled.
    if (camera && camera->IsSphereOutside(KQBoundingSphere(position, kCameraTestRadius))) return;
    // For a surface word of 0xB204 the mask leaves 0x3200 and the shift gives 50; bit 15 and the
    // low byte play no part.
    const std::int32_t property = (surface & 0x7F00) >> 8;
    const IVokDisplayMgr* display = IVokDisplayMgr::Get();
    const std::int32_t impact = display ? display->GetSurfacePropertyValue(static_cast<std::uint32_t>(property)) : 0;
    std::uint32_t r = 0;
    float u = 0.0f, v = 0.0f;
    // The size check keeps a hit before Initialize or after Release from indexing an empty array;
    // the impact effect below still starts.
    if (createHole != 0 && RingOf(impact, r, u, v) && mRingPointers[r]->mBulletholes.Size() == kMaxBulletholes) {
        BulletholeRing& ring = *mRingPointers[r];
        // In a full ring mNext equals mHead, so this is the oldest hole and it is overwritten in
        // place.
        Bullethole& hole = ring.mBulletholes[ring.mNext];
        hole.mOwner = owner;
        KQVector3 at = position;
        KQVector3 n = normal;
        if (owner) {
            // The hit is stored in the owner's space as it stands at this moment, so the hole
            // follows when the node moves later.
            const KQTransform& world = owner->GetWorldTransform();
            at = world.InverseTransformPoint(position);
            n = world.InverseRotate(normal);
        }
        // The slot may hold an older hole, so its transform is rebuilt from the default one.
        hole.mTransform = KQTransform();
        hole.mTransform.SetRotation(RotationOnto(n));
        hole.mTransform.SetTranslation(at + EffectUnit(n) * kLift);
        hole.mSurfaceProperty = property;
        hole.mTextureOffset[0] = u;
        hole.mTextureOffset[1] = v;
        // v runs against the quad's y: the corners at -y take the larger v.
        hole.mVertices[0].u = u;
        hole.mVertices[0].v = v + kImageSide;
        hole.mVertices[1].u = u;
        hole.mVertices[1].v = v;
        hole.mVertices[2].u = u + kImageSide;
        hole.mVertices[2].v = v;
        hole.mVertices[3].u = u + kImageSide;
        hole.mVertices[3].v = v + kImageSide;
        Commit(ring);
        ++mAdded;
    }
    // The impact table has classes 0 to 10; beyond it no impact starts.
    if (impact >= 0 && impact < EffectManager::kNumImpactClasses) {
        // Uses the world position and normal as passed in, not the owner-relative copies, and runs
        // for classes without a hole too.
        registry.CreateBulletImpact(impact, position, normal, nullptr, nullptr, nullptr, 1.0f, 0.0f);
    }
}

// Keeps mNext equal to (mHead + mCount) % 100, which Draw and DetachNode rely on. From head 0,
// next 99 and count 99, one call gives next 0 and count 100; the following call moves both next
// and head to 1.
void BulletholeEffect::Commit(BulletholeRing& ring) {
    ring.mNext = (ring.mNext + 1) % kMaxBulletholes;
    if (ring.mCount < kMaxBulletholes) ++ring.mCount;
    else ring.mHead = (ring.mHead + 1) % kMaxBulletholes;
}

KQTransform BulletholeEffect::WorldTransform(const Bullethole& hole) {
    KQTransform world = hole.mTransform;
    // Reads the owner's transform at the time of the call, so the node must still be alive.
    if (hole.mOwner) world.Combine(hole.mOwner->GetWorldTransform());
    return world;
}

void BulletholeEffect::Draw(KQCamera* camera) {
    // Cleared before the early return, so the count does not keep a value from an earlier frame.
    mDrawn = 0;
    if (!camera || GetNumLive() == 0) return;
    LoadSurface();
    // Fog would shift the neutral grey and tint the whole quad, so it is off for this batch and
    // put back at the end.
    const bool fog = gFogEnable;
    SetFogEnable(false);
    KQSavedRenderState cull(plat::kRS_CullMode, plat::kCullNone);
    // The default matrix and transform are passed because the vertices are already in world space.
    EffectBeginDraw(mBlendState, mAlphaTestState, mDepthState, mTextureStage, KQMatrix(), KQTransform(), *camera);
    KQ_FAIL_ASSERT(KQImmediateDraw::Begin(plat::kPrimQuadList));
    // Declared outside the loops because world may point at it for the rest of a pass.
    KQTransform combined;
    for (const BulletholeRing* ring : mRingPointers) {
        // Oldest first round the ring, read straight from its storage.
        if (ring->mBulletholes.Size() != kMaxBulletholes) continue;
        const Bullethole* holes = ring->mBulletholes.Ptr();
        std::uint32_t slot = ring->mHead % kMaxBulletholes;
        for (std::uint32_t i = 0; i < ring->mCount; ++i) {
            const Bullethole& hole = holes[slot];
            if (++slot == kMaxBulletholes) slot = 0;
            const KQTransform* world = &hole.mTransform;
            if (hole.mOwner) {
                combined = WorldTransform(hole);
                world = &combined;
            }
            // The hole's bound is centred on its origin: its world centre is the position.
            const KQVector3& at = world->GetPosition();
            const float s = world->GetScale();
            if (camera->IsSphereOutside(KQBoundingSphere(at, kHoleSphere.GetRadius() * s))) continue;
            // The corners lie in the hole's x-y plane: two rows of the rotation place them.
            const float* r = world->GetRotation().m;
            // For an unrotated hole at (10, 0, 0) with scale 1, ax is (1, 0, 0) and ay is (0, 1,
            // 0), so corner 0 lands at (9.95, -0.05, 0).
            const KQVector3 ax(r[0] * s, r[1] * s, r[2] * s), ay(r[3] * s, r[4] * s, r[5] * s);
            KQImmediateDraw::Vertex* out = KQImmediateDraw::Reserve(4);
            // With no room for four vertices the hole is skipped and not counted as drawn.
            if (!out) continue;
            for (const Vertex& vertex : hole.mVertices) {
                const KQVector3 p = at + ax * vertex.position.x + ay * vertex.position.y;
                *out++ = KQImmediateDraw::Vertex{p.x, p.y, p.z, vertex.color, vertex.u, vertex.v};
            }
            ++mDrawn;
        }
    }
    KQ_FAIL_ASSERT(KQImmediateDraw::End());
    SetFogEnable(fog);
}

// Keeps the storage and the greys, so holes can be added again without Initialize. Owners are
// cleared in every slot, live or not, so no node pointer lingers.
void BulletholeEffect::Reset() {
    for (BulletholeRing* ring : mRingPointers) {
        ring->mHead = ring->mNext = ring->mCount = 0;
        for (std::uint32_t i = 0; i < ring->mBulletholes.Size(); ++i) ring->mBulletholes[i].mOwner = nullptr;
    }
}

void BulletholeEffect::DetachNode(const KQNode* node) {
    if (!node) return;
    // A hole keeps a transform relative to its owner, which means nothing once the owner is
    // gone: the ring drops it, the newer holes closing up behind the older ones.
    for (BulletholeRing* ring : mRingPointers) {
        // Counts the holes kept so far, which is also the next place to fill. With head 98, count
        // 4 and the node's hole in slot 99, the hole in 0 moves to 99, the one in 1 moves to 0,
        // and the ring ends with count 3 and next 1.
        std::uint32_t kept = 0;
        for (std::uint32_t i = 0; i < ring->mCount; ++i) {
            const std::uint32_t from = (i + ring->mHead) % kMaxBulletholes;
            if (ring->mBulletholes[from].mOwner == node) continue;
            const std::uint32_t to = (kept + ring->mHead) % kMaxBulletholes;
            // The target never runs ahead of the source, so no hole is overwritten before it has
            // been read. Until the first dropped hole both are the same slot and nothing is
            // copied.
            if (to != from) {
                // The greys stay with the slot: they alternate by index.
                Bullethole& slot = ring->mBulletholes[to];
                KQColor greys[4];
                std::uint32_t packed[4];
                for (std::uint32_t c = 0; c < 4; ++c) {
                    greys[c] = slot.mColors[c];
                    packed[c] = slot.mVertices[c].color;
                }
                // Copies the whole record, colours included, which is why both forms of the greys
                // were saved first.
                slot = ring->mBulletholes[from];
                for (std::uint32_t c = 0; c < 4; ++c) {
                    slot.mColors[c] = greys[c];
                    slot.mVertices[c].color = packed[c];
                }
            }
            ++kept;
        }
        // Slots outside the live range can still hold old copies with this owner, so the whole
        // storage is searched.
        for (std::uint32_t i = 0; i < ring->mBulletholes.Size(); ++i) {
            if (ring->mBulletholes[i].mOwner == node) ring->mBulletholes[i].mOwner = nullptr;
        }
        ring->mCount = kept;
        // The head stays put, so the end of the ring is worked out anew from the holes kept.
        ring->mNext = (ring->mHead + kept) % kMaxBulletholes;
    }
}

// With the counts at zero and the arrays empty, Draw returns early and AddBullethole stores
// nothing until Initialize runs again.
void BulletholeEffect::Release() {
    mTextureStage = KQTextureStage();
    mSurface = KQComPtr<IKQSurface>();
    mSurfaceAsked = false;
    for (BulletholeRing* ring : mRingPointers) {
        if (!ring) continue;
        ring->mBulletholes.Clear();
        ring->mHead = ring->mNext = ring->mCount = 0;
    }
}

// Counts stored holes whether or not the camera sees them, up to 400.
std::uint32_t BulletholeEffect::GetNumLive() const {
    std::uint32_t live = 0;
    for (const BulletholeRing* ring : mRingPointers) live += ring->mCount;
    return live;
}
