// OnlineMatch: the online service's matchmaking searches and the network's quality-of-service
// probes, as the game calls them: searches run as tasks polled until they stop pending, their
// results parsed into attribute values; probes measure round-trip times and bandwidths of
// hosts or of the service. They are requests to the Live service (OnlineService.h); tests
// install a scripted backend in its place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/KernelNetStack.h"
#include "platform/online/OnlineService.h"

namespace plat {

// A task's failure, and the results of the start calls.
inline constexpr std::int32_t kOnlineTask_Failed = static_cast<std::int32_t>(0x80150002u);
inline constexpr std::int32_t kOnline_Ok = 0;
inline constexpr std::int32_t kOnline_Error = static_cast<std::int32_t>(0x80004005u);

// A result attribute: an 8-byte integer, or a wide string of a byte length.
enum class OnlineAttributeType : std::uint32_t { kInteger, kString };
struct OnlineAttributeSpec {
    OnlineAttributeType type;
    std::uint32_t length;  // bytes the parsed value takes: 8 for an integer
};
struct OnlineAttribute {
    OnlineAttributeType type = OnlineAttributeType::kInteger;
    std::uint64_t integer = 0;
    std::u16string text;
};
// One session found.
struct OnlineSearchResult {
    ConsoleAddress hostAddress{};
    KeyId sessionID{};
    Key keyExchangeKey{};
    std::vector<OnlineAttribute> attributes;
};

// A query parameter: a 64-bit value, or the null attribute ("any").
struct OnlineQueryParameter {
    std::uint64_t value = 0;
    bool isNull = false;
};

// The bytes a search of at most maxResults results of these attributes needs: per result 84
// and each column's (16 for an integer, a string's byte length and 10), and 92 for the buffer.
std::uint32_t OnlineMatchSearchResultsLen(std::uint32_t maxResults, std::uint32_t numSpecs,
                                          const OnlineAttributeSpec* specs);
// Starts a search of a stored procedure (no event): kOnline_Ok and the task, or an error and none.
std::int32_t OnlineMatchSearch(std::uint32_t procedure, std::uint32_t maxResults, const OnlineQueryParameter* params,
                               std::uint32_t numParams, std::uint32_t resultsLen, OnlineTaskHandle* task);
// Starts the search of one session by its id.
std::int32_t OnlineMatchSessionFindFromID(std::uint64_t sessionID, OnlineTaskHandle* task);
// The results of an ended search (valid until the task is closed).
std::int32_t OnlineMatchSearchGetResults(OnlineTaskHandle task, const OnlineSearchResult* const** results,
                                         std::uint32_t* count);
// The result's attributes into values laid out one after another, each as long as its
// attribute's description says (an integer as 8 bytes, a string as wide characters and a
// terminator within the length, zero-filled). An error for a count, a type or a string too
// long that does not match the descriptions.
std::int32_t OnlineMatchSearchParse(const OnlineSearchResult& result, std::uint32_t numSpecs,
                                    const OnlineAttributeSpec* specs, void* values);

// One probed entry.
struct QosEntry {
    std::uint8_t completed = 0;
    std::uint8_t probesSent = 0;
    std::uint16_t medianRttMs = 0;
    std::uint32_t upBitsPerSecond = 0;
    std::uint32_t downBitsPerSecond = 0;
    // What the host gave to answer probes with.
    std::uint8_t dataSize = 0;
    std::uint8_t data[20] = {};
};
struct QosResults {
    std::uint32_t pending = 0;  // entries not completed yet
    std::vector<QosEntry> entries;
};
// Probes hosts (address, key id, key each) or service entries (address, service id) with a
// number of probes at a bit rate: kOnline_Ok and the results, polled until nothing is pending.
std::int32_t NetQosLookup(std::uint32_t numHosts, const ConsoleAddress* const* addresses, const KeyId* const* keyIDs,
                          const Key* const* keys, std::uint32_t numServices, const Ipv4Address* serviceAddresses,
                          const std::uint32_t* serviceIDs, std::uint32_t probes, std::uint32_t bitsPerSecond,
                          QosResults** results);
// How this host answers the probes of other consoles for its session: flags 1 answer, 2 stop
// answering, 4 set the data (at most 20 bytes), 8 set the bit rate. The Live service answers
// them for this host (the consoles do not probe each other). 0, or a failure (none signed in).
std::int32_t NetQosListen(const KeyId& sessionID, const void* data, std::uint32_t size, std::uint32_t bitsPerSecond,
                          std::uint32_t flags);
inline constexpr std::uint32_t kQosListen_Enable = 1;
inline constexpr std::uint32_t kQosListen_Disable = 2;
inline constexpr std::uint32_t kQosListen_SetData = 4;
inline constexpr std::uint32_t kQosListen_SetBitRate = 8;
// Each poll moves the probes on.
void NetQosPoll(QosResults* results);
void NetQosRelease(QosResults* results);

// --- The backends.
class OnlineBackend {
public:
    virtual ~OnlineBackend() = default;
    // kOnline_Ok and the final status and results a new search will end with, or an error.
    virtual std::int32_t StartSearch(std::uint32_t procedure, std::uint32_t maxResults,
                                     const std::vector<OnlineQueryParameter>& params, std::int32_t& status,
                                     std::vector<OnlineSearchResult>& results, std::uint32_t& polls) = 0;
    // kOnline_Ok and each entry's answer (completed or not) after polls polls, or an error.
    virtual std::int32_t StartProbe(std::uint32_t numHosts, const ConsoleAddress* const* addresses,
                                    std::uint32_t numServices, std::uint32_t probes, std::uint32_t bitsPerSecond,
                                    std::vector<QosEntry>& answers, std::uint32_t& polls) = 0;
    // The flags of a NetQosListen: 0, or a failure.
    virtual std::int32_t Listen(std::uint32_t flags);
};

// Installs a backend (null: the Live service's requests); answers the one before.
OnlineBackend* SetOnlineBackend(OnlineBackend* backend);

// The tests' backend: what the next searches and probes answer, and what was asked.
class ScriptedOnline : public OnlineBackend {
public:
    std::int32_t StartSearch(std::uint32_t procedure, std::uint32_t maxResults,
                             const std::vector<OnlineQueryParameter>& params, std::int32_t& status,
                             std::vector<OnlineSearchResult>& results, std::uint32_t& polls) override;
    std::int32_t StartProbe(std::uint32_t numHosts, const ConsoleAddress* const* addresses, std::uint32_t numServices,
                            std::uint32_t probes, std::uint32_t bitsPerSecond, std::vector<QosEntry>& answers,
                            std::uint32_t& polls) override;
    std::int32_t Listen(std::uint32_t flags) override;

    // Answers.
    bool searchStartFails = false;
    std::int32_t searchStatus = XONLINETASK_S_SUCCESS;
    std::vector<OnlineSearchResult> results;
    std::uint32_t searchPolls = 0;
    bool probeStartFails = false;
    // Per host in the order asked (a host beyond the list stays unanswered), or the service's;
    // the entries not completed stay pending for probePolls polls, then end unanswered.
    std::vector<QosEntry> hostAnswers;
    QosEntry serviceAnswer;
    std::uint32_t probePolls = 0;
    // Asked.
    std::uint32_t procedure = 0, maxResults = 0, probes = 0, bitsPerSecond = 0, hostsProbed = 0, servicesProbed = 0;
    std::vector<OnlineQueryParameter> parameters;
    std::vector<ConsoleAddress> probedAddresses;
    bool listenFails = false;
    std::vector<std::uint32_t> listenFlags;
};

}  // namespace plat
