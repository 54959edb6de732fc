/*
 * Builds requests for the Live service about messages, friends, feedback and string checks, and
 * reads their replies back out of tasks. An asynchronous call checks its arguments, fills a
 * LiveFrame in a fixed order of values and starts a task; the matching results function later
 * accepts that task only if it is of the right kind, has been answered and did not fail. The inbox
 * works differently: a table of mailboxes, one per port, fetches summaries on its own and answers
 * enumeration from that copy. Calls that change or delete a message also edit the copy as soon as
 * their request has started, and the next fetch replaces it with the service's state.
 */
#include "platform/online/OnlineMessages.h"

#include <cstring>
#include <new>

#include "platform/online/LiveWire.h"
#include "platform/online/OnlineLogon.h"
#include "platform/online/OnlineMatch.h"
#include "platform/online/OnlineTask.h"

namespace plat {

// Callers see only a pointer to this type, so it is allocated and deleted here. Its life runs from
// OnlineMessageCreate through any OnlineMessageSetProperty calls to OnlineMessageDestroy, which
// OnlineMessageSend and OnlineFriendsRequest call themselves.
struct OnlineMessage {
    std::uint8_t type = 0;
    std::uint32_t flags = 0;
    std::uint64_t context = 0;
    std::uint32_t expireMinutes = 0;
    std::u16string text;
    std::vector<std::uint8_t> voice;
    std::uint32_t duration = 0;
    std::uint16_t codec = 0;
};

namespace {

// The message flags the properties imply: voice, text.
constexpr std::uint32_t kFlag_Voice = 0x04;
constexpr std::uint32_t kFlag_Text = 0x08;
// Not implied by a property: OnlineMessageCreate strips it from the caller's flags, and nothing
// here sets it on an outgoing message.
constexpr std::uint32_t kFlag_Read = 0x10;
constexpr std::uint8_t kFriendRequestType = 2;

// One summary as raw bytes. The code here interprets only the sender (bytes 0-7), the type (byte
// 12), the ID (bytes 32-35) and the flags (bytes 36-39), the numbers with their low byte first;
// the rest passes through untouched.
struct Summary {
    std::uint8_t bytes[kOnlineMessageSummarySize];
};

std::uint32_t SummaryID(const Summary& summary) {
    // Assembled byte by byte, so the result depends on neither the host's byte order nor
    // alignment. Bytes 2A 01 00 00 give 0x0000012A, which is 298.
    return static_cast<std::uint32_t>(summary.bytes[32]) | (static_cast<std::uint32_t>(summary.bytes[33]) << 8) |
           (static_cast<std::uint32_t>(summary.bytes[34]) << 16) | (static_cast<std::uint32_t>(summary.bytes[35]) << 24);
}

void SetSummaryFlags(Summary& summary, std::uint32_t set, std::uint32_t clear) {
    std::uint32_t flags = 0;
    for (int i = 0; i < 4; ++i) flags |= static_cast<std::uint32_t>(summary.bytes[36 + i]) << (8 * i);
    // Clearing comes last, so a bit present in both masks ends up clear. Flags 0x08 with set 0x10
    // and clear 0x08 become 0x18 and then 0x10.
    flags = (flags | set) & ~clear;
    for (int i = 0; i < 4; ++i) summary.bytes[36 + i] = static_cast<std::uint8_t>(flags >> (8 * i));
}

// A port's copy of its user's inbox and the fetch that brings it.
class Mailbox final : public online_detail::ReplyTarget {
public:
    // Returns the mailbox to its state before any user. Notices and the friends mark go too, so
    // the next user on the port does not receive those of the last one. The running fetch has to
    // be forgotten before mFetching is cleared, as that flag is the only record that one is
    // outstanding.
    void Reset() {
        if (mFetching) online_detail::Forget(this);
        mFetching = mAgain = mReady = false;
        mSummaries.clear();
        mMailNotices = 0;
        mFriendsChanged = false;
    }
    // Asks the service for the inbox (once more after the running fetch, when one runs).
    void Fetch(int port) {
        // Only one fetch runs at a time. Requests made meanwhile collapse into a single flag, so
        // five calls during one fetch lead to one more fetch, not five.
        if (mFetching) {
            mAgain = true;
            return;
        }
        LiveFrame request;
        request.kind = kLiveKind_MessageEnumerate;
        request.AddInteger(static_cast<std::uint64_t>(port));
        mPort = port;
        // The flag stays set only when the request really went out. After a failed send no reply
        // would come to clear it, and every later Fetch would just wait.
        mFetching = online_detail::SendRequest(request, this, port) == 0;
    }
    void Deliver(const LiveFrame& reply) override {
        // Must be cleared before the Fetch below, which would otherwise see a fetch still running
        // and only set mAgain again without sending anything.
        mFetching = false;
        if (reply.status < 0) {
            // A failed or refused reply leaves the earlier summaries and mReady as they were, so a
            // port that already had a copy goes on serving it.
            online_detail::Log("Live inbox of port %d not fetched: 0x%08x", mPort, static_cast<unsigned>(reply.status));
        } else if (Read(reply)) {
            mReady = true;
        }
        // Mail may have arrived after the service put this reply together, so a fetch asked for in
        // the meantime is sent now, whether this one succeeded or not.
        if (mAgain) {
            mAgain = false;
            Fetch(mPort);
        }
    }
    bool Ready() const { return mReady; }
    std::vector<Summary>& Summaries() { return mSummaries; }
    // The pointer leads into mSummaries and holds only until the next Erase, EraseFriendRequests,
    // Reset or accepted reply. Use it at once and do not keep it.
    Summary* Find(std::uint32_t id) {
        for (Summary& summary : mSummaries)
            if (SummaryID(summary) == id) return &summary;
        return nullptr;
    }
    void Erase(std::uint32_t id) {
        for (std::size_t i = 0; i < mSummaries.size(); ++i) {
            if (SummaryID(mSummaries[i]) != id) continue;
            mSummaries.erase(mSummaries.begin() + static_cast<std::ptrdiff_t>(i));
            // Erasing shifts the later elements down and changes the size, so the loop ends here;
            // only the first match is removed.
            return;
        }
    }
    // The friend requests of a sender (type 2), once answered.
    void EraseFriendRequests(std::uint64_t sender) {
        // Both sender and type must match, so ordinary messages from the same user stay in the
        // inbox. Several requests from one sender all go together.
        std::erase_if(mSummaries, [&](const Summary& summary) {
            std::uint64_t from = 0;
            for (int i = 0; i < 8; ++i) from |= static_cast<std::uint64_t>(summary.bytes[i]) << (8 * i);
            return from == sender && summary.bytes[12] == kFriendRequestType;
        });
    }
    // Counts mail notices not yet handed out by OnlineNotificationEnumerate, one for each call
    // that returns true.
    std::uint32_t mMailNotices = 0;
    bool mFriendsChanged = false;

private:
    // Every summary is 64 bytes; the table keeps the count within 125.
    bool Read(const LiveFrame& reply) {
        // The first value is the count and one value per summary follows: an empty inbox is the
        // single value 0, two summaries make three values. A reply with no values at all fails the
        // size test, since 0 is not 1 + 0. Testing the upper limit first keeps a huge count from
        // wrapping 1 + count or reaching the allocation.
        const std::size_t count = reply.values.empty() ? 0 : reply.values[0].integer;
        if (count > kOnlineMaxMessageSummaries || reply.values.size() != 1 + count) return false;
        // Filled apart from mSummaries and swapped in only after every summary has passed, so a
        // bad one halfway through cannot leave a mixed inbox.
        std::vector<Summary> read(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::vector<std::uint8_t>& bytes = reply.values[1 + i].bytes;
            if (bytes.size() != kOnlineMessageSummarySize) {
                online_detail::Log("Live inbox of port %d refused: a summary of %zu bytes", mPort, bytes.size());
                return false;
            }
            std::memcpy(read[i].bytes, bytes.data(), kOnlineMessageSummarySize);
        }
        mSummaries.swap(read);
        return true;
    }

