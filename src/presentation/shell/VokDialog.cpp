/*
 * Runs one modal dialog from load to close. The box loads hidden, Show makes it appear with its
 * sound and takes the root's text input circle away, and ProcessMessage passes the player's choice
 * to the owner before the dialog closes. UpdateRenderNode doubles as the timer: it compares the
 * game clock with the auto-close deadline and moves the searching icon on. Code-entry dialogs add
 * a sequence over four slots, which ResetCodeEntry must start before AdvanceCodeEntry steps
 * through it.
 */
#include "presentation/shell/VokDialog.h"

#include "core/object/KQPrimitives.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "presentation/root/VokRootContainer.h"
#include "render/font/KQFontMgr.h"
#include "ui/IKQUISounds.h"
#include "ui/component/KQColorTable.h"
#include "ui/component/KQFramedBox.h"
#include "ui/text/KQEditTextComponent.h"
#include "ui/text/KQTextComponent.h"
#include "ui/widgets/KQButton.h"
#include "ui/widgets/TextInputCircle.h"

namespace {

constexpr std::uint32_t kCodeCaptionID = 0xE0004F;
constexpr std::uint32_t kCodeEnteredID = 0xE00058;
constexpr std::uint32_t kActiveBoxColor = 47;
constexpr std::uint32_t kOtherBoxColor = 55;

// The text input circle the root had when the last dialog showed.
TextInputCircle* sSavedCircle = nullptr;

// Without a clock manager the time reads 0, and then neither the auto-close test nor the pie step
// in UpdateRenderNode can come true.
std::uint32_t Ticks() { return KQClockMgr::Get() ? KQClockMgr::Get()->GetCurrentTicks() : 0; }

// A child that is missing or is no text component is passed over, so the same setters serve
// dialogs with fewer text fields.
void SetChildText(KQContainer& dialog, const char* name, const KQUnicodeString& text) {
    if (auto* t = dynamic_cast<KQTextComponent*>(dialog.FindChild(name))) t->SetText(text);
}

void AllLinksTo(KQComponent* c, std::int32_t index) {
    for (std::uint32_t d = 0; d < 4; ++d) c->SetNavLink(d, index);
}

}  // namespace

VokDialog::VokDialog() { SetQuadCount(kQuads); }

bool VokDialog::Load(std::istream& in) {
    const bool ok = KQContainer::Load(in);
    // This also runs the hiding half of Show, which resets the edit field's file-name mode.
    Show(false);
    return ok;
}

void VokDialog::Pair(const char* a, const char* b) {
    KQComponent* first = FindChild(a);
    KQComponent* second = FindChild(b);
    // Finish tries every pair of names on every dialog, so a pair with a missing half must leave
    // the links as they were loaded.
    if (!first || !second) return;
    const std::int32_t i = IndexOfChild(first), j = IndexOfChild(second);
    // With the children at indices 3 and 4, the first gets links 4, 4, 3, 3 and the second 3, 3,
    // 4, 4: directions 0 and 1 swap between the two, 2 and 3 stay put.
    first->SetNavLink(2, i), first->SetNavLink(3, i), first->SetNavLink(0, j), first->SetNavLink(1, j);
    second->SetNavLink(2, j), second->SetNavLink(3, j), second->SetNavLink(0, i), second->SetNavLink(1, i);
}

void VokDialog::Finish() {
    KQContainer::Finish();
    Pair("YES", "NO");
    Pair("OK", "CANCEL");
    Pair("DLG_BTN_LEFT", "DLG_BTN_RIGHT");
    // The presence of KICK_0 is what marks the dialog as a kick list. Direction 3 from RETURN
    // leads to KICK_0, while direction 2 stops at both of them.
    if (KQComponent* kick = FindChild("KICK_0")) {
        const std::int32_t k0 = IndexOfChild(kick);
        kick->SetNavLink(2, k0);
        if (KQComponent* ret = FindChild("RETURN")) {
            ret->SetNavLink(2, IndexOfChild(ret));
            ret->SetNavLink(3, k0);
        }
        mKickList = true;
    }
    if (KQComponent* k4 = FindChild("KICK_4")) k4->SetNavLink(3, IndexOfChild(k4));
    if (auto* icon = dynamic_cast<KQContainer*>(FindChild("SEARCHING_ICON"))) {
        // The pie is a child of the icon, not of the dialog. Where it is absent the pointer stays
        // null, and that switches the animation off.
        mSearchPie = icon->FindChild("SEARCH_PIE");
        icon->Show(true);
    }
}

void VokDialog::SetText(const KQUnicodeString& a, const KQUnicodeString& b, const KQUnicodeString& c) {
    // Every new text drops the back-to-owner mode, so SetBackToOwner(true) has to come after
    // SetText or SetText4.
    mBackToOwner = false;
    SetChildText(*this, "TEXT1", a);
    SetChildText(*this, "TEXT2", b);
    SetChildText(*this, "TEXT3", c);
}

