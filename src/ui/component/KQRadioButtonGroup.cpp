/*
 * Keeps one selected button and tells buttons of a change by calling their ProcessMessage
 * directly, so they react before the call returns.
 */
#include "ui/component/KQRadioButtonGroup.h"

#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "ui/component/KQComponent.h"

namespace {

void SendSelected(KQComponent* button, bool selected) {
    KQGameMessage* msg = KQGameMessage::Create();
    msg->SetMessageID(kMsgID_UIMessage);
    msg->AddPayload(static_cast<int>(kUIMessage_RadioSelected));
    msg->AddPayload(selected);
    button->ProcessMessage(msg);
    msg->Release();
}

}  // namespace

void KQRadioButtonGroup::Select(KQComponent* button) {
    // The old button hears its message while mSelected still names it; the new one hears its own
    // once mSelected has changed.
    if (KQComponent* old = mSelected) SendSelected(old, false);
    mSelected = button;
    if (button) SendSelected(button, true);
}

void KQRadioButtonGroup::Clear() {
    // Emptied before the message goes out, so GetSelected already gives null while the button
    // handles it.
    KQComponent* old = mSelected;
    mSelected = nullptr;
    if (old) SendSelected(old, false);
}

void KQRadioButtonGroup::SelectInGroup(KQComponent* button) {
    if (KQRadioButtonGroup* group = button ? button->GetRadioGroup() : nullptr) group->Select(button);
}
