/*
 * Starts matchmaking searches and quality-of-service probes, and turns their replies into results
 * the caller polls for. A start call goes either to an installed backend, which gives the whole
 * outcome at once, or out as a LiveFrame request whose reply arrives later through Deliver on the
 * task or probe state that was sent with it. Both routes fill the same result structures, so
 * reading, parsing and polling work alike for the caller. The shared state is the backend pointer,
 * read when a call starts. Results belong to their task or probe object and last no longer than it
 * does.
 */
#include "platform/online/OnlineMatch.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "platform/kernel/KernelTime.h"
#include "platform/online/OnlineLogon.h"
#include "platform/online/OnlineTask.h"

namespace plat {

namespace {

// The service's limits on a request (the wire's table holds the same).
constexpr std::uint32_t kMaxWireResults = 50;
constexpr std::uint32_t kMaxWireParameters = 32;
// Too many parameters, hosts or services make the call fail, while the result and probe counts are
// lowered to their limits.
constexpr std::uint32_t kMaxWireHosts = 64;
constexpr std::uint32_t kMaxWireServices = 16;
constexpr std::uint32_t kMaxWireProbes = 64;

// Null sends requests to the Live service. The pointer is not owned here: replacing it deletes
// nothing.
OnlineBackend* gBackend = nullptr;

// Fills a fixed array from a value of another length: 5 bytes into an array of 8 leave the last 3
// zero, and bytes past N are dropped.
template <std::size_t N>
void CopyBytes(const std::vector<std::uint8_t>& from, std::uint8_t (&to)[N]) {
    std::memset(to, 0, N);
    std::memcpy(to, from.data(), from.size() < N ? from.size() : N);
}

// The probes' answers not handed out yet, kept beside the results the caller sees.
struct ProbeState final : QosResults, online_detail::ReplyTarget {
    // Filled on the backend route only. NetQosLookup copies it whole into entries before
    // returning, so later polls change pending but not the entries.
    std::vector<QosEntry> answers;
    std::uint32_t pollsLeft = 0;
    // A probe of the service: waiting for its reply, which answers the service's entries.
    bool waiting = false;
    std::uint32_t numHosts = 0;
    // Taken just before the send. The difference from it survives a wrap of the 32-bit count: sent
    // at 0xFFFFFFF0 and answered at 0x10 gives 32 ms.
    std::uint32_t sentMs = 0;

