// Inside the online layer: the record behind a task handle and the client's calls to the
// service that the request modules share.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/online/LiveWire.h"
#include "platform/online/OnlineCompetitions.h"
#include "platform/online/OnlineMatch.h"
#include "platform/online/OnlineService.h"

namespace plat {

struct OnlineMessage;

namespace online_detail {

// Something that waits for a reply: a task, or a probe's results.
class ReplyTarget {
public:
    virtual ~ReplyTarget() = default;
    // The reply arrived (status and fields), or the connection was lost (status only).
    virtual void Deliver(const LiveFrame& reply) = 0;
};

// Sends the request (its call id is chosen here) and files the target under it, for the user
// of a port (0-3) or for the console (-1): 0, or a failure when there is no connection or the
// send fails (which loses it).
std::int32_t SendRequest(LiveFrame& request, ReplyTarget* target, int port = -1);
// Makes a task for the request and sends it (SendRequest's port): the handle in `task`, or,
// with no handle asked for, a detached task that goes once its reply comes. 0, or the
// failure (no task is left behind).
std::int32_t StartTask(LiveFrame& request, int port, std::uint32_t maxResults, OnlineTaskHandle* task);
// The port's user was signed out by the service: its waiting targets end with the reason.
void EndTargetsOfPort(int port, std::int32_t reason);
// The logon module's part of a signed-out notice: the port's record is cleared.
void ForgetLogonUser(int port);
// A reply of a kind other than a search has been read into the task's values.
void Delivered(OnlineTask& task);
// Forgets a target whose reply has not come; that reply will be discarded.
void Forget(ReplyTarget* target);
// The mailbox module's parts: a logon's users get their inboxes fetched; a signed-out port's
// copy goes; a mail or friends notice of the service; a download's bytes into its buffer.
void MailboxesSignedIn();
void ForgetMailbox(int port);
void MailboxNotice(const LiveFrame& notice);
void AttachmentDelivered(OnlineTask& task);
// The statistics module's part: a mute list's users into the caller's records.
void MutelistDelivered(OnlineTask& task);
// A message's content (type, flags, context, expiry, text, voice, duration, codec) as a send, a
// friend request or a team recruitment carries it; an empty one for no message.
void AddMessageContent(LiveFrame& request, OnlineMessage* message);
// Reads what has arrived, without waiting, and delivers it.
void Drain();
// Writes one line through the log function.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace online_detail

struct OnlineTask final : online_detail::ReplyTarget {
    // A request to the service waits for its reply by call id; a scripted one (call id 0) ends
    // after its polls.
    std::uint32_t callID = 0;
    std::uint16_t kind = 0;
    bool replied = false;
    // Nobody holds the handle: it goes when its reply (or the connection's loss) comes.
    bool detached = false;
    std::int32_t status = XONLINETASK_S_RUNNING;
    std::uint32_t pollsLeft = 0;
    // What the reply is read into.
    std::uint32_t maxResults = 0;
    std::vector<OnlineSearchResult> results;
    std::vector<const OnlineSearchResult*> pointers;
    // The fields of another kind's reply.
    std::vector<LiveValue> values;
    // A mailbox request's port; a download's buffer, its size and the bytes written.
    int port = -1;
    void* buffer = nullptr;
    std::uint32_t bufferSize = 0;
    std::uint32_t written = 0;
    // A mute list's count out; the stat ids a leaderboard page was asked for.
    std::uint32_t* resultCount = nullptr;
    std::vector<std::uint16_t> statIDs;
    // The specs a competition query asked for: its items are laid out by them.
    std::vector<XOnlineAttributeSpec> specs;
    // A scripted task that answers its status once, then runs on idle.
    bool reportsOnce = false;

    ~OnlineTask() override;
    // The status and the sessions of a search's reply.
    void Deliver(const LiveFrame& reply) override;
};


}  // namespace plat
