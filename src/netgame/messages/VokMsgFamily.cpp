/*
 * Turns game messages of known shapes into short bodies and back, driven by tables. A class names
 * its field list; PutField writes payloads by that list and AppendField rebuilds them, one entry
 * per payload in order. Stamp, fields and gathered tail go through VokBodyBytes in one copy, while
 * a tail holding objects or a nested message is streamed after them. CanCarry should have accepted
 * a message before it is written, as the writers count on its payload classes. Reading builds a
 * new game message and drops it if a part fails. Registration makes the classes known to registry
 * and network.
 */
#include "netgame/messages/VokMsgFamily.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "core/streams/KQCommBuffer.h"
#include "core/streams/KQStreamIO.h"
#include "frame/classes/IKQClassUtils.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/VokStreamReader.h"
#include "netgame/VokPayloadUtils.h"
#include "sim/IVokObjectMgr.h"
#include "sim/payloads/SimHumanInitData.h"
#include "transport/library/KQWendmark.h"

// A body in wire order in one byte array, written to the comm buffer or the stream in one
// copy: each value's own write through a stream costs many times its bytes. The family's
// stamp, flag and fields never pass kMost bytes (List bounds the lists), so no put checks.
class VokBodyBytes {
public:
    // The most fields of one body (a list's and its tail's), and the most bytes one puts.
    static constexpr std::uint32_t kMostFields = 26;
    // The widest field is a unit vector, two floats of 4 bytes. The 26 fields thus need at most
    // 208 bytes beside the stamp and one flag byte.
    static constexpr std::uint32_t kFieldMost = 8;
    static constexpr std::uint32_t kMost = KQGameMessage::kTimestampSize + 1 + kMostFields * kFieldMost;

    template <typename T>
    void Put(const T& value) {
        // Bytes go out in memory order with no swap, and Take reads them the same way, so both
        // consoles must share a byte order.
        static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= kFieldMost);
        std::memcpy(mBytes + mSize, &value, sizeof value);
        mSize += sizeof value;
    }
    void PutCompact(std::uint32_t value) { mSize += VokCompactIntBytes(value, mBytes + mSize); }
    void PutStamp(const KQGameMessage* msg) {
        msg->TimestampBytes(mBytes + mSize);
        mSize += KQGameMessage::kTimestampSize;
    }
    const std::uint8_t* Data() const { return mBytes; }
    std::uint32_t Size() const { return mSize; }

private:
    // mBytes is not cleared: only the first mSize bytes mean anything.
    std::uint32_t mSize = 0;
    std::uint8_t mBytes[kMost];
};

