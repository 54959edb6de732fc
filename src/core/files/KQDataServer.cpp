/*
 * Keeps one loopback connection on which numbered text lines go out and answers come back. Bytes
 * received by Pump collect in an inbox, DeliverLines cuts them into lines, and the command handler
 * puts a matching line into a single reply slot, from which KQDataServerReceive takes it. Nothing
 * runs in the background: lines move only while a connect or receive call is pumping. Enabling
 * must come before connecting, and connecting before sending. Without KQ_DEBUG_TOOLS the same
 * functions exist but do nothing or report failure.
 */
#include "core/files/KQDataServer.h"

#include <cstdio>
#include <cstring>

#include "core/debug/KQDebugger.h"

#if defined(KQ_DEBUG_TOOLS)

#include "platform/kernel/KernelSockets.h"
#include "platform/kernel/KernelSync.h"
#include "platform/kernel/KernelTime.h"

namespace {

constexpr std::uint32_t kConnectChecks = 11;
constexpr std::uint32_t kConnectCheckMs = 100;
constexpr std::uint32_t kSendTimeoutMs = 1000;
constexpr std::uint32_t kPollMs = 5;
// Holds the longest valid line: a request number, a blank, "KQDS!" and 511 characters.
constexpr std::uint32_t kInboxSize = 1024;

// Socket, sequence and inbox are used without the lock, so connecting, sending, receiving and
// disabling belong on one thread.
struct DataServerLink {
    plat::CriticalSection lock;  // guards connected, reply and refused
    bool connected = false;
    char reply[kDataServerTextSize] = {};
    bool refused = false;

    bool enabled = false;
    std::uint16_t port = 0;
    char root[260] = "d:";
    std::uint32_t replyTimeoutMs = 30000;

