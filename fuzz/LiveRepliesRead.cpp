// Reads arbitrary bytes as the Live service's replies, as a console's tasks take them: every
// accepted reply is delivered to a task of its request's kind, whose results are then read
// through the calls the game makes (session info, logon users and token, offerings, found
// sessions, message details and their properties, attachments, send and verification results,
// friends).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "LiveReplyFrames.h"
#include "platform/online/LiveWire.h"
#include "platform/online/OnlineLogon.h"
#include "platform/online/OnlineMatch.h"
#include "platform/online/OnlineMessages.h"
#include "platform/online/OnlineTask.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::ForEachLiveReply(data, size, [](const plat::LiveFrame& frame) {
        plat::OnlineTask task;
        tavrin::fuzz::ReplyTask(task, frame);
        task.maxResults = 25;
        // A download's buffer smaller than the wire's most.
        std::uint8_t attachment[4096];
        task.buffer = attachment;
        task.bufferSize = sizeof attachment;
        task.Deliver(frame);
        std::uint8_t summary[plat::kOnlineMessageSummarySize];
        std::uint32_t properties = 0, got = 0, flags = 0;
        std::uint64_t voice = 0;
        plat::OnlineMessageDetailsGetResultsSummary(&task, summary, &properties, &voice);
        std::uint8_t property[4096];
        for (std::uint16_t tag : {plat::XONLINE_MSG_PROP_TEXT, plat::XONLINE_MSG_PROP_VOICE_DATA,
                                  plat::XONLINE_MSG_PROP_VOICE_DATA_DURATION, plat::XONLINE_MSG_PROP_VOICE_DATA_CODEC,
                                  plat::XONLINE_MSG_PROP_SESSION_ID})
            plat::OnlineMessageDetailsGetResultsProperty(&task, tag, sizeof property, property, &got, &flags);
        plat::OnlineMessageDownloadAttachmentGetResults(&task, &got);
        std::uint8_t records[25][plat::kOnlineSendResultSize];
        plat::OnlineMessageSendGetResults(&task, 25, &records[0][0]);
        std::int32_t verified[4];
        plat::OnlineStringVerifyGetResults(&task, 4, verified);
        std::vector<plat::OnlineFriend> friends;
        plat::OnlineFriendsGetResults(&task, friends);
        plat::KeyId keyID{};
        plat::Key key{};
        plat::OnlineMatchSessionGetInfo(&task, &keyID, &key);
        std::uint8_t token[plat::kOnlineLogonTokenSize];
        plat::OnlineGetLogonState(&task, token);
        std::vector<plat::OnlineOffering> offerings;
        plat::OnlineOfferingGetResults(&task, offerings);
        const plat::OnlineSearchResult* const* results = nullptr;
        std::uint32_t count = 0;
        plat::OnlineMatchSearchGetResults(&task, &results, &count);
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint8_t values[96];
            const plat::OnlineAttributeSpec groups[] = {{plat::OnlineAttributeType::kString, 40},
                                                       {plat::OnlineAttributeType::kInteger, 8}};
            plat::OnlineMatchSearchParse(*results[i], 2, groups, values);
        }
        std::uint8_t users[plat::kOnlineMaxLogonUsers][plat::kOnlineLogonUserSize];
        plat::OnlineGetLogonUsers(users);
    });
    return 0;
}