    int mPort = 0;
    bool mFetching = false;
    // A further fetch is wanted once the running one has been answered.
    bool mAgain = false;
    // Set by the first accepted reply and kept until Reset, so a later refresh or its failure does
    // not make the inbox unready again.
    bool mReady = false;
    std::vector<Summary> mSummaries;
};

// Indexed by port. Each function must check the port against kOnlineMaxLogonUsers before it
// touches an element.
Mailbox gMailboxes[kOnlineMaxLogonUsers];

bool PortTask(std::uint32_t port, OnlineTaskHandle* task) {
    // Callers test this first in their conditions, so the handle is already null when a bad port
    // or any later argument makes them fail.
    if (!task) return false;
    *task = nullptr;
    return port < kOnlineMaxLogonUsers;
}

std::int32_t Start(LiveFrame& request, std::uint32_t port, OnlineTaskHandle* task) {
    // Answers 0 when the task has started; only then do callers write through *task or touch the
    // mailbox copy.
    if (!OnlineIsSignedIn(port)) return XONLINE_E_LOGON_INVALID_USER;
    return online_detail::StartTask(request, static_cast<int>(port), 0, task);
}

bool Replied(OnlineTaskHandle task, std::uint16_t kind) {
    // Accepts a null handle and answers false for it. The kind test matters because values are
    // read by position, and another kind of task would lay them out differently.
    return task && task->kind == kind && task->replied && task->status >= 0;
}

// A reply of one integer for each entry of its request, after their count: exactly as many as asked.
bool RepliedOnePerEntry(OnlineTaskHandle task, std::uint16_t kind, std::uint32_t asked) {
    // Three numbers must agree: the count in the reply, the number the caller now asks for and the
    // number stored in maxResults when the task started. For 3 recipients the reply holds 4
    // values. This lets the callers index values[1 + i] without further checks.
    if (!Replied(task, kind) || task->values.empty()) return false;
    const std::size_t count = task->values[0].integer;
    return count == asked && count == task->maxResults && task->values.size() == 1 + count;
}

// The fields of a details reply: summary, text, voice size, duration, codec, session id.
enum DetailsField : std::size_t { kSummary, kText, kVoiceSize, kDuration, kCodec, kSessionID, kDetailsFields };

}  // namespace

namespace online_detail {

void AddMessageContent(LiveFrame& request, OnlineMessageHandle message) {
    // A null message is written as a default one, so the same eight values follow in either case
    // and the layout of the request stays fixed.
    const OnlineMessage none;
    const OnlineMessage& content = message ? *message : none;
    request.AddInteger(content.type);
    request.AddInteger(content.flags);
    request.AddInteger(content.context);
    // Held to 16 bits by saturating rather than cutting: 70000 minutes is sent as 65535, where a
    // plain cut would give 4464.
    request.AddInteger(content.expireMinutes > 0xFFFF ? 0xFFFF : content.expireMinutes);
    request.AddText(content.text);
    request.Add().bytes = content.voice;
    request.AddInteger(content.duration);
    request.AddInteger(content.codec);
}

void MailboxesSignedIn() {
    for (std::uint32_t port = 0; port < kOnlineMaxLogonUsers; ++port) {
        // Every port is reset, signed in or not, so no port keeps the inbox of an earlier user.
        // Fetch comes after, because Reset would forget a fetch already under way.
        gMailboxes[port].Reset();
        if (OnlineIsSignedIn(port)) gMailboxes[port].Fetch(static_cast<int>(port));
    }
}

void ForgetMailbox(int port) {
    if (port >= 0 && port < static_cast<int>(kOnlineMaxLogonUsers)) gMailboxes[port].Reset();
}

void MailboxNotice(const LiveFrame& notice) {
    const auto port = static_cast<std::uint32_t>(notice.values.empty() ? 4 : notice.values[0].integer);
    if (port >= kOnlineMaxLogonUsers || !OnlineIsSignedIn(port)) return;
    Mailbox& mailbox = gMailboxes[port];
    // Mail notices are counted one by one, while notices of any other kind merge into one friends
    // mark. The count rises before the new inbox arrives, so an enumeration right after the
    // notification can still return the older copy.
    if (notice.kind == kLiveNotice_MailChanged) {
        ++mailbox.mMailNotices;
        mailbox.Fetch(static_cast<int>(port));
    } else {
        mailbox.mFriendsChanged = true;
    }
}

void AttachmentDelivered(OnlineTask& task) {
    // Leaves tasks of other kinds alone. An attachment reply without exactly one value copies
    // nothing and does not set the written size.
    if (task.kind != kLiveKind_MessageAttachment || task.values.size() != 1) return;
    const std::vector<std::uint8_t>& bytes = task.values[0].bytes;
    if (!task.buffer || bytes.size() > task.bufferSize) {
        // The data is copied whole or not at all. This status is negative, so Replied turns the
        // task down and OnlineMessageDownloadAttachmentGetResults fails.
        task.status = kOnline_BufferTooSmall;
        return;
    }
    std::memcpy(task.buffer, bytes.data(), bytes.size());
    task.written = static_cast<std::uint32_t>(bytes.size());
}

}  // namespace online_detail

std::int32_t OnlineMessageEnumerate(std::uint32_t port, std::uint8_t* summaries, std::uint32_t max,
                                    std::uint32_t* count) {
    // A null summaries pointer is allowed only with max 0, where nothing is written to it.
    if (!count || port >= kOnlineMaxLogonUsers || (max > 0 && !summaries)) return kOnline_Error;
    *count = 0;
    if (!OnlineIsSignedIn(port)) return XONLINE_E_LOGON_INVALID_USER;
    Mailbox& mailbox = gMailboxes[port];
    if (!mailbox.Ready()) {
        // Nothing else retries a fetch that failed, so asking again here is what lets a caller
        // that keeps polling get its inbox in the end.
        mailbox.Fetch(static_cast<int>(port));
        return XONLINE_S_MESSAGE_INBOX_NOT_READY;
    }
    const std::vector<Summary>& copy = mailbox.Summaries();
    // With 30 summaries and room for 25, the first 25 are copied and *count is 25; the caller is
    // not told of the other 5.
    const std::size_t n = copy.size() < max ? copy.size() : max;
    for (std::size_t i = 0; i < n; ++i)
        std::memcpy(summaries + i * kOnlineMessageSummarySize, copy[i].bytes, kOnlineMessageSummarySize);
    *count = static_cast<std::uint32_t>(n);
    return kOnline_Ok;
}

std::int32_t OnlineMessageDetails(std::uint32_t port, std::uint32_t messageID, std::uint32_t setFlags,
                                  std::uint32_t clearFlags, OnlineTaskHandle* task) {
    if (!PortTask(port, task)) return kOnline_Error;
    LiveFrame request;
    request.kind = kLiveKind_MessageDetails;
    request.AddInteger(port);
    request.AddInteger(messageID);
    request.AddInteger(setFlags);
    request.AddInteger(clearFlags);
    const std::int32_t started = Start(request, port, task);
    // The port is kept on the task because OnlineMessageDownloadAttachmentToMemory takes it from
    // there. The flags change in the local copy without waiting for the reply, so the next
    // enumeration already shows them; a message absent from the copy is simply passed over.
    if (started == 0) {
        (*task)->port = static_cast<int>(port);
        if (Summary* summary = gMailboxes[port].Find(messageID)) SetSummaryFlags(*summary, setFlags, clearFlags);
    }
    return started;
}

std::int32_t OnlineMessageDetailsGetResultsSummary(OnlineTaskHandle task, std::uint8_t summary[kOnlineMessageSummarySize],
                                                   std::uint32_t* numProperties, std::uint64_t* attachmentSize) {
    // The field count is tested before any field is read, since the DetailsField names are used
    // directly as indexes into values.
    if (!summary || !Replied(task, kLiveKind_MessageDetails) || task->values.size() != kDetailsFields ||
        task->values[kSummary].bytes.size() != kOnlineMessageSummarySize)
        return kOnline_Error;
    std::memcpy(summary, task->values[kSummary].bytes.data(), kOnlineMessageSummarySize);
    const bool hasText = !task->values[kText].text.empty();
    const bool hasVoice = task->values[kVoiceSize].integer > 0;
    const bool hasSession = !task->values[kSessionID].bytes.empty();
    // Text counts as two properties, voice as three and a session ID as one: text with a session
    // gives 3, all of them together 6.
    if (numProperties) *numProperties = (hasText ? 2u : 0u) + (hasVoice ? 3u : 0u) + (hasSession ? 1u : 0u);
    if (attachmentSize) *attachmentSize = task->values[kVoiceSize].integer;
    return kOnline_Ok;
}

std::int32_t OnlineMessageDetailsGetResultsProperty(OnlineTaskHandle task, std::uint16_t tag, std::uint32_t bufferSize,
                                                    void* buffer, std::uint32_t* size,
                                                    std::uint32_t* attachmentFlags) {
    // Cleared before any check, so a failure leaves zeros here and not the caller's old numbers.
    if (size) *size = 0;
    if (attachmentFlags) *attachmentFlags = 0;
    if (!Replied(task, kLiveKind_MessageDetails) || task->values.size() != kDetailsFields) return kOnline_Error;
    // Shared by the cases that hand out data. If the buffer is missing or too small nothing is
    // copied and *size stays 0.
    auto put = [&](const void* data, std::size_t bytes) -> std::int32_t {
        if (!buffer || bufferSize < bytes) return kOnline_BufferTooSmall;
        std::memcpy(buffer, data, bytes);
        if (size) *size = static_cast<std::uint32_t>(bytes);
        return kOnline_Ok;
    };
    switch (tag) {
        case XONLINE_MSG_PROP_TEXT: {
            const std::u16string& text = task->values[kText].text;
            if (text.empty()) return XONLINE_E_MESSAGE_PROPERTY_NOT_FOUND;
            // The text whole with its zero, or nothing.
            std::vector<std::uint8_t> bytes((text.size() + 1) * 2, 0);
            for (std::size_t i = 0; i < text.size(); ++i) {
                // Low byte first on any host. "Hi" takes (2 + 1) * 2 = 6 bytes: 48 00 69 00 00 00,
                // the last two already zero from the vector's construction.
                bytes[2 * i] = static_cast<std::uint8_t>(text[i]);
                bytes[2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
            }
            return put(bytes.data(), bytes.size());
        }
        case XONLINE_MSG_PROP_VOICE_DATA: {
            // The details reply carries only the size of the voice, never its bytes, so this case
            // ends in an error code even on success. The caller takes the size from *size and then
            // starts a download.
            const std::uint64_t voice = task->values[kVoiceSize].integer;
            if (voice == 0) return XONLINE_E_MESSAGE_PROPERTY_NOT_FOUND;
            if (size) *size = static_cast<std::uint32_t>(voice);
            return XONLINE_E_MESSAGE_PROPERTY_DOWNLOAD_REQUIRED;
        }
        case XONLINE_MSG_PROP_VOICE_DATA_DURATION: {
            // Without voice a duration of 0 would look like a real value, so the property is
            // reported as absent; the codec below follows the same rule.
            if (task->values[kVoiceSize].integer == 0) return XONLINE_E_MESSAGE_PROPERTY_NOT_FOUND;
            // Narrowed into a local of the property's own width, because put copies exactly sizeof
            // bytes: 4 here and 2 for the codec, the same sizes OnlineMessageSetProperty asks for.
            const auto duration = static_cast<std::uint32_t>(task->values[kDuration].integer);
            return put(&duration, sizeof duration);
        }
        case XONLINE_MSG_PROP_VOICE_DATA_CODEC: {
            if (task->values[kVoiceSize].integer == 0) return XONLINE_E_MESSAGE_PROPERTY_NOT_FOUND;
            const auto codec = static_cast<std::uint16_t>(task->values[kCodec].integer);
            return put(&codec, sizeof codec);
        }
        case XONLINE_MSG_PROP_SESSION_ID: {
            const std::vector<std::uint8_t>& session = task->values[kSessionID].bytes;
            if (session.size() != kLiveSessionIDSize) return XONLINE_E_MESSAGE_PROPERTY_NOT_FOUND;
            return put(session.data(), session.size());
        }
        default: return XONLINE_E_MESSAGE_PROPERTY_NOT_FOUND;
    }
}

std::int32_t OnlineMessageDownloadAttachmentToMemory(OnlineTaskHandle detailsTask, std::uint16_t tag, void* buffer,
                                                     std::uint32_t bufferSize, OnlineTaskHandle* task) {
    if (!task) return kOnline_Error;
    *task = nullptr;
    // The details task has to be complete, as it supplies both the port and the message ID; the
    // caller passes neither.
    if (!buffer || bufferSize == 0 || tag != XONLINE_MSG_PROP_VOICE_DATA ||
        !Replied(detailsTask, kLiveKind_MessageDetails) || detailsTask->values.size() != kDetailsFields ||
        detailsTask->port < 0 || detailsTask->values[kSummary].bytes.size() != kOnlineMessageSummarySize)
        return kOnline_Error;
    Summary summary;
    std::memcpy(summary.bytes, detailsTask->values[kSummary].bytes.data(), sizeof summary.bytes);
    const auto port = static_cast<std::uint32_t>(detailsTask->port);
    LiveFrame request;
    request.kind = kLiveKind_MessageAttachment;
    request.AddInteger(port);
    request.AddInteger(SummaryID(summary));
    request.AddInteger(bufferSize);
    const std::int32_t started = Start(request, port, task);
    // The task exists only after the start, so its buffer is recorded here. AttachmentDelivered
    // needs both fields when the reply comes and fails a task that has no buffer.
    if (started == 0) {
        (*task)->buffer = buffer;
        (*task)->bufferSize = bufferSize;
    }
    return started;
}

std::int32_t OnlineMessageDownloadAttachmentGetResults(OnlineTaskHandle task, std::uint32_t* bytes) {
    // A download that wrote no bytes counts as a failure, so a success means at least one byte.
    if (!Replied(task, kLiveKind_MessageAttachment) || task->written == 0) return kOnline_Error;
    if (bytes) *bytes = task->written;
    return kOnline_Ok;
}

std::int32_t OnlineMessageSetFlags(std::uint32_t port, std::uint32_t messageID, std::uint32_t setFlags,
                                   std::uint32_t clearFlags, OnlineTaskHandle* task) {
    if (!PortTask(port, task)) return kOnline_Error;
    LiveFrame request;
    request.kind = kLiveKind_MessageSetFlags;
    request.AddInteger(port);
    request.AddInteger(messageID);
    request.AddInteger(setFlags);
    request.AddInteger(clearFlags);
    const std::int32_t started = Start(request, port, task);
    // Same early update of the local copy as in OnlineMessageDetails, so both calls show their
    // flags at once.
    if (started == 0)
        if (Summary* summary = gMailboxes[port].Find(messageID)) SetSummaryFlags(*summary, setFlags, clearFlags);
    return started;
}

std::int32_t OnlineMessageDelete(std::uint32_t port, std::uint32_t messageID, std::uint32_t flags) {
    if (port >= kOnlineMaxLogonUsers) return kOnline_Error;
    if (!OnlineIsSignedIn(port)) return XONLINE_E_LOGON_INVALID_USER;
    Mailbox& mailbox = gMailboxes[port];
    // An unknown ID can be refused locally only when a copy has arrived. Before that the request
    // goes out and the service decides.
    if (mailbox.Ready() && !mailbox.Find(messageID)) return XONLINE_E_MESSAGE_INVALID_MESSAGE_ID;
    LiveFrame request;
    request.kind = kLiveKind_MessageDelete;
    request.AddInteger(port);
    request.AddInteger(messageID);
    request.AddInteger(flags);
    // No handle is asked for, so the caller has nothing to poll and learns only whether the
    // request started.
    const std::int32_t started = online_detail::StartTask(request, static_cast<int>(port), 0, nullptr);
    if (started == 0) mailbox.Erase(messageID);
    return started;
}

bool OnlineNotificationEnumerate(std::uint32_t port, std::uint8_t record[kOnlineNotificationSize],
                                 std::uint32_t* flags) {
    if (port >= kOnlineMaxLogonUsers || !record || !flags) return false;
    Mailbox& mailbox = gMailboxes[port];
    if (mailbox.mMailNotices == 0) return false;
    // Each call uses up one notice: after three mail notices it returns true three times and then
    // false.
    --mailbox.mMailNotices;
    std::memset(record, 0, kOnlineNotificationSize);
    record[0] = static_cast<std::uint8_t>(port);
    // Bit 31 clear: the mailbox changed.
    *flags = 0;
    return true;
}

std::int32_t OnlineMessageCreate(std::uint8_t type, std::uint32_t numProperties, std::uint32_t propertiesSize,
                                 std::uint64_t context, std::uint32_t flags, std::uint32_t expireMinutes,
                                 OnlineMessageHandle* handle) {
    (void)propertiesSize;
    if (!handle) return kOnline_Error;
    *handle = nullptr;
    // Five is also the number of property tags that OnlineMessageSetProperty accepts.
    if (type == 0 || type > 7 || numProperties > 5) return kOnline_Error;
    auto* message = new (std::nothrow) OnlineMessage;
    if (!message) return kOnline_Error;
    message->type = type;
    // The voice and text bits must reflect what the message really holds, so
    // OnlineMessageSetProperty sets them when it stores the data. Flags of 0x0D are kept here as
    // 0x01.
    message->flags = flags & ~(kFlag_Voice | kFlag_Text | kFlag_Read);
    message->context = context;
    message->expireMinutes = expireMinutes;
    *handle = message;
    return kOnline_Ok;
}

std::int32_t OnlineMessageSetProperty(OnlineMessageHandle handle, std::uint16_t tag, std::uint32_t size,
                                      const void* data, std::uint32_t attachmentFlags) {
    (void)attachmentFlags;
    if (!handle || (size > 0 && !data)) return kOnline_Error;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    switch (tag) {
        case XONLINE_MSG_PROP_TEXT: {
            // A zero-terminated wide text within the size given, at most 2047 units.
            std::u16string text;
            std::size_t i = 0;
            // Testing i + 1 keeps the read of a two-byte unit inside the buffer, also when size is
            // odd or 0.
            for (; i + 1 < size; i += 2) {
                const auto c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
                if (c == 0) break;
                text.push_back(c);
            }
            // The loop stops short of the end only at a zero unit, so i + 1 >= size means no
            // terminator was found. "Hi" with its zero in 6 bytes stops at i = 4 and passes; the
            // same two letters in 4 bytes end at i = 4 and are refused. A refused text leaves the
            // one set earlier in place.
            if (i + 1 >= size || text.empty() || text.size() > kLiveMaxMessageText) return kOnline_Error;
            handle->text = std::move(text);
            handle->flags |= kFlag_Text;
            return kOnline_Ok;
        }
        // The language is checked for size and then dropped; no field of the message holds it.
        case XONLINE_MSG_PROP_TEXT_LANGUAGE: return size == 4 ? kOnline_Ok : kOnline_Error;
        case XONLINE_MSG_PROP_VOICE_DATA:
            if (size == 0 || size > kLiveMaxVoiceBytes) return kOnline_Error;
            // Copied, so the caller may free its recording after the call. Setting the voice again
            // replaces the earlier data.
            handle->voice.assign(bytes, bytes + size);
            handle->flags |= kFlag_Voice;
            return kOnline_Ok;
        case XONLINE_MSG_PROP_VOICE_DATA_DURATION:
            if (size != 4) return kOnline_Error;
            // memcpy because the caller's pointer need not be aligned for a 32-bit read.
            std::memcpy(&handle->duration, data, 4);
            return kOnline_Ok;
        case XONLINE_MSG_PROP_VOICE_DATA_CODEC:
            if (size != 2) return kOnline_Error;
            std::memcpy(&handle->codec, data, 2);
            return kOnline_Ok;
        default: return kOnline_Error;
    }
}

// Deleting null does nothing, which the send and friend request paths rely on when they were given
// no message.
void OnlineMessageDestroy(OnlineMessageHandle handle) { delete handle; }

std::int32_t OnlineMessageSend(std::uint32_t port, OnlineMessageHandle message, std::uint32_t numRecipients,
                               const XUID* recipients, OnlineTaskHandle* task) {
    if (!PortTask(port, task) || !message || numRecipients == 0 || numRecipients > kLiveMaxRecipients ||
        !recipients) {
        // The handle is consumed on this path too, so a caller must not use or destroy it after a
        // failed send.
        OnlineMessageDestroy(message);
        return kOnline_Error;
    }
    LiveFrame request;
    request.kind = kLiveKind_MessageSend;
    request.AddInteger(port);
    request.AddInteger(numRecipients);
    for (std::uint32_t i = 0; i < numRecipients; ++i) {
        request.AddInteger(recipients[i].qwUserID);
        request.AddInteger(recipients[i].dwUserFlags);
    }
    online_detail::AddMessageContent(request, message);
    // The content is already in the request, so the message can go before the start, whose failure
    // then needs no cleanup of its own.
    OnlineMessageDestroy(message);
    const std::int32_t started = Start(request, port, task);
    // OnlineMessageSendGetResults later accepts only a reply with this many results.
    if (started == 0) (*task)->maxResults = numRecipients;
    return started;
}

std::int32_t OnlineMessageSendGetResults(OnlineTaskHandle task, std::uint32_t numRecipients, std::uint8_t* records) {
    // One result for each recipient sent, no more and no fewer.
    if (!records || !RepliedOnePerEntry(task, kLiveKind_MessageSend, numRecipients)) return kOnline_Error;
    // Only the result is filled in and the other 16 bytes of each record stay zero. The cast
    // widens the product before multiplying.
    std::memset(records, 0, static_cast<std::size_t>(numRecipients) * kOnlineSendResultSize);
    for (std::size_t i = 0; i < numRecipients; ++i) {
        const auto result = static_cast<std::uint32_t>(task->values[1 + i].integer);
        // Record 1 starts at byte 20, so its result lies in bytes 32-35; 0x00000102 is stored
        // there as 02 01 00 00.
        for (int b = 0; b < 4; ++b) records[i * kOnlineSendResultSize + 12 + b] = static_cast<std::uint8_t>(result >> (8 * b));
    }
    return kOnline_Ok;
}

std::int32_t OnlineGameInviteAnswer(std::uint32_t port, const std::uint8_t record[kOnlineInviteAnswerSize],
                                    std::uint32_t answer, OnlineTaskHandle* task) {
    // PortTask stands first so that *task is cleared even when the record or the answer is what
    // fails.
    if (!PortTask(port, task) || !record || answer > 2) return kOnline_Error;
    LiveFrame request;
    request.kind = kLiveKind_GameInviteAnswer;
    request.AddInteger(port);
    request.AddBytes(record, kOnlineInviteAnswerSize);
    request.AddInteger(answer);
    return Start(request, port, task);
}

std::int32_t OnlineFriendsEnumerate(std::uint32_t port, OnlineTaskHandle* task) {
    if (!PortTask(port, task)) return kOnline_Error;
    LiveFrame request;
    request.kind = kLiveKind_FriendsList;
    request.AddInteger(port);
    return Start(request, port, task);
}

std::int32_t OnlineFriendsGetResults(OnlineTaskHandle task, std::vector<OnlineFriend>& friends) {
    // Emptied before the checks, so a failure never leaves the friends of an earlier call in the
    // list.
    friends.clear();
    if (!Replied(task, kLiveKind_FriendsList) || task->values.empty()) return kOnline_Error;
    const std::size_t count = task->values[0].integer;
    // Each friend takes six values after the count, so two friends make 13. The limit is tested
    // first, which keeps 6 * count from wrapping.
    if (count > kLiveMaxFriends || task->values.size() != 1 + 6 * count) return kOnline_Error;
    friends.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Friend 0 starts at index 1 and friend 1 at index 7. The order is user ID, user flags,
        // gamertag, state, session ID, title ID.
        const LiveValue* entry = &task->values[1 + 6 * i];
        // The new entry starts zeroed, so a shorter gamertag is already terminated. Units outside
        // ASCII become '?', one for one.
        OnlineFriend& made = friends.emplace_back();
        made.xuid = XUID{entry[0].integer, static_cast<std::uint32_t>(entry[1].integer)};
        // At most 15 units by the table: the name keeps its terminator.
        for (std::size_t c = 0; c < entry[2].text.size() && c < sizeof made.gamertag - 1; ++c)
            made.gamertag[c] = entry[2].text[c] < 0x80 ? static_cast<char>(entry[2].text[c]) : '?';
        made.state = static_cast<std::uint32_t>(entry[3].integer);
        made.sessionID = entry[4].integer;
        made.titleID = static_cast<std::uint32_t>(entry[5].integer);
    }
    return kOnline_Ok;
}

bool OnlineFriendsHasChanged(std::uint32_t port) {
    if (port >= kOnlineMaxLogonUsers || !gMailboxes[port].mFriendsChanged) return false;
    // Reading the mark clears it, so several friends notices between two calls give a single true,
    // unlike the mail notices.
    gMailboxes[port].mFriendsChanged = false;
    return true;
}

std::int32_t OnlineFriendsRequest(std::uint32_t port, const XUID& recipient, OnlineMessageHandle message,
                                  OnlineTaskHandle* task) {
    if (!PortTask(port, task)) {
        OnlineMessageDestroy(message);
        return kOnline_Error;
    }
    LiveFrame request;
    request.kind = kLiveKind_FriendsRequest;
    request.AddInteger(port);
    request.AddInteger(recipient.qwUserID);
    // Tells the service whether a message was attached, as the eight content values follow either
    // way and a null message is written as defaults.
    request.AddInteger(message ? 1 : 0);
    online_detail::AddMessageContent(request, message);
    OnlineMessageDestroy(message);
    return Start(request, port, task);
}

std::int32_t OnlineFriendsAnswerRequest(std::uint32_t port, const XUID& requester, std::uint32_t answer,
                                        OnlineTaskHandle* task) {
    if (!PortTask(port, task) || answer > 2) return kOnline_Error;
    LiveFrame request;
    request.kind = kLiveKind_FriendsAnswer;
    request.AddInteger(port);
    request.AddInteger(requester.qwUserID);
    request.AddInteger(answer);
    // An answered request leaves the inbox, as the service removes it.
    const std::int32_t started = Start(request, port, task);
    // The local copy loses the request whatever the answer was, without waiting for the reply.
    // Only the user ID is compared, not the user flags.
    if (started == 0) gMailboxes[port].EraseFriendRequests(requester.qwUserID);
    return started;
}

std::int32_t OnlineFriendsGetTitleName(std::uint32_t titleID, std::uint32_t language, std::uint32_t maxChars,
                                       char16_t* name) {
    (void)language;
    static const char16_t kName[] = u"Tavrin";
    // Counts the terminator: six letters and the zero make 7, so maxChars must be at least 7 and
    // 14 bytes are copied.
    constexpr std::uint32_t kLength = sizeof kName / sizeof kName[0];
    if (titleID != kLiveTitleID || !name || maxChars < kLength) return kOnline_Error;
    std::memcpy(name, kName, sizeof kName);
    return kOnline_Ok;
}

std::int32_t OnlineFeedbackSend(std::uint32_t port, const XUID& offender, std::uint32_t type, const char16_t* context,
                                OnlineTaskHandle* task) {
    if (!PortTask(port, task)) return kOnline_Error;
    std::u16string text;
    for (const char16_t* c = context; c && *c; ++c) {
        // Tested before adding, so a text of exactly the limit passes and one unit more refuses
        // the whole call instead of cutting it. A null context is sent as an empty text.
        if (text.size() == kLiveMaxFeedbackText) return kOnline_Error;
        text.push_back(*c);
    }
    LiveFrame request;
    request.kind = kLiveKind_FeedbackSend;
    request.AddInteger(port);
    request.AddInteger(offender.qwUserID);
    request.AddInteger(type);
    request.AddText(text);
    return Start(request, port, task);
}

std::int32_t OnlineStringVerify(std::uint32_t port, std::uint32_t numStrings, const char16_t* const* strings,
                                std::uint32_t language, OnlineTaskHandle* task) {
    if (!PortTask(port, task) || numStrings == 0 || numStrings > kLiveMaxVerifyStrings || !strings) return kOnline_Error;
    LiveFrame request;
    request.kind = kLiveKind_StringVerify;
    request.AddInteger(port);
    request.AddInteger(language);
    request.AddInteger(numStrings);
    for (std::uint32_t i = 0; i < numStrings; ++i) {
        std::u16string text;
        // A null entry is sent as an empty string rather than skipped, so result i still belongs
        // to string i.
        for (const char16_t* c = strings[i]; c && *c; ++c) {
            // Leaves before anything is started, so one string that is too long means none is
            // checked and *task stays null.
            if (text.size() == kLiveMaxVerifyText) return kOnline_Error;
            text.push_back(*c);
        }
        request.AddText(text);
    }
    const std::int32_t started = Start(request, port, task);
    // Kept for OnlineStringVerifyGetResults, which refuses a numStrings other than this one.
    if (started == 0) (*task)->maxResults = numStrings;
    return started;
}

std::int32_t OnlineStringVerifyGetResults(OnlineTaskHandle task, std::uint32_t numStrings, std::int32_t* results) {
    if (!results || !RepliedOnePerEntry(task, kLiveKind_StringVerify, numStrings)) return kOnline_Error;
    // Going through 32 unsigned bits keeps just the low word, so a code with its top bit set comes
    // out as a negative result.
    for (std::size_t i = 0; i < numStrings; ++i)
        results[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(task->values[1 + i].integer));
    return kOnline_Ok;
}

}  // namespace plat
