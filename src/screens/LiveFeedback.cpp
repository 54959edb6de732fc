/*
 * Lets a player file a complaint about a received Live message. A context message, handled while
 * the screen is hidden, looks up the message summary and keeps it with its result code. Show then
 * either lists the options for that kind of message or reports the failed lookup in a dialog.
 * Choosing an option opens a yes/no question, and YES sends the feedback message and closes the
 * screen. Hiding the screen drops the context, so each opening needs a new one first.
 */
#include "screens/LiveFeedback.h"

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "online/components/IKQXboxMessageMgr.h"
#include "presentation/root/VokRootContainer.h"
#include "presentation/shell/VokDialog.h"
#include "screens/LiveMessageText.h"
#include "screens/VokScreenDialogs.h"
#include "state/IVokSoundMgr.h"
#include "state/IVokStateMgr.h"
#include "ui/component/KQUIArrays.h"
#include "ui/widgets/BarrelList.h"

namespace {

constexpr std::uint8_t kFeedbackChannel = 1;

bool IsTeamKind(std::uint8_t kind) {
    return kind == KQXboxMessage::kTeamMessageOfTheDay || kind == KQXboxMessage::kTeamRecruit;
}

}  // namespace

LiveFeedback::~LiveFeedback() { LiveFeedback::UnregisterHandlers(); }

void LiveFeedback::Initialize() {
    // The handler is registered for life and not just while shown, because the context has to
    // arrive before the screen opens.
    RegisterHandlers();
    VokSceneContainer::Initialize();
}

void LiveFeedback::RegisterHandlers() {
    // The context names a message of this console's own mailbox: a copy from the wire is not one.
    screens::RegisterHandler(this, kMsgID_SetLiveMessageContext, &LiveFeedback::HandleSetContext,
                             screens::kHandlersForLife);
}

void LiveFeedback::UnregisterHandlers() {
    screens::UnregisterHandler(this, kMsgID_SetLiveMessageContext);
    // With its one handler gone, nothing of this screen may stay registered on the bus, or the bus
    // would keep a pointer to a destroyed object.
    if (IKQGameMessageMgr* bus = IKQGameMessageMgr::Get())
        KQASSERT_TEXT(!bus->IsProcessorRegistered(this), "!IKQGameMessageMgr::Get()->IsProcessorRegistered(this)");
}

void LiveFeedback::Finish() {
    VokSceneContainer::Finish();
    mList = dynamic_cast<BarrelList*>(FindChild("LIST"));
}

void LiveFeedback::HandleSetContext(KQGameMessage* msg) {
    KQASSERT_TEXT(!IsVisible(), "!IsVisible()");
    // A context is refused while the screen is up: mMessage is read until the complaint is sent,
    // so replacing it would aim a confirmed option at another sender.
    if (IsVisible() || !msg->GetPayloadChecked(0, kClassID_KQUInt)) return;
    const std::uint32_t id = msg->GetPayloadUInt(0);
    mActiveController = msg->GetSenderPlayerNdx();
    IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get();
    IKQXboxMessageMgr* messages = online ? online->Messages() : nullptr;
    // Without an online or message manager the code is -5, which Show reports like a failed
    // lookup.
    mErrorCode = messages ? messages->GetMessageSummary(mActiveController, id, mMessage) : -5;
    if (mErrorCode >= 0) mCurrentContext = 0;
}

// A team recruit gives 0, 1, 2, 3, 4, competition info gives 3, 4, 5, and other kinds outside the
// team ones give 3, 4.
void LiveFeedback::OptionsFor(std::uint8_t kind, KQArray16<std::uint32_t>& out) {
    out.SetSize(0);
    if (IsTeamKind(kind))
        for (std::uint32_t code : {0u, 1u, 2u}) KQAppend(out, code);
    KQAppend(out, 3u);
    KQAppend(out, 4u);
    if (kind == KQXboxMessage::kCompetitionInfo) KQAppend(out, 5u);
}

void LiveFeedback::BuildOptions() {
    mOptions.SetSize(0);
    if (mCurrentContext == 0) OptionsFor(mMessage.GetType(), mOptions);
    // mOptions is filled even without a list, so GetOptions stays right. Row i of the list stands
    // for mOptions[i], which ProcessMessage relies on.
    if (!mList) return;
    KQArray16<KQUnicodeString> labels;
    for (std::uint32_t code : mOptions) KQAppend(labels, screens::Text(kOptionText[code]));
    mList->SetItemTexts(labels);
    mList->SetReportItem(false);
    mList->Reset();
    mList->SelectItem(0);
}