namespace {

using Range = VokPayloadUtils::AngleRange;
using F = VokField;

// The payload classes a field's writer takes.
bool Takes(VokField field, std::uint16_t classID) {
    // Signed and unsigned classes pass alike, because the bits are sent and the field kind alone
    // decides what the receiver rebuilds: a KQInt in a packed field arrives as an unsigned int.
    switch (field) {
        case F::kPacked:
        case F::kUInt:
            return classID == kClassID_KQInt || classID == kClassID_KQUInt || classID == kClassID_KQLong ||
                   classID == kClassID_KQULong;
        // Not sent, yet it must still be a bool, as the receiver puts a false in its place.
        case F::kNotSent: return classID == kClassID_KQBool;
        case F::kLocation:
        case F::kVelocity:
        case F::kUnitVector: return classID == kClassID_KQFloat3;
        case F::kAngleFull:
        case F::kAngleSigned:
        case F::kAngleHalf:
        case F::kFloat:
        case F::kSixths: return classID == kClassID_KQFloat;
        case F::kChar:
        case F::kUChar: return classID == kClassID_KQChar || classID == kClassID_KQUChar;
        case F::kShort:
        case F::kUShort: return classID == kClassID_KQShort || classID == kClassID_KQUShort;
    }
    return false;
}

// The raw value of a 1- or 2-byte payload the field takes, as its own binary form writes
// it: read in place from a pooled value, through the class's getter from any other object
// of it; 0 for a missing payload, and (reported) for one of another class.
std::uint8_t ByteOf(const KQObject* load) {
    if (!load) return 0;
    switch (load->GetPooledValueClassID()) {
        // The pooled class id has just proved the cast, and the qualified call skips virtual
        // dispatch.
        case kClassID_KQChar: return static_cast<std::uint8_t>(static_cast<const KQChar*>(load)->KQChar::GetChar());
        case kClassID_KQUChar: return static_cast<const KQUChar*>(load)->KQUChar::GetUChar();
        default: break;
    }
    switch (load->GetClassID()) {
        // A char of -1 travels as 255; a kChar field turns it back into -1, a kUChar field would
        // deliver 255.
        case kClassID_KQChar: return static_cast<std::uint8_t>(load->GetChar());
        case kClassID_KQUChar: return load->GetUChar();
        default: break;
    }
    KQASSERT_TEXT(false, "a payload of a class the field takes");
    return 0;
}

std::uint16_t WordOf(const KQObject* load) {
    // Same two steps as ByteOf for 2-byte values: a short of -2 travels as 65534.
    if (!load) return 0;
    switch (load->GetPooledValueClassID()) {
        case kClassID_KQShort: return static_cast<std::uint16_t>(static_cast<const KQShort*>(load)->KQShort::GetShort());
        case kClassID_KQUShort: return static_cast<const KQUShort*>(load)->KQUShort::GetUShort();
        default: break;
    }
    switch (load->GetClassID()) {
        case kClassID_KQShort: return static_cast<std::uint16_t>(load->GetShort());
        case kClassID_KQUShort: return load->GetUShort();
        default: break;
    }
    KQASSERT_TEXT(false, "a payload of a class the field takes");
    return 0;
}

void PutField(VokBodyBytes& body, const KQObject* load, VokField field) {
    // Each fixed-size case must put exactly the bytes FixedSize counts and AppendField takes. A
    // new field kind needs a case in Takes and in all three, or the later fields of the body
    // shift.
    switch (field) {
        case F::kPacked: body.PutCompact(VokPayloadUtils::IntegerBitsOf(load)); return;
        case F::kNotSent: return;
        case F::kLocation: body.Put(VokPayloadUtils::LocationPayloadToFixed(load)); return;
        case F::kVelocity: body.Put(VokPayloadUtils::VelocityPayloadToFixed(load)); return;
        case F::kAngleFull: body.Put(VokPayloadUtils::AnglePayloadToByte(Range::kFull, load)); return;
        case F::kAngleSigned: body.Put(VokPayloadUtils::AnglePayloadToByte(Range::kSigned, load)); return;
        case F::kAngleHalf: body.Put(VokPayloadUtils::AnglePayloadToByte(Range::kHalf, load)); return;
        case F::kUnitVector: {
            // The two floats are put one by one, x first, which is the order AppendField reads.
            const KQVector2 compressed = VokPayloadUtils::CompressedUnitVectorPayload(load);
            body.Put(compressed.x);
            body.Put(compressed.y);
            return;
        }
        case F::kSixths: {
            // Sixths are cut, not rounded: 2.5 becomes 15 and returns as 2.5; 2.6 gives 15.6, goes
            // as 15 and also returns as 2.5. The clamp comes before the cast, because converting a
            // float out of range is undefined; negatives and NaN become 0, and the largest value
            // that survives is 65535 / 6 = 10922.5.
            const float range = VokPayloadUtils::FloatOf(load) * 6.0f;
            const auto sixths = static_cast<std::uint16_t>(range > 0.0f ? (range < 65535.0f ? range : 65535.0f) : 0.0f);
            body.Put<std::uint16_t>(sixths);
            return;
        }
        case F::kUInt: body.Put<std::uint32_t>(VokPayloadUtils::IntegerBitsOf(load)); return;
        case F::kChar:
        case F::kUChar: body.Put(ByteOf(load)); return;
        case F::kShort:
        case F::kUShort: body.Put(WordOf(load)); return;
        case F::kFloat: body.Put(load ? VokPayloadUtils::FloatOf(load) : 0.0f); return;
    }
}

// The bytes a field takes on the wire; a packed integer's vary and it is read on its own.
constexpr std::uint32_t FixedSize(VokField field) {
    switch (field) {
        // Both count 0 for different reasons: a packed integer is read apart from the run, a
        // kNotSent field has no bytes at all.
        case F::kPacked:
        case F::kNotSent: return 0;
        case F::kLocation:
        case F::kVelocity: return 6;
        case F::kAngleFull:
        case F::kAngleSigned:
        case F::kAngleHalf:
        case F::kChar:
        case F::kUChar: return 1;
        case F::kShort:
        case F::kUShort:
        case F::kSixths: return 2;
        case F::kUInt:
        case F::kFloat: return 4;
        case F::kUnitVector: return 8;
    }
    return 0;
}

template <typename T>
T Take(const std::uint8_t*& at) {
    // memcpy because a value may start at an odd offset; at moves past it, so successive calls
    // walk the body.
    T value;
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return value;
}

KQVector3 TakeFixed(const std::uint8_t*& at, float (*component)(std::int16_t)) {
    // Three statements, not three arguments: the order in which arguments are evaluated is not
    // fixed, and x, y, z must be read in wire order.
    const auto x = Take<std::int16_t>(at);
    const auto y = Take<std::int16_t>(at);
    const auto z = Take<std::int16_t>(at);
    return KQVector3(component(x), component(y), component(z));
}

// A field of fixed size from bytes already read, appended as its payload class.
[[gnu::always_inline]] inline void AppendField(const std::uint8_t*& at, KQGameMessage* msg, VokField field) {
    switch (field) {
        case F::kPacked: return;  // read on its own
        // Keeps the indexes aligned: without this false, the location at payload 2 of a human
        // update would arrive as payload 1.
        case F::kNotSent: msg->AddPayload(false); return;
        case F::kLocation: msg->AddPayload(TakeFixed(at, &VokPayloadUtils::FixedToLocation)); return;
        case F::kVelocity: msg->AddPayload(TakeFixed(at, &VokPayloadUtils::FixedToVelocity)); return;
        case F::kAngleFull: msg->AddPayload(VokPayloadUtils::ByteToAngle(Range::kFull, Take<std::uint8_t>(at))); return;
        case F::kAngleSigned: msg->AddPayload(VokPayloadUtils::ByteToAngle(Range::kSigned, Take<std::uint8_t>(at))); return;
        case F::kAngleHalf: msg->AddPayload(VokPayloadUtils::ByteToAngle(Range::kHalf, Take<std::uint8_t>(at))); return;
        case F::kUnitVector: {
            const auto a = Take<float>(at);
            const auto b = Take<float>(at);
            msg->AddPayload(VokPayloadUtils::DecompressUnitVector(KQVector2(a, b)));
            return;
        }
        case F::kSixths: msg->AddPayload(static_cast<float>(Take<std::uint16_t>(at) / 6.0)); return;
        case F::kChar: msg->AddPayload(static_cast<signed char>(Take<std::int8_t>(at))); return;
        case F::kUChar: msg->AddPayload(static_cast<unsigned char>(Take<std::uint8_t>(at))); return;
        case F::kShort: msg->AddPayload(static_cast<short>(Take<std::int16_t>(at))); return;
        case F::kUShort: msg->AddPayload(static_cast<unsigned short>(Take<std::uint16_t>(at))); return;
        case F::kUInt: msg->AddPayload(static_cast<unsigned int>(Take<std::uint32_t>(at))); return;
        case F::kFloat: msg->AddPayload(Take<float>(at)); return;
    }
}

// A new game message of the id from the pool, or the body is refused.
KQGameMessage* NewMessage(std::uint16_t id) { return KQGameMessage::Create(id); }

template <std::size_t N>
constexpr VokFieldList List(const VokField (&fields)[N], bool timestamp) {
    // The 2 is the length of kImpactFields. The longest list, the vehicle's 21, needs 23 of the
    // 26.
    static_assert(N + 2 <= VokBodyBytes::kMostFields, "a list leaves room in the body for the impact tail");
    return VokFieldList{fields, static_cast<std::uint8_t>(N), timestamp};
}

// Position in a list is the payload index, and list order is wire order. Changing an entry changes
// the body, so sender and receiver must hold the same list. This one takes 20 bytes after its
// packed integer: 6 for location, 6 for velocity and 8 for the rest.
constexpr VokField kHumanFields[] = {F::kPacked, F::kNotSent,    F::kLocation, F::kVelocity, F::kAngleFull, F::kAngleSigned,
                                     F::kUChar,  F::kUShort,     F::kChar,     F::kAngleHalf, F::kUChar};
constexpr VokField kVehicleFields[] = {F::kPacked, F::kNotSent, F::kShort, F::kShort, F::kShort,  F::kShort, F::kShort,
                                       F::kShort,  F::kShort,   F::kShort, F::kShort, F::kUChar,  F::kUChar, F::kUShort,
                                       F::kShort,  F::kShort,   F::kShort, F::kChar,  F::kShort,  F::kShort, F::kShort};
constexpr VokField kFiredFields[] = {F::kPacked, F::kChar, F::kUnitVector};
constexpr VokField kControllerFields[] = {F::kPacked};
constexpr VokField kThrewFields[] = {F::kPacked, F::kChar, F::kLocation, F::kUnitVector, F::kFloat, F::kSixths};
// Payload 3, the second packed entry, is the target's object id that the tail code looks up; the
// five entries put the optional impact point at payloads 5 and 6.
constexpr VokField kHitControllerFields[] = {F::kPacked, F::kChar, F::kUnitVector, F::kPacked, F::kUInt};
constexpr VokField kImpactFields[] = {F::kLocation, F::kUnitVector};
constexpr VokField kHitWorldFields[] = {F::kPacked,   F::kChar,       F::kLocation, F::kUnitVector,
                                        F::kLocation, F::kUnitVector, F::kUShort};
constexpr VokField kMissedFields[] = {F::kPacked, F::kChar, F::kUnitVector};
constexpr VokField kHumanDamagedFields[] = {F::kPacked, F::kUChar, F::kUChar, F::kLocation,
                                            F::kUnitVector, F::kUChar, F::kFloat};
constexpr VokField kWorldDamagedFields[] = {F::kLocation, F::kUnitVector, F::kUShort};
constexpr VokField kRigidBodyFields[] = {F::kPacked, F::kUChar, F::kLocation, F::kUnitVector, F::kUChar};
constexpr VokField kCreateFields[] = {F::kUShort, F::kPacked, F::kChar};

constexpr VokFieldList kImpactList = List(kImpactFields, false);
// Equals the length of kCreateFields, so the nested message appended after the fields lands at
// this index on the receiver as well.
constexpr std::uint32_t kInternalMsgIdx = 3;

void DumpObjectID(const char* line, std::uint32_t id) {
    if (WendmarkMessageLogging()) KQChannelLine(1, line, id);
}

// A soldier's initial data (class 183) read from the body and appended; false, appending
// nothing, when it cannot be made or read.
bool ReadInitData(std::istream& in, KQGameMessage* inner) {
    IKQClassUtils* classes = IKQClassUtils::Get();
    KQStreamable* made = classes ? classes->CreateObject(kClassID_SimHumanInitData) : nullptr;
    // An object that is not a KQObject cannot be released as one, so made itself is deleted below;
    // deleting null does nothing.
    auto* initData = dynamic_cast<KQObject*>(made);
    if (!initData) {
        KQChannelLine(0, "VokMsg: no initial data (class 183) can be made, message dropped");
        delete made;
        return false;
    }
    initData->Read(in);
    // Read returns nothing, so the stream's state is the only sign of a short or refused body.
    const bool read = !in.fail();
    if (read) inner->AddPayload(initData);
    // Gives up the reference from creation on both paths; after a good read the message holds its
    // own.
    initData->Release();
    return read;
}

// "<class> - Time: <timestamp>", the form of the members that name no message.
void DescribeUnnamed(const char* className, bool initialized, const KQGameMessage* msg, KQString* description) {
    KQASSERT_TEXT(description != nullptr, "description != NULL");
    if (!description) return;
    char text[96];
    if (!initialized || !msg) std::snprintf(text, sizeof text, "Uninitialized %s object", className);
    else std::snprintf(text, sizeof text, "%s - Time: %f", className, static_cast<double>(msg->GetTimestamp()));
    description->Set(text);
}

// The dump lines of an object id sent or received (payload 0).
void DumpSent(const char* line, const KQGameMessage* msg) {
    if (msg && msg->GetPayloadCount() > 0) DumpObjectID(line, VokPayloadUtils::IntegerBits(*msg->GetPayload(0)));
}

// The held message p of the class's outer message, when it is a game message.
const KQGameMessage* InnerMessage(const KQGameMessage* msg, std::uint32_t index) {
    // msg must not be null; an index past the end and a payload of another kind both give null.
    return index < msg->GetPayloadCount() ? dynamic_cast<const KQGameMessage*>(msg->GetPayload(index)) : nullptr;
}

}  // namespace

