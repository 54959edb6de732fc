// LiveService: the request handling of the Live service program: it listens for consoles,
// greets each with a hello, answers their requests from the store and closes a connection
// that breaks the wire's rules or stays silent too long. Driven by Poll from one thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/KernelSockets.h"
#include "platform/online/LiveWire.h"
#include "services/live/LiveStore.h"

class LiveService {
public:
    static constexpr std::size_t kMaxConnections = 64;
    static constexpr std::size_t kMaxRequestsInFlight = 256;
    static constexpr std::uint64_t kIdleLimitMs = 60000;

    // Lines go to log (stderr when null).
    LiveService(LiveStore& store, std::FILE* log);
    ~LiveService();
    LiveService(const LiveService&) = delete;
    LiveService& operator=(const LiveService&) = delete;

    // Listens on address:port (port 0: a free one); beyond loopback with a warning line.
    bool Listen(std::uint32_t address, std::uint16_t port);
    std::uint16_t Port() const { return mPort; }
    // The clock the idle limit is measured on, in milliseconds (the tests' own; the
    // monotonic clock by default).
    void SetClock(std::function<std::uint64_t()> nowMs) { mNowMs = std::move(nowMs); }

    // One pass: waits at most timeoutMs for the sockets, takes new connections, answers what
    // came in, sends what waits and closes the idle connections.
    void Poll(std::uint32_t timeoutMs);
    // Closes every connection and the listener.
    void Close();
    std::size_t Connections() const { return mOpen.load(); }
    // The words a verified text may not hold (compared without regard to case).
    void SetBlockedWords(std::vector<std::u16string> words) { mBlockedWords = std::move(words); }

private:
    struct Connection;

    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Accept();
    // False when the connection must close.
    bool Receive(Connection& connection);
    bool Answer(Connection& connection, const plat::LiveFrame& request);
    void Queue(Connection& connection, const plat::LiveFrame& frame);
    bool Flush(Connection& connection);
    void Drop(std::size_t index, const char* why);

    void AnswerSessions(const plat::LiveFrame& request, plat::LiveFrame& reply);
    void AnswerQos(const plat::LiveFrame& request, plat::LiveFrame& reply);
    void AnswerLogon(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply);
    void AnswerLogoff(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply);
    void AnswerPresence(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply);
    void AnswerSessionCreate(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply);
    void AnswerSessionChange(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply);
    void AnswerOfferings(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply);
    void AnswerLogonState(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply);
    void AnswerMessages(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply);
    void AnswerMessageSend(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply);
    void AnswerInviteAnswer(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply);
    void AnswerFriends(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply);
    void AnswerFriendRequest(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply);
    void AnswerFriendAnswer(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply);
    void AnswerFeedback(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply);
    void AnswerVerify(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply);
    void AnswerStatRead(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply);
    void AnswerStatWrite(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply);
    void AnswerLeaderEnumerate(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply);
    void AnswerMutelist(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply);
    // The teams: enumerations, members, and every change (the rights checked against the rows).
    void AnswerTeamEnumerate(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply);
    void AnswerTeamMembers(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply);
    void AnswerTeamChange(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply);
    // The competitions: a create for a team of the creator's, the searches and the look-up by id.
    void AnswerCompetitionCreate(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply);
    void AnswerCompetitionQuery(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply);
    void AnswerMutelistSet(Connection& connection, const plat::LiveFrame& request, plat::LiveFrame& reply);
    // The stats of a user on a leaderboard as a read answers them: (type, value) for each id, the
    // rank statistic computed from the board's order (`board`, its users by rating).
    void AddStatValues(std::uint64_t userID, std::uint32_t leaderboardID, const std::vector<std::uint8_t>& ids,
                       const std::vector<std::uint64_t>& board, plat::LiveValue& out);
    // A notice of this kind to every port the user is signed in on.
    void Notify(std::uint64_t userID, std::uint16_t kind);
    // The user signed in on the request's port of this connection (its first field), or null.
    struct User;
    const User* Sender(const Connection& connection, const plat::LiveFrame& request) const;
    // Signs the user out of every other connection (or other port) that has it, with a notice.
    void SignOutElsewhere(const Connection& keep, std::uint8_t keepPort, std::uint64_t userID);
    bool IsUserSignedIn(std::uint64_t userID) const;
    // A connection's sessions go with it.
    void DeleteSessionsOf(Connection& connection);

    LiveStore& mStore;
    std::FILE* mLog;
    plat::SocketHandle mListener = plat::kInvalidSocket;
    std::uint16_t mPort = 0;
    std::function<std::uint64_t()> mNowMs;
    std::vector<std::unique_ptr<Connection>> mConnections;
    std::atomic<std::size_t> mOpen{0};
    std::vector<std::uint8_t> mReceive;
    std::vector<std::u16string> mBlockedWords;
};