    plat::SocketHandle socket = plat::kInvalidSocket;
    std::uint32_t sequence = 0;  // number of the last request sent
    char inbox[kInboxSize] = {};
    std::uint32_t inboxUsed = 0;
    bool discarding = false;  // inside a line too long to hold
};

DataServerLink& Link() {
    static DataServerLink link;
    return link;
}

// The request number is left alone, so numbering continues over a reconnect and does not start
// again at values already used. The enabled flag also stays, which lets a later connect try again.
void CloseLink(DataServerLink& link) {
    plat::CloseSocket(link.socket);
    link.socket = plat::kInvalidSocket;
    link.inboxUsed = 0;
    link.discarding = false;
    plat::CriticalSectionScope hold(link.lock);
    link.connected = false;
    link.reply[0] = '\0';
    link.refused = false;
}

// Reads the request number at the start of a line; null when the line has none.
const char* ParseSequence(const char* line, std::uint32_t length, std::uint32_t* sequence) {
    // Ten digits can exceed 32 bits, so the sum is kept in 64: 4294967296 is refused instead of
    // wrapping to 0. An eleventh digit fails too, because a blank must follow the tenth.
    std::uint64_t value = 0;
    std::uint32_t i = 0;
    while (i < length && i < 10 && line[i] >= '0' && line[i] <= '9') value = value * 10 + static_cast<std::uint32_t>(line[i++] - '0');
    if (i == 0 || i >= length || line[i] != ' ' || value > 0xFFFFFFFFu) return nullptr;
    *sequence = static_cast<std::uint32_t>(value);
    return line + i + 1;
}

bool SendLine(DataServerLink& link, const char* text) {
    char line[kInboxSize];
    // Request 7 for a.txt becomes "7 KQDS!a.txt" and an end of line. A line that does not fit is
    // not sent at all, since a cut one would lack its end of line.
    const int length = std::snprintf(line, sizeof line, "%u %s!%s\n", link.sequence, kDataServerName, text);
    if (length < 0 || static_cast<std::uint32_t>(length) >= sizeof line) return false;
    return plat::SocketSendAll(link.socket, line, static_cast<std::size_t>(length), kSendTimeoutMs);
}

// Hands the lines waiting in the inbox to the command handler, in order, until one is
// refused as busy. Answers to earlier requests and lines for other processors are
// dropped.
void DeliverLines(DataServerLink& link) {
    std::uint32_t start = 0;
    while (start < link.inboxUsed) {
        char* line = link.inbox + start;
        char* end = static_cast<char*>(std::memchr(line, '\n', link.inboxUsed - start));
        // An unfinished line stays in the inbox until a later receive brings the rest.
        if (!end) break;
        *end = '\0';
        std::uint32_t length = static_cast<std::uint32_t>(end - line);
        if (length > 0 && line[length - 1] == '\r') line[--length] = '\0';
        std::uint32_t sequence = 0;
        const char* command = ParseSequence(line, length, &sequence);
        const std::size_t nameLength = std::strlen(kDataServerName);
        if (command && sequence == link.sequence && std::strncmp(command, kDataServerName, nameLength) == 0 &&
            command[nameLength] == '!') {
            char response[kDataServerTextSize] = {};
            const std::int32_t result = KQDataServerCommandHandler(command, response, sizeof response, nullptr);
            // The reply slot is still full, so the line is restored exactly as it arrived, with
            // its end of line and any carriage return, and is parsed again on the next call. This
            // is how the many lines of one list answer wait their turn.
            if (result == kDataServerBusy) {
                *end = '\n';
                if (length < static_cast<std::uint32_t>(end - line)) line[length] = '\r';
                break;
            }
            if (response[0]) SendLine(link, response);
        }
        start = static_cast<std::uint32_t>(end - link.inbox) + 1;
    }
    // The lines dealt with are removed in one move, so the unread remainder starts at the front,
    // where the next receive appends to it.
    if (start > 0) {
        std::memmove(link.inbox, link.inbox + start, link.inboxUsed - start);
        link.inboxUsed -= start;
    }
}

// Takes what the server has sent, waiting at most waitMs for it, and delivers it.
void Pump(DataServerLink& link, std::uint32_t waitMs) {
    // Lines held back as busy go first, as the slot may have been emptied since the last call.
    DeliverLines(link);
    if (link.socket == plat::kInvalidSocket) return;
    if (link.inboxUsed == kInboxSize) {
        // Whole lines wait for the answer before them to be taken.
        if (std::memchr(link.inbox, '\n', link.inboxUsed)) return;
        // A whole inbox without an end of line: the line is too long to be an answer.
        std::uint32_t sequence = 0;
        // The start of the line still carries its request number, so an overlong answer to the
        // current request is recognised here. Setting refused lets the waiting receive call return
        // at once instead of running into its time-out.
        if (!link.discarding && ParseSequence(link.inbox, link.inboxUsed, &sequence) && sequence == link.sequence) {
            KQChannelLine(0, "KQDataServer: refused an answer longer than 511 characters");
            plat::CriticalSectionScope hold(link.lock);
            link.refused = true;
        }
        link.discarding = true;
        link.inboxUsed = 0;
    }
    const int got = plat::SocketReceive(link.socket, link.inbox + link.inboxUsed, kInboxSize - link.inboxUsed, waitMs);
    if (got < 0) {
        KQChannelLine(0, "KQDataServer: the data server closed the link");
        CloseLink(link);
        return;
    }
    // While discarding, the inbox is empty and new bytes land at its front. Those up to the end of
    // line belong to the dropped line: with 10 bytes received and the end of line at offset 3, the
    // last 6 are kept.
    if (link.discarding && got > 0) {
        char* newline = static_cast<char*>(std::memchr(link.inbox, '\n', static_cast<std::size_t>(got)));
        if (!newline) return;
        const std::uint32_t rest = static_cast<std::uint32_t>(got) - static_cast<std::uint32_t>(newline - link.inbox + 1);
        std::memmove(link.inbox, newline + 1, rest);
        link.inboxUsed = rest;
        link.discarding = false;
    } else {
        link.inboxUsed += static_cast<std::uint32_t>(got);
    }
    DeliverLines(link);
}

}  // namespace