// --- The family's body

bool VokCompactMessage::FieldsFit(const KQGameMessage* msg, const VokFieldList& list, std::uint32_t first) {
    // Payloads beyond the list are accepted here. With first 5 the impact list needs at least 7
    // payloads.
    if (!msg || msg->GetPayloadCount() < first + list.mCount) return false;
    for (std::uint32_t i = 0; i < list.mCount; ++i)
        if (!Takes(list.mFields[i], msg->GetPayload(first + i)->GetClassID())) return false;
    return true;
}

void VokCompactMessage::GatherFields(VokBodyBytes& body, const KQGameMessage* msg, const VokFieldList& list,
                                     std::uint32_t first) {
    const std::uint32_t count = msg->GetPayloadCount();
    KQObject* const* loads = msg->GetPayloads();
    for (std::uint32_t i = 0; i < list.mCount; ++i) {
        const std::uint32_t index = first + i;
        // An absent payload reaches PutField as null instead of being skipped, which keeps the
        // following fields at their offsets.
        const KQObject* load = index < count ? loads[index] : nullptr;
        KQASSERT_TEXT(load, "idx < mGameMessage->GetPayloadCount()");
        PutField(body, load, list.mFields[i]);
    }
}

void VokCompactMessage::GatherBody(VokBodyBytes& body) const {
    // Order is fixed: stamp, fields, tail. ReadBin takes them in the same order, with nothing in
    // the body to mark where one ends.
    if (GetFields().mTimestamp) body.PutStamp(mGameMessage);
    GatherFields(body, mGameMessage, GetFields());
    GatherTail(body);
}

