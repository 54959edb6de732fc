// KQGameMessage: a pooled, reference-counted game message: id, game-clock timestamp, sender,
// destination players, causing player and up to 255 typed payloads it holds a reference on.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <istream>
#include <ostream>

#include "core/containers/KQMemoryPool.h"
#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"
#include "core/object/KQObject.h"
#include "core/object/KQPrimitives.h"
#include "core/text/KQString.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/system/IKQSystemDirectory.h"
#include "frame/system/KQPlayerIDSet.h"

class KQGameMessageQueue;
class KQMemoryStreamBuf;

inline constexpr std::uint16_t kClassID_KQGameMessage = 179;
// No player caused the message.
inline constexpr std::uint8_t kInvalidPlayerNdx = 255;
// The stream form counts payloads in one byte.
inline constexpr std::uint32_t kMaxMessagePayloads = 255;
// Bytes of the stream form before the payload records, and of the compact destination.
inline constexpr std::uint32_t kMessageHeaderSize = 7;
inline constexpr std::uint32_t kCompactDestinationSize = 9;
// A message may carry messages as payloads (an object's creation carries its class's
// initialisation message); a read refuses messages nested deeper than this.
inline constexpr std::uint32_t kMaxNestedMessageDepth = 4;

class KQGameMessage final : public KQObject {
public:
    // A message from the pool with one reference (the caller's), stamped with the game
    // clock's time, sent by this system to this system alone, no player, no payloads.
    static KQGameMessage* Create() { return Make(0); }
    [[gnu::always_inline]] static KQGameMessage* Create(std::uint16_t id) { return Make(id); }
    // Messages: 32 per block, one block made before the main function runs.
    static KQMemoryPool<KQGameMessage>& GetPool() {
        if (sPool.GetBlockSize() == 0) [[unlikely]]
            sPool.Init(32, 1, 1, "KQGameMessage");
        return sPool;
    }
    // KQObject::Release, with the message's own disposal called directly.
    void Release() {
        if (!DropLastReference()) [[unlikely]] {
            ReleaseOther();
            return;
        }
        mPooledValueClassID = 0;  // as it always is: cleared with the count in one store
        KQGameMessage::Destroy();
    }

    // Pool storage only: take messages with Create.
    KQGameMessage() = default;

    std::uint16_t GetClassID() const override { return kClassID_KQGameMessage; }

    std::uint16_t GetMessageID() const { return mMessageID; }
    void SetMessageID(std::uint16_t id) { mMessageID = id; }
    float GetTimestamp() const { return mTimestamp; }
    // Restamps the message (Create stamps it with the game clock).
    void SetTimestamp(float seconds) { mTimestamp = seconds; }
    KQSystemIDValue GetSender() const { return mSender; }
    void SetSender(KQSystemIDValue id) { mSender = id; }
    // True for a message that arrived from another console.
    bool IsIncoming() const { return mIncoming; }
    void SetIncoming() { mIncoming = true; }
    void SetSenderPlayerNdx(std::uint8_t index) { mSenderPlayerNdx = index; }
    // Asserts when no player is set (and answers kInvalidPlayerNdx).
    std::uint8_t GetSenderPlayerNdx() const;

