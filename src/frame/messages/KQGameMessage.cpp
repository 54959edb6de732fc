#include "frame/messages/KQGameMessage.h"

#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>
#include <typeinfo>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQFileException.h"
#include "core/object/KQPrimitives.h"
#include "core/streams/KQMemoryStreamBuf.h"
#include "core/streams/KQStreamIO.h"
#include "frame/classes/IKQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/system/IKQSystemDirectory.h"

namespace {

bool gPayloadCapacityReported = false;

[[maybe_unused]] const bool sPoolBuilt = (KQGameMessage::GetPool(), true);

// Smallest payload record: a class id and a one-byte value.
constexpr std::uint64_t kMinPayloadRecordSize = 3;

void LogLine(const char* text, std::uint32_t value) {
    KQChannelLine(0, text, value);
}

}  // namespace

// The stream form gathered in a byte array and written to the stream a run at a time: each
// value's own write through the stream costs many times its bytes. The plain values'
// records go into the bytes; any other payload's writer writes after the bytes before it.
class KQGameMessage::RecordBytes {
public:
    explicit RecordBytes(std::ostream& out) : mOut(out) {}
    ~RecordBytes() { Flush(); }
    RecordBytes(const RecordBytes&) = delete;
    RecordBytes& operator=(const RecordBytes&) = delete;

    template <typename T>
    void Put(const T& value) {
        static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= kRecordMost);
        Room();
        std::memcpy(mBytes + mSize, &value, sizeof value);
        mSize += sizeof value;
    }
    // The record (class id, raw value) of a pooled value of a plain class; false for
    // every other payload.
    bool PutPlainRecord(const KQObject* load) {
        switch (load->GetPooledValueClassID()) {
            case kClassID_KQBool: return PutRecord<std::uint8_t>(kClassID_KQBool, static_cast<const KQBool*>(load)->KQBool::GetBool() ? 1 : 0);
            case kClassID_KQChar: return PutRecord(kClassID_KQChar, static_cast<const KQChar*>(load)->KQChar::GetChar());
            case kClassID_KQUChar: return PutRecord(kClassID_KQUChar, static_cast<const KQUChar*>(load)->KQUChar::GetUChar());
            case kClassID_KQShort: return PutRecord(kClassID_KQShort, static_cast<const KQShort*>(load)->KQShort::GetShort());
            case kClassID_KQUShort: return PutRecord(kClassID_KQUShort, static_cast<const KQUShort*>(load)->KQUShort::GetUShort());
            case kClassID_KQInt: return PutRecord(kClassID_KQInt, static_cast<const KQInt*>(load)->KQInt::GetInt());
            case kClassID_KQUInt: return PutRecord(kClassID_KQUInt, static_cast<const KQUInt*>(load)->KQUInt::GetUInt());
            case kClassID_KQLong: return PutRecord(kClassID_KQLong, static_cast<const KQLong*>(load)->KQLong::GetLong());
            case kClassID_KQULong: return PutRecord(kClassID_KQULong, static_cast<const KQULong*>(load)->KQULong::GetULong());
            case kClassID_KQFloat: return PutRecord(kClassID_KQFloat, static_cast<const KQFloat*>(load)->KQFloat::GetFloat());
            case kClassID_KQFloat2: return PutRecord(kClassID_KQFloat2, *static_cast<const KQFloat2*>(load)->KQFloat2::GetFloat2());
            case kClassID_KQFloat3: return PutRecord(kClassID_KQFloat3, *static_cast<const KQFloat3*>(load)->KQFloat3::GetFloat3());
            case kClassID_KQFloat4: return PutRecord(kClassID_KQFloat4, *static_cast<const KQFloat4*>(load)->KQFloat4::GetFloat4());
            default: return false;
        }
    }
    // The stream, with the bytes gathered so far written to it.
    std::ostream& Stream() {
        Flush();
        return mOut;
    }