bool VokCompactMessage::ReadFields(VokStreamReader& in, KQGameMessage* msg, const VokFieldList& list) {
    // One run can at most be a whole list, 26 fields of 8 bytes, so 208 bytes hold it.
    std::uint8_t bytes[VokBodyBytes::kMostFields * VokBodyBytes::kFieldMost];
    std::uint32_t i = 0;
    // A human update takes two rounds: the packed integer alone, then entries 1 to 10 as one run
    // of 20 bytes.
    while (i < list.mCount) {
        if (list.mFields[i] == F::kPacked) {
            const std::uint32_t value = in.CompactInt();
            if (!in.Ok()) return false;
            msg->AddPayload(static_cast<unsigned int>(value));
            ++i;
            continue;
        }
        // The fields of fixed size up to the next packed integer: their bytes read at once
        // (all there, or none are taken), then each appended from them.
        std::uint32_t end = i;
        std::uint32_t size = 0;
        while (end < list.mCount && list.mFields[end] != F::kPacked) size += FixedSize(list.mFields[end++]);
        in.Bytes(bytes, size);
        if (!in.Ok()) return false;
        const std::uint8_t* at = bytes;
        for (; i < end; ++i) AppendField(at, msg, list.mFields[i]);
    }
    return true;
}

bool VokCompactMessage::ReadStamp(VokStreamReader& in, KQGameMessage* msg) {
    const std::uint16_t seconds = in.Get<std::uint16_t>();
    const std::uint8_t fraction = in.Get<std::uint8_t>();
    if (!in.Ok()) return false;
    // The fraction counts 1/256 parts: 12 and 128 give 12.5. The form reaches from 0 to just under
    // 65536 and holds nothing finer than 1/256.
    msg->SetTimestamp(static_cast<float>(seconds) + static_cast<float>(fraction) / 256.0f);
    return true;
}

