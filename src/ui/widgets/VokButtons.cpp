#include "ui/widgets/VokButtons.h"

#include <cmath>
#include <string>
#include <utility>

#include "core/debug/KQAssertText.h"
#include "render/font/KQFont.h"
#include "render/font/KQFontMgr.h"
#include "ui/component/KQColorTable.h"
#include "ui/component/KQUITextureTable.h"

float VokUpDownBtn::sArrowWidth = 0.0f;
float VokUpDownBtn::sArrowHeight = 0.0f;

namespace {

constexpr std::int32_t kLogicalScreenWidth = 640;

// The texture's size in texels; false (with the assertions) when either is 0.
bool TextureSize(std::int32_t index, float& width, float& height, bool needHeight) {
    const KQUITexture* texture = KQUITextureTable::Get().GetEntry(index);
    width = texture ? texture->mWidth : 0.0f;
    height = texture ? texture->mHeight : 0.0f;
    KQASSERT_TEXT(width != 0.0f, "GetTextureSizeX() != 0");
    if (needHeight) KQASSERT_TEXT(height != 0.0f, "GetTextureSizeY() != 0");
    return width != 0.0f && (!needHeight || height != 0.0f);
}

void Divide(KQTextureRect& r, float width, float height) {
    r.left /= width;
    r.right /= width;
    r.top /= height;
    r.bottom /= height;
}

KQScreenRectF UV(const KQTextureRect& r) { return KQScreenRectF{r.left, r.top, r.right, r.bottom}; }

// The quad colour of a values entry (a colour id); transparent black without one.
KQColor ValueColor(const KQComponent& c, std::uint16_t index) {
    const KQColorTableMgr* colors = KQColorTableMgr::Get();
    if (index >= c.GetValueCount() || !colors) return KQColor(0.0f, 0.0f, 0.0f, 0.0f);
    return colors->GetColor(c.GetIndexedValue(index));
}

// A rectangle in pixels as the model's units (before the conversion offsets).
KQScreenRectF Pixels(float left, float top, float right, float bottom) {
    const float fx = KQComponent::GetUIFactorX(), fy = KQComponent::GetUIFactorY();
    return KQScreenRectF{left * fx, top * fy, right * fx, bottom * fy};
}

}  // namespace

bool VokUpDownBtn::Load(std::istream& in) {
    if (!KQButton::Load(in)) return false;
    PrepareRects();
    return true;
}

void VokUpDownBtn::PrepareRects() {
    float width = 0.0f, height = 0.0f;
    mDrawable = TextureSize(mTextureIndex, width, height, true) && mTextureRects.Size() >= 2;
    if (!mDrawable) return;
    sArrowWidth = std::fabs(mTextureRects[0].right - mTextureRects[0].left);
    sArrowHeight = std::fabs(mTextureRects[0].bottom - mTextureRects[0].top);
    for (KQTextureRect& r : mTextureRects) {
        if (static_cast<std::int32_t>(mValue) < 0) std::swap(r.top, r.bottom);
        Divide(r, width, height);
    }
}

void VokUpDownBtn::UpdateGeometry() {
    if (!mRenderNode || !mDrawable || HasStateBits(kState_CustomGeometry)) return;
    const KQColor color = ValueColor(*this, 0);
    const float x = mAbsoluteX, y = mAbsoluteY;
    SetQuadRectAndColor(Pixels(x, y, x + sArrowWidth, y + sArrowHeight), UV(mTextureRects[0]), 0, color);
    SetQuadRectAndColor(Pixels(x + sArrowWidth, y, x + 2 * sArrowWidth, y + sArrowHeight), UV(mTextureRects[1]), 4, color);
    if (mFlags & kButtonFlag_TurnClockwise) mRenderNode->RotateClockwise();
    else if (mFlags & kButtonFlag_TurnCounterClockwise) mRenderNode->RotateCounterClockwise();
}

void VokUpDownBtn::UpdateRenderNode() {
    if (mDrawable) KQButton::UpdateRenderNode();
}

bool VokButton3::Load(std::istream& in) {
    if (!KQButton::Load(in)) return false;
    PrepareRects();
    return true;
}

void VokButton3::PrepareRects() {
    const std::uint16_t count = mTextureRects.Size();
    KQASSERT_TEXT(count == 11 || count == 10, "11 == mVector4.Size() || 10 == mVector4.Size()");
    float width = 0.0f, height = 0.0f;
    mDrawable = TextureSize(mTextureIndex, width, height, false) && (count == 10 || count == 11);
    if (!mDrawable) return;
    const KQTextureRect& measure = mTextureRects[count == 11 ? 1 : 0];
    mCapWidth = std::fabs(measure.right - measure.left);
    mCapHeight = measure.bottom - measure.top;
    if (count == 11) mCapHeight = std::fabs(mCapHeight);
    if (height == 0.0f) height = 1.0f;
    for (std::uint16_t i = 0; i < 10; ++i) {
        KQTextureRect& r = mTextureRects[i];
        if (mFlags & kButtonFlag_MirrorY) {
            const float top = r.top;
            r.top = r.bottom - 1.0f;
            r.bottom = top;
        }
        Divide(r, width, height);
    }
}