void VokDialog::SetText4(const KQUnicodeString& a, const KQUnicodeString& b, const KQUnicodeString& c,
                         const KQUnicodeString& d) {
    SetText(a, b, c);
    SetChildText(*this, "TEXT4", d);
}

void VokDialog::SetButtonLabels(std::uint32_t left, std::uint32_t right) {
    if (auto* b = dynamic_cast<KQButton*>(FindChild("DLG_BTN_LEFT"))) b->SetLabelStringID(static_cast<std::int32_t>(left));
    auto* r = dynamic_cast<KQButton*>(FindChild("DLG_BTN_RIGHT"));
    if (!r) return;
    r->SetLabelStringID(static_cast<std::int32_t>(right));
    SetCurrentComponentAll(r);
}

bool VokDialog::Select(const char* name) {
    KQComponent* button = FindChild(name);
    if (!button) return false;
    SetCurrentComponentAll(button);
    return true;
}

// The deadline is an absolute tick count, and 0 means none. At tick 10000 a call with 3000 stores
// 13000, and the dialog closes on the first update that reads 13001 or later.
void VokDialog::SetAutoClose(std::uint32_t milliseconds) { mAutoCloseTime = Ticks() + milliseconds; }

void VokDialog::SetEditFileNameOnly(bool on) {
    if (auto* edit = dynamic_cast<KQEditTextComponent*>(FindChild("EDIT"))) edit->SetFileNameOnly(on);
}

void VokDialog::ClearEdit() {
    if (auto* edit = dynamic_cast<KQEditTextComponent*>(FindChild("EDIT"))) edit->SetText(KQUnicodeString());
}

void VokDialog::SetEditMaxLength(std::int32_t length) {
    if (auto* edit = dynamic_cast<KQEditTextComponent*>(FindChild("EDIT"))) edit->SetMaxLength(length);
}

void VokDialog::Show(bool visible) {
    KQContainer::Show(visible);
    VokRootContainer* root = VokRootContainer::Get();
    if (visible) {
        if (IKQUISounds* sounds = IKQUISounds::Get()) sounds->PlayUISound(kPopUpSound);
        mLastStepTime = Ticks();
        if (root) {
            // One saved slot serves all dialogs, so each one shown overwrites what the one before
            // it stored.
            sSavedCircle = root->GetTextInputCircle();
            root->SetTextInputCircle(nullptr);
        }
        return;
    }
    SetEditFileNameOnly(false);
    mPulse = false;
    if (!root || !sSavedCircle) return;
    // The circle goes back only if the top input screen still has it as the current component of
    // controller 0; otherwise the focus has moved on and the root keeps what it has.
    KQComponent* top = root->GetTopInputScreen();
    if (top && top->IsContainer() && top->GetCurrentComponent(0) == sSavedCircle) root->SetTextInputCircle(sSavedCircle);
}

void VokDialog::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    const std::uint16_t id = msg->GetMessageID();
    KQComponent* owner = GetOwner();
    switch (id) {
        case kMsgID_ComponentSelected:
            // The owner hears of the choice while the dialog is still open, so its handler can
            // call SetKeepOpen(true) and prevent the close that follows.
            if (owner) owner->ProcessMessage(msg);
            CloseUnlessKeptOpen();
            return;
        case kMsgID_Back:
            // Back reaches the owner only in back-to-owner mode. A code-entry dialog closes even
            // when it was kept open, and any other dialog ignores the button.
            if (mBackToOwner) {
                if (owner) owner->ProcessMessage(msg);
                CloseUnlessKeptOpen();
            } else if (mCodeEntry) {
                mKeepOpen = false;
                CloseSelf();
            }
            return;
        case kMsgID_EnterChatInterface:
        case kMsgID_UIMessage:
        case kMsgID_KeyPressed:
        case kMsgID_Delete:
            if (mCodeEntry) {
                if (owner) owner->ProcessMessage(msg);
                CloseUnlessKeptOpen();
                return;
            }
            break;
        default: break;
    }
    // The in-game menu's kick list scrolls its own rows; its class is not in this build,
    // so the navigation goes to the container as in any dialog.
    KQContainer::ProcessMessage(msg);
}

void VokDialog::OnFocusChanged(bool focused, std::uint32_t) {
    // Entry 0 is the colour UpdateGeometry draws with; entry 1 holds the focused colour and entry
    // 2 the unfocused one. With just two entries, losing the focus changes nothing.
    if (GetValueCount() < 2) return;
    if (focused) SetIndexedValue(0, GetIndexedValue(1));
    else if (GetValueCount() >= 3) SetIndexedValue(0, GetIndexedValue(2));
}

void VokDialog::UpdateSearchPie() {
    if (!mSearchPie) return;
    // The step picks both the pie's value and its corner: step 2 sets value 2 at (21, 21).
    static constexpr std::int16_t kCorners[4][2] = {{4, 4}, {21, 4}, {21, 21}, {4, 21}};
    mSearchPie->SetValue(static_cast<std::uint32_t>(mPieStep));
    mSearchPie->SetRelativePosition(kCorners[mPieStep][0], kCorners[mPieStep][1]);
    mSearchPie->UpdatePosition();
}