void LiveFeedback::Show(bool visible) {
    if (visible == IsVisible()) return;
    VokSceneContainer::Show(visible);
    VokRootContainer* root = VokRootContainer::Get();
    if (!visible) {
        // Forgetting the context here makes a later opening without a new context message fail
        // instead of showing the old message.
        mCurrentContext = kInvalidContext;
        screens::HideLegend();
        if (root) root->SetMessageBoxesEnabled(false);
        return;
    }
    if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->StartMenuStream();
    if (mCurrentContext == kInvalidContext) {
        if (mErrorCode < 0) {
            // Code -2 gets its own text; -1, -3 and -5 share the lookup text. Any other negative
            // code, such as -4, closes the screen without a dialog.
            const std::uint32_t text = mErrorCode == -2 ? kUnknownMessageText : kLookupFailedText;
            const bool shown = mErrorCode == -1 || mErrorCode == -2 || mErrorCode == -3 || mErrorCode == -5;
            if (!shown) {
                OnBack();
                return;
            }
            if (VokDialog* box = screens::OpenDialog(*this, "DIALOG_INFO", text, screens::DialogButton::Ok))
                box->SetBackToOwner(true);
            return;
        }
        // The condition is known to be false in this branch, so the assertion serves to report an
        // opening without a context.
        KQASSERT_TEXT(mCurrentContext != kInvalidContext, "mCurrentContext != kInvalidContext");
        KQChannelLine(0, "Cannot open feedback screen. Need context");
        OnBack();
        return;
    }
    const IVokStateMgr* state = IVokStateMgr::Get();
    KQASSERT_TEXT(state && mActiveController == state->GetFirstActivePlayerNdx(),
                  "mActiveController == IVokStateMgr::Get()->GetFirstActivePlayerNdx()");
    if (mList) SetCurrentComponentAll(mList);
    BuildOptions();
    screens::ShowLegend(true, true, false, false, true);
    ShowLiveIcon(true);
    if (root) root->SetMessageBoxesEnabled(true);
}

void LiveFeedback::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    if (msg->GetMessageID() != kMsgID_ComponentSelected) {
        VokSceneContainer::ProcessMessage(msg);
        return;
    }
    const KQString name = screens::SelectedName(msg);
    if (screens::StartsWith(name, "BTN_") && mList && mCurrentContext == 0) {
        const std::int32_t item = mList->GetNextIndex();
        // The index comes from the widget, so it is checked against mOptions before it is used.
        if (item < 0 || item >= mOptions.Size()) return;
        mSelectedOption = mOptions[static_cast<std::uint16_t>(item)];
        const KQUnicodeString sender = LiveMessageText::Printable(mMessage.GetSenderName(), LiveMessageText::kMaxNameLength);
        // Codes 3 to 5 pass the sender's name to the question, cut and cleared of control
        // characters; codes 0 to 2 ask it without a name.
        const KQUnicodeString line =
            mSelectedOption >= 3 ? screens::Text(kConfirmText, sender.CStr()) : screens::Text(kConfirmText);
        if (VokDialog* box = screens::OpenDialog(*this, "DIALOG_YESNO", line, screens::DialogButton::No))
            box->SetBackToOwner(true);
        return;
    }
    if (name == "YES" && mCurrentContext == 0) {
        SendFeedback();
        OnBack();
        return;
    }
    if (name == "OK") {
        OnBack();
        return;
    }
    VokSceneContainer::ProcessMessage(msg);
}

void LiveFeedback::SendFeedback() {
    // A team's options are about the team; a message without the team's id has none.
    const bool aboutTeam = mSelectedOption < 3;
    if (aboutTeam && !mMessage.HasTeamXUID()) {
        KQChannelLine(0, "LiveFeedback: the message names no team");
        return;
    }
    // Codes 0 to 2 report the team's id and 3 to 5 the sender's. The name sent along is the
    // sender's in both cases, in its raw form and not the printable one of the dialog.
    const std::uint64_t offender = aboutTeam ? mMessage.GetTeamXUID().qwUserID : mMessage.GetSenderXUID().qwUserID;
    const std::uint32_t option = mSelectedOption;
    const std::uint8_t controller = mActiveController;
    const KQUnicodeString name = mMessage.GetSenderName();
    KQSendMessage(kMsgID_SendPlayerFeedback, KQMessageRoute::SendScope0(kFeedbackChannel), [&](KQGameMessage* out) {
        out->SetSenderPlayerNdx(controller);
        out->AddPayloadInt64(static_cast<std::int64_t>(offender));
        out->AddPayload(option);
        out->AddPayload(name.CStr());
    });
}