    ~ProbeState() override {
        // The request was sent with this object as its reply target, so releasing it early must
        // withdraw it, or a late reply would reach freed memory.
        if (waiting) online_detail::Forget(this);
    }
    void Deliver(const LiveFrame& reply) override {
        waiting = false;
        // Cleared before the status is looked at, so a failed reply ends the caller's polling too;
        // the entries then stay not completed.
        pending = 0;
        if (reply.status < 0 || reply.values.empty()) return;
        const std::uint16_t rtt = static_cast<std::uint16_t>(TickCountMs() - sentMs);
        const std::size_t count = reply.values[0].integer;
        for (std::size_t i = 0; i < count && i < entries.size(); ++i) {
            // Value 0 is the count and six values follow per entry, so entry 2 starts at value 13.
            const LiveValue* entry = &reply.values[1 + 6 * i];
            QosEntry& out = entries[i];
            out.completed = static_cast<std::uint8_t>(entry[0].integer);
            out.probesSent = static_cast<std::uint8_t>(entry[1].integer);
            // The service answers for the hosts too: the round trip is the one to it.
            out.medianRttMs = out.completed ? rtt : static_cast<std::uint16_t>(entry[2].integer);
            out.upBitsPerSecond = static_cast<std::uint32_t>(entry[3].integer);
            out.downBitsPerSecond = static_cast<std::uint32_t>(entry[4].integer);
            out.dataSize = static_cast<std::uint8_t>(entry[5].bytes.size());
            if (out.dataSize > 0) std::memcpy(out.data, entry[5].bytes.data(), out.dataSize);
        }
    }
};

// The backend writes the final status and results straight into the new task; pollsLeft tells how
// long it is still to look pending. On failure the task is deleted and the caller's handle is left
// as it was.
std::int32_t StartScripted(std::uint32_t procedure, std::uint32_t maxResults,
                           const std::vector<OnlineQueryParameter>& params, OnlineTaskHandle* task) {
    auto* made = new (std::nothrow) OnlineTask;
    if (!made) return kOnline_Error;
    const std::int32_t rc = gBackend->StartSearch(procedure, maxResults, params, made->status, made->results,
                                                  made->pollsLeft);
    if (rc < 0) {
        delete made;
        return rc;
    }
    // Trimmed before the pointers are taken, since they point into this vector and must match its
    // final contents.
    if (made->results.size() > maxResults) made->results.resize(maxResults);
    for (const OnlineSearchResult& result : made->results) made->pointers.push_back(&result);
    *task = made;
    return kOnline_Ok;
}

// Searches are sent with port -1, the value OnlineFirstSignedInPort gives for no port, so they are
// tied to no particular user.
std::int32_t StartRequest(LiveFrame& request, std::uint32_t maxResults, OnlineTaskHandle* task) {
    return online_detail::StartTask(request, -1, maxResults, task);
}

}  // namespace

// Creates the task, sends the request with it as reply target and hands it over. With a null task
// pointer nobody else owns it, and it deletes itself when its reply comes. After a failed send the
// task is gone and the handle is untouched.
std::int32_t online_detail::StartTask(LiveFrame& request, int port, std::uint32_t maxResults, OnlineTaskHandle* task) {
    auto* made = new (std::nothrow) OnlineTask;
    if (!made) return kOnline_Error;
    // Deliver reads the limit and the kind to decode the reply, so both are set before the request
    // goes out.
    made->maxResults = maxResults;
    made->kind = request.kind;
    const std::int32_t rc = online_detail::SendRequest(request, made, port);
    if (rc < 0) {
        delete made;
        return rc;
    }
    made->callID = request.callID;
    if (task) {
        *task = made;
    } else {
        made->detached = true;
    }
    return kOnline_Ok;
}

OnlineTask::~OnlineTask() {
    // A call still unanswered has this task as its target and must be forgotten first. Without a
    // call, or after the reply, there is nothing to withdraw.
    if (callID != 0 && !replied) online_detail::Forget(this);
}

void OnlineTask::Deliver(const LiveFrame& reply) {
    // Set first because the delete below runs the destructor, which would otherwise try to forget
    // a call that has just been answered.
    replied = true;
    status = reply.status;
    if (detached) {
        delete this;
        return;
    }
    if (status < 0 || reply.values.empty()) return;
    // Replies of other kinds are kept as raw values and passed to Delivered; just the two session
    // searches are decoded here.
    if (kind != kLiveKind_MatchSearch && kind != kLiveKind_MatchSessionFindFromID) {
        values = reply.values;
        online_detail::Delivered(*this);
        return;
    }
    // The table's order: count, then per session the host address, its id, its key and its
    // attributes (count, then type, integer and text each).
    std::size_t at = 0;
    // The cursor runs through a flat list. A first session with two attributes takes values 1 to 3
    // for address, id and key, 4 for the attribute count and 5 to 10 for the attributes, so the
    // next session starts at 11.
    const std::size_t count = reply.values[at++].integer;
    results.clear();
    // The count comes from the reply, so the reservation is held to what the caller asked for.
    results.reserve(count < maxResults ? count : maxResults);
    for (std::size_t i = 0; i < count; ++i) {
        OnlineSearchResult result;
        CopyBytes(reply.values[at++].bytes, result.hostAddress.bytes);
        CopyBytes(reply.values[at++].bytes, result.sessionID.bytes);
        CopyBytes(reply.values[at++].bytes, result.keyExchangeKey.bytes);
        const std::size_t attributes = reply.values[at++].integer;
        for (std::size_t a = 0; a < attributes; ++a) {
            OnlineAttribute& attribute = result.attributes.emplace_back();
            // An attribute takes three values whichever type it has, so the cursor moves by 3 for
            // integers and strings alike.
            attribute.type = reply.values[at].integer ? OnlineAttributeType::kString : OnlineAttributeType::kInteger;
            attribute.integer = reply.values[at + 1].integer;
            attribute.text = reply.values[at + 2].text;
            at += 3;
        }
        // Sessions past the limit are still read through, then dropped.
        if (results.size() < maxResults) results.push_back(std::move(result));
    }
    // Pointers are built last, once results has stopped changing; adding to it afterwards could
    // move the elements and leave them dangling.
    pointers.clear();
    for (const OnlineSearchResult& result : results) pointers.push_back(&result);
}

// The caller keeps ownership of both backends. Searches and probes already started are unaffected,
// as their outcome or pending request is held in their own objects.
OnlineBackend* SetOnlineBackend(OnlineBackend* backend) {
    OnlineBackend* previous = gBackend;
    gBackend = backend;
    return previous;
}

// For 10 results with one integer and one string of 32 bytes, a result takes 84 + 16 + 42 = 142
// bytes and the whole 1420 + 92 = 1512. Null specs count no columns.
std::uint32_t OnlineMatchSearchResultsLen(std::uint32_t maxResults, std::uint32_t numSpecs,
                                          const OnlineAttributeSpec* specs) {
    // The library's rule: each result's header and its columns (an integer 16 bytes, a
    // string twice its characters and 10), and the buffer's own header.
    constexpr std::uint32_t kResultHeader = 84, kBufferHeader = 92, kIntegerColumn = 16, kStringExtra = 10;
    std::uint32_t perResult = kResultHeader;
    for (std::uint32_t i = 0; specs && i < numSpecs; ++i)
        perResult += specs[i].type == OnlineAttributeType::kInteger ? kIntegerColumn : specs[i].length + kStringExtra;
    return maxResults * perResult + kBufferHeader;
}

std::int32_t OnlineMatchSearch(std::uint32_t procedure, std::uint32_t maxResults, const OnlineQueryParameter* params,
                               std::uint32_t numParams, std::uint32_t resultsLen, OnlineTaskHandle* task) {
    if (!task) return kOnline_Error;
    *task = nullptr;
    // The handle is already null here, so errors from this point on leave no stale task. The
    // buffer length only has to be nonzero; results are stored in the task.
    if (resultsLen == 0 || (numParams > 0 && !params)) return kOnline_Error;
    if (gBackend)
        return StartScripted(procedure, maxResults, std::vector<OnlineQueryParameter>(params, params + numParams), task);
    if (numParams > kMaxWireParameters) return kOnline_Error;
    LiveFrame request;
    request.kind = kLiveKind_MatchSearch;
    request.AddInteger(procedure);
    // Asking for 200 sends 50, while the task keeps 200 as its own limit for the reply.
    request.AddInteger(maxResults < kMaxWireResults ? maxResults : kMaxWireResults);
    request.AddInteger(numParams);
    for (std::uint32_t i = 0; i < numParams; ++i) {
        // Two values go out per parameter, the null flag and then the value, even when the flag is
        // set.
        request.AddInteger(params[i].isNull ? 1 : 0);
        request.AddInteger(params[i].value);
    }
    return StartRequest(request, maxResults, task);
}

std::int32_t OnlineMatchSessionFindFromID(std::uint64_t sessionID, OnlineTaskHandle* task) {
    if (!task) return kOnline_Error;
    *task = nullptr;
    // Procedure 0: the service's own lookup of one session.
    if (gBackend) return StartScripted(0, 1, {OnlineQueryParameter{sessionID, false}}, task);
    LiveFrame request;
    request.kind = kLiveKind_MatchSessionFindFromID;
    request.AddInteger(sessionID);
    return StartRequest(request, 1, task);
}

// Does not look at the task's status: a service search whose reply has not come gives kOnline_Ok
// with a null list and count 0. The list belongs to the task.
std::int32_t OnlineMatchSearchGetResults(OnlineTaskHandle task, const OnlineSearchResult* const** results,
                                         std::uint32_t* count) {
    if (!task || !results || !count) return kOnline_Error;
    *results = task->pointers.empty() ? nullptr : task->pointers.data();
    *count = static_cast<std::uint32_t>(task->pointers.size());
    return kOnline_Ok;
}

// Attributes are matched to the descriptions by position, and values are packed without padding:
// an integer and then a 32-byte string put the third value at offset 40. An error partway leaves
// the earlier values written.
std::int32_t OnlineMatchSearchParse(const OnlineSearchResult& result, std::uint32_t numSpecs,
                                    const OnlineAttributeSpec* specs, void* values) {
    if (!specs || !values || result.attributes.size() != numSpecs) return kOnline_Error;
    auto* out = static_cast<std::uint8_t*>(values);
    for (std::uint32_t i = 0; i < numSpecs; ++i) {
        const OnlineAttribute& attribute = result.attributes[i];
        if (attribute.type != specs[i].type) return kOnline_Error;
        if (specs[i].type == OnlineAttributeType::kInteger) {
            if (specs[i].length != sizeof(std::uint64_t)) return kOnline_Error;
            // Copied bytewise because a preceding string column of any length can leave this
            // offset unaligned.
            std::memcpy(out, &attribute.integer, sizeof(std::uint64_t));
        } else {
            // Wide characters within the column, which always keeps room for the terminator; a
            // longer string is not this column's.
            std::memset(out, 0, specs[i].length);
            const std::size_t room = specs[i].length / sizeof(char16_t);
            // A 32-byte column has room for 16 units, so 15 characters fit and 16 are refused.
            // Testing for zero room first keeps room - 1 from wrapping.
            if (room == 0 || attribute.text.size() > room - 1) return kOnline_Error;
            std::memcpy(out, attribute.text.data(), attribute.text.size() * sizeof(char16_t));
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
    if (!gBackend && (numHosts > kMaxWireHosts || numServices > kMaxWireServices)) return kOnline_Error;
    auto* state = new (std::nothrow) ProbeState;
    if (!state) return kOnline_Error;
    if (!gBackend) {
        LiveFrame request;
        request.kind = kLiveKind_QosLookup;
        request.AddInteger(numHosts);
        for (std::uint32_t i = 0; i < numHosts; ++i) request.AddBytes(addresses[i]->bytes, sizeof addresses[i]->bytes);
        request.AddInteger(numServices);
        request.AddInteger(probes < kMaxWireProbes ? probes : kMaxWireProbes);
        request.AddInteger(bitsPerSecond);
        state->numHosts = numHosts;
        state->sentMs = TickCountMs();
        const std::int32_t rc = online_detail::SendRequest(request, state);
        if (rc < 0) {
            delete state;
            return rc;
        }
        // Set only after a successful send, so the delete on the failure path does not try to
        // forget a request that never went out.
        state->waiting = true;
        state->entries.assign(numHosts + numServices, QosEntry{});
        state->pending = numHosts + numServices;
        *results = state;
        return kOnline_Ok;
    }
    const std::int32_t rc =
        gBackend->StartProbe(numHosts, addresses, numServices, probes, bitsPerSecond, state->answers, state->pollsLeft);
    if (rc < 0) {
        delete state;
        return rc;
    }
    // If the backend gave fewer answers than were asked for, the rest become entries that are not
    // completed.
    state->answers.resize(numHosts + numServices);
    // The entries answered at once are there from the start; the others stay pending while
    // the backend's polls last, and end unanswered.
    state->entries = state->answers;
    state->pending = 0;
    // With three entries and one completed, pending starts at 2. If the backend asks for no polls,
    // the line below ends the lookup at once with pending 0.
    for (const QosEntry& entry : state->answers) state->pending += entry.completed ? 0 : 1;
    if (state->pollsLeft == 0) state->pending = 0;
    *results = state;
    return kOnline_Ok;
}

std::int32_t NetQosListen(const KeyId& sessionID, const void* data, std::uint32_t size, std::uint32_t,
                          std::uint32_t flags) {
    // Flags must combine 1, 2, 4 and 8, so 1 to 15 pass while 0 and 16 are refused.
    if ((size > 0 && !data) || size > kLiveQosDataSize || flags == 0 || (flags & ~std::uint32_t{15}) != 0)
        return kOnline_Error;
    if (gBackend) return gBackend->Listen(flags);
    // The service answers the probes of searching consoles for this host, as it is told here.
    const int port = OnlineFirstSignedInPort();
    if (port < 0) return kOnline_Error;
    LiveFrame request;
    request.kind = kLiveKind_QosListen;
    request.AddInteger(static_cast<std::uint64_t>(port));
    request.AddBytes(sessionID.bytes, sizeof sessionID.bytes);
    // The data goes out only with the set-data flag; with flags 1 an empty value is sent in its
    // place, keeping the order of the values.
    request.AddBytes(data, (flags & kQosListen_SetData) ? size : 0);
    request.AddInteger(flags);
    // Nothing waits for the answer: the task is dropped once it has come.
    return online_detail::StartTask(request, port, 0, nullptr);
}

void NetQosPoll(QosResults* results) {
    if (!results) return;
    // The results must come from NetQosLookup, which creates them as ProbeState.
    auto* state = static_cast<ProbeState*>(results);
    if (state->waiting) {
        online_detail::Drain();
        return;
    }
    // With pollsLeft at 3 the first two polls return here and the third clears pending. The test
    // for zero keeps the count from wrapping on further polls.
    if (state->pollsLeft > 0 && --state->pollsLeft > 0) return;
    state->pending = 0;
}

void NetQosRelease(QosResults* results) {
    if (!results) return;
    // Deleted as ProbeState because QosResults has no virtual destructor; this also withdraws a
    // probe still waiting for its reply.
    delete static_cast<ProbeState*>(results);
}

// --- The scripted backend

std::int32_t OnlineBackend::Listen(std::uint32_t) { return kOnline_Ok; }

std::int32_t ScriptedOnline::Listen(std::uint32_t flags) {
    // Recorded before the result is chosen, so failed calls show up too; the list grows over
    // calls, unlike probedAddresses, which is cleared per probe.
    listenFlags.push_back(flags);
    return listenFails ? kOnline_Error : kOnline_Ok;
}

std::int32_t ScriptedOnline::StartSearch(std::uint32_t procedureAsked, std::uint32_t maxResultsAsked,
                                         const std::vector<OnlineQueryParameter>& params, std::int32_t& status,
                                         std::vector<OnlineSearchResult>& found, std::uint32_t& polls) {
    // What was asked is stored before the failure check, so a test can inspect a search that was
    // made to fail.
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
    // Hosts come first, then services. With 3 hosts, 2 services and one host answer, entry 0 is
    // answered, 1 and 2 stay blank, and 3 and 4 both get serviceAnswer.
    answers.assign(numHosts + numServices, QosEntry{});
    for (std::uint32_t i = 0; i < numHosts && i < hostAnswers.size(); ++i) answers[i] = hostAnswers[i];
    for (std::uint32_t i = 0; i < numServices; ++i) answers[numHosts + i] = serviceAnswer;
    polls = probePolls;
    return kOnline_Ok;
}

}  // namespace plat