    // --- Payloads: add them in the order the processors read them. Each AddPayload of a
    // value takes a fresh typed value from its pool; past 255 payloads nothing is added
    // (an assertion reports it). The host's long is 64 bits, so the 32-bit "long"
    // classes and the 64-bit one have named adders.
    void AddPayload(bool value) { AddValue<KQBool>(value); }
    void AddPayload(char value) { AddValue<KQChar>(static_cast<std::int8_t>(value)); }
    void AddPayload(signed char value) { AddValue<KQChar>(value); }
    void AddPayload(unsigned char value) { AddValue<KQUChar>(value); }
    void AddPayload(short value) { AddValue<KQShort>(value); }
    void AddPayload(unsigned short value) { AddValue<KQUShort>(value); }
    void AddPayload(int value) { AddValue<KQInt>(value); }
    void AddPayload(unsigned int value) { AddValue<KQUInt>(value); }
    void AddPayloadLong(std::int32_t value) { AddValue<KQLong>(value); }
    void AddPayloadULong(std::uint32_t value) { AddValue<KQULong>(value); }
    void AddPayloadInt64(std::int64_t value) { AddValue<KQInt64>(value); }
    void AddPayload(float value) { AddValue<KQFloat>(value); }
    void AddPayload(const KQVector2& value) { AddValue<KQFloat2>(&value); }
    void AddPayload(const KQVector3& value) { AddValue<KQFloat3>(&value); }
    void AddPayload(const KQVector4& value) { AddValue<KQFloat4>(&value); }
    void AddPayload(const KQQuat& value);  // x, y, z, w
    void AddPayload(const char* text);  // copied; null adds an empty text
    void AddPayload(const KQString& text);
    void AddPayload(const char16_t* text);  // copied; null adds an empty text
    void AddPayload(const KQUnicodeString& text);
    // Means something on this console only: it cannot be written to a stream.
    void AddPayload(void* pointer);
    // An existing object (a typed value, a record, a message nested inside); the message
    // takes a reference of its own. Null, and the message itself (asserts), are ignored.
    void AddPayload(KQObject* object);
    void AddPayload(long) = delete;  // choose AddPayloadLong or AddPayloadInt64
    void AddPayload(unsigned long) = delete;
    void AddPayload(long long) = delete;
    void AddPayload(unsigned long long) = delete;
    void AddPayload(double) = delete;  // a double is made only from a stream
    // Every payload of the other message, in order, each with a reference of its own.
    void AddPayloadsFrom(const KQGameMessage* msg);
    // A fresh typed value of class Wrapper read from the stream and appended; the
    // networking layer rebuilds payloads with it. A failed read appends nothing.
    template <typename Wrapper>
    bool AddPayloadFromStream(std::istream& in) {
        if (!CanAddPayload()) return false;
        Wrapper* value = Wrapper::Create(in);
        if (!in) {
            value->Release();
            return false;
        }
        AppendOwned(value);
        return true;
    }

    std::uint32_t GetPayloadCount() const { return mPayloads.Size(); }
    // The payloads in order, GetPayloadCount of them, none null: for a reader that walks them.
    KQObject* const* GetPayloads() const { return mPayloads.Ptr(); }
    // The payload at index; an index at or past the count asserts and answers null.
    KQObject* GetPayload(std::uint32_t index) const;