private:
    // The most bytes one record puts: a class id and four floats.
    static constexpr std::uint32_t kRecordMost = 2 + 16;
    template <typename T>
    bool PutRecord(std::uint16_t classID, const T& value) {
        Put(classID);
        Put(value);  // the raw bytes the class's own writer writes
        return true;
    }
    void Room() {
        if (mSize + kRecordMost > sizeof mBytes) [[unlikely]]
            Flush();
    }
    void Flush() {
        if (mSize != 0) KQWriteData(mOut, mBytes, mSize);
        mSize = 0;
    }

    std::ostream& mOut;
    std::uint32_t mSize = 0;
    std::uint8_t mBytes[256];
};

// --- Creation and lifetime

KQGameMessage::SystemSetCache KQGameMessage::sSystemSetCache;

bool KQGameMessage::PayloadList::Grow() {
    if (mCapacity >= kMaxMessagePayloads) return false;
    const std::uint32_t capacity = mCapacity + kStep < kMaxMessagePayloads ? mCapacity + kStep : kMaxMessagePayloads;
    KQObject** grown = new (std::nothrow) KQObject*[capacity];
    if (!KQVERIFY(grown != nullptr)) return false;
    for (std::uint32_t i = 0; i < mSize; ++i) grown[i] = mItems[i];
    delete[] mItems;
    mItems = grown;
    mCapacity = capacity;
    return true;
}

bool KQGameMessage::MakePayloadRoom() { return CanAddPayload() && mPayloads.Grow(); }

void KQGameMessage::ReportPayloadCapacity() {
    if (gPayloadCapacityReported) return;
    gPayloadCapacityReported = true;
    LogLine("KQGameMessage::Destroy(): Allocated Payload size is > ", kPayloadCapacityReport);
}

bool KQGameMessage::HasReportedPayloadCapacity() { return gPayloadCapacityReported; }

std::uint8_t KQGameMessage::GetSenderPlayerNdx() const {
    KQASSERT(mSenderPlayerNdx != kInvalidPlayerNdx);
    return mSenderPlayerNdx;
}

// --- Payloads

void KQGameMessage::AddPayload(const KQQuat& value) {
    const KQVector4 floats(value.x, value.y, value.z, value.w);
    AddValue<KQFloat4>(&floats);
}
void KQGameMessage::AddPayload(const char* text) { AddValue<KQStr>(text ? text : ""); }
void KQGameMessage::AddPayload(const KQString& text) { AddPayload(text.CStr()); }
void KQGameMessage::AddPayload(const char16_t* text) { AddValue<KQUIStr>(text ? text : u""); }
void KQGameMessage::AddPayload(const KQUnicodeString& text) { AddPayload(text.CStr()); }
void KQGameMessage::AddPayload(void* pointer) { AddValue<KQVoidPtr>(pointer); }

void KQGameMessage::AddPayload(KQObject* object) {
    if (!object || !CanAddPayload()) return;
    // A message inside itself would write without end.
    if (!KQVERIFY(object != this)) return;
    object->AddRef();
    AppendOwned(object);
}

void KQGameMessage::AddPayloadsFrom(const KQGameMessage* msg) {
    if (!msg || msg == this) {
        // Adding a message's payloads to itself would run while the list grows.
        KQASSERT(msg != this);
        return;
    }
    for (std::uint32_t i = 0; i < msg->GetPayloadCount(); ++i) AddPayload(msg->mPayloads.Get(i));
}

KQObject* KQGameMessage::GetPayload(std::uint32_t index) const {
    if (!KQVERIFY(index < GetPayloadCount())) return nullptr;
    return mPayloads.Get(index);
}

const KQObject* KQGameMessage::GetPayloadChecked(std::uint32_t index, std::uint16_t classID) const {
    if (index >= GetPayloadCount()) return nullptr;
    const KQObject* load = mPayloads.Get(index);
    return load && load->GetClassID() == classID ? load : nullptr;
}

bool KQGameMessage::HasPayloads(std::initializer_list<std::uint16_t> classIDs) const {
    std::uint32_t index = 0;
    for (std::uint16_t classID : classIDs) {
        if (!GetPayloadChecked(index++, classID)) return false;
    }
    return true;
}

