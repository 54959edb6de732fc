#include "ui/widgets/VokImage3.h"

#include "core/debug/KQAssertText.h"
#include "render/KQRenderer.h"
#include "ui/component/KQColorTable.h"
#include "ui/component/KQUITextureTable.h"
#include "ui/widgets/KQImageComponent.h"

std::uint16_t VokImage3::GetPieceCount() const {
    const std::uint16_t n = mTextureRects.Size();
    if (n < kMinRects) return 0;
    return n > 9 ? 5 : n > 7 ? 4 : 3;
}

void VokImage3::Finish() {
    if (mTextureRects.Size() < kMinRects) return;
    KQComponent::Finish();
}

void VokImage3::UpdateRenderNode() {
    if (!mRenderNode || mTextureRects.Size() < kMinRects) return;
    UpdateGeometry();
    if (mTextureRects.Size() > kMinRects) ApplyScale();
    if (KQRenderer::Get()) mRenderNode->Draw();
}

void VokImage3::UpdateGeometry() {
    if (!mRenderNode || HasStateBits(kState_CustomGeometry)) return;
    const std::uint16_t pieces = GetPieceCount();
    if (pieces == 0) return;
    KQColor color(1.0f, 1.0f, 1.0f, 1.0f);
    if (mValues.Size() > 0)
        if (const KQColorTableMgr* colors = KQColorTableMgr::Get()) color = colors->GetColor(mValues[0]);
    const std::uint16_t half = mTextureRects.Size() / 2;
    const float fx = GetUIFactorX(), fy = GetUIFactorY();
    static constexpr std::uint16_t kOrder[kMaxPieces] = {0, 2, 1, 3, 4};
    for (std::uint16_t q = 0; q < pieces; ++q) {
        const std::uint16_t k = kOrder[q];
        const KQTextureRect& d = mTextureRects[static_cast<std::uint16_t>(half + k)];
        const KQTextureRect& s = mTextureRects[k];
        const float left = (mAbsoluteX + d.left) * fx, top = (mAbsoluteY + d.top) * fy;
        SetQuadRectAndColor(KQScreenRectF{left, top, left + d.right * fx, top + d.bottom * fy},
                            KQScreenRectF{s.left, s.top, s.right, s.bottom}, q * 4u, color);
    }
    mRenderNode->SetActiveFaceCount(pieces * 2u);
}

bool VokImage3::Load(std::istream& in) {
    if (!KQComponent::Load(in)) return false;
    const KQUITexture* texture = KQUITextureTable::Get().GetEntry(mTextureIndex);
    const float w = texture ? texture->mWidth : 0.0f, h = texture ? texture->mHeight : 0.0f;
    KQASSERT_TEXT(w != 0.0f, "GetTextureSizeX() != 0");
    KQASSERT_TEXT(mTextureRects.Size() >= kMinRects, "mVector4.Size() >= 6");
    if (w == 0.0f || h == 0.0f) {
        // Nothing to cut the pieces from: the image draws nothing.
        SetStateBits(kState_HasRenderNode, false);
        return true;
    }
    const std::uint16_t half = mTextureRects.Size() / 2;
    for (std::uint16_t i = 0; i < half; ++i) {
        KQTextureRect& r = mTextureRects[i];
        if (mFlags & KQImageComponent::kFlag_MirrorVertical) {
            const float top = r.top;
            r.top = r.bottom - 1.0f;
            r.bottom = top;
        }
        r = KQTextureRect{r.left / w, r.top / h, r.right / w, r.bottom / h};
    }
    return true;
}
