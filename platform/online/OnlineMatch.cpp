#include "platform/online/OnlineMatch.h"

#include <cstring>
#include <new>

namespace plat {

struct OnlineTask {
    std::int32_t status = kOnlineTask_Pending;
    std::uint32_t pollsLeft = 0;
    std::vector<OnlineSearchResult> results;
    std::vector<const OnlineSearchResult*> pointers;
};

namespace {

// The program's backend: no service, no sessions.
class NoSessionsOnline final : public OnlineBackend {
public:
    std::int32_t StartSearch(std::uint32_t, std::uint32_t, const std::vector<OnlineQueryParameter>&,
                             std::int32_t& status, std::vector<OnlineSearchResult>& results,
                             std::uint32_t& polls) override {
        status = kOnlineTask_Failed;
        results.clear();
        polls = 0;
        return kOnline_Ok;
    }
    std::int32_t StartProbe(std::uint32_t numHosts, const ConsoleAddress* const*, std::uint32_t numServices,
                            std::uint32_t, std::uint32_t, std::vector<QosEntry>& answers, std::uint32_t& polls) override {
        answers.assign(numHosts + numServices, QosEntry{});
        polls = 0;
        return kOnline_Ok;
    }
};

NoSessionsOnline gNoSessions;
OnlineBackend* gBackend = &gNoSessions;

// The probes' answers not handed out yet, kept beside the results the caller sees.
struct ProbeState {
    QosResults results;
    std::vector<QosEntry> answers;
    std::uint32_t pollsLeft = 0;
};

std::int32_t Start(std::uint32_t procedure, std::uint32_t maxResults, std::vector<OnlineQueryParameter> params,
                   OnlineTaskHandle* task) {
    if (!task) return kOnline_Error;
    *task = nullptr;
    auto* made = new (std::nothrow) OnlineTask;
    if (!made) return kOnline_Error;
    const std::int32_t rc = gBackend->StartSearch(procedure, maxResults, params, made->status, made->results,
                                                  made->pollsLeft);
    if (rc < 0) {
        delete made;
        return rc;
    }
    if (made->results.size() > maxResults) made->results.resize(maxResults);
    for (const OnlineSearchResult& result : made->results) made->pointers.push_back(&result);
    *task = made;
    return kOnline_Ok;
}

}  // namespace

OnlineBackend* SetOnlineBackend(OnlineBackend* backend) {
    OnlineBackend* previous = gBackend == &gNoSessions ? nullptr : gBackend;
    gBackend = backend ? backend : &gNoSessions;
    return previous;
}

std::uint32_t OnlineMatchSearchResultsLen(std::uint32_t maxResults, std::uint32_t numSpecs,
                                          const OnlineAttributeSpec* specs) {
    std::uint32_t perResult = sizeof(OnlineSearchResult);
    for (std::uint32_t i = 0; specs && i < numSpecs; ++i) perResult += specs[i].length;
    return maxResults * perResult;
}

std::int32_t OnlineMatchSearch(std::uint32_t procedure, std::uint32_t maxResults, const OnlineQueryParameter* params,
                               std::uint32_t numParams, std::uint32_t resultsLen, OnlineTaskHandle* task) {
    if (resultsLen == 0) return kOnline_Error;
    return Start(procedure, maxResults, std::vector<OnlineQueryParameter>(params, params + (params ? numParams : 0)),
                 task);
}

std::int32_t OnlineMatchSessionFindFromID(std::uint64_t sessionID, OnlineTaskHandle* task) {
    // Procedure 0: the service's own lookup of one session.
    return Start(0, 1, {OnlineQueryParameter{sessionID, false}}, task);
}

std::int32_t OnlineTaskContinue(OnlineTaskHandle task) {
    if (!task) return kOnlineTask_Failed;
    if (task->pollsLeft > 0) {
        --task->pollsLeft;
        return kOnlineTask_Pending;
    }
    return task->status;
}

void OnlineTaskClose(OnlineTaskHandle task) { delete task; }

std::int32_t OnlineMatchSearchGetResults(OnlineTaskHandle task, const OnlineSearchResult* const** results,
                                         std::uint32_t* count) {
    if (!task || !results || !count) return kOnline_Error;
    *results = task->pointers.empty() ? nullptr : task->pointers.data();
    *count = static_cast<std::uint32_t>(task->pointers.size());
    return kOnline_Ok;
}

std::int32_t OnlineMatchSearchParse(const OnlineSearchResult& result, std::uint32_t numSpecs,
                                    const OnlineAttributeSpec* specs, void* values) {
    if (!specs || !values || result.attributes.size() != numSpecs) return kOnline_Error;
    auto* out = static_cast<std::uint8_t*>(values);
    for (std::uint32_t i = 0; i < numSpecs; ++i) {
        const OnlineAttribute& attribute = result.attributes[i];
        if (attribute.type != specs[i].type) return kOnline_Error;
        if (specs[i].type == OnlineAttributeType::kInteger) {
            if (specs[i].length != sizeof(std::uint64_t)) return kOnline_Error;
            std::memcpy(out, &attribute.integer, sizeof(std::uint64_t));
        } else {
            // Wide characters cut to the length, the last one always the terminator.
            std::memset(out, 0, specs[i].length);
            const std::size_t room = specs[i].length / sizeof(char16_t);
            const std::size_t n = room == 0 ? 0 : (attribute.text.size() < room - 1 ? attribute.text.size() : room - 1);
            std::memcpy(out, attribute.text.data(), n * sizeof(char16_t));
        }
        out += specs[i].length;
    }
    return kOnline_Ok;
}

std::int32_t NetQosLookup(std::uint32_t numHosts, const ConsoleAddress* const* addresses, const KeyId* const*,
                          const Key* const*, std::uint32_t numServices, const Ipv4Address*, const std::uint32_t*,
                          std::uint32_t probes, std::uint32_t bitsPerSecond, QosResults** results) {
    if (!results || (numHosts > 0 && !addresses)) return kOnline_Error;
    *results = nullptr;
    auto* state = new (std::nothrow) ProbeState;
    if (!state) return kOnline_Error;
    const std::int32_t rc =
        gBackend->StartProbe(numHosts, addresses, numServices, probes, bitsPerSecond, state->answers, state->pollsLeft);
    if (rc < 0) {
        delete state;
        return rc;
    }
    state->answers.resize(numHosts + numServices);
    // The entries answered at once are there from the start; the others stay pending while
    // the backend's polls last, and end unanswered.
    state->results.entries = state->answers;
    state->results.pending = 0;
    for (const QosEntry& entry : state->answers) state->results.pending += entry.completed ? 0 : 1;
    if (state->pollsLeft == 0) state->results.pending = 0;
    *results = &state->results;
    return kOnline_Ok;
}

void NetQosPoll(QosResults* results) {
    if (!results) return;
    auto* state = reinterpret_cast<ProbeState*>(results);
    if (state->pollsLeft > 0 && --state->pollsLeft > 0) return;
    state->results.pending = 0;
}

void NetQosRelease(QosResults* results) { delete reinterpret_cast<ProbeState*>(results); }

// --- The scripted backend

std::int32_t ScriptedOnline::StartSearch(std::uint32_t procedureAsked, std::uint32_t maxResultsAsked,
                                         const std::vector<OnlineQueryParameter>& params, std::int32_t& status,
                                         std::vector<OnlineSearchResult>& found, std::uint32_t& polls) {
    procedure = procedureAsked;
    maxResults = maxResultsAsked;
    parameters = params;
    if (searchStartFails) return kOnline_Error;
    status = searchStatus;
    found = results;
    polls = searchPolls;
    return kOnline_Ok;
}

std::int32_t ScriptedOnline::StartProbe(std::uint32_t numHosts, const ConsoleAddress* const* addresses,
                                        std::uint32_t numServices, std::uint32_t probesAsked,
                                        std::uint32_t bitsPerSecondAsked, std::vector<QosEntry>& answers,
                                        std::uint32_t& polls) {
    hostsProbed = numHosts;
    servicesProbed = numServices;
    probes = probesAsked;
    bitsPerSecond = bitsPerSecondAsked;
    probedAddresses.clear();
    for (std::uint32_t i = 0; i < numHosts; ++i) probedAddresses.push_back(*addresses[i]);
    if (probeStartFails) return kOnline_Error;
    answers.assign(numHosts + numServices, QosEntry{});
    for (std::uint32_t i = 0; i < numHosts && i < hostAnswers.size(); ++i) answers[i] = hostAnswers[i];
    for (std::uint32_t i = 0; i < numServices; ++i) answers[numHosts + i] = serviceAnswer;
    polls = probePolls;
    return kOnline_Ok;
}

}  // namespace plat
