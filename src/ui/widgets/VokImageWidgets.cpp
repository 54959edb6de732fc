#include "ui/widgets/VokImageWidgets.h"

#include "core/debug/KQAssertText.h"
#include "core/files/KQModSystem.h"
#include "frame/clock/KQClockMgr.h"
#include "render/KQRenderer.h"
#include "render/KQTextureStage.h"
#include "ui/component/KQColorTable.h"
#include "ui/component/KQRootContainer.h"
#include "ui/component/KQUITextureTable.h"

namespace {

constexpr KQBlendState kBlended{kBlend_On, kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha};
constexpr KQDepthState kUIDepth{kDepth_Off, kCompare_LessEqual, kDepthWrite_On, 0, 0};

void DrawModel(KQScreenSpaceModel* model) {
    if (model && KQRenderer::Get()) model->Draw();
}

// A model of one quad with the interface's blend and depth records.
KQScreenSpaceModel* NewQuadModel(KQComponent* owner) {
    KQRootContainer* root = KQRootContainer::Get();
    KQScreenSpaceModel* model = root ? root->NewRenderNode(owner) : new KQScreenSpaceModel();
    model->SetVertexCount(4);
    model->SetFaceCount(2);
    model->BuildQuadFaces();
    model->SetBlendState(kBlended);
    model->SetDepthState(kUIDepth);
    return model;
}

void DeleteModel(KQComponent* owner, KQScreenSpaceModel* model) {
    if (!model) return;
    if (KQRootContainer* root = KQRootContainer::Get()) root->DeleteRenderNode(owner, model);
    else delete model;
}

}  // namespace

// --- VokUILines

void VokUILines::SetupRenderNode() {
    KQComponent::SetupRenderNode();
    if (mRenderNode) mRenderNode->SetBlendState(kBlended);
}

void VokUILines::UpdateGeometry() {
    if (!mRenderNode || mTextureRects.Size() < 2) return;
    KQColor color(0.0f, 0.0f, 0.0f, 0.0f);
    if (mValues.Size() > 0) {
        if (const KQColorTableMgr* colors = KQColorTableMgr::Get()) color = colors->GetColor(mValues[0]);
        if (mAlphaOverride >= 0.0f) color.a = mAlphaOverride;
    }
    const KQTextureRect& s = mTextureRects[0];
    const KQScreenRectF uv{s.left, s.top, s.right, s.bottom};
    const float fx = GetUIFactorX(), fy = GetUIFactorY();
    const std::uint32_t quads = mRenderNode->GetNumberOfVertices() / 4;
    for (std::uint16_t i = 1; i < mTextureRects.Size() && i <= quads; ++i) {
        const KQTextureRect& r = mTextureRects[i];
        const float left = mAbsoluteX + r.left, top = mAbsoluteY + r.top;
        SetQuadRectAndColor(KQScreenRectF{left * fx, top * fy, (left + r.right) * fx, (top + r.bottom) * fy}, uv,
                            (i - 1u) * 4u, color);
    }
}

void VokUILines::UpdateRenderNode() {
    if (!mRenderNode) return;
    UpdateGeometry();
    DrawModel(mRenderNode);
}

bool VokUILines::Load(std::istream& in) {
    if (!KQComponent::Load(in)) return false;
    if (mTextureRects.Size() < 2) SetStateBits(kState_HasRenderNode, false);
    else SetQuadCount(static_cast<std::uint16_t>(mTextureRects.Size() - 1));
    if (mTextureIndex != -1) {
        const KQUITexture* texture = KQUITextureTable::Get().GetEntry(mTextureIndex);
        const std::uint16_t w = texture ? texture->mWidth : 0, h = texture ? texture->mHeight : 0;
        KQASSERT_TEXT(w != 0, "GetTextureSizeX() != 0");
        KQASSERT_TEXT(h != 0, "GetTextureSizeY() != 0");
        if (w == 0 || h == 0) {
            SetStateBits(kState_HasRenderNode, false);
        } else if (mTextureRects.Size() > 0) {
            KQTextureRect& r = mTextureRects[0];
            r = KQTextureRect{r.left / w, r.top / h, r.right / w, r.bottom / h};
        }
    }
    Show(true);
    return true;
}

// --- VokMapShots

VokMapShots::~VokMapShots() {
    DeleteModel(this, mSecondNode);
    mSecondNode = nullptr;
}