void VokButton3::UpdateGeometry() {
    if (!mRenderNode || !mDrawable || HasStateBits(kState_CustomGeometry)) return;
    const std::uint16_t s = static_cast<std::uint16_t>(mStateIndex < kVisualStates ? mStateIndex : 0);
    const KQColor color = ValueColor(*this, s);
    float left = mAbsoluteX, top = mAbsoluteY, width = mWidth;
    float capWidth = mCapWidth, capHeight = mCapHeight;
    const KQUITexture* texture = KQUITextureTable::Get().GetEntry(mTextureIndex);
    const float textureHeight = texture ? texture->mHeight : 0.0f;
    if (mTextureRects.Size() == 11 && mHeight > textureHeight * std::fabs(mTextureRects[s].bottom - mTextureRects[s].top)) {
        const KQTextureRect& insets = mTextureRects[10];
        top += insets.left;
        capHeight -= insets.top;
        left += insets.right;
        capWidth -= insets.bottom;
        width -= 2 * insets.right;
    }
    KQScreenRectF leftUV = UV(mTextureRects[s]);
    KQScreenRectF rightUV = UV(mTextureRects[s + 5]);
    const float texel = texture && texture->mWidth ? 1.0f / texture->mWidth : 0.0f;
    KQScreenRectF middleUV{rightUV.left, rightUV.top, rightUV.left + texel, rightUV.bottom};
    if (mFlags & kButtonFlag_MirrorX) {
        leftUV = KQScreenRectF{rightUV.right, rightUV.top, rightUV.left, rightUV.bottom};
        const KQScreenRectF own = UV(mTextureRects[s]);
        rightUV = KQScreenRectF{own.right - texel, own.top, own.left, own.bottom};
    }
    const float right = left + width;
    SetQuadRectAndColor(Pixels(left, top, left + capWidth, top + capHeight), leftUV, 0, color);
    SetQuadRectAndColor(Pixels(right - capWidth, top, right, top + capHeight), rightUV, 4, color);
    SetQuadRectAndColor(Pixels(left + capWidth, top, right - capWidth, top + capHeight), middleUV, 8, color);
}

void VokButton3::UpdateRenderNode() {
    if (mDrawable) KQButton::UpdateRenderNode();
}

bool VokButtonFull::Load(std::istream& in) {
    if (!KQButton::Load(in)) return false;
    PrepareRects();
    return true;
}

void VokButtonFull::PrepareRects() {
    float width = 0.0f, height = 0.0f;
    const std::uint16_t needed = mAlternateSet ? 10 : 5;
    mDrawable = TextureSize(mTextureIndex, width, height, false) && mTextureRects.Size() >= needed;
    if (!mDrawable) return;
    if (height == 0.0f) height = 1.0f;
    for (KQTextureRect& r : mTextureRects) {
        if (mFlags & kButtonFlag_MirrorX) std::swap(r.left, r.right);
        if (mFlags & kButtonFlag_MirrorY) {
            const float top = r.top;
            r.top = r.bottom - 1.0f;
            r.bottom = top;
        }
        Divide(r, width, height);
    }
}

void VokButtonFull::UpdateGeometry() {
    if (!mRenderNode || !mDrawable || HasStateBits(kState_CustomGeometry)) return;
    const std::uint16_t s = static_cast<std::uint16_t>(mStateIndex < kVisualStates ? mStateIndex : 0);
    const std::uint16_t rect = static_cast<std::uint16_t>(mAlternateSet ? s + 5 : s);
    const float x = mAbsoluteX, y = mAbsoluteY;
    SetQuadRectAndColor(Pixels(x, y, x + mWidth, y + mHeight), UV(mTextureRects[rect]), 0, ValueColor(*this, s));
}

void VokButtonFull::UpdateRenderNode() {
    if (mDrawable) KQButton::UpdateRenderNode();
}

void VokButtonFull::DrawLabel() {
    const char16_t* label = mLabel.CStr();
    bool hasSpace = false;
    for (std::uint16_t i = 0; i < mLabel.Length(); ++i) hasSpace = hasSpace || label[i] == u' ';
    if (!HasStateBits(kButtonState_WordPerLine) || !hasSpace) {
        KQButton::DrawLabel();
        return;
    }
    if (!ComputeTextPosition()) return;
    UpdateTextColor();
    mClipRight = kLogicalScreenWidth;
    // The words, a space followed by nothing starting no line: counted, then drawn one a line.
    const std::uint16_t length = mLabel.Length();
    std::int32_t count = 0;
    for (std::uint16_t i = 0; i < length; ++i)
        if (label[i] != u' ' && (i == 0 || label[i - 1] == u' ')) ++count;
    const std::int32_t lineHeight = mFont->GetHeight();
    std::int32_t y = count % 2 ? mTextY - (count - 1) * lineHeight / 2 : mAbsoluteY + mHeight / 2 - lineHeight * count / 2;
    static std::u16string word;  // kept between frames: drawing allocates nothing once grown
    for (std::uint16_t i = 0; i < length;) {
        while (i < length && label[i] == u' ') ++i;
        const std::uint16_t start = i;
        while (i < length && label[i] != u' ') ++i;
        if (i == start) break;
        word.assign(label + start, i - start);
        QueueLabel(word.c_str(), mTextX, y, mCurrentTextColor);
        y += lineHeight;
    }
}