void VokDialog::UpdateRenderNode() {
    const std::uint32_t now = Ticks();
    if (mAutoCloseTime != 0 && mAutoCloseTime < now) {
        // Cleared before closing, so that one deadline closes the dialog once and a later Show
        // does not meet it again.
        mAutoCloseTime = 0;
        CloseSelf();
        return;
    }
    // A call advances one step at most and restarts the interval from now, so a long frame is not
    // caught up with several steps.
    if (mSearchPie && now > mLastStepTime + kPieStepMs) {
        mPieStep = (mPieStep + 1) % 4;
        UpdateSearchPie();
        mLastStepTime = now;
    }
    if (KQFontMgr* fonts = KQFontMgr::Get()) fonts->Flush();
    // A value of 0xFFFFFFFF leaves the dialog's own frame undrawn.
    if (GetValue() != 0xFFFFFFFFu) KQComponent::UpdateRenderNode();
}

void VokDialog::UpdateGeometry() {
    if (!mRenderNode || HasStateBits(kState_CustomGeometry)) return;
    KQSetFramedBoxQuads(*this, kEdge, KQColorTableMgr::ColorOrWhite(GetIndexedValue(0)),
                        KQColorTableMgr::ColorOrWhite(GetIndexedValue(1)));
}

// --- Code entry

void VokDialog::ResetCodeEntry() {
    KQComponent* code0 = FindChild("CODE0");
    // A dialog without CODE0 is no code-entry dialog and must not get the flag, which changes how
    // ProcessMessage treats keys and Back.
    if (!code0) return;
    mCodeEntry = true;
    static constexpr const char* kCodes[] = {"CODE0", "CODE1", "CODE2", "CODE3"};
    for (const char* name : kCodes) {
        KQComponent* code = FindChild(name);
        if (!code) continue;
        AllLinksTo(code, IndexOfChild(code));
        if (auto* b = dynamic_cast<KQButton*>(code)) b->SetLabelStringID(static_cast<std::int32_t>(kCodeCaptionID));
    }
    SetCurrentComponentAll(code0);
    static constexpr const char* kBoxes[] = {"BOX1", "BOX2", "BOX3", "BOX4"};
    for (std::uint32_t i = 0; i < 4; ++i)
        if (KQComponent* box = FindChild(kBoxes[i])) box->SetIndexedValue(0, i == 0 ? kActiveBoxColor : kOtherBoxColor);
    static constexpr const char* kImages[] = {"IMG0", "IMG1", "IMG2", "IMG3"};
    for (const char* name : kImages)
        if (KQComponent* image = FindChild(name)) image->Show(false);
}

void VokDialog::AdvanceCodeEntry() {
    static constexpr const char* kBoxes[] = {"BOX1", "BOX2", "BOX3", "BOX4"};
    static constexpr const char* kCodes[] = {"CODE0", "CODE1", "CODE2", "CODE3"};
    static constexpr const char* kImages[] = {"IMG0", "IMG1", "IMG2", "IMG3"};
    // The position is kept in the box colours, not in a counter: the first active box among BOX1
    // to BOX3 gives it, and none active means the last slot. With BOX2 active, entered is 1, the
    // focus goes to CODE2 and BOX3 becomes active.
    std::uint32_t entered = 3;
    for (std::uint32_t i = 0; i < 3; ++i) {
        KQComponent* box = FindChild(kBoxes[i]);
        if (!box || box->GetIndexedValue(0) != kActiveBoxColor) continue;
        entered = i;
        break;
    }
    if (entered < 3) {
        if (KQComponent* next = FindChild(kCodes[entered + 1])) SetCurrentComponentAll(next);
        if (KQComponent* box = FindChild(kBoxes[entered])) box->SetIndexedValue(0, kOtherBoxColor);
        if (KQComponent* box = FindChild(kBoxes[entered + 1])) box->SetIndexedValue(0, kActiveBoxColor);
    } else {
        // The last slot lifts keep-open before the click, so a selection that comes from it can
        // close the dialog.
        mKeepOpen = false;
        ClickComponent("CODE3");
    }
    const KQComponent* image = FindChild(kImages[entered]);
    auto* button = dynamic_cast<KQButton*>(FindChild(kCodes[entered]));
    // A slot whose image is already showing keeps its caption, so ShowCodeImage has to run before
    // the advance.
    if (image && !image->IsVisible() && button) button->SetLabelStringID(static_cast<std::int32_t>(kCodeEnteredID));
}

void VokDialog::ShowCodeImage(std::int32_t n, std::uint32_t value) {
    if (n < 0 || n > 3) return;
    const std::int32_t first = FindChildIndex("IMG0");
    if (first < 0) return;
    // Images are found by offset, so IMG0 to IMG3 must be consecutive children in that order: with
    // IMG0 at index 7, n = 2 takes child 9.
    KQComponent* image = GetChild(static_cast<std::uint32_t>(first + n));
    if (!image) return;
    image->Show(true);
    image->SetValue(value);
}
