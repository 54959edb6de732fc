#include "ui/widgets/KQButton.h"

#include "core/debug/KQAssertText.h"
#include "core/object/KQPrimitives.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "render/font/KQFont.h"
#include "render/font/KQFontMgr.h"
#include "ui/IKQUISounds.h"
#include "ui/KQStrMgr.h"
#include "ui/component/KQColorTable.h"
#include "ui/component/KQRadioButtonGroup.h"
#include "ui/component/KQRootContainer.h"
#include "ui/component/KQUIRecord.h"

namespace {

constexpr std::int32_t kLogicalScreenWidth = 640;
const KQColor kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const KQColor kShadow{0.0f, 0.0f, 0.0f, 1.0f};

KQUnicodeString StringOf(std::int32_t id) {
    const KQStrMgr* strings = KQStrMgr::Instance();
    return strings ? strings->GetString(static_cast<std::uint32_t>(id)) : KQUnicodeString();
}

}  // namespace

KQButton::KQButton() {
    SetStateBits(kState_Selectable, true);
    SetAlignment(3, true);
    SetAlignment(12, true);
    mStateIndex = kButton_Normal;
}

void KQButton::SetFont(std::uint8_t fontId) {
    mFontID = fontId;
    KQFontMgr* fonts = KQFontMgr::Get();
    mFont = fonts ? fonts->GetFont(fontId) : nullptr;
}

void KQButton::SetLabelStringID(std::int32_t id) {
    mLabelStringID = id;
    if (id != -1) mLabel = StringOf(id);
}

void KQButton::SetHelpStringID(std::int32_t id) {
    mHelpStringID = id;
    if (id != -1) mHelpText = StringOf(id);
}

void KQButton::SetSoundStringID(std::int32_t id) {
    mSoundStringID = id;
    if (id != -1) mSoundName.Set(StringOf(id).CStr());
}

void KQButton::SetFontScale(float scaleX, float scaleY) {
    if (!mFont) return;
    mFont->scaleX = scaleX;
    mFont->scaleY = scaleY;
}

std::int32_t KQButton::GetLabelWidth() const { return mFont ? mFont->GetStringWidth(mLabel.CStr(), mLabel.Length()) : 0; }

KQColor KQButton::ColorOf(std::int32_t colorId) const {
    if (colorId == -1) return kWhite;
    const KQColorTableMgr* colors = KQColorTableMgr::Get();
    return colors ? colors->GetColor(static_cast<std::uint32_t>(colorId)) : kWhite;
}

KQColor KQButton::GetStateColor() const {
    return ColorOf(mStateIndex < kVisualStates ? mStateColorIDs[mStateIndex] : -1);
}

void KQButton::UpdateTextColor() {
    mCurrentTextColor = GetStateColor();
    if (mAlphaOverride >= 0.0f) mCurrentTextColor.a = mAlphaOverride;
    if (!mFading || !mFadeOnUnhighlight) return;
    const float t = mFadeDuration > 0.0f ? mFadeElapsed / mFadeDuration : 1.0f;
    const KQColor normal = ColorOf(mStateColorIDs[kButton_Normal]);
    const KQColor highlighted = ColorOf(mStateColorIDs[kButton_Highlighted]);
    mCurrentTextColor.r = normal.r * t + highlighted.r * (1.0f - t);
    mCurrentTextColor.g = normal.g * t + highlighted.g * (1.0f - t);
    mCurrentTextColor.b = normal.b * t + highlighted.b * (1.0f - t);
    mCurrentTextColor.a = normal.a;
}

bool KQButton::ComputeTextPosition() {
    KQASSERT_TEXT(mFont != nullptr, "mFont");
    if (!mFont || mLabel.Length() == 0) return false;
    const std::int32_t left = mAbsoluteX, top = mAbsoluteY;
    const std::int32_t labelWidth = GetLabelWidth();
    const std::int32_t fontHeight = mFont->GetHeight();
    std::int32_t x = left + mTextInsetX;
    if (mFlags & kButtonFlag_LabelBeside) x = left + mTextInsetX;
    else if (HasAlignment(3)) x = left + mTextInsetX + (mWidth - labelWidth) / 2;
    else if (HasAlignment(2)) x = left + mWidth - labelWidth - mTextInsetX;
    std::int32_t y = top + mTextInsetY;
    if (HasAlignment(12)) y = top + mTextInsetY + (mHeight - fontHeight) / 2;
    else if (HasAlignment(8)) y = top + mHeight - fontHeight - mTextInsetY;
    mTextX = static_cast<std::int16_t>(x);
    mTextY = static_cast<std::int16_t>(y);
    return true;
}