bool VokCompactMessage::CanCarry(const KQGameMessage* msg) const {
    // The order matters: TailFits may fetch payloads by index, which FieldsFit has just shown to
    // exist.
    return msg && msg->GetMessageID() == GetGameMessageID() && FieldsFit(msg, GetFields()) && TailFits(msg);
}

void VokCompactMessage::WriteBin(std::ostream& out) const {
    KQASSERT_TEXT(mGameMessage, "mGameMessage");
    if (!mGameMessage) return;
    VokBodyBytes body;
    GatherBody(body);
    KQWriteData(out, body.Data(), body.Size());
    // Only the parts that write themselves to a stream go here; bytes put by GatherTail are
    // already out.
    WriteTail(out);
}

bool VokCompactMessage::EncodeBody(KQCommBuffer* buffer) const {
    // The direct path below never calls WriteTail, so a class that writes one must answer false to
    // IsGathered. It then goes through the base, which writes the body through the shared stream.
    if (!IsGathered() || !mGameMessage) return KQAdapterMessage::EncodeBody(buffer);
    VokBodyBytes body;
    GatherBody(body);
    // Size never passes kMost, so the 16-bit cast loses nothing.
    const bool dataEncoded = buffer->Encode(body.Data(), static_cast<std::uint16_t>(body.Size()));
    KQASSERT(dataEncoded);
    return dataEncoded;
}

bool VokCompactMessage::ReadBin(std::istream& in) {
    ReleaseGameMessage();
    KQGameMessage* msg = NewMessage(GetGameMessageID());
    if (!msg) return false;
    // Stored before reading because ReadTail appends to mGameMessage.
    mGameMessage = msg;
    VokStreamReader reader(in, GetName());
    // Stops at the first failing part. The half-built message is released, so the caller finds no
    // game message after false.
    if ((GetFields().mTimestamp && !ReadStamp(reader, msg)) || !ReadFields(reader, msg, GetFields()) ||
        !ReadTail(reader, in)) {
        ReleaseGameMessage();
        return false;
    }
    return true;
}

void VokCompactMessage::Describe(KQString* description) const { DescribeAs(GetName(), description); }

// --- The members' lists

const VokFieldList& VokMsg_UpdateSimHuman::GetFields() const {
    // Static, as a reference to it leaves the function. The true puts the game time in front of
    // the fields.
    static constexpr VokFieldList list = List(kHumanFields, true);
    return list;
}
const VokFieldList& VokMsg_UpdateSimVehicle::GetFields() const {
    static constexpr VokFieldList list = List(kVehicleFields, true);
    return list;
}
const VokFieldList& VokMsg_ControllerFiredWeapon::GetFields() const {
    static constexpr VokFieldList list = List(kFiredFields, false);
    return list;
}
const VokFieldList& VokMsg_ControllerStartedShooting::GetFields() const {
    // Start and stop share one field list, so only the message type tells their bodies apart.
    static constexpr VokFieldList list = List(kControllerFields, false);
    return list;
}
const VokFieldList& VokMsg_ControllerStoppedShooting::GetFields() const {
    static constexpr VokFieldList list = List(kControllerFields, false);
    return list;
}
const VokFieldList& VokMsg_ControllerThrewItem::GetFields() const {
    static constexpr VokFieldList list = List(kThrewFields, false);
    return list;
}
const VokFieldList& VokMsg_GunshotHitController::GetFields() const {
    static constexpr VokFieldList list = List(kHitControllerFields, false);
    return list;
}
const VokFieldList& VokMsg_GunshotHitWorld::GetFields() const {
    static constexpr VokFieldList list = List(kHitWorldFields, false);
    return list;
}
const VokFieldList& VokMsg_GunshotMissed::GetFields() const {
    static constexpr VokFieldList list = List(kMissedFields, false);
    return list;
}
const VokFieldList& VokMsg_HumanDamaged::GetFields() const {
    static constexpr VokFieldList list = List(kHumanDamagedFields, false);
    return list;
}
const VokFieldList& VokMsg_WorldDamaged::GetFields() const {
    static constexpr VokFieldList list = List(kWorldDamagedFields, false);
    return list;
}
const VokFieldList& VokMsg_RigidBodyDamaged::GetFields() const {
    static constexpr VokFieldList list = List(kRigidBodyFields, false);
    return list;
}
const VokFieldList& VokMsg_DeleteGameObject::GetFields() const {
    // An object id is all it needs; the stamp makes it three bytes longer than the shooting
    // messages with the same list.
    static constexpr VokFieldList list = List(kControllerFields, true);
    return list;
}
const VokFieldList& VokMsg_CreateGameObject::GetFields() const {
    static constexpr VokFieldList list = List(kCreateFields, true);
    return list;
}
const VokFieldList& VokMsg_RespawnHuman::GetFields() const {
    static constexpr VokFieldList list = List(kControllerFields, true);
    return list;
}
const VokFieldList& VokMsg_DownloadData::GetFields() const {
    // Built without List, which needs at least one field. The null pointer is never followed since
    // the count is 0; this class's WriteBin and ReadBin lay out the body themselves.
    static constexpr VokFieldList list{nullptr, 0, true};
    return list;
}

