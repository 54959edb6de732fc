/*
 * Turns competition calls into request frames for the Live service, and the replies into plain
 * values or packed item records. A call checks its arguments, writes its values in a fixed order
 * and hands the frame to Start, which requires a signed-in port. For a search or a look-up, Start
 * also keeps the caller's specs with the task, and LayOut later uses that copy to check the reply
 * and place each value. A results call must be given a task of its own kind whose reply has
 * arrived; when refused, it leaves its outputs unwritten.
 */
#include "platform/online/OnlineCompetitions.h"

#include <cstring>

#include "platform/online/LiveWire.h"
#include "platform/online/OnlineLogon.h"
#include "platform/online/OnlineMatch.h"
#include "platform/online/OnlineTask.h"

namespace plat {

namespace {

std::uint32_t TypeOf(std::uint32_t id) { return id & kOnlineAttributeTypeMask; }

// The handle is cleared before the port is tested, so a caller that gave one finds null in it
// after a refusal of its arguments.
bool PortTask(std::uint32_t port, OnlineTaskHandle* task) {
    if (!task) return false;
    *task = nullptr;
    return port < kOnlineMaxLogonUsers;
}

bool ValidSpecs(std::uint32_t count, const XOnlineAttributeSpec* specs) {
    if (count == 0 || count > kLiveMaxCompetitionSpecs || !specs) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t type = TypeOf(specs[i].type);
        if (type != kOnlineAttributeInteger && type != kOnlineAttributeString && type != kOnlineAttributeBlob)
            return false;
        if (type != kOnlineAttributeInteger && specs[i].length == 0) return false;
        // This bound keeps sizes small: a text of 65535 units takes 131070 bytes, so even 64 such
        // specs and 50 items stay near 419 million bytes, within 32 bits.
        if (specs[i].length > 0xFFFF) return false;
    }
    return true;
}

void AddSpecs(LiveFrame& request, std::uint32_t count, const XOnlineAttributeSpec* specs) {
    request.AddInteger(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        request.AddInteger(specs[i].type);
        request.AddInteger(specs[i].length);
    }
}

// A text of at most the wire's units; false when it is longer or missing.
bool AddText(LiveFrame& request, const char16_t* text) {
    std::u16string value;
    for (const char16_t* c = text; c && *c; ++c) {
        // The test comes before the push, so a text of exactly the limit passes and one more unit
        // refuses it. A null text skips the loop and is added as an empty one.
        if (value.size() == kLiveMaxCompetitionText) return false;
        value.push_back(*c);
    }
    request.AddText(value);
    return true;
}

std::int32_t Start(LiveFrame& request, std::uint32_t port, std::uint32_t specCount, const XOnlineAttributeSpec* specs,
                   OnlineTaskHandle* task) {
    if (!OnlineIsSignedIn(port)) return XONLINE_E_LOGON_INVALID_USER;
    const std::int32_t hr = online_detail::StartTask(request, static_cast<int>(port), 0, task);
    // The specs are copied because the reply is laid out in a later call, when the caller's array
    // may be gone. A create passes none, so nothing is kept.
    if (hr >= 0 && *task && specs) (*task)->specs.assign(specs, specs + specCount);
    return hr;
}

// True only for a successful reply to the expected kind of request. A task still under way gives
// false just as a failed one does. When it is true the values are not empty, so values[0] can be
// read.
bool Replied(OnlineTaskHandle task, std::uint16_t kind) {
    return task && task->kind == kind && task->replied && task->status >= 0 && !task->values.empty();
}

// Writes the low byte first whatever the machine's own order, and needs no alignment: 0x0102
// becomes 02 01 and six zero bytes.
void PutInteger(std::uint8_t* at, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The reply's items laid out by the task's specs: false, nothing reported, when an item's values
// do not match the requested attributes or the items do not fit the capacity.
bool LayOut(OnlineTaskHandle task, std::uint32_t capacity, std::uint8_t* buffer, std::uint32_t& items,
            std::uint32_t& written) {
    const std::vector<LiveValue>& values = task->values;
    const std::vector<XOnlineAttributeSpec>& specs = task->specs;
    if (values.size() < 2 || specs.empty() || !buffer) return false;
    const std::size_t count = values[1].integer;
    const std::size_t itemSize = OnlineItemSize(specs.data(), static_cast<std::uint32_t>(specs.size()));
    // The count is bounded before it is multiplied, so a huge one cannot wrap the product and slip
    // under the capacity.
    if (count > kLiveMaxCompetitionItems || count * itemSize > capacity) return false;
    // Every item: its value count, then three values per requested attribute.
    if (values.size() != 2 + count * (1 + 3 * specs.size())) return false;
    for (std::size_t item = 0; item < count; ++item)
        if (values[2 + item * (1 + 3 * specs.size())].integer != specs.size()) return false;
    // Zeroing first supplies the text terminators, the tail of short values and the 2 bytes that
    // end each item.
    std::memset(buffer, 0, count * itemSize);
    std::size_t at = 2;
    for (std::size_t item = 0; item < count; ++item) {
        std::uint8_t* out = buffer + item * itemSize;
        ++at;
        for (const XOnlineAttributeSpec& wanted : specs) {
            const LiveValue& integer = values[at];
            const LiveValue& text = values[at + 1];
            const LiveValue& bytes = values[at + 2];
            at += 3;
            switch (TypeOf(wanted.type)) {
                case kOnlineAttributeInteger: PutInteger(out, integer.integer); break;
                case kOnlineAttributeString:
                    // The last unit stays the terminator.
                    for (std::size_t c = 0; c < text.text.size() && c + 1 < wanted.length; ++c) {
                        out[2 * c] = static_cast<std::uint8_t>(text.text[c]);
                        out[2 * c + 1] = static_cast<std::uint8_t>(text.text[c] >> 8);
                    }
                    break;
                default:
                    // A longer blob is cut to the requested length and a shorter one leaves zeros
                    // behind it; the real length is not reported.
                    std::memcpy(out, bytes.bytes.data(), bytes.bytes.size() < wanted.length ? bytes.bytes.size() : wanted.length);
                    break;
            }
            // Advances by the requested size, not the received one, so offsets are the same in
            // every item. An integer and a text of 4 units take 8 + 8 + 2 = 18 bytes, and the
            // second item starts at 18.
            out += OnlineAttributeSpecSize(wanted);
        }
    }
    items = static_cast<std::uint32_t>(count);
    written = static_cast<std::uint32_t>(count * itemSize);
    return true;
}

}  // namespace

std::size_t OnlineAttributeSpecSize(const XOnlineAttributeSpec& spec) {
    switch (TypeOf(spec.type)) {
        case kOnlineAttributeInteger: return 8;
        case kOnlineAttributeString: return 2 * static_cast<std::size_t>(spec.length);
        default: return spec.length;
    }
}

// LayOut steps from item to item by this size, so it has to stay equal to the spec sizes it
// advances by plus the closing 2 bytes.
std::size_t OnlineItemSize(const XOnlineAttributeSpec* specs, std::uint32_t count) {
    std::size_t size = 2;
    for (std::uint32_t i = 0; i < count; ++i) size += OnlineAttributeSpecSize(specs[i]);
    return size;
}

std::int32_t OnlineCompetitionCreateSingleElimination(std::uint32_t port, std::uint32_t dataSet,
                                                      std::uint32_t teamLow, std::uint32_t teamHigh,
                                                      const void* record, std::uint32_t attributeCount,
                                                      const XOnlineAttribute* attributes, OnlineTaskHandle* task) {
    (void)dataSet;  // one data set: the title's competitions
    // The record has no length argument: exactly kLiveCompetitionRecordSize bytes are read from
    // it.
    if (!PortTask(port, task) || !record || attributeCount > kLiveMaxCompetitionAttributes ||
        (attributeCount && !attributes))
        return kOnline_Error;
    LiveFrame request;
    request.kind = kLiveKind_CompetitionCreate;
    request.AddInteger(port);
    // The high half goes on top: teamHigh 1 and teamLow 2 give 0x100000002. The cast comes before
    // the shift, since shifting a 32-bit value by 32 is undefined.
    request.AddInteger((static_cast<std::uint64_t>(teamHigh) << 32) | teamLow);
    request.AddBytes(record, kLiveCompetitionRecordSize);
    request.AddInteger(attributeCount);
    // Each attribute takes four values, its id, an integer, a text and bytes, with those its type
    // does not use sent as zero or empty, so the frame keeps a fixed stride.
    for (std::uint32_t i = 0; i < attributeCount; ++i) {
        const XOnlineAttribute& attribute = attributes[i];
        request.AddInteger(attribute.dwAttributeID);
        switch (TypeOf(attribute.dwAttributeID)) {
            case kOnlineAttributeInteger:
                request.AddInteger(attribute.info.integer);
                request.AddText(u"");
                request.AddBytes(nullptr, 0);
                break;
            case kOnlineAttributeString:
                request.AddInteger(0);
                if (!AddText(request, attribute.info.string)) return kOnline_Error;
                request.AddBytes(nullptr, 0);
                break;
            case kOnlineAttributeBlob:
                if (attribute.info.blob.length > kLiveMaxCompetitionBlob ||
                    (attribute.info.blob.length && !attribute.info.blob.pvData))
                    return kOnline_Error;
                request.AddInteger(0);
                request.AddText(u"");
                request.AddBytes(attribute.info.blob.pvData, attribute.info.blob.length);
                break;
            default: return kOnline_Error;
        }
    }
    return Start(request, port, 0, nullptr, task);
}

std::int32_t OnlineCompetitionCreateGetResults(OnlineTaskHandle task, std::uint64_t* competitionID) {
    if (!competitionID || !Replied(task, kLiveKind_CompetitionCreate) || task->values.size() != 1) return kOnline_Error;
    *competitionID = task->values[0].integer;
    return kOnline_Ok;
}

std::int32_t OnlineCompetitionSearch(std::uint32_t port, std::uint32_t procedure, std::uint32_t dataSet,
                                     std::uint32_t page, std::uint32_t pageSize, std::uint32_t attributeCount,
                                     const XOnlineAttribute* attributes, std::uint32_t specCount,
                                     const XOnlineAttributeSpec* specs, OnlineTaskHandle* task) {
    // The page size must be 1 to kLiveMaxCompetitionItems, the same limit LayOut puts on the items
    // of a reply. The page number goes out unchecked.
    if (!PortTask(port, task) || pageSize == 0 || pageSize > kLiveMaxCompetitionItems ||
        attributeCount > kLiveMaxCompetitionSearchAttributes || (attributeCount && !attributes) ||
        !ValidSpecs(specCount, specs))
        return kOnline_Error;
    LiveFrame request;
    request.kind = kLiveKind_CompetitionSearch;
    request.AddInteger(port);
    request.AddInteger(procedure);
    request.AddInteger(dataSet);
    request.AddInteger(page);
    request.AddInteger(pageSize);
    request.AddInteger(attributeCount);
    for (std::uint32_t i = 0; i < attributeCount; ++i) {
        request.AddInteger(attributes[i].dwAttributeID);
        if (TypeOf(attributes[i].dwAttributeID) == kOnlineAttributeString) {
            request.AddInteger(0);
            if (!AddText(request, attributes[i].info.string)) return kOnline_Error;
        } else {
            request.AddInteger(attributes[i].info.integer);
            request.AddText(u"");
        }
    }
    AddSpecs(request, specCount, specs);
    return Start(request, port, specCount, specs, task);
}

std::int32_t OnlineCompetitionSearchGetResults(OnlineTaskHandle task, std::uint32_t* total, std::uint32_t* returned,
                                               std::uint32_t* bufferSize, void* buffer) {
    if (!total || !returned || !bufferSize || !Replied(task, kLiveKind_CompetitionSearch)) return kOnline_Error;
    std::uint32_t items = 0, written = 0;
    // *bufferSize is the capacity here and is overwritten only after LayOut succeeds, so a refused
    // call can be repeated with a larger buffer.
    if (!LayOut(task, *bufferSize, static_cast<std::uint8_t*>(buffer), items, written)) return kOnline_Error;
    *total = static_cast<std::uint32_t>(task->values[0].integer);
    *returned = items;
    *bufferSize = written;
    return kOnline_Ok;
}

std::int32_t OnlineQueryFindFromIds(std::uint32_t port, std::uint32_t dataSet, std::uint32_t specCount,
                                    const XOnlineAttributeSpec* specs, std::uint32_t idCount, const std::uint64_t* ids,
                                    OnlineTaskHandle* task) {
    if (!PortTask(port, task) || idCount != 1 || !ids || !ValidSpecs(specCount, specs)) return kOnline_Error;
    LiveFrame request;
    request.kind = kLiveKind_CompetitionFind;
    request.AddInteger(port);
    request.AddInteger(dataSet);
    request.AddInteger(1);
    request.AddInteger(ids[0]);
    AddSpecs(request, specCount, specs);
    return Start(request, port, specCount, specs, task);
}

std::int32_t OnlineQueryFindFromIdsGetResults(OnlineTaskHandle task, std::uint32_t* found, void* buffer,
                                              std::uint32_t bufferSize) {
    if (!found || !Replied(task, kLiveKind_CompetitionFind)) return kOnline_Error;
    std::uint32_t items = 0, written = 0;
    // The total in values[0] is not passed on and the written size is dropped; the caller can work
    // it out as the found count times OnlineItemSize.
    if (!LayOut(task, bufferSize, static_cast<std::uint8_t*>(buffer), items, written)) return kOnline_Error;
    *found = items;
    return kOnline_Ok;
}

}  // namespace plat