void KQButton::QueueLabel(const char16_t* text, std::int32_t x, std::int32_t y, const KQColor& color) {
    KQFontMgr* fonts = KQFontMgr::Get();
    const std::int32_t clip = mClipRight - x;
    // A label that starts at or past its clip edge shows nothing (a clip of 0 would be none).
    if (!fonts || !mFont || clip <= 0) return;
    fonts->DrawText(text, x, y, color, *mFont, nullptr, nullptr, clip, false);
}

void KQButton::DrawLabel() {
    if (!ComputeTextPosition()) return;
    mClipRight = (mFlags & kButtonFlag_LabelBeside) ? kLogicalScreenWidth : mAbsoluteX + mWidth;
    if (const std::int32_t shadow = (mFlags >> 4) & 0xF; shadow > 0)
        QueueLabel(mLabel.CStr(), mTextX + shadow, mTextY + shadow, kShadow);
    UpdateTextColor();
    QueueLabel(mLabel.CStr(), mTextX, mTextY, mCurrentTextColor);
}

bool KQButton::HitTest(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || y >= mHeight) return false;
    std::int32_t width = mWidth;
    if (mFlags & kButtonFlag_LabelBeside) width += GetLabelWidth() + mTextInsetX;
    return x < width;
}

void KQButton::OnFocusChanged(bool focused, std::uint32_t controller) {
    if (!focused && mStateIndex == kButton_Selected && (mFlags & (kButtonFlag_KeepSelected | kButtonFlag_Toggle))) return;
    KQGameMessage* highlight = KQGameMessage::Create();
    highlight->SetMessageID(kMsgID_ComponentHighlight);
    highlight->SetSenderPlayerNdx(0);
    highlight->AddPayload(focused);
    ProcessMessage(highlight);
    highlight->Release();
    (void)controller;
}

void KQButton::ReleaseRenderNode() {
    KQComponent::ReleaseRenderNode();
    mFading = false;
}

void KQButton::AdvanceFade(float seconds) {
    if (!mFading || !mFadeOnUnhighlight) return;
    mFadeElapsed += seconds;
    if (mFadeElapsed <= mFadeDuration) return;
    mFadeElapsed = 0.0f;
    mFading = false;
    SetStateBits(kState_Highlighted, false);
}

void KQButton::PreUpdate() {
    const KQClockMgr* clock = KQClockMgr::Get();
    AdvanceFade(clock ? clock->GetRealFrameTime() : 0.0f);
}

void KQButton::PostUpdate() {
    if (mScaleX == 1.0f && mScaleY == 1.0f && !HasStateBits(kButtonState_NoLabel)) DrawLabel();
}

