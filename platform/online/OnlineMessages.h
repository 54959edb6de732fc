// OnlineMessages: the Live mailbox, friends, player feedback and string verification of the
// signed-in users: the inbox copy kept per port, message details and attachments, outgoing
// messages, invitation answers, the friends list and its requests. Tasks of the Live service
// (OnlineService.h), polled until they end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/online/OnlineMatch.h"
#include "platform/online/OnlineService.h"

namespace plat {

inline constexpr std::uint32_t kOnlineMessageSummarySize = 64;
inline constexpr std::uint32_t kOnlineMaxMessageSummaries = 125;
inline constexpr std::uint32_t kOnlineSendResultSize = 20;
inline constexpr std::uint32_t kOnlineInviteAnswerSize = 48;
inline constexpr std::uint32_t kOnlineNotificationSize = 9;

// Message property tags.
inline constexpr std::uint16_t XONLINE_MSG_PROP_TEXT = 0x06C4;
inline constexpr std::uint16_t XONLINE_MSG_PROP_TEXT_LANGUAGE = 0x04C5;
inline constexpr std::uint16_t XONLINE_MSG_PROP_VOICE_DATA = 0x09C1;
inline constexpr std::uint16_t XONLINE_MSG_PROP_VOICE_DATA_DURATION = 0x04C3;
inline constexpr std::uint16_t XONLINE_MSG_PROP_VOICE_DATA_CODEC = 0x03C2;
inline constexpr std::uint16_t XONLINE_MSG_PROP_SESSION_ID = 0x0581;
inline constexpr std::uint32_t XONLINE_MSG_ATTACHMENT_FLAG_DIRECTORY = 0x2;
// A buffer too small for what it is to receive.
inline constexpr std::int32_t kOnline_BufferTooSmall = static_cast<std::int32_t>(0x8007007Au);

// --- The inbox
// Each signed-in port's inbox is copied from the service when its user signs in and again
// when the service says mail arrived. Fills at most `max` 64-byte summaries from the copy:
// kOnline_Ok, XONLINE_S_MESSAGE_INBOX_NOT_READY until the copy has arrived, or a failure for
// a port nobody is signed in on.
std::int32_t OnlineMessageEnumerate(std::uint32_t port, std::uint8_t* summaries, std::uint32_t max,
                                    std::uint32_t* count);
// The details of one message (flags set and cleared on the way, 0x10 marks it read).
std::int32_t OnlineMessageDetails(std::uint32_t port, std::uint32_t messageID, std::uint32_t setFlags,
                                  std::uint32_t clearFlags, OnlineTaskHandle* task);
// Of a details task that succeeded: the summary, the number of properties, the voice bytes.
std::int32_t OnlineMessageDetailsGetResultsSummary(OnlineTaskHandle task, std::uint8_t summary[kOnlineMessageSummarySize],
                                                   std::uint32_t* numProperties, std::uint64_t* attachmentSize);
// One property of a details task into the buffer (its size in *size). The text comes with
// its terminating zero and is refused, not cut, when it does not fit; the voice data asked
// with no buffer answers its size and XONLINE_E_MESSAGE_PROPERTY_DOWNLOAD_REQUIRED.
std::int32_t OnlineMessageDetailsGetResultsProperty(OnlineTaskHandle task, std::uint16_t tag, std::uint32_t bufferSize,
                                                    void* buffer, std::uint32_t* size,
                                                    std::uint32_t* attachmentFlags);
// Downloads the voice attachment of a details task's message into the buffer, which must stay
// until the task ends; the service never sends more than bufferSize bytes.
std::int32_t OnlineMessageDownloadAttachmentToMemory(OnlineTaskHandle detailsTask, std::uint16_t tag, void* buffer,
                                                     std::uint32_t bufferSize, OnlineTaskHandle* task);
// The bytes a download that succeeded wrote.
std::int32_t OnlineMessageDownloadAttachmentGetResults(OnlineTaskHandle task, std::uint32_t* bytes);
std::int32_t OnlineMessageSetFlags(std::uint32_t port, std::uint32_t messageID, std::uint32_t setFlags,
                                   std::uint32_t clearFlags, OnlineTaskHandle* task);
// Drops the message from the copy at once; the service's reply is not waited for.
std::int32_t OnlineMessageDelete(std::uint32_t port, std::uint32_t messageID, std::uint32_t flags);
// True once for each notice since the last call: fills the 9-byte record and the flag word,
// whose bit 31 clear marks the mailbox changed.
bool OnlineNotificationEnumerate(std::uint32_t port, std::uint8_t record[kOnlineNotificationSize],
                                 std::uint32_t* flags);

// --- Outgoing messages
struct OnlineMessage;
using OnlineMessageHandle = OnlineMessage*;
// A message of the platform type with its flag word, context and expiry; its properties are
// set next.
std::int32_t OnlineMessageCreate(std::uint8_t type, std::uint32_t numProperties, std::uint32_t propertiesSize,
                                 std::uint64_t context, std::uint32_t flags, std::uint32_t expireMinutes,
                                 OnlineMessageHandle* handle);
// Text (a zero-terminated wide string within `size` bytes), its language, the voice data, its
// duration and its codec.
std::int32_t OnlineMessageSetProperty(OnlineMessageHandle handle, std::uint16_t tag, std::uint32_t size,
                                      const void* data, std::uint32_t attachmentFlags);
void OnlineMessageDestroy(OnlineMessageHandle handle);
// Sends the message (the call takes the handle, whatever it answers) to 1-100 recipients.
std::int32_t OnlineMessageSend(std::uint32_t port, OnlineMessageHandle message, std::uint32_t numRecipients,
                               const XUID* recipients, OnlineTaskHandle* task);
// The 20-byte result records of a send that succeeded, one per recipient (bytes 12-15 its result).
std::int32_t OnlineMessageSendGetResults(OnlineTaskHandle task, std::uint32_t numRecipients, std::uint8_t* records);
// The 48-byte answer record of an invitation (inviter, title, session, time) and the answer.
std::int32_t OnlineGameInviteAnswer(std::uint32_t port, const std::uint8_t record[kOnlineInviteAnswerSize],
                                    std::uint32_t answer, OnlineTaskHandle* task);

// --- Friends, feedback and verification
// A friend as the list holds it: XUID, gamertag, state word (bit 0 online, bit 4 joinable,
// bits 30 and 31 a request sent and received), session id, title id.
struct OnlineFriend {
    XUID xuid{};
    char gamertag[16] = {};
    std::uint32_t state = 0;
    std::uint64_t sessionID = 0;
    std::uint32_t titleID = 0;
};
std::int32_t OnlineFriendsEnumerate(std::uint32_t port, OnlineTaskHandle* task);
std::int32_t OnlineFriendsGetResults(OnlineTaskHandle task, std::vector<OnlineFriend>& friends);
// True once after each friends-changed notice of the port.
bool OnlineFriendsHasChanged(std::uint32_t port);
// A friend request with an optional message (taken, whatever the call answers).
std::int32_t OnlineFriendsRequest(std::uint32_t port, const XUID& recipient, OnlineMessageHandle message,
                                  OnlineTaskHandle* task);
// 0 no, 1 yes, 2 never.
std::int32_t OnlineFriendsAnswerRequest(std::uint32_t port, const XUID& requester, std::uint32_t answer,
                                        OnlineTaskHandle* task);
// Our title's name for our title id; a failure for any other.
std::int32_t OnlineFriendsGetTitleName(std::uint32_t titleID, std::uint32_t language, std::uint32_t maxChars,
                                       char16_t* name);
// Feedback of a platform type 10-20 on a user, with a context text of at most 255 units.
std::int32_t OnlineFeedbackSend(std::uint32_t port, const XUID& offender, std::uint32_t type, const char16_t* context,
                                OnlineTaskHandle* task);
// 1-4 strings, each shorter than 256 units, in the console's language.
std::int32_t OnlineStringVerify(std::uint32_t port, std::uint32_t numStrings, const char16_t* const* strings,
                                std::uint32_t language, OnlineTaskHandle* task);
// One result a string: 0, or XONLINE_E_STRING_OFFENSIVE.
std::int32_t OnlineStringVerifyGetResults(OnlineTaskHandle task, std::uint32_t numStrings, std::int32_t* results);

}  // namespace plat