// --- The state updates

void VokMsg_UpdateSimHuman::SetGameMessage(KQGameMessage* msg) {
    KQAdapterMessage::SetGameMessage(msg);
    // Read when the message is set, since payload 1 is the kNotSent field and its value does not
    // travel. A missing or non-bool payload counts as false, and a received update has false
    // there.
    mUnreliable = msg && msg->GetPayloadChecked(1, kClassID_KQBool) && msg->GetPayloadBool(1);
}

void VokMsg_UpdateSimVehicle::SetGameMessage(KQGameMessage* msg) {
    KQAdapterMessage::SetGameMessage(msg);
    mUnreliable = msg && msg->GetPayloadChecked(1, kClassID_KQBool) && msg->GetPayloadBool(1);
}

// --- A hit on a game object

bool VokMsg_GunshotHitController::TailFits(const KQGameMessage* msg) const {
    // The impact point is asked of p5 and p6 only when the writer will send it; both must
    // be there for a target that is not a soldier.
    const IVokObjectMgr* objects = IVokObjectMgr::Get();
    const std::uint32_t target = VokPayloadUtils::IntegerBits(*msg->GetPayload(3));
    // Without an object manager no target counts as a soldier, and the impact point is required.
    const bool soldier = objects && objects->GetGameObjectClassID(target) == kClassID_SimHumanObject;
    return soldier || FieldsFit(msg, kImpactList, 5);
}

void VokMsg_GunshotHitController::GatherTail(VokBodyBytes& body) const {
    const IVokObjectMgr* objects = IVokObjectMgr::Get();
    const std::uint32_t target = VokPayloadUtils::IntegerBits(*mGameMessage->GetPayload(3));
    // Tests the payloads again, so the flag is 1 only when both impact values can follow it: 1 + 6
    // + 8 = 15 bytes with an impact, 1 byte without.
    const bool included = !(objects && objects->GetGameObjectClassID(target) == kClassID_SimHumanObject) &&
                          FieldsFit(mGameMessage, kImpactList, 5);
    body.Put<std::uint8_t>(included ? 1 : 0);
    if (included) GatherFields(body, mGameMessage, kImpactList, 5);
}

bool VokMsg_GunshotHitController::ReadTail(VokStreamReader& reader, std::istream&) {
    const std::uint8_t included = reader.Get<std::uint8_t>();
    if (!reader.Ok()) return false;
    // GatherTail writes only 0 or 1, so another value marks a damaged body.
    if (included > 1) {
        reader.Fail("impact flag", included);
        return false;
    }
    // Appends after the five fields already read, so the impact values return to payloads 5 and 6,
    // where GatherTail took them.
    return included == 0 || ReadFields(reader, mGameMessage, kImpactList);
}

// --- An object's deletion

void VokMsg_DeleteGameObject::Describe(KQString* description) const {
    DescribeUnnamed("VokMsg_DeleteGameObject", IsInitialized(), mGameMessage, description);
}

void VokMsg_DeleteGameObject::WriteBin(std::ostream& out) const {
    VokCompactMessage::WriteBin(out);
    DumpSent("VokMsg_DeleteGameObject::WriteBin - Sending game object ID: ", mGameMessage);
}

bool VokMsg_DeleteGameObject::ReadBin(std::istream& in) {
    if (!VokCompactMessage::ReadBin(in)) return false;
    DumpObjectID("VokMsg_DeleteGameObject::ReadBin - Received game object ID: ", mGameMessage->GetPayloadUInt(0));
    return true;
}

// --- An object's creation

void VokMsg_CreateGameObject::Describe(KQString* description) const {
    KQASSERT_TEXT(description != nullptr, "description != NULL");
    if (!description) return;
    // Named after the nested message, which says what is being created, but timed by the outer
    // one.
    const KQGameMessage* inner = mGameMessage ? InnerMessage(mGameMessage, kInternalMsgIdx) : nullptr;
    if (!IsInitialized() || !inner) {
        description->Set("Uninitialized VokMsg_CreateGameObject object");
        return;
    }
    const IKQGameMessageMgr* bus = IKQGameMessageMgr::Get();
    const char* name = bus ? bus->GetMessageName(inner->GetMessageID()) : nullptr;
    char text[192];
    std::snprintf(text, sizeof text, "VokMsg_CreateGameObject-%s Time: %f", name ? name : "",
                  static_cast<double>(mGameMessage->GetTimestamp()));
    description->Set(text);
}