    // Typed getters. A payload of another class asserts "load->GetClassID() ==
    // kClassID_<class>" and answers that getter's filler; an index past the count
    // asserts "index < mSize" and answers 0, false, an empty text or null. Texts
    // behind the pointers live while the message is held.
    // The plain values are read inline when the payload is a pooled value of the
    // getter's class (the common case); anything else goes the checked way.
#define KQ_INLINE_PAYLOAD_GETTER(Result, Name, Getter, Class)                                  \
    Result Name(std::uint32_t index) const {                                                  \
        if (const KQObject* load = PooledPayload(index, kClassID_##Class))                    \
            return static_cast<Result>(static_cast<const Class*>(load)->Class::Getter());     \
        return Checked##Name(index);                                                          \
    }
    KQ_INLINE_PAYLOAD_GETTER(bool, GetPayloadBool, GetBool, KQBool)
    KQ_INLINE_PAYLOAD_GETTER(char, GetPayloadChar, GetChar, KQChar)
    KQ_INLINE_PAYLOAD_GETTER(unsigned char, GetPayloadUChar, GetUChar, KQUChar)
    KQ_INLINE_PAYLOAD_GETTER(short, GetPayloadShort, GetShort, KQShort)
    KQ_INLINE_PAYLOAD_GETTER(unsigned short, GetPayloadUShort, GetUShort, KQUShort)
    KQ_INLINE_PAYLOAD_GETTER(int, GetPayloadInt, GetInt, KQInt)
    KQ_INLINE_PAYLOAD_GETTER(unsigned int, GetPayloadUInt, GetUInt, KQUInt)
    KQ_INLINE_PAYLOAD_GETTER(std::int32_t, GetPayloadLong, GetLong, KQLong)
    KQ_INLINE_PAYLOAD_GETTER(std::uint32_t, GetPayloadULong, GetULong, KQULong)
    KQ_INLINE_PAYLOAD_GETTER(std::int64_t, GetPayloadInt64, GetInt64, KQInt64)
    KQ_INLINE_PAYLOAD_GETTER(float, GetPayloadFloat, GetFloat, KQFloat)
#undef KQ_INLINE_PAYLOAD_GETTER
    KQVector2 GetPayloadFloat2(std::uint32_t index) const;
    KQVector3 GetPayloadFloat3(std::uint32_t index) const;
    KQVector4 GetPayloadFloat4(std::uint32_t index) const;
    const char* GetPayloadString(std::uint32_t index) const;
    const char16_t* GetPayloadUIStr(std::uint32_t index) const;
    void* GetPayloadVoidPtr(std::uint32_t index) const;

    // The same, storing the value in the out argument as well.
    bool GetPayload(std::uint32_t index, bool& value) const { return value = GetPayloadBool(index); }
    char GetPayload(std::uint32_t index, char& value) const { return value = GetPayloadChar(index); }
    unsigned char GetPayload(std::uint32_t index, unsigned char& value) const { return value = GetPayloadUChar(index); }
    short GetPayload(std::uint32_t index, short& value) const { return value = GetPayloadShort(index); }
    unsigned short GetPayload(std::uint32_t index, unsigned short& value) const { return value = GetPayloadUShort(index); }
    int GetPayload(std::uint32_t index, int& value) const { return value = GetPayloadInt(index); }
    unsigned int GetPayload(std::uint32_t index, unsigned int& value) const { return value = GetPayloadUInt(index); }
    float GetPayload(std::uint32_t index, float& value) const { return value = GetPayloadFloat(index); }
    KQVector2 GetPayload(std::uint32_t index, KQVector2& value) const { return value = GetPayloadFloat2(index); }
    KQVector3 GetPayload(std::uint32_t index, KQVector3& value) const { return value = GetPayloadFloat3(index); }
    KQVector4 GetPayload(std::uint32_t index, KQVector4& value) const { return value = GetPayloadFloat4(index); }
    const char* GetPayload(std::uint32_t index, const char*& value) const { return value = GetPayloadString(index); }
    const char16_t* GetPayload(std::uint32_t index, const char16_t*& value) const { return value = GetPayloadUIStr(index); }
    void* GetPayload(std::uint32_t index, void*& value) const { return value = GetPayloadVoidPtr(index); }

    // Checked access for processors of messages that may come from another console:
    // the payload at index when it exists and is of the class, else null; no assertion.
    const KQObject* GetPayloadChecked(std::uint32_t index, std::uint16_t classID) const;
    // True when the message holds at least these payloads with these classes, in order.
    bool HasPayloads(std::initializer_list<std::uint16_t> classIDs) const;

    // --- Destination. Each asks the system directory (the rules manager) for the sets it combines.
    void SetDestination(std::uint8_t channel, std::uint8_t scope);
    void SetDestinationAll(std::uint8_t channel);
    void SetDestinationScope0(std::uint8_t channel) { SetDestination(channel, 0); }
    void SetDestinationScope2(std::uint8_t channel) { SetDestination(channel, 2); }
    void SetDestinationScope3(std::uint8_t channel) { SetDestination(channel, 3); }
    void AddDestinationScope2(std::uint8_t channel);
    // That system alone, with its players as the system directory lists them.
    void SetDestinationSystem(KQSystemIDValue id);
    void AddDestinationSystemID(KQSystemIDValue id);
    // The systems 0 to 17 whose bits are set.
    void SetDestinationByMask(KQSystemIDSet systems);
    // Removes the system's listed players; a system listed without players stays.
    void RemoveDestinationSystem(KQSystemIDValue id);
    void SetDestinationAllExcept(std::uint8_t channel, KQSystemIDValue id);
    void RemoveLocalDestination();
    bool IsProcessedLocally() const;
    // True when the destination names a system other than this one.
    bool IsProcessedRemotely() const;
    KQSystemIDSet GetDestinationSystemIDSet() const { return mDestination.GetSystemIDSet(); }
    const KQPlayerIDSet& GetDestination() const { return mDestination; }
    void SetDestinationSet(const KQPlayerIDSet& destination) { mDestination = destination; }
    // Compact form, 9 bytes: byte k holds the player bits of system 2k in its low four
    // bits and of system 2k+1 in its high four. Reading adds to the destination.
    void WriteDestination(std::ostream& out) const;
    bool ReadDestination(std::istream& in);

    // --- Stream form: id (2), whole seconds of the timestamp modulo 65536 (2), its
    // fraction in 1/256 s (1), the causing player (1), the payload count (1), then per
    // payload its class id (2) and binary form. Sender, destination and the incoming
    // flag are not part of it.
    void Write(std::ostream& out) const override;
    // Replaces id, timestamp, player and payloads. A payload class the registry has not
    // registered for the wire (a pointer, an unknown id, any object kept off it), a
    // payload whose own read fails, a message nested past kMaxNestedMessageDepth, a
    // count the stream cannot hold or a stream that ends is logged and refused:
    // ReadMessage answers false and Read throws KQFileException. Payloads read before
    // the fault stay; whoever receives the message drops it whole.
    void Read(std::istream& in) override;
    bool ReadMessage(std::istream& in);

    // Pieces of the stream form for the networking layer's own encodings: the header (id,
    // timestamp, causing player) without the payload records, and its parts.
    void WriteHeader(std::ostream& out) const;
    bool ReadHeader(std::istream& in);
    void WriteMessageID(std::ostream& out) const;
    void WriteTimestamp(std::ostream& out) const;
    // The same three bytes into bytes.
    static constexpr std::uint32_t kTimestampSize = 3;
    void TimestampBytes(std::uint8_t* bytes) const;
    bool ReadTimestamp(std::istream& in);
    // The count byte and the payload records; reading appends to the payloads.
    void WritePayloads(std::ostream& out) const;
    bool ReadPayloads(std::istream& in);
    // One payload's binary form, without its class id; every payload's, in order.
    void WritePayload(std::uint32_t index, std::ostream& out) const;
    void WritePayloadBodies(std::ostream& out) const;

    // Text lines: id, timestamp, player, payload count, then each payload's print.
    void Dump(std::ostream& out) const;

    // Whether the payload capacity report has been written in this run (tests).
    static bool HasReportedPayloadCapacity();

protected:
    // Releases the payloads, last first, and returns the message to its pool.
    void Destroy() override {
        // Most messages carry one payload in storage far below the report. Each count is
        // read on its own, as it was written: the payload count was stored a moment ago.
        if (mPayloads.Size() == 1 && mPayloads.Capacity() <= kPayloadCapacityReport) [[likely]] {
            KQObject* load = mPayloads.Get(0);
            mPayloads.Clear();
            load->Release();
            sPool.Free(this);
            return;
        }
        ReleasePayloads();
        if (mPayloads.Capacity() > kPayloadCapacityReport) [[unlikely]]
            ReportPayloadCapacity();
        sPool.Free(this);
    }

private:
    friend class KQGameMessageQueue;

    // A payload array that grew past this many entries is reported once per run.
    static constexpr std::uint32_t kPayloadCapacityReport = 32;
    [[gnu::cold]] static void ReportPayloadCapacity();

    // Every new message passes here: the pool's fast path and the stated initial values,
    // written in one place without further calls (a reused message's payload list is
    // already empty, as Destroy emptied it, and keeps its storage, and its queue link is
    // null: a message leaves its queue before the queue's reference goes).
    // What it reads comes first and the fields follow in their order, so that neighbouring
    // fields are written together.
    [[gnu::always_inline]] static KQGameMessage* Make(std::uint16_t id) {
        KQGameMessage* msg = sPool.TakeFree();
        if (!msg) [[unlikely]] {
            msg = AllocateWhenDry();
            if (!msg) return nullptr;  // the pool has asserted: no memory for a new block
        }
        const float timestamp = KQClockMgr::GameTime();
        const IKQSystemDirectory* rules = IKQSystemDirectory::Get();
        const KQSystemIDValue sender = rules->GetLocalSystemID();
        msg->mPooledValueClassID = 0;  // as it always is for a message
        msg->InitRefCount();
        msg->mMessageID = id;
        msg->mIncoming = false;
        msg->mSenderPlayerNdx = kInvalidPlayerNdx;
        msg->mTimestamp = timestamp;
        msg->SetDestinationLocalSystem(*rules);
        msg->mSender = sender;
        return msg;
    }
    // The pool is empty until GetPool first runs (before the main function, or when a static
    // object makes a message during its own construction): Make then comes here.
    [[gnu::noinline]] static KQGameMessage* AllocateWhenDry() { return GetPool().Allocate(); }
    // Made at compile time, so that it exists before any constructor runs.
    static KQMemoryPool<KQGameMessage> sPool;
    // Every new message is sent to its own system: that system's set is kept while the
    // rules report no change of their sets, instead of being built for each message. The
    // revision moves with this console's id as well, so the set kept under the current
    // one is this console's. The revision kept is never 0 (a directory that keeps none),
    // so 0 never matches it.
    struct SystemSetCache {
        std::uint64_t mRevision = ~std::uint64_t{0};
        KQPlayerIDSet mSet;
    };
    static SystemSetCache sSystemSetCache;
    void SetDestinationSystem(const IKQSystemDirectory& rules, KQSystemIDValue id) {
        const std::uint64_t revision = rules.GetSetsRevision();
        if (revision == sSystemSetCache.mRevision && id == rules.GetLocalSystemID()) [[likely]] {
            mDestination = sSystemSetCache.mSet;
            return;
        }
        BuildDestinationSystem(rules, id, revision);
    }
    [[gnu::always_inline]] void SetDestinationLocalSystem(const IKQSystemDirectory& rules) {
        const std::uint64_t revision = rules.GetSetsRevision();
        if (revision == sSystemSetCache.mRevision) [[likely]] {
            mDestination = sSystemSetCache.mSet;
            return;
        }
        BuildDestinationSystem(rules, rules.GetLocalSystemID(), revision);
    }
    // The system's set made anew, and kept under the revision read before it was made
    // when it is this console's (and the rules keep one).
    void BuildDestinationSystem(const IKQSystemDirectory& rules, KQSystemIDValue id, std::uint64_t revision);
    // The stream form counts payloads in one byte.
    bool CanAddPayload() const { return KQVERIFY(GetPayloadCount() < kMaxMessagePayloads); }
    // A fresh typed value of class Wrapper from its pool, holding the value, appended.
    // The storage never holds more entries than the stream form counts, so room in it
    // is room below the limit: only a full storage asks for the count.
    // The count is read once, before the value is made.
    template <typename Wrapper, typename Value>
    void AddValue(Value value) {
        const std::uint32_t size = mPayloads.Size();
        if (size == mPayloads.Capacity() && !MakePayloadRoom()) [[unlikely]]
            return;
        KQObject** const items = mPayloads.Items();
        if (KQObject* made = Wrapper::Create(value)) mPayloads.SetWithinRoom(items, size, made);
    }
    // Storage for one more payload when the count is below the limit (an assertion
    // reports it otherwise); false when there is none.
    bool MakePayloadRoom();
    void ReleasePayloads() {
        // Last first; the storage stays for the next use. The list is emptied before the
        // releases: a payload never reaches the message that held it.
        std::uint32_t count = mPayloads.Size();
        KQObject* const* loads = mPayloads.Ptr();
        // Most messages carry one payload: released first of all, without the loop.
        if (count == 1) [[likely]] {
            mPayloads.Clear();
            loads[0]->Release();
            return;
        }
        if (count == 0) return;
        mPayloads.Clear();
        do {
            loads[--count]->Release();
        } while (count != 0);
    }
    void AppendOwned(KQObject* value) {
        if (!value) return;
        if (!mPayloads.Add(value)) value->Release();  // no memory: not added
    }
    // The payload at index when it has the class; otherwise asserts with the text and
    // answers null.
    const KQObject* TypedPayload(std::uint32_t index, std::uint16_t classID, const char* assertion) const;
    // The payload at index when it is a pooled typed value of the class; null otherwise.
    const KQObject* PooledPayload(std::uint32_t index, std::uint16_t classID) const {
        if (index >= mPayloads.Size()) return nullptr;
        const KQObject* load = mPayloads.Ptr()[index];
        return load->GetPooledValueClassID() == classID ? load : nullptr;
    }
    // The typed getters' other cases: a payload of another class or made otherwise, or
    // a missing one.
    bool CheckedGetPayloadBool(std::uint32_t index) const;
    char CheckedGetPayloadChar(std::uint32_t index) const;
    unsigned char CheckedGetPayloadUChar(std::uint32_t index) const;
    short CheckedGetPayloadShort(std::uint32_t index) const;
    unsigned short CheckedGetPayloadUShort(std::uint32_t index) const;
    int CheckedGetPayloadInt(std::uint32_t index) const;
    unsigned int CheckedGetPayloadUInt(std::uint32_t index) const;
    std::int32_t CheckedGetPayloadLong(std::uint32_t index) const;
    std::uint32_t CheckedGetPayloadULong(std::uint32_t index) const;
    std::int64_t CheckedGetPayloadInt64(std::uint32_t index) const;
    float CheckedGetPayloadFloat(std::uint32_t index) const;
    // The timestamp from its three bytes.
    void SetStamp(const std::uint8_t* bytes);
    class RecordBytes;
    void PutPayloads(RecordBytes& bytes) const;
    // memory: the stream's buffer when it is memory (a plain value is then read in place).
    bool ReadPayloadRecord(std::istream& in, KQMemoryStreamBuf* memory);
    bool ReadPlainValue(std::uint16_t classID, KQMemoryStreamBuf& memory);
    bool ReadHeader(std::istream& in, KQMemoryStreamBuf* memory);
    bool ReadPayloads(std::istream& in, KQMemoryStreamBuf* memory);

    // The id, the incoming flag and the player follow the reference count, so that a new
    // message's stated values of them are written together; the sender fills the room
    // after the destination, so that the message keeps its size.
    std::uint16_t mMessageID = 0;
    bool mIncoming = false;
    std::uint8_t mSenderPlayerNdx = kInvalidPlayerNdx;
    float mTimestamp = 0.0f;
    KQPlayerIDSet mDestination;
    KQSystemIDValue mSender = 0;
    // The payloads in order. The storage grows in whole steps of four and stays with the
    // pooled message for its next use; within it an append is a store and a count. An
    // entry is never null (a null payload is not added).
    class PayloadList {
    public:
        static constexpr std::uint32_t kStep = 4;
        PayloadList() = default;
        ~PayloadList() { delete[] mItems; }
        PayloadList(const PayloadList&) = delete;
        PayloadList& operator=(const PayloadList&) = delete;

        std::uint32_t Size() const { return mSize; }
        std::uint32_t Capacity() const { return mCapacity; }
        KQObject* const* Ptr() const { return mItems; }
        // The entry at index, which must be below Size.
        KQObject* Get(std::uint32_t index) const { return mItems[index]; }
        // False, with nothing added, when the storage could not grow.
        bool Add(KQObject* value) {
            if (!HasRoom() && !Grow()) return false;
            AddWithinRoom(value);
            return true;
        }
        bool HasRoom() const { return mSize != mCapacity; }
        // Add when HasRoom.
        void AddWithinRoom(KQObject* value) { mItems[mSize++] = value; }
        // The same for a caller that has read the storage and the count (Items, Size).
        KQObject** Items() { return mItems; }
        void SetWithinRoom(KQObject** items, std::uint32_t size, KQObject* value) {
            items[size] = value;
            mSize = size + 1;
        }
        // Room for kStep more entries, never for more than kMaxMessagePayloads in all;
        // false when the storage is at that size or could not grow.
        bool Grow();
        // No entries; the storage stays.
        void Clear() { mSize = 0; }

    private:
        KQObject** mItems = nullptr;
        std::uint32_t mSize = 0;
        std::uint32_t mCapacity = 0;
    };
    PayloadList mPayloads;
    // The intrusive link of the queue that holds the message, and that queue; both null
    // while the message is in no queue, so also whenever it is in its pool.
    KQGameMessage* mQueueNext = nullptr;
    KQGameMessageQueue* mQueue = nullptr;
};

inline constinit KQMemoryPool<KQGameMessage> KQGameMessage::sPool{KQMemoryPool<KQGameMessage>::Unset{}};