const KQObject* KQGameMessage::TypedPayload(std::uint32_t index, std::uint16_t classID, const char* assertion) const {
    static std::atomic<bool> indexFired{false};
    if (index >= GetPayloadCount()) {
        KQVerifyAt(false, indexFired, __FILE__, __LINE__, "index < mSize");
        return nullptr;
    }
    const KQObject* load = mPayloads.Get(index);
    // One once-only site per expected class, as each getter has its own assertion.
    static std::atomic<bool> classFired[256];
    if (load->GetClassID() != classID) KQVerifyAt(false, classFired[classID & 0xFF], __FILE__, __LINE__, assertion);
    return load;
}

// A payload of another class answers the filler of the getter's type (typed values
// assert for types they do not hold); a missing payload answers Missing.
#define KQ_TYPED_GETTER(Result, Name, Getter, Class, Missing)                                          \
    Result KQGameMessage::Name(std::uint32_t index) const {                                          \
        /* The common case, a payload of the class, reads the value without a second */              \
        /* virtual call; anything else goes the checked way. */                                        \
        if (index < mPayloads.Size()) {                                                                \
            const KQObject* load = mPayloads.Ptr()[index];                                             \
            if (load->GetClassID() == kClassID_##Class)                                                \
                return static_cast<Result>(static_cast<const Class*>(load)->Class::Getter());          \
        }                                                                                              \
        const KQObject* load = TypedPayload(index, kClassID_##Class, "load->GetClassID() == kClassID_" #Class); \
        return load ? static_cast<Result>(load->Getter()) : Missing;                                 \
    }

KQ_TYPED_GETTER(bool, CheckedGetPayloadBool, GetBool, KQBool, false)
KQ_TYPED_GETTER(char, CheckedGetPayloadChar, GetChar, KQChar, 0)
KQ_TYPED_GETTER(unsigned char, CheckedGetPayloadUChar, GetUChar, KQUChar, 0)
KQ_TYPED_GETTER(short, CheckedGetPayloadShort, GetShort, KQShort, 0)
KQ_TYPED_GETTER(unsigned short, CheckedGetPayloadUShort, GetUShort, KQUShort, 0)
KQ_TYPED_GETTER(int, CheckedGetPayloadInt, GetInt, KQInt, 0)
KQ_TYPED_GETTER(unsigned int, CheckedGetPayloadUInt, GetUInt, KQUInt, 0u)
KQ_TYPED_GETTER(std::int32_t, CheckedGetPayloadLong, GetLong, KQLong, 0)
KQ_TYPED_GETTER(std::uint32_t, CheckedGetPayloadULong, GetULong, KQULong, 0u)
KQ_TYPED_GETTER(std::int64_t, CheckedGetPayloadInt64, GetInt64, KQInt64, 0)
KQ_TYPED_GETTER(float, CheckedGetPayloadFloat, GetFloat, KQFloat, 0.0f)
KQ_TYPED_GETTER(const char*, GetPayloadString, GetStr, KQStr, "")
KQ_TYPED_GETTER(const char16_t*, GetPayloadUIStr, GetUIStr, KQUIStr, u"")
KQ_TYPED_GETTER(void*, GetPayloadVoidPtr, GetVoidPtr, KQVoidPtr, nullptr)

#undef KQ_TYPED_GETTER

KQVector2 KQGameMessage::GetPayloadFloat2(std::uint32_t index) const {
    const KQObject* load = TypedPayload(index, kClassID_KQFloat2, "load->GetClassID() == kClassID_KQFloat2");
    return load ? *load->GetFloat2() : KQVector2(0.0f, 0.0f);
}

KQVector3 KQGameMessage::GetPayloadFloat3(std::uint32_t index) const {
    const KQObject* load = TypedPayload(index, kClassID_KQFloat3, "load->GetClassID() == kClassID_KQFloat3");
    return load ? *load->GetFloat3() : KQVector3(0.0f, 0.0f, 0.0f);
}

KQVector4 KQGameMessage::GetPayloadFloat4(std::uint32_t index) const {
    const KQObject* load = TypedPayload(index, kClassID_KQFloat4, "load->GetClassID() == kClassID_KQFloat4");
    return load ? *load->GetFloat4() : KQVector4(0.0f, 0.0f, 0.0f, 0.0f);
}

// --- Destination

void KQGameMessage::SetDestination(std::uint8_t channel, std::uint8_t scope) {
    mDestination = IKQSystemDirectory::Get()->GetPlayerIDSet(channel, scope);
}

void KQGameMessage::SetDestinationAll(std::uint8_t channel) { SetDestination(channel, kSystemScope_All); }

void KQGameMessage::AddDestinationScope2(std::uint8_t channel) {
    mDestination = KQPlayerIDSet::Union(mDestination, IKQSystemDirectory::Get()->GetPlayerIDSet(channel, 2));
}

void KQGameMessage::SetDestinationSystem(KQSystemIDValue id) { SetDestinationSystem(*IKQSystemDirectory::Get(), id); }

void KQGameMessage::BuildDestinationSystem(const IKQSystemDirectory& rules, KQSystemIDValue id,
                                           std::uint64_t revision) {
    // The union of an empty set with the system's set is that set.
    mDestination = rules.GetSystemSet(id);
    if (revision != 0 && id == rules.GetLocalSystemID()) {
        sSystemSetCache.mRevision = revision;
        sSystemSetCache.mSet = mDestination;
    }
}

void KQGameMessage::AddDestinationSystemID(KQSystemIDValue id) {
    mDestination = KQPlayerIDSet::Union(mDestination, IKQSystemDirectory::Get()->GetSystemSet(id));
}

void KQGameMessage::SetDestinationByMask(KQSystemIDSet systems) {
    mDestination.Clear();
    const IKQSystemDirectory* rules = IKQSystemDirectory::Get();
    for (KQSystemIDValue id = 0; id < kPlayerIDSetSystemCount; ++id) {
        if (KQSystemID::SetIncludesID(systems, id)) mDestination = KQPlayerIDSet::Union(mDestination, rules->GetSystemSet(id));
    }
}

void KQGameMessage::RemoveDestinationSystem(KQSystemIDValue id) {
    KQPlayerIDSet::Subtract(IKQSystemDirectory::Get()->GetSystemSet(id), mDestination);
}

void KQGameMessage::SetDestinationAllExcept(std::uint8_t channel, KQSystemIDValue id) {
    SetDestinationAll(channel);
    RemoveDestinationSystem(id);
}

void KQGameMessage::RemoveLocalDestination() { RemoveDestinationSystem(IKQSystemDirectory::Get()->GetLocalSystemID()); }

bool KQGameMessage::IsProcessedLocally() const {
    const KQSystemIDValue local = IKQSystemDirectory::Get()->GetLocalSystemID();
    return KQSystemID::IsValidID(local) && KQSystemID::SetIncludesID(mDestination.GetSystemIDSet(), local);
}

bool KQGameMessage::IsProcessedRemotely() const {
    KQSystemIDSet others = mDestination.GetSystemIDSet();
    const KQSystemIDValue local = IKQSystemDirectory::Get()->GetLocalSystemID();
    if (KQSystemID::IsValidID(local)) others = KQSystemID::GetSetWithoutID(others, local);
    return others != kSystemIDSet_Empty;
}

void KQGameMessage::WriteDestination(std::ostream& out) const {
    for (std::uint32_t k = 0; k < kCompactDestinationSize; ++k) {
        const KQSystemIDValue even = static_cast<KQSystemIDValue>(2 * k);
        const KQSystemIDValue odd = static_cast<KQSystemIDValue>(2 * k + 1);
        const std::uint8_t byte = static_cast<std::uint8_t>((mDestination.GetSystemPlayers(even) & 0xF) |
                                                            ((mDestination.GetSystemPlayers(odd) & 0xF) << 4));
        KQWriteByte(out, &byte);
    }
}

bool KQGameMessage::ReadDestination(std::istream& in) {
    std::uint8_t bytes[kCompactDestinationSize];
    KQReadData(in, bytes, sizeof bytes);
    if (!in) return false;  // nothing is added from a cut-short form
    for (std::uint32_t k = 0; k < kCompactDestinationSize; ++k) {
        const std::uint8_t low = bytes[k] & 0xF;
        const std::uint8_t high = static_cast<std::uint8_t>(bytes[k] >> 4);
        if (low) mDestination.SetSystemPlayers(static_cast<KQSystemIDValue>(2 * k), low);
        if (high) mDestination.SetSystemPlayers(static_cast<KQSystemIDValue>(2 * k + 1), high);
    }
    return true;
}

// --- Stream form

void KQGameMessage::WriteMessageID(std::ostream& out) const { KQWriteUInt16(out, &mMessageID); }

void KQGameMessage::TimestampBytes(std::uint8_t* bytes) const {
    // Whole seconds modulo 65536 (little-endian) and the fraction in 1/256 s. The clock
    // never runs backwards; a time that is not a finite positive number is written as 0.
    const float t = std::isfinite(mTimestamp) && mTimestamp > 0.0f ? mTimestamp : 0.0f;
    const double whole = std::floor(static_cast<double>(t));
    const auto seconds = static_cast<std::uint16_t>(static_cast<std::uint64_t>(whole) & 0xFFFF);
    bytes[0] = static_cast<std::uint8_t>(seconds);
    bytes[1] = static_cast<std::uint8_t>(seconds >> 8);
    bytes[2] = static_cast<std::uint8_t>((static_cast<double>(t) - whole) * 256.0);
}

void KQGameMessage::WriteTimestamp(std::ostream& out) const {
    std::uint8_t bytes[kTimestampSize];
    TimestampBytes(bytes);
    KQWriteData(out, bytes, sizeof bytes);
}

void KQGameMessage::SetStamp(const std::uint8_t* bytes) {
    const auto seconds = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
    mTimestamp = static_cast<float>(seconds) + static_cast<float>(bytes[2]) / 256.0f;
}

bool KQGameMessage::ReadTimestamp(std::istream& in) {
    std::uint8_t bytes[kTimestampSize];
    KQReadData(in, bytes, sizeof bytes);
    if (!in) return false;
    SetStamp(bytes);
    return true;
}

void KQGameMessage::WritePayload(std::uint32_t index, std::ostream& out) const {
    const KQObject* obj = index < GetPayloadCount() ? mPayloads.Get(index) : nullptr;
    if (!KQVERIFY(obj)) return;
    obj->Write(out);
}

void KQGameMessage::WritePayloadBodies(std::ostream& out) const {
    for (std::uint32_t i = 0; i < GetPayloadCount(); ++i) WritePayload(i, out);
}

void KQGameMessage::WritePayloads(std::ostream& out) const {
    RecordBytes bytes(out);
    PutPayloads(bytes);
}

void KQGameMessage::PutPayloads(RecordBytes& bytes) const {
    // AddPayload keeps to 255, so the count always fits its byte.
    KQASSERT(GetPayloadCount() < 256);
    const std::uint8_t count = static_cast<std::uint8_t>(GetPayloadCount());
    bytes.Put(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const KQObject* load = mPayloads.Get(i);
        // A pooled plain value's record in the bytes; any other through its own writer.
        if (bytes.PutPlainRecord(load)) [[likely]]
            continue;
        const std::uint16_t classID = load->GetClassID();
        bytes.Put(classID);
        load->Write(bytes.Stream());
    }
}

void KQGameMessage::WriteHeader(std::ostream& out) const {
    WriteMessageID(out);
    WriteTimestamp(out);
    KQWriteByte(out, &mSenderPlayerNdx);
}

void KQGameMessage::Write(std::ostream& out) const {
    RecordBytes bytes(out);
    bytes.Put(mMessageID);
    std::uint8_t stamp[kTimestampSize];
    TimestampBytes(stamp);
    bytes.Put(stamp);
    bytes.Put(mSenderPlayerNdx);
    PutPayloads(bytes);
}

namespace {

// How many messages enclose the one being read now, on this thread.
thread_local std::uint32_t tNestedReadDepth = 0;

// False, with a line, when the stream cannot hold the typed value that starts at its
// position: the value readers treat a short stream as a broken file of our own, and a
// peer's bytes must never reach that. Other classes check their own bytes.
bool TypedValueFits(std::istream& in, std::uint16_t classID) {
    std::uint64_t left = 0;
    if (!KQStreamBytesLeft(in, left)) return true;  // an unbounded stream: nothing to check
    std::uint64_t need = 0;
    std::uint32_t unit = 0;  // bytes per character of a text
    switch (classID) {
        case kClassID_KQBool: case kClassID_KQChar: case kClassID_KQUChar: need = 1; break;
        case kClassID_KQShort: case kClassID_KQUShort: need = 2; break;
        case kClassID_KQInt: case kClassID_KQUInt: case kClassID_KQLong: case kClassID_KQULong:
        case kClassID_KQFloat: need = 4; break;
        case kClassID_KQFloat2: case kClassID_KQDouble: case kClassID_KQInt64: need = 8; break;
        case kClassID_KQFloat3: need = 12; break;
        case kClassID_KQFloat4: need = 16; break;
        case kClassID_KQStr: unit = 1; need = 4; break;
        case kClassID_KQUIStr: unit = 2; need = 4; break;
        default: return true;
    }
    if (unit != 0 && left >= 4) {
        std::uint32_t count = 0;
        KQReadUInt32(in, &count);
        in.seekg(-4, std::ios::cur);
        if (!in) return false;
        if (count > kMaxStringLength) {
            LogLine("KQGameMessage: text payload longer than any text: ", count);
            return false;
        }
        need += std::uint64_t{count} * unit;
    }
    if (need <= left) return true;
    LogLine("KQGameMessage: stream ends inside a payload; bytes left ", static_cast<std::uint32_t>(left));
    return false;
}

struct NestedRead {
    NestedRead() { ++tNestedReadDepth; }
    ~NestedRead() { --tNestedReadDepth; }
    NestedRead(const NestedRead&) = delete;
    NestedRead& operator=(const NestedRead&) = delete;
};

}  // namespace

namespace {

// The bytes of a plain value's binary form (its raw value; a bool's byte), 0 for every
// other class.
constexpr std::uint32_t PlainValueSize(std::uint16_t classID) {
    switch (classID) {
        case kClassID_KQBool: case kClassID_KQChar: case kClassID_KQUChar: return 1;
        case kClassID_KQShort: case kClassID_KQUShort: return 2;
        case kClassID_KQInt: case kClassID_KQUInt: case kClassID_KQLong: case kClassID_KQULong:
        case kClassID_KQFloat: return 4;
        case kClassID_KQFloat2: return 8;
        case kClassID_KQFloat3: return 12;
        case kClassID_KQFloat4: return 16;
        default: return 0;
    }
}

template <typename T>
T ValueAt(const char* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// The stream's buffer when it is memory: the exact type, which costs a comparison where a
// cast would search the class tree.
KQMemoryStreamBuf* MemoryOf(std::istream& in) {
    std::streambuf* buffer = in.rdbuf();
    return buffer && typeid(*buffer) == typeid(KQMemoryStreamBuf) ? static_cast<KQMemoryStreamBuf*>(buffer) : nullptr;
}

// KQStreamBytesLeft, which memory answers at once.
bool BytesLeft(std::istream& in, const KQMemoryStreamBuf* memory, std::uint64_t& left) {
    if (memory && in.good()) {
        left = memory->BytesLeft();
        return true;
    }
    return KQStreamBytesLeft(in, left);
}

}  // namespace

bool KQGameMessage::ReadPlainValue(std::uint16_t classID, KQMemoryStreamBuf& memory) {
    const char* at = memory.TakeBytes(PlainValueSize(classID));
    if (!at) {
        LogLine("KQGameMessage: stream ends inside a payload; bytes left ", static_cast<std::uint32_t>(memory.BytesLeft()));
        return false;
    }
    switch (classID) {
        case kClassID_KQBool: AddValue<KQBool>(ValueAt<std::uint8_t>(at) != 0); break;
        case kClassID_KQChar: AddValue<KQChar>(ValueAt<std::int8_t>(at)); break;
        case kClassID_KQUChar: AddValue<KQUChar>(ValueAt<std::uint8_t>(at)); break;
        case kClassID_KQShort: AddValue<KQShort>(ValueAt<std::int16_t>(at)); break;
        case kClassID_KQUShort: AddValue<KQUShort>(ValueAt<std::uint16_t>(at)); break;
        case kClassID_KQInt: AddValue<KQInt>(ValueAt<std::int32_t>(at)); break;
        case kClassID_KQUInt: AddValue<KQUInt>(ValueAt<std::uint32_t>(at)); break;
        case kClassID_KQLong: AddValue<KQLong>(ValueAt<std::int32_t>(at)); break;
        case kClassID_KQULong: AddValue<KQULong>(ValueAt<std::uint32_t>(at)); break;
        case kClassID_KQFloat: AddValue<KQFloat>(ValueAt<float>(at)); break;
        case kClassID_KQFloat2: {
            const KQVector2 value = ValueAt<KQVector2>(at);
            AddValue<KQFloat2>(&value);
            break;
        }
        case kClassID_KQFloat3: {
            const KQVector3 value = ValueAt<KQVector3>(at);
            AddValue<KQFloat3>(&value);
            break;
        }
        case kClassID_KQFloat4: {
            const KQVector4 value = ValueAt<KQVector4>(at);
            AddValue<KQFloat4>(&value);
            break;
        }
        default: return false;
    }
    return true;
}

bool KQGameMessage::ReadPayloadRecord(std::istream& in, KQMemoryStreamBuf* memory) {
    std::uint64_t left = 0;
    if (memory ? (left = memory->BytesLeft()) < sizeof(std::uint16_t)
               : KQStreamBytesLeft(in, left) && left < sizeof(std::uint16_t)) {
        LogLine("KQGameMessage: stream ends inside a payload; bytes left ", static_cast<std::uint32_t>(left));
        in.setstate(std::ios::failbit);
        return false;
    }
    std::uint16_t classID = 0;
    if (const char* at = memory && in.good() ? memory->TakeBytes(sizeof classID) : nullptr) {
        classID = ValueAt<std::uint16_t>(at);  // in place: its bytes are there
    } else {
        KQReadUInt16(in, &classID);
        if (!in) return false;
    }
    // Only classes registered for the wire travel: a pointer from another console, an
    // unknown class or any other object is refused before anything is made.
    IKQClassUtils* classes = IKQClassUtils::Get();
    const bool wire = classes && classes->IsWireClass(classID);
    // A plain value from memory is read in place into a value from its pool.
    if (wire && memory && PlainValueSize(classID) != 0) [[likely]] {
        if (ReadPlainValue(classID, *memory)) return true;
        in.setstate(std::ios::failbit);
        LogLine("KQGameMessage: payload not read, message refused; class id ", classID);
        return false;
    }
    if (wire && classID == kClassID_KQGameMessage && tNestedReadDepth >= kMaxNestedMessageDepth) {
        LogLine("KQGameMessage: messages nested deeper than the limit: ", tNestedReadDepth + 1);
        return false;
    }
    KQStreamable* made = wire ? classes->CreateObject(classID) : nullptr;
    KQObject* load = dynamic_cast<KQObject*>(made);
    if (!load || load->GetClassID() != classID) {
        if (load) {
            load->Release();
        } else {
            delete made;  // not a reference-counted object at all
        }
        LogLine("KQGameMessage: Could not create object for id ", classID);
        return false;
    }
    if (classID == kClassID_KQGameMessage) {
        // A nested message is read in place: its refusal fails this message, never throws.
        const NestedRead nested;
        if (!static_cast<KQGameMessage*>(load)->ReadMessage(in)) in.setstate(std::ios::failbit);
    } else if (TypedValueFits(in, classID)) {
        load->Read(in);
    } else {
        in.setstate(std::ios::failbit);
    }
    if (!in) {
        load->Release();  // the reader has logged why
        LogLine("KQGameMessage: payload not read, message refused; class id ", classID);
        return false;
    }
    AppendOwned(load);
    return true;
}

bool KQGameMessage::ReadPayloads(std::istream& in) { return ReadPayloads(in, MemoryOf(in)); }

bool KQGameMessage::ReadPayloads(std::istream& in, KQMemoryStreamBuf* memory) {
    std::uint8_t count = 0;
    KQReadByte(in, &count);
    if (!in) return false;
    std::uint64_t bytesLeft = 0;
    if (BytesLeft(in, memory, bytesLeft) && count * kMinPayloadRecordSize > bytesLeft) {
        LogLine("KQGameMessage: payload count larger than the stream holds: ", count);
        return false;
    }
    if (GetPayloadCount() + count > kMaxMessagePayloads) {
        LogLine("KQGameMessage: too many payloads: ", GetPayloadCount() + count);
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!ReadPayloadRecord(in, memory)) return false;
    }
    return true;
}

bool KQGameMessage::ReadMessage(std::istream& in) {
    ReleasePayloads();
    // A form cut inside its header is refused before anything is read from it.
    KQMemoryStreamBuf* memory = MemoryOf(in);
    std::uint64_t bytesLeft = 0;
    if (BytesLeft(in, memory, bytesLeft) && bytesLeft < kMessageHeaderSize) {
        LogLine("KQGameMessage: stream ends inside the message header; bytes left ", static_cast<std::uint32_t>(bytesLeft));
        in.setstate(std::ios::failbit);
        return false;
    }
    return ReadHeader(in, memory) && ReadPayloads(in, memory);
}

bool KQGameMessage::ReadHeader(std::istream& in) { return ReadHeader(in, MemoryOf(in)); }

bool KQGameMessage::ReadHeader(std::istream& in, KQMemoryStreamBuf* memory) {
    // The header's readers take a short stream for a broken file of our own.
    std::uint64_t bytesLeft = 0;
    if (BytesLeft(in, memory, bytesLeft) && bytesLeft < kMessageHeaderSize - 1) {
        in.setstate(std::ios::failbit);
        return false;
    }
    // Id, timestamp and player: in place from memory, else read as bytes at once; put
    // together a byte at a time (a wider load of bytes just stored one by one waits).
    std::uint8_t read[kMessageHeaderSize - 1];
    const char* at = memory && in.good() ? memory->TakeBytes(sizeof read) : nullptr;
    if (!at) {
        KQReadData(in, read, sizeof read);
        if (!in) return false;
        at = reinterpret_cast<const char*>(read);
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(at);
    mMessageID = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
    SetStamp(bytes + 2);
    mSenderPlayerNdx = bytes[5];
    return true;
}

void KQGameMessage::Read(std::istream& in) {
    if (!ReadMessage(in)) throw KQFileException();
}

void KQGameMessage::Dump(std::ostream& out) const {
    out << "MessageID: " << mMessageID << "\n";
    out << "Timestamp: " << mTimestamp << "\n";
    out << "Sending PlayerNdx: " << static_cast<std::uint32_t>(mSenderPlayerNdx) << "\n";
    out << "Payloads:  " << GetPayloadCount() << "\n";
    for (std::uint32_t i = 0; i < GetPayloadCount(); ++i) {
        const KQObject* load = mPayloads.Get(i);
        out << "Payload " << i << " : ";
        if (load) {
            load->Print(out);
        } else {
            out << "NULL\n";
        }
    }
}