void KQButton::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    switch (msg->GetMessageID()) {
        case kMsgID_ComponentHighlight: {
            if (!HasStateBits(kState_Enabled) || !msg->GetPayloadChecked(0, kClassID_KQBool)) return;
            const bool on = msg->GetPayloadBool(0);
            if (!on && mFadeOnUnhighlight) {
                // The highlight bit goes when the fade ends (PreUpdate).
                mFading = true;
                mFadeDuration = kFadeSeconds;
                mFadeElapsed = 0.0f;
            } else {
                KQComponent::ProcessMessage(msg);
                mFading = false;
                mFadeDuration = 0.0f;
                mFadeElapsed = 0.0f;
            }
            if (mParent) {
                KQGameMessage* up = KQGameMessage::Create();
                up->SetMessageID(kMsgID_ComponentHighlight);
                up->SetSenderPlayerNdx(msg->GetSenderPlayerNdx());
                up->AddPayload(on);
                up->AddPayload(static_cast<KQObject*>(this));
                mParent->ProcessMessage(up);
                up->Release();
            }
            return;
        }
        case kMsgID_ComponentPressed: {
            if (!HasStateBits(kState_Enabled)) return;
            if (mRadioGroup) mRadioGroup->Select(this);
            else if (mFlags & kButtonFlag_Toggle) mStateIndex = mStateIndex == kButton_Selected ? kButton_Normal : kButton_Selected;
            const bool doubleClick = msg->GetPayloadChecked(1, kClassID_KQBool) && msg->GetPayloadBool(1);
            const bool real = msg->GetPayloadChecked(2, kClassID_KQBool) && msg->GetPayloadBool(2);
            if (real && !mSoundName.IsEmpty())
                if (IKQUISounds* sounds = IKQUISounds::Get()) sounds->PlayAlternatingSound(mSoundName.CStr(), kPressVolume, false);
            mStateIndex = kButton_Pressed;
            if (mParent) {
                KQGameMessage* selected = KQGameMessage::Create();
                selected->SetMessageID(kMsgID_ComponentSelected);
                selected->SetSenderPlayerNdx(msg->GetSenderPlayerNdx());
                selected->AddPayload(static_cast<KQObject*>(this));
                selected->AddPayload(doubleClick);
                mParent->ProcessMessage(selected);
                selected->Release();
            }
            return;
        }
        case kMsgID_UIMessage:
            if (msg->GetPayloadChecked(0, kClassID_KQInt) && msg->GetPayloadInt(0) == kUIMessage_RadioSelected) {
                const bool selected = msg->GetPayloadChecked(1, kClassID_KQBool) && msg->GetPayloadBool(1);
                if (selected) mStateIndex = kButton_Selected;
                else if (HasStateBits(kState_Enabled)) mStateIndex = kButton_Normal;
                return;
            }
            KQComponent::ProcessMessage(msg);
            return;
        default: KQComponent::ProcessMessage(msg); return;
    }
}

void KQButton::SetStateBits(std::uint32_t mask, bool on) {
    KQComponent::SetStateBits(mask, on);
    if (mask & kState_Enabled) {
        if (!on) mStateIndex = kButton_Disabled;
        else if (mStateIndex == kButton_Disabled) mStateIndex = kButton_Normal;
    }
    if ((mask & kState_Pressed) && !(mFlags & kButtonFlag_Toggle)) mStateIndex = on ? kButton_Pressed : kButton_Normal;
    if (mask & kState_Highlighted) {
        if (mStateIndex != kButton_Selected) {
            if (!on && HasStateBits(kButtonState_ToggleLook | kButtonState_ToggledOn)) mStateIndex = kButton_Selected;
            else mStateIndex = on ? kButton_Highlighted : kButton_Normal;
        } else if (on && HasStateBits(kButtonState_ToggleLook)) {
            mState |= kButtonState_ToggledOn;
            mStateIndex = kButton_Highlighted;
        }
    }
    if (!HasStateBits(kState_Enabled)) mStateIndex = kButton_Disabled;
}

bool KQButton::Load(std::istream& in) {
    if (!KQComponent::Load(in)) return false;
    KQUIRecordReader fields(in);
    ListButtonFields(fields);
    if (!fields.Ok()) return false;
    FinishButtonLoad();
    return true;
}

void KQButton::FinishButtonLoad() {
    SetFont(mFontID);
    if (mLabelStringID != -1) SetLabelStringID(mLabelStringID);
    if (mHelpStringID != -1) SetHelpStringID(mHelpStringID);
    if (mSoundStringID != -1) SetSoundStringID(mSoundStringID);
    const KQRootContainer* root = KQRootContainer::Get();
    mRadioGroup = mRadioGroupIndex != -1 && root ? root->GetRadioButtonGroup(mRadioGroupIndex) : nullptr;
    if (mRadioGroup && mSelectInGroup) mRadioGroup->Select(this);
}

void KQButton::Save(std::ostream& out) const {
    KQComponent::Save(out);
    KQUIRecordWriter fields(out);
    const_cast<KQButton*>(this)->ListButtonFields(fields);
}