// A new port counts from the next connect, while a new root applies to the next path resolved,
// even on an open link.
void KQDataServerEnable(std::uint16_t port, const char* rootGamePath) {
    DataServerLink& link = Link();
    link.enabled = true;
    link.port = port;
    const char* root = rootGamePath && rootGamePath[0] ? rootGamePath : "d:";
    std::snprintf(link.root, sizeof link.root, "%s", root);
}

void KQDataServerDisable() {
    DataServerLink& link = Link();
    CloseLink(link);
    link.enabled = false;
}

void KQDataServerSetReplyTimeout(std::uint32_t milliseconds) { Link().replyTimeoutMs = milliseconds; }

bool KQDataServerIsConnected() {
    DataServerLink& link = Link();
    plat::CriticalSectionScope hold(link.lock);
    return link.connected;
}

void KQDataServerConnect() {
    DataServerLink& link = Link();
    if (!link.enabled || KQDataServerIsConnected()) return;
    CloseLink(link);
    link.socket = plat::ConnectLoopback(link.port, kConnectCheckMs);
    // Counted up before the announcement, so that only lines carrying the new number can mark the
    // link connected.
    ++link.sequence;
    if (link.socket != plat::kInvalidSocket && SendLine(link, "__CONNECT__")) {
        for (std::uint32_t check = 0; check < kConnectChecks; ++check) {
            // The flag is set by the command handler, which runs inside Pump when the server's
            // first line arrives.
            if (KQDataServerIsConnected()) {
                KQDebugPrint("Connected to data server\n\n");
                return;
            }
            Pump(link, kConnectCheckMs);
            if (link.socket == plat::kInvalidSocket) break;
        }
        // The eleventh and last Pump may have brought the answer after the loop's final check.
        if (KQDataServerIsConnected()) {
            KQDebugPrint("Connected to data server\n\n");
            return;
        }
    }
    KQDebugPrint("Failed to connect to data server. File access only from local HD....\n\n");
    CloseLink(link);
}

// The first command on a new link only marks it connected, whatever its text, and the response
// written here is sent back by DeliverLines. Each later command is stored as an answer. Only the
// length of the prefix is checked, since DeliverLines has already matched the name.
std::int32_t KQDataServerCommandHandler(const char* command, char* response, std::uint32_t responseLength,
                                        void* continuation) {
    DataServerLink& link = Link();
    const std::size_t skip = std::strlen(kDataServerName) + 1;
    if (!command || std::strlen(command) < skip) return kDataServerRefused;
    const char* text = command + skip;

    plat::CriticalSectionScope hold(link.lock);
    if (!link.connected) {
        if (response && responseLength > 0) std::snprintf(response, responseLength, "%s", "Connection successful!");
        link.connected = true;
        return kDataServerSuccess;
    }
    // One answer is held at a time; an untaken refusal occupies the slot as well, so that it is
    // not overtaken by the next line.
    if (link.reply[0] || link.refused) return kDataServerBusy;
    const std::size_t length = std::strlen(text);
    if (length >= kDataServerTextSize) {
        link.refused = true;
        return kDataServerRefused;
    }
    std::memcpy(link.reply, text, length + 1);
    return kDataServerSuccess;
}

bool KQDataServerSend(const char* request) {
    DataServerLink& link = Link();
    if (!KQDataServerIsConnected() || !request) return false;
    {
        // An answer to an earlier request that was never taken is dropped.
        plat::CriticalSectionScope hold(link.lock);
        link.reply[0] = '\0';
        link.refused = false;
    }
    // The name and its mark take 5 characters: a request of 506 makes 511 and passes, one of 507
    // makes 512 and is refused.
    if (std::strlen(request) + std::strlen(kDataServerName) + 1 >= kDataServerTextSize) {
        KQChannelLine(0, "KQDataServer: refused a request longer than 511 characters: ", request);
        return false;
    }
    // From here on, lines still in the inbox for the previous request no longer match and are
    // dropped by DeliverLines.
    ++link.sequence;
    if (!SendLine(link, request)) {
        KQChannelLine(0, "KQDataServer: the data server stopped taking requests");
        CloseLink(link);
        return false;
    }
    return true;
}