bool VokMsg_CreateGameObject::TailFits(const KQGameMessage* msg) const {
    const KQGameMessage* inner = InnerMessage(msg, kInternalMsgIdx);
    if (!inner) return false;
    // Other nested messages travel with all their payloads. The human one is reduced to its init
    // data, so that must be payload 0 and of the right class.
    if (inner->GetMessageID() != kMsgID_InitSimHuman) return true;
    return inner->GetPayloadCount() > 0 && inner->GetPayloadChecked(0, kClassID_SimHumanInitData);
}

void VokMsg_CreateGameObject::WriteTail(std::ostream& out) const {
    const KQGameMessage* inner = InnerMessage(mGameMessage, kInternalMsgIdx);
    KQASSERT_TEXT(inner, "initMsg");
    if (!inner) return;
    // The id goes first because it tells ReadTail which of the two layouts follows.
    VokPut<std::uint16_t>(out, inner->GetMessageID());
    if (inner->GetMessageID() == kMsgID_InitSimHuman) {
        const KQObject* initPayload = inner->GetPayloadCount() > 0 ? inner->GetPayload(0) : nullptr;
        KQASSERT_TEXT(initPayload, "initPayload");
        // Neither the nested timestamp nor further payloads are sent in this layout.
        if (initPayload) initPayload->Write(out);
        return;
    }
    inner->WriteTimestamp(out);
    inner->WritePayloads(out);
}

bool VokMsg_CreateGameObject::ReadTail(VokStreamReader& reader, std::istream& in) {
    const std::uint16_t id = reader.Get<std::uint16_t>();
    const IKQGameMessageMgr* bus = IKQGameMessageMgr::Get();
    // The id comes from the wire, so it is bounded before a message is made for it; without a
    // message manager only 0 is refused.
    if (!reader.Ok() || id == 0 || (bus && id > bus->GetMaxMessageID())) return false;
    KQGameMessage* inner = NewMessage(id);
    if (!inner) return false;
    bool read = false;
    if (id == kMsgID_InitSimHuman) {
        // This layout has no timestamp of its own, so the outer one is used.
        inner->SetTimestamp(mGameMessage->GetTimestamp());
        read = ReadInitData(in, inner);
    } else {
        VokStreamReader stamp(in, "VokMsg_CreateGameObject::ReadBin");
        read = ReadStamp(stamp, inner) && stamp.Left() > 0 && inner->ReadPayloads(in);
    }
    if (read) mGameMessage->AddPayload(static_cast<KQObject*>(inner));
    // Drops the local reference whether or not the outer message took the nested one.
    inner->Release();
    return read;
}

// --- A soldier's respawn

void VokMsg_RespawnHuman::Describe(KQString* description) const {
    DescribeUnnamed("VokMsg_RespawnHuman", IsInitialized(), mGameMessage, description);
}

bool VokMsg_RespawnHuman::TailFits(const KQGameMessage* msg) const {
    // The field list has one entry, so the nested message is payload 1. Its id is not looked at:
    // the body omits it and ReadTail makes a kMsgID_InitSimHuman message.
    const KQGameMessage* inner = InnerMessage(msg, 1);
    return inner && inner->GetPayloadCount() > 0 && inner->GetPayloadChecked(0, kClassID_SimHumanInitData);
}

void VokMsg_RespawnHuman::WriteTail(std::ostream& out) const {
    const KQGameMessage* enclosed = InnerMessage(mGameMessage, 1);
    KQASSERT_TEXT(enclosed, "enclosedMsg");
    if (enclosed && enclosed->GetPayloadCount() > 0) enclosed->GetPayload(0)->Write(out);
}

bool VokMsg_RespawnHuman::ReadTail(VokStreamReader&, std::istream& in) {
    KQGameMessage* inner = NewMessage(kMsgID_InitSimHuman);
    if (!inner) return false;
    const bool read = ReadInitData(in, inner);
    if (read) mGameMessage->AddPayload(static_cast<KQObject*>(inner));
    inner->Release();
    return read;
}

void VokMsg_RespawnHuman::WriteBin(std::ostream& out) const {
    VokCompactMessage::WriteBin(out);
    DumpSent("VokMsg_RespawnHuman::WriteBin - Sending game object ID: ", mGameMessage);
}

bool VokMsg_RespawnHuman::ReadBin(std::istream& in) {
    if (!VokCompactMessage::ReadBin(in)) return false;
    DumpObjectID("VokMsg_RespawnHuman::ReadBin - Received game object ID: ", mGameMessage->GetPayloadUInt(0));
    return true;
}

// --- Downloaded data

