/*
 * Keeps which ports are signed in to the Live service and starts the requests made on their
 * behalf: logon, logoff, presence, sessions, offerings and saved logon state. A logon resets the
 * per-port state and sends one proof for each account; the state is filled only when Delivered
 * receives the reply. Most other calls give the caller a task, and where a reply carries data a
 * results function reads it from that task. Session calls act for the lowest signed-in port, so a
 * logon has to be delivered before them.
 */
#include "platform/online/OnlineLogon.h"

#include <cstring>
#include <new>

#include "platform/online/LiveWire.h"
#include "platform/online/OnlineMatch.h"
#include "platform/online/OnlineTask.h"

namespace plat {

namespace {

// Positive, so it is neither 0, which means signed in, nor negative, which means refused.
constexpr std::int32_t kNotAsked = 1;

// What the last logon signed in, per port.
struct LogonState {
    std::int32_t status[kOnlineMaxLogonUsers] = {kNotAsked, kNotAsked, kNotAsked, kNotAsked};
    // A record is the XUID followed directly by the gamertag; it is all zero for a port that is
    // not signed in.
    std::uint8_t records[kOnlineMaxLogonUsers][kOnlineLogonUserSize] = {};
};
LogonState gLogon;

std::int32_t Start(LiveFrame& request, int port, OnlineTaskHandle* task) {
    return online_detail::StartTask(request, port, 0, task);
}

bool PortRequest(std::uint32_t port, OnlineTaskHandle* task) {
    if (!task) return false;
    *task = nullptr;
    return port < kOnlineMaxLogonUsers;
}

void AddKeyID(LiveFrame& request, const KeyId& id) { request.AddBytes(id.bytes, sizeof id.bytes); }

void AddSessionContent(LiveFrame& request, const std::uint32_t slots[4], std::uint32_t numAttributes,
                       const OnlineSessionAttribute* attributes) {
    for (int i = 0; i < 4; ++i) request.AddInteger(slots[i]);
    request.AddInteger(numAttributes);
    for (std::uint32_t i = 0; i < numAttributes; ++i) {
        const OnlineSessionAttribute& attribute = attributes[i];
        request.AddInteger(attribute.id);
        request.AddInteger(attribute.isText ? kLiveAttribute_Text : kLiveAttribute_Integer);
        // All four values are sent for either type; a text attribute sends 0 here and an integer
        // one sends an empty text.
        request.AddInteger(attribute.isText ? 0 : attribute.integer);
        std::u16string text;
        // A longer text is cut at the limit, not refused, and a null one goes out empty.
        for (const char16_t* c = attribute.text; attribute.isText && c && *c && text.size() < kLiveMaxAttributeText; ++c)
            text.push_back(*c);
        request.AddText(text);
    }
}

bool ValidContent(const std::uint32_t slots[4], std::uint32_t numAttributes, const OnlineSessionAttribute* attributes) {
    for (int i = 0; i < 4; ++i)
        if (slots[i] > kLiveMaxSlots) return false;
    return numAttributes <= kLiveMaxAttributes && (numAttributes == 0 || attributes);
}

}  // namespace

namespace online_detail {

void ForgetLogonUser(int port) {
    if (port < 0 || port >= static_cast<int>(kOnlineMaxLogonUsers)) return;
    // Only a signed-in port becomes kicked; an earlier logon error or kNotAsked is kept.
    if (gLogon.status[port] == 0) gLogon.status[port] = XONLINE_E_LOGON_KICKED_BY_DUPLICATE_LOGON;
    std::memset(gLogon.records[port], 0, kOnlineLogonUserSize);
    ForgetMailbox(port);
}

// Puts a reply's effect into the shared state. Attachment and mute list replies go to their own
// handlers; only a logon's reply changes gLogon here.
void Delivered(OnlineTask& task) {
    if (task.kind == kLiveKind_MessageAttachment) AttachmentDelivered(task);
    if (task.kind == kLiveKind_MutelistGet) MutelistDelivered(task);
    if (task.kind != kLiveKind_Logon) return;
    // Count, then per port: port, status, user id, user flags, gamertag.
    const std::size_t count = task.values[0].integer;
    for (std::size_t i = 0; i < count; ++i) {
        // Entries are 5 values wide after the count: the second one starts at values[6], with its
        // status in values[7] and its gamertag in values[10].
        const LiveValue* entry = &task.values[1 + 5 * i];
        const auto port = static_cast<std::size_t>(entry[0].integer);
        // The wire's integer is cut to 32 bits and then read as signed, so 0xFFFFFFFF becomes -1
        // and a failure tests below zero.
        gLogon.status[port] = static_cast<std::int32_t>(static_cast<std::uint32_t>(entry[1].integer));
        std::uint8_t* record = gLogon.records[port];
        std::memset(record, 0, kOnlineLogonUserSize);
        if (gLogon.status[port] < 0) continue;
        XUID xuid{entry[2].integer, static_cast<std::uint32_t>(entry[3].integer)};
        std::memcpy(record, &xuid, sizeof xuid);
        // The wire's gamertag is at most 15 units: it fits its 16 bytes with the terminator.
        const std::u16string& gamertag = entry[4].text;
        // Units outside ASCII become '?'. The clearing above leaves the byte after the tag zero.
        for (std::size_t c = 0; c < gamertag.size() && c < 15; ++c)
            record[sizeof xuid + c] = gamertag[c] < 0x80 ? static_cast<std::uint8_t>(gamertag[c]) : '?';
    }
    MailboxesSignedIn();
}

}  // namespace online_detail

std::int32_t OnlineLogon(const OnlineLogonAccount* const accounts[kOnlineMaxLogonUsers], OnlineTaskHandle* task) {
    if (!task || !accounts) return kOnline_Error;
    *task = nullptr;
    const std::uint8_t* challenge = OnlineServiceChallenge();
    if (!challenge) return XONLINE_E_LOGON_CANNOT_ACCESS_SERVICE;
    LiveFrame request;
    request.kind = kLiveKind_Logon;
    // Holds the place of the account count, which is known only after the loop and is written over
    // values[0] below.
    request.AddInteger(0);
    std::uint32_t count = 0;
    for (std::uint32_t port = 0; port < kOnlineMaxLogonUsers; ++port) {
        // A null entry leaves its port out and the rest keep their own numbers: accounts in ports
        // 0 and 2 send a count of 2, with ports 0 and 2.
        if (!accounts[port]) continue;
        // The proof is made from the account's key, the challenge, the user id and the port. The
        // key itself is not added to the request.
        std::uint8_t proof[kLiveProofSize];
        if (!MakeLiveLogonProof(accounts[port]->key, kOnlineAccountKeySize, challenge, accounts[port]->userID,
                                static_cast<std::uint8_t>(port), proof))
            return kOnline_Error;
        request.AddInteger(port);
        request.AddInteger(accounts[port]->userID);
        request.AddBytes(proof, sizeof proof);
        ++count;
    }
    if (count == 0) return XONLINE_E_SILENT_LOGON_NO_ACCOUNTS;
    // Up to here a refusal leaves the present users signed in. Past the reset below they are gone
    // even when the task fails to start, and every port reads kNotAsked until a reply is
    // delivered.
    request.values[0].integer = count;
    // A new logon replaces the users of the last.
    gLogon = LogonState();
    return Start(request, -1, task);
}

std::int32_t OnlineGetLogonStatus(std::uint32_t port) {
    return port < kOnlineMaxLogonUsers ? gLogon.status[port] : kNotAsked;
}

void OnlineGetLogonUsers(std::uint8_t records[kOnlineMaxLogonUsers][kOnlineLogonUserSize]) {
    // Copies the whole table, so the caller's array must have room for every port; ports with no
    // user come out as zeros.
    std::memcpy(records, gLogon.records, sizeof gLogon.records);
}

bool OnlineIsSignedIn(std::uint32_t port) { return port < kOnlineMaxLogonUsers && gLogon.status[port] == 0; }

int OnlineFirstSignedInPort() {
    for (std::uint32_t port = 0; port < kOnlineMaxLogonUsers; ++port)
        if (OnlineIsSignedIn(port)) return static_cast<int>(port);
    return -1;
}

std::int32_t OnlineLogoff() {
    // The users and their mailboxes are dropped before the request starts, so they are gone
    // locally whatever becomes of it.
    gLogon = LogonState();
    for (int port = 0; port < static_cast<int>(kOnlineMaxLogonUsers); ++port) online_detail::ForgetMailbox(port);
    LiveFrame request;
    request.kind = kLiveKind_Logoff;
    request.AddInteger(15);
    return online_detail::StartTask(request, -1, 0, nullptr);
}

std::int32_t OnlineNotificationSetState(std::uint32_t port, std::uint32_t state, std::uint64_t sessionID,
                                        OnlineTaskHandle* task) {
    if (!PortRequest(port, task)) return kOnline_Error;
    LiveFrame request;
    request.kind = kLiveKind_Presence;
    request.AddInteger(port);
    request.AddInteger(state);
    request.AddInteger(sessionID);
    return Start(request, static_cast<int>(port), task);
}

std::int32_t OnlineMatchSessionCreate(std::uint32_t publicFilled, std::uint32_t publicOpen, std::uint32_t privateFilled,
                                      std::uint32_t privateOpen, std::uint32_t numAttributes,
                                      const OnlineSessionAttribute* attributes, OnlineTaskHandle* task) {
    if (!task) return kOnline_Error;
    *task = nullptr;
    const std::uint32_t slots[4] = {publicFilled, publicOpen, privateFilled, privateOpen};
    const int port = OnlineFirstSignedInPort();
    // Bad content is reported ahead of a missing user, so kOnline_Error says nothing about
    // sign-in.
    if (!ValidContent(slots, numAttributes, attributes)) return kOnline_Error;
    if (port < 0) return XONLINE_E_LOGON_INVALID_USER;
    // Where other consoles reach this host: its bound address, as the network stack says.
    ConsoleAddress host{};
    GetTitleAddress(&host);
    LiveFrame request;
    request.kind = kLiveKind_SessionCreate;
    request.AddInteger(static_cast<std::uint64_t>(port));
    AddSessionContent(request, slots, numAttributes, attributes);
    request.AddBytes(host.bytes, sizeof host.bytes);
    return Start(request, port, task);
}

std::int32_t OnlineMatchSessionUpdate(const KeyId& sessionID, std::uint32_t publicFilled, std::uint32_t publicOpen,
                                      std::uint32_t privateFilled, std::uint32_t privateOpen,
                                      std::uint32_t numAttributes, const OnlineSessionAttribute* attributes,
                                      OnlineTaskHandle* task) {
    if (!task) return kOnline_Error;
    *task = nullptr;
    const std::uint32_t slots[4] = {publicFilled, publicOpen, privateFilled, privateOpen};
    const int port = OnlineFirstSignedInPort();
    if (!ValidContent(slots, numAttributes, attributes)) return kOnline_Error;
    if (port < 0) return XONLINE_E_LOGON_INVALID_USER;
    LiveFrame request;
    request.kind = kLiveKind_SessionUpdate;
    request.AddInteger(static_cast<std::uint64_t>(port));
    // The id follows the port, ahead of the content, and no host address is sent as a create does.
    AddKeyID(request, sessionID);
    AddSessionContent(request, slots, numAttributes, attributes);
    return Start(request, port, task);
}

std::int32_t OnlineMatchSessionDelete(const KeyId& sessionID, OnlineTaskHandle* task) {
    if (!task) return kOnline_Error;
    *task = nullptr;
    const int port = OnlineFirstSignedInPort();
    if (port < 0) return XONLINE_E_LOGON_INVALID_USER;
    LiveFrame request;
    request.kind = kLiveKind_SessionDelete;
    request.AddInteger(static_cast<std::uint64_t>(port));
    AddKeyID(request, sessionID);
    return Start(request, port, task);
}

std::int32_t OnlineMatchSessionGetInfo(OnlineTaskHandle task, KeyId* sessionID, Key* keyExchangeKey) {
    // A create's reply holds two byte values, the session id and then its key. Both lengths must
    // match exactly, since the copies take their size from the destination.
    if (!task || !sessionID || !keyExchangeKey || task->kind != kLiveKind_SessionCreate || !task->replied ||
        task->status < 0 || task->values.size() != 2 || task->values[0].bytes.size() != sizeof sessionID->bytes ||
        task->values[1].bytes.size() != sizeof keyExchangeKey->bytes)
        return kOnline_Error;
    std::memcpy(sessionID->bytes, task->values[0].bytes.data(), sizeof sessionID->bytes);
    std::memcpy(keyExchangeKey->bytes, task->values[1].bytes.data(), sizeof keyExchangeKey->bytes);
    return kOnline_Ok;
}

std::int32_t OnlineOfferingIsNewContentAvailable(std::uint32_t port, OnlineTaskHandle* task) {
    return OnlineOfferingEnumerate(port, task);
}

std::uint32_t OnlineOfferingEnumerateMaxSize(std::uint32_t maxOfferings) {
    // Each offering is counted as a 4-byte id and 65 text units of 2 bytes, 134 bytes in all, so
    // 10 need 1340.
    return maxOfferings * static_cast<std::uint32_t>(sizeof(std::uint32_t) + 65 * sizeof(char16_t));
}

std::int32_t OnlineOfferingEnumerate(std::uint32_t port, OnlineTaskHandle* task) {
    if (!PortRequest(port, task)) return kOnline_Error;
    LiveFrame request;
    request.kind = kLiveKind_Offerings;
    request.AddInteger(port);
    return Start(request, static_cast<int>(port), task);
}

std::int32_t OnlineOfferingGetResults(OnlineTaskHandle task, std::vector<OnlineOffering>& offerings) {
    offerings.clear();
    if (!task || task->kind != kLiveKind_Offerings || !task->replied || task->status < 0) return kOnline_Error;
    // An empty reply counts as no offerings. After the count come pairs, so the second offering
    // has its id in values[3] and its text in values[4].
    const std::size_t count = task->values.empty() ? 0 : task->values[0].integer;
    for (std::size_t i = 0; i < count; ++i)
        offerings.push_back({static_cast<std::uint32_t>(task->values[1 + 2 * i].integer), task->values[2 + 2 * i].text});
    return kOnline_Ok;
}

std::int32_t OnlineSaveLogonState(std::uint32_t port, OnlineTaskHandle* task) {
    if (!PortRequest(port, task)) return kOnline_Error;
    LiveFrame request;
    request.kind = kLiveKind_SaveLogonState;
    request.AddInteger(port);
    return Start(request, static_cast<int>(port), task);
}

std::int32_t OnlineGetLogonState(OnlineTaskHandle task, std::uint8_t token[kOnlineLogonTokenSize]) {
    // The token must have its full size, as the copy below takes kOnlineLogonTokenSize bytes
    // whatever arrived.
    if (!task || !token || task->kind != kLiveKind_SaveLogonState || !task->replied || task->status < 0 ||
        task->values.size() != 1 || task->values[0].bytes.size() != kOnlineLogonTokenSize)
        return kOnline_Error;
    std::memcpy(token, task->values[0].bytes.data(), kOnlineLogonTokenSize);
    return kOnline_Ok;
}

}  // namespace plat
