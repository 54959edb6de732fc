// Reads arbitrary bytes as a Live inbox as the service sends it: 64-byte message summaries, then
// a detailed message's text (the rest, as 16-bit units). The summaries go through the mailbox's
// decoding into messages, each filling an inbox row's header (received, then highlighted) and
// the message screen's standard body, operations and feedback options; the text is made fit
// to show as the body and the text entry take it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "core/containers/KQArray.h"
#include "core/containers/KQArray16.h"
#include "online/components/KQXboxMessageMgr.h"
#include "online/messages/KQXboxMessage.h"
#include "screens/LiveFeedback.h"
#include "screens/LiveMessageHeader.h"
#include "screens/LiveMessageText.h"
#include "screens/MPLiveMessageDisplay.h"
#include "ui/component/KQContainer.h"
#include "ui/text/KQTextComponent.h"

namespace {

constexpr const char* kFields[] = {"MSG_FIELDS0", "MSG_FIELDS1", "MSG_FIELDS2"};
constexpr const char* kIcons[] = {
    "VOICE_RECVD_ICON_ON",         "VOICE_RECVD_ICON_OFF",       "FRIEND_REQUEST_RECVD_ICON_ON",
    "FRIEND_REQUEST_RECVD_ICON_OFF", "FRIEND_REQUEST_SENT_ICON_ON", "GAME_INVITE_RECVD_ICON_ON",
    "GAME_INVITE_RECVD_ICON_OFF",  "TEAM_RECRUIT_RECVD_ICON_ON", "TEAM_RECRUIT_RECVD_ICON_OFF",
    "TEAM_RECRUIT_SENT_ICON_ON",   "RECVD_FROM_TEAM_ICON_ON",    "RECVD_FROM_TEAM_ICON_OFF",
    "RECVD_FROM_FRIEND_ICON_ON",   "RECVD_FROM_FRIEND_ICON_OFF", "IMPORTANT_MESSAGE_ICON"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static KQContainer* row = [] {
        auto* box = new KQContainer();
        for (const char* name : kFields) {
            auto* field = new KQTextComponent();
            field->SetName(KQString(name));
            box->AddChild(field);
        }
        for (const char* name : kIcons) {
            auto* icon = new KQComponent();
            icon->SetName(KQString(name));
            box->AddChild(icon);
        }
        return box;
    }();
    LiveMessageHeader header;
    header.Finish(row);

    const std::size_t count = size / sizeof(XOnlineMessageSummary) < 125 ? size / sizeof(XOnlineMessageSummary) : 125;
    XOnlineMessageSummary summaries[125];
    std::memcpy(summaries, data, count * sizeof(XOnlineMessageSummary));
    KQXboxMessageMgr mailbox;
    KQArray<KQXboxMessage> messages;
    mailbox.FillInbox(0, 0, summaries, static_cast<std::uint32_t>(count), messages);
    for (const KQXboxMessage& message : messages) {
        header.Clear();
        header.SetReceived(message);
        header.SetHighlight(true);
        header.SetHighlight(false);
        KQArray16<std::uint32_t> codes;
        MPLiveMessageDisplay::OperationsFor(message.GetType(), codes);
        for (std::uint32_t code : codes) (void)MPLiveMessageDisplay::OperationLabel(code);
        LiveFeedback::OptionsFor(message.GetType(), codes);
        (void)MPLiveMessageDisplay::StandardBody(message);
        if (message.HasTeamXUID()) (void)message.GetTeamXUID();
    }

    const std::size_t rest = size - count * sizeof(XOnlineMessageSummary);
    const std::size_t units = rest / 2 < 2047 ? rest / 2 : 2047;
    char16_t text[2048] = {};
    std::memcpy(text, data + count * sizeof(XOnlineMessageSummary), units * 2);
    const KQUnicodeString wide(text);
    (void)LiveMessageText::Printable(wide, LiveMessageText::kMaxBodyLength);
    (void)LiveMessageText::Printable(wide, LiveMessageText::kMaxEntryLength);
    return 0;
}