// Takes one line per call, so a list answer is read by calling this repeatedly after a single
// send. The whole 512-byte slot is copied, and reply must have room for all of it.
bool KQDataServerReceive(char reply[kDataServerTextSize]) {
    DataServerLink& link = Link();
    if (!KQDataServerIsConnected()) return false;
    const std::uint32_t start = plat::TickCountMs();
    for (;;) {
        {
            plat::CriticalSectionScope hold(link.lock);
            if (link.reply[0]) {
                std::memcpy(reply, link.reply, kDataServerTextSize);
                link.reply[0] = '\0';
                return true;
            }
            if (link.refused) {
                link.refused = false;
                return false;
            }
            // Pump clears the flag when the server closes the link, which ends the wait early.
            if (!link.connected) return false;
        }
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // is 32 ms.
        const std::uint32_t spent = plat::TickCountMs() - start;
        if (spent >= link.replyTimeoutMs) break;
        const std::uint32_t left = link.replyTimeoutMs - spent;
        // Called with the lock released, so it is not held while waiting on the socket. The last
        // wait is cut to the time left.
        Pump(link, left < kPollMs ? left : kPollMs);
    }
    KQDebugPrint("Data server TIMED OUT!!!\n");
    // A server that has stopped answering is dropped, so later requests fail at once
    // instead of each waiting out its own time-out.
    CloseLink(link);
    return false;
}

// On every failure with a usable buffer, fullPath is left as an empty string.
bool KQDataServerResolvePath(const char* answer, char* fullPath, std::size_t fullPathSize) {
    if (!fullPath || fullPathSize == 0) return false;
    fullPath[0] = '\0';
    if (!answer) return false;
    const char* path = answer;
    while (*path == '\\' || *path == '/') ++path;
    // Leading separators have been passed over, so an answer starting with one still counts as
    // relative to the root. An answer with nothing after them is refused.
    bool refused = *path == '\0' || std::strchr(path, ':') != nullptr;
    for (const char* part = path; !refused && *part;) {
        const char* end = part;
        while (*end && *end != '\\' && *end != '/') ++end;
        // Only a whole part equal to ".." is refused: "x/../y" fails, while "a..b" is an ordinary
        // name.
        if (end - part == 2 && part[0] == '.' && part[1] == '.') refused = true;
        part = *end ? end + 1 : end;
    }
    if (refused) {
        KQChannelLine(0, "KQDataServer: refused a path outside its root: ", answer);
        return false;
    }
    const DataServerLink& link = Link();
    const std::size_t rootLength = std::strlen(link.root);
    // Root "d:" and answer "maps/a.txt" give "d:\maps\a.txt"; a root already ending in a separator
    // gets no second one.
    const bool separated = rootLength > 0 && (link.root[rootLength - 1] == '\\' || link.root[rootLength - 1] == '/');
    const int written = std::snprintf(fullPath, fullPathSize, "%s%s%s", link.root, separated ? "" : "\\", path);
    if (written < 0 || static_cast<std::size_t>(written) >= fullPathSize) {
        fullPath[0] = '\0';
        return false;
    }
    for (char* c = fullPath; *c; ++c) {
        if (*c == '/') *c = '\\';
    }
    return true;
}

#else  // without KQ_DEBUG_TOOLS the link does not exist

void KQDataServerEnable(std::uint16_t, const char*) {}
void KQDataServerDisable() {}
void KQDataServerSetReplyTimeout(std::uint32_t) {}
bool KQDataServerIsConnected() { return false; }
void KQDataServerConnect() {}
std::int32_t KQDataServerCommandHandler(const char*, char*, std::uint32_t, void*) { return kDataServerRefused; }
bool KQDataServerSend(const char*) { return false; }
bool KQDataServerReceive(char*) { return false; }
bool KQDataServerResolvePath(const char*, char* fullPath, std::size_t fullPathSize) {
    // The buffer is emptied here too, so a caller finds no old path in it.
    if (fullPath && fullPathSize > 0) fullPath[0] = '\0';
    return false;
}

#endif
