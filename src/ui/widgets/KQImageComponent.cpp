#include "ui/widgets/KQImageComponent.h"

#include "render/KQTextureStage.h"
#include "ui/component/KQColorTable.h"
#include "ui/component/KQUIRecord.h"
#include "ui/component/KQUITextureTable.h"

std::uint32_t KQImageComponent::GetAddressMode() const {
    if (mTileHorizontal && mTileVertical) return kAddress_Wrap;
    if (mTileHorizontal) return kAddress_WrapUClampV;
    if (mTileVertical) return kAddress_ClampUWrapV;
    return kAddress_Clamp;
}

void KQImageComponent::FetchImage() {
    if (!mRenderNode || mFileName.IsEmpty()) return;
    SetModelTexture(mRenderNode, mFileName, GetAddressMode(), &mImageWidth, &mImageHeight);
}

void KQImageComponent::SetTexture(const char* name, bool reload) {
    KQString lower(name ? name : "");
    if (lower.IsEmpty()) return;
    lower.ToLower();
    const KQUITextureTable& table = KQUITextureTable::Get();
    const KQUITexture* current = table.GetEntry(mTextureIndex);
    if ((mTextureIndex == -1 || !current || current->mName != lower) && mFileName != lower) {
        mFileName = lower;
        SetTextureIndex(table.Find(lower));
    }
    if (reload) FetchImage();
}

void KQImageComponent::SetupRenderNode() {
    KQComponent::SetupRenderNode();
    const KQUITexture* texture = KQUITextureTable::Get().GetEntry(mTextureIndex);
    if (texture && !texture->mName.IsEmpty()) mFileName = texture->mName;
    FetchImage();
}

void KQImageComponent::UpdateGeometry() {
    if (!mRenderNode || HasStateBits(kState_CustomGeometry)) return;
    KQColor color(0.0f, 0.0f, 0.0f, 0.0f);
    if (mValues.Size() > 0) {
        const KQColorTableMgr* colors = KQColorTableMgr::Get();
        if (colors) color = colors->GetColor(mValues[0]);
    }
    if (mAlphaOverride > 0.0f) color.a = mAlphaOverride;

    // The texture rectangle in texels, over the table entry's size or the image's.
    KQScreenRectF uv{0.0f, 0.0f, 1.0f, 1.0f};
    const KQUITexture* entry = KQUITextureTable::Get().GetEntry(mTextureIndex);
    if (mTextureRects.Size() > 0 && (mTextureIndex != -1 || !mFileName.IsEmpty())) {
        std::uint16_t frame = 0;
        if (mFrameFromValue && mValue < mTextureRects.Size()) frame = static_cast<std::uint16_t>(mValue);
        const KQTextureRect& r = mTextureRects[frame];
        const float w = mTextureIndex != -1 && entry ? entry->mWidth : mImageWidth;
        const float h = mTextureIndex != -1 && entry ? entry->mHeight : mImageHeight;
        if (w > 0.0f && h > 0.0f) uv = KQScreenRectF{r.left / w, r.top / h, r.right / w, r.bottom / h};
    }
    if (mTileVertical && mImageHeight) uv.bottom = static_cast<float>(mHeight) / mImageHeight;
    if (mTileHorizontal && mImageWidth) uv.right = static_cast<float>(mWidth) / mImageWidth;

    const float fx = GetUIFactorX(), fy = GetUIFactorY();
    SetQuadRectAndColor(KQScreenRectF{mAbsoluteX * fx, mAbsoluteY * fy, (mAbsoluteX + mWidth) * fx, (mAbsoluteY + mHeight) * fy},
                        uv, 0, color);
    if (mFlags & kFlag_MirrorHorizontal) mRenderNode->FlipHorizontal();
    if (mFlags & kFlag_MirrorVertical) mRenderNode->FlipVertical();
    if (mFlags & kFlag_TurnClockwise) mRenderNode->RotateClockwise();
    if (mFlags & kFlag_TurnCounterClockwise) mRenderNode->RotateCounterClockwise();
}

bool KQImageComponent::Load(std::istream& in) {
    if (!KQComponent::Load(in)) return false;
    KQUIRecordReader fields(in);
    ListImageFields(fields);
    return fields.Ok();
}

void KQImageComponent::Save(std::ostream& out) const {
    KQComponent::Save(out);
    KQUIRecordWriter fields(out);
    const_cast<KQImageComponent*>(this)->ListImageFields(fields);
}