bool VokMsg_DownloadData::CanCarry(const KQGameMessage* msg) const {
    if (!msg || msg->GetMessageID() != kMsgID_DownloadData || msg->GetPayloadCount() < 3) return false;
    if (!msg->GetPayloadChecked(0, kClassID_KQUShort) || !msg->GetPayloadChecked(1, kClassID_KQUShort)) return false;
    const std::uint16_t destClass = msg->GetPayloadUShort(1);
    // The class id is sent once for all objects, so a single payload of another class makes the
    // message unfit.
    for (std::uint32_t i = 2; i < msg->GetPayloadCount(); ++i)
        if (msg->GetPayload(i)->GetClassID() != destClass) return false;
    return true;
}

void VokMsg_DownloadData::WriteBin(std::ostream& out) const {
    KQASSERT_TEXT(mGameMessage, "mGameMessage");
    if (!mGameMessage) return;
    const std::uint32_t count = mGameMessage->GetPayloadCount();
    KQASSERT_TEXT(count >= 3, "numPayload >= 3");
    if (count < 3) return;
    VokPut<std::uint16_t>(out, mGameMessage->GetPayloadUShort(0));
    VokPut<std::uint16_t>(out, mGameMessage->GetPayloadUShort(1));
    mGameMessage->WriteTimestamp(out);
    // The first two payloads are not objects: 5 payloads give a count of 3.
    VokPut<std::uint32_t>(out, count - 2);
    for (std::uint32_t i = 2; i < count; ++i) mGameMessage->GetPayload(i)->Write(out);
}

bool VokMsg_DownloadData::ReadBin(std::istream& in) {
    // Builds the message the data is for, with the id from the body, not a kMsgID_DownloadData
    // one. Only the objects become payloads, so the sender's payload 2 arrives as payload 0.
    ReleaseGameMessage();
    VokStreamReader reader(in, "VokMsg_DownloadData::ReadBin");
    const std::uint16_t destMsg = reader.Get<std::uint16_t>();
    const std::uint16_t destClass = reader.Get<std::uint16_t>();
    const IKQGameMessageMgr* bus = IKQGameMessageMgr::Get();
    IKQClassUtils* classes = IKQClassUtils::Get();
    if (!reader.Ok() || destMsg == 0 || (bus && destMsg > bus->GetMaxMessageID())) return false;
    // The data objects: records that check their own bytes as they read (a wire class), never
    // a typed value, whose reader takes a short stream for a broken file, nor a message.
    if (!classes || !classes->IsWireClass(destClass) || destClass <= kClassID_KQUIStr ||
        destClass == kClassID_KQGameMessage) {
        reader.Fail("data class", destClass);
        return false;
    }
    KQGameMessage* msg = NewMessage(destMsg);
    if (!msg) return false;
    mGameMessage = msg;
    // Every object takes at least a byte.
    const std::uint32_t fileCount =
        ReadStamp(reader, msg) ? reader.Count<std::uint32_t>(1, kMaxMessagePayloads, "file count") : 0;
    // Covers a failed stamp, where fileCount was set to 0, as well as a refused count.
    if (!reader.Ok()) {
        ReleaseGameMessage();
        return false;
    }
    KQChannelLine(0, "Received ", fileCount, " files. ");
    for (std::uint32_t i = 0; i < fileCount; ++i) {
        auto* dataFile = dynamic_cast<KQObject*>(classes->CreateObject(destClass));
        // A result that is no KQObject ends the read, so a message with fewer objects than
        // announced is not kept.
        if (!dataFile) {
            ReleaseGameMessage();
            return false;
        }
        dataFile->Read(in);
        const bool read = !in.fail();
        if (read) msg->AddPayload(dataFile);
        dataFile->Release();
        // One bad object drops the message with all objects read before it.
        if (!read) {
            ReleaseGameMessage();
            return false;
        }
    }
    return true;
}

// --- Registration

namespace {

template <typename... Members>
struct Family {
    // The fold runs once per member from left to right. Each listed class needs kClassID, Create
    // and Register; one missing from All gets neither creator nor type here.
    static void Classes(IKQClassUtils& classes) { (classes.RegisterClass(Members::kClassID, &Members::Create), ...); }
    static void Types(KQNetwork* network) { (Members::Register(network), ...); }
};
using All = Family<VokMsg_UpdateSimHuman, VokMsg_UpdateSimVehicle, VokMsg_ControllerFiredWeapon,
                   VokMsg_ControllerStartedShooting, VokMsg_ControllerStoppedShooting, VokMsg_ControllerThrewItem,
                   VokMsg_GunshotHitController, VokMsg_GunshotHitWorld, VokMsg_GunshotMissed, VokMsg_HumanDamaged,
                   VokMsg_WorldDamaged, VokMsg_DownloadData, VokMsg_RespawnHuman, VokMsg_CreateGameObject,
                   VokMsg_DeleteGameObject, VokMsg_RigidBodyDamaged>;

}  // namespace

void VokRegisterCompactClasses() {
    if (IKQClassUtils* classes = IKQClassUtils::Get()) All::Classes(*classes);
}

// With a null network each member's Register asserts and does nothing.
void VokRegisterCompactTypes(KQNetwork* network) { All::Types(network); }