void VokMapShots::Show(bool visible) {
    KQComponent::Show(visible);
    mDrawFirst = false;
    mDrawSecond = false;
}

void VokMapShots::CreateRenderNode() {
    if (mSecondNode || !HasStateBits(kState_HasRenderNode)) return;
    if (!mRenderNode) mRenderNode = NewQuadModel(this);
    mSecondNode = NewQuadModel(this);
}

void VokMapShots::ReleaseRenderNode() {
    if (mRenderNode) DeleteModel(this, mRenderNode);
    mRenderNode = nullptr;
    DeleteModel(this, mSecondNode);
    mSecondNode = nullptr;
}

bool VokMapShots::Load(std::istream& in) {
    if (!KQComponent::Load(in)) return false;
    SetStateBits(kState_HasRenderNode, true);
    return true;
}

void VokMapShots::Clear() {
    mIdle = true;
    mRunning = false;
    mPhase = kPhase_None;
    mDrawFirst = false;
    mDrawSecond = false;
    mFade = 0.0f;
    mImageName = KQString();
}

void VokMapShots::SetImage(const char* name) {
    KQString image(name ? name : "");
    image.ToLower();
    if (image.IsEmpty()) return Clear();
    if (image == mImageName) return;
    Clear();
    mImageName = image;
    KQString path;
    const KQModSystem* files = KQModSystem::Get();
    if (!files || !files->FindFile(image, &path)) return Clear();
    SetModelTexture(mRenderNode, image, kAddress_Clamp);
    SetModelTexture(mSecondNode, image, kAddress_Clamp);
    mIdle = false;
    mDrawFirst = true;
    mRunning = true;
    mPhase = kPhase_Showing;
    mPhaseTime = 0.0f;
}

KQScreenRectF VokMapShots::ShotRect(std::int32_t shot) {
    const std::int32_t k = shot >= 0 && shot < kShotCount ? shot : 0;
    const float left = 174.0f * static_cast<float>(k % 2), top = 114.0f * static_cast<float>(k / 2);
    return KQScreenRectF{left / 512.0f, top / 256.0f, (left + 173.0f) / 512.0f, (top + 113.0f) / 256.0f};
}

void VokMapShots::PlaceShot(KQScreenSpaceModel* model, std::int32_t shot, float alpha) {
    const float fx = GetUIFactorX(), fy = GetUIFactorY(), ox = GetUIOffsetX(), oy = GetUIOffsetY();
    model->SetQuadPositions(0, KQScreenRectF{mAbsoluteX * fx - ox, mAbsoluteY * fy - oy, (mAbsoluteX + mWidth) * fx - ox,
                                             (mAbsoluteY + mHeight) * fy - oy},
                            kDepth);
    model->SetQuadTexCoords(0, ShotRect(shot));
    model->SetQuadAlpha(0, alpha);
}

void VokMapShots::Advance(float seconds) {
    if (mIdle || !mRenderNode) return;
    if (mRunning) {
        mPhaseTime += seconds;
        if (mPhase == kPhase_Showing) {
            if (mPhaseTime >= kShowSeconds) {
                mPhase = kPhase_Fading;
                mPhaseTime = 0.0f;
            }
        } else if (mPhase == kPhase_Fading) {
            if (mPhaseTime >= kFadeSeconds) {
                mPhase = kPhase_Showing;
                mPhaseTime = 0.0f;
                mCurrentShot = mNextShot;
                mNextShot = (mNextShot + 1) % kShotCount;
                mDrawFirst = true;
                mDrawSecond = false;
                mFade = 0.0f;
            } else {
                mFade = mPhaseTime / kFadeSeconds;
                mDrawFirst = true;
                mDrawSecond = true;
            }
        }
    }
    if (mDrawFirst) {
        PlaceShot(mRenderNode, mCurrentShot, 1.0f - mFade);
        ApplyScale();
        DrawModel(mRenderNode);
    }
    if (mDrawSecond && mSecondNode) {
        PlaceShot(mSecondNode, mNextShot, mFade);
        if (mScaleX != 1.0f) mSecondNode->ScaleX(mScaleX, mPivotX);
        if (mScaleY != 1.0f) mSecondNode->ScaleY(mScaleY, mPivotY);
        DrawModel(mSecondNode);
    }
}

void VokMapShots::UpdateRenderNode() {
    const KQClockMgr* clock = KQClockMgr::Get();
    Advance(clock ? clock->GetRealFrameTime() : 0.0f);
}
