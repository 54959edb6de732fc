// The VokMsg_ family: the sixteen compact adapters of the frequent simulation messages. Each
// knows the payload list of its game message and sends it in a fixed order without class ids,
// with positions, directions and angles quantised; the receiver rebuilds the same payloads.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "netgame/messages/KQAdapterMessage.h"

class VokBodyBytes;
class VokStreamReader;

inline constexpr std::uint16_t kVokMsgType_UpdateSimHuman = 3014;
inline constexpr std::uint16_t kVokMsgType_UpdateSimVehicle = 3015;
inline constexpr std::uint16_t kVokMsgType_ControllerFiredWeapon = 3016;
inline constexpr std::uint16_t kVokMsgType_ControllerStartedShooting = 3017;
inline constexpr std::uint16_t kVokMsgType_ControllerStoppedShooting = 3018;
inline constexpr std::uint16_t kVokMsgType_ControllerThrewItem = 3019;
inline constexpr std::uint16_t kVokMsgType_GunshotHitController = 3020;
inline constexpr std::uint16_t kVokMsgType_GunshotHitWorld = 3021;
inline constexpr std::uint16_t kVokMsgType_GunshotMissed = 3022;
inline constexpr std::uint16_t kVokMsgType_HumanDamaged = 3023;
inline constexpr std::uint16_t kVokMsgType_WorldDamaged = 3024;
inline constexpr std::uint16_t kVokMsgType_DownloadData = 3025;
inline constexpr std::uint16_t kVokMsgType_RespawnHuman = 3026;
inline constexpr std::uint16_t kVokMsgType_CreateGameObject = 3027;
inline constexpr std::uint16_t kVokMsgType_DeleteGameObject = 3028;
inline constexpr std::uint16_t kVokMsgType_RigidBodyDamaged = 3029;

// The class id of a soldier: a hit on one carries no impact point.
inline constexpr std::uint16_t kClassID_SimHumanObject = 26;

// How one payload travels, and what the reader makes of it.
enum class VokField : std::uint8_t {
    kPacked,       // a 32-bit integer as a packed integer; read as KQUInt
    kNotSent,      // the sender's unreliable flag; read as KQBool false
    kLocation,     // KQFloat3 in 1/64 units
    kVelocity,     // KQFloat3 in 1/512 units
    kAngleFull,    // KQFloat as a byte over [0, 2pi]
    kAngleSigned,  // over [-pi/2, pi/2]
    kAngleHalf,    // over [0, pi]
    kChar,         // raw 1 byte (any 8-bit value); read as KQChar
    kUChar,        // read as KQUChar
    kShort,        // raw 2 bytes; read as KQShort
    kUShort,       // read as KQUShort
    kUInt,         // raw 4 bytes (an integer); read as KQUInt
    kFloat,        // raw KQFloat
    kUnitVector,   // KQFloat3 compressed into two floats
    kSixths,       // KQFloat as a u16 count of sixths, truncated
};

struct VokFieldList {
    const VokField* mFields;
    std::uint8_t mCount;
    bool mTimestamp;  // the game message's timestamp leads the body
};

// What the sixteen share: the body from the field list, checked on both sides.
class VokCompactMessage : public KQAdapterMessage {
public:
    // The message holds at least the payloads of the list, each of a class the field takes.
    bool CanCarry(const KQGameMessage* msg) const override;
    // The stamp, the fields and the gathered tail in one write, then the stream tail.
    void WriteBin(std::ostream& out) const override;
    bool ReadBin(std::istream& in) override;
    void Describe(KQString* description) const override;

    // The fields' gatherer and reader for a message (also the inner bodies' own).
    static bool FieldsFit(const KQGameMessage* msg, const VokFieldList& list, std::uint32_t first = 0);
    static void GatherFields(VokBodyBytes& body, const KQGameMessage* msg, const VokFieldList& list,
                             std::uint32_t first = 0);
    static bool ReadFields(VokStreamReader& in, KQGameMessage* msg, const VokFieldList& list);
    // The 3-byte timestamp of the family.
    static bool ReadStamp(VokStreamReader& in, KQGameMessage* msg);

protected:
    using KQAdapterMessage::KQAdapterMessage;

    virtual const char* GetName() const = 0;
    virtual std::uint16_t GetGameMessageID() const = 0;
    virtual const VokFieldList& GetFields() const = 0;
    // A gathered body (stamp, fields, GatherTail) is the comm buffer's block as it stands,
    // without the shared stream; a member with a stream tail, or a line per message it sends,
    // answers false and is written through WriteBin.
    bool EncodeBody(KQCommBuffer* buffer) const override;
    virtual bool IsGathered() const { return true; }
    void GatherBody(VokBodyBytes& body) const;
    // What follows the fields (or replaces them): nothing, unless a member says otherwise;
    // in bytes after the fields, then on the stream.
    virtual bool TailFits(const KQGameMessage* msg) const { return (void)msg, true; }
    virtual void GatherTail(VokBodyBytes& body) const { (void)body; }
    virtual void WriteTail(std::ostream& out) const { (void)out; }
    virtual bool ReadTail(VokStreamReader& reader, std::istream& in) { return (void)reader, (void)in, true; }
};

// A member's class id, type, copy and registration.
template <typename Self, std::uint16_t NetworkType, std::uint16_t ClassID, std::uint16_t MessageID>
class VokMsg : public VokCompactMessage, public KQAdapterRegistration<Self, NetworkType> {
public:
    static constexpr std::uint16_t kClassID = ClassID;
    std::uint16_t GetClassID() const override { return ClassID; }
    std::uint16_t GetTypeID() const { return ClassID; }
    KQMessage* Clone() const override { return new Self(static_cast<const Self&>(*this)); }
    static KQStreamable* Create() { return static_cast<KQObject*>(new Self()); }

protected:
    VokMsg() : VokCompactMessage(NetworkType) {}
    VokMsg(std::int8_t source, KQCommBuffer* buffer) : VokCompactMessage(source, buffer) {}
    VokMsg(KQAddress* sourceAddress, KQCommBuffer* buffer) : VokCompactMessage(sourceAddress, buffer) {}
    VokMsg(const VokMsg& other) = default;
    std::uint16_t GetGameMessageID() const override { return MessageID; }
};

// The constructors every member has; the receiving ones decode once the member is whole.
#define VOK_COMPACT_CONSTRUCTORS(Name)                                                          \
    Name() = default;                                                                           \
    Name(std::int8_t source, KQCommBuffer* buffer) : VokMsg(source, buffer) {                  \
        DecodeFromCommBuffer(buffer);                                                           \
    }                                                                                           \
    Name(KQAddress* sourceAddress, KQCommBuffer* buffer) : VokMsg(sourceAddress, buffer) {     \
        DecodeFromCommBuffer(buffer);                                                           \
    }                                                                                           \
    Name(const Name& other) = default;                                                          \
                                                                                                \
protected:                                                                                      \
    const char* GetName() const override { return #Name; }                                      \
    const VokFieldList& GetFields() const override;                                             \
                                                                                                \
public:

// The two state updates: p1 of the sender says whether the update may go unreliably.
#define VOK_UPDATE_MESSAGE(Name, Type, ClassID, MessageID)                                      \
    class Name final : public VokMsg<Name, Type, ClassID, MessageID> {                          \
    public:                                                                                     \
        VOK_COMPACT_CONSTRUCTORS(Name)                                                          \
        void SetGameMessage(KQGameMessage* msg) override;                                       \
        bool IsUnreliable() const override { return mUnreliable; }                              \
                                                                                                \
    private:                                                                                    \
        bool mUnreliable = true;                                                                \
    };

#define VOK_EVENT_MESSAGE(Name, Type, ClassID, MessageID, Unreliable)                           \
    class Name final : public VokMsg<Name, Type, ClassID, MessageID> {                          \
    public:                                                                                     \
        VOK_COMPACT_CONSTRUCTORS(Name)                                                          \
        bool IsUnreliable() const override { return Unreliable; }                               \
    };

VOK_UPDATE_MESSAGE(VokMsg_UpdateSimHuman, kVokMsgType_UpdateSimHuman, 32, 429)
VOK_UPDATE_MESSAGE(VokMsg_UpdateSimVehicle, kVokMsgType_UpdateSimVehicle, 38, 434)
VOK_EVENT_MESSAGE(VokMsg_ControllerFiredWeapon, kVokMsgType_ControllerFiredWeapon, 65, 728, false)
VOK_EVENT_MESSAGE(VokMsg_ControllerStartedShooting, kVokMsgType_ControllerStartedShooting, 66, 837, false)
VOK_EVENT_MESSAGE(VokMsg_ControllerStoppedShooting, kVokMsgType_ControllerStoppedShooting, 67, 838, false)
VOK_EVENT_MESSAGE(VokMsg_ControllerThrewItem, kVokMsgType_ControllerThrewItem, 68, 839, false)
VOK_EVENT_MESSAGE(VokMsg_GunshotHitWorld, kVokMsgType_GunshotHitWorld, 70, 830, false)
VOK_EVENT_MESSAGE(VokMsg_GunshotMissed, kVokMsgType_GunshotMissed, 71, 832, false)
VOK_EVENT_MESSAGE(VokMsg_HumanDamaged, kVokMsgType_HumanDamaged, 72, 834, false)
VOK_EVENT_MESSAGE(VokMsg_WorldDamaged, kVokMsgType_WorldDamaged, 73, 833, true)
VOK_EVENT_MESSAGE(VokMsg_RigidBodyDamaged, kVokMsgType_RigidBodyDamaged, 210, 867, false)

// A hit on a game object: the impact point follows unless the target is a soldier.
class VokMsg_GunshotHitController final
    : public VokMsg<VokMsg_GunshotHitController, kVokMsgType_GunshotHitController, 69, 831> {
public:
    VOK_COMPACT_CONSTRUCTORS(VokMsg_GunshotHitController)
protected:
    bool TailFits(const KQGameMessage* msg) const override;
    void GatherTail(VokBodyBytes& body) const override;
    bool ReadTail(VokStreamReader& reader, std::istream& in) override;
};

// An object's deletion: "VokMsg_DeleteGameObject -" in the log, the id in the dump.
class VokMsg_DeleteGameObject final : public VokMsg<VokMsg_DeleteGameObject, kVokMsgType_DeleteGameObject, 191, 72> {
public:
    VOK_COMPACT_CONSTRUCTORS(VokMsg_DeleteGameObject)
    void Describe(KQString* description) const override;
    void WriteBin(std::ostream& out) const override;
    bool ReadBin(std::istream& in) override;
protected:
    bool IsGathered() const override { return false; }
};

// An object's creation: type, id, owner, then the inner initialisation message (p3): a
// soldier's initial data under the outer timestamp, anything else with its own timestamp
// and payloads in the generic form.
class VokMsg_CreateGameObject final : public VokMsg<VokMsg_CreateGameObject, kVokMsgType_CreateGameObject, 190, 70> {
public:
    VOK_COMPACT_CONSTRUCTORS(VokMsg_CreateGameObject)
    void Describe(KQString* description) const override;
protected:
    bool IsGathered() const override { return false; }
    bool TailFits(const KQGameMessage* msg) const override;
    void WriteTail(std::ostream& out) const override;
    bool ReadTail(VokStreamReader& reader, std::istream& in) override;
};

// A soldier's respawn: its id, then the initial data of the inner message 428 (p1).
class VokMsg_RespawnHuman final : public VokMsg<VokMsg_RespawnHuman, kVokMsgType_RespawnHuman, 184, 450> {
public:
    VOK_COMPACT_CONSTRUCTORS(VokMsg_RespawnHuman)
    void Describe(KQString* description) const override;
    void WriteBin(std::ostream& out) const override;
    bool ReadBin(std::istream& in) override;
protected:
    bool IsGathered() const override { return false; }
    bool TailFits(const KQGameMessage* msg) const override;
    void WriteTail(std::ostream& out) const override;
    bool ReadTail(VokStreamReader& reader, std::istream& in) override;
};

// Downloaded data objects (destMsg, destClass, then the objects): rebuilt as message destMsg
// carrying only the objects.
class VokMsg_DownloadData final : public VokMsg<VokMsg_DownloadData, kVokMsgType_DownloadData, 109, 542> {
public:
    VOK_COMPACT_CONSTRUCTORS(VokMsg_DownloadData)
    bool CanCarry(const KQGameMessage* msg) const override;
    void WriteBin(std::ostream& out) const override;
    bool ReadBin(std::istream& in) override;
protected:
    bool IsGathered() const override { return false; }
};

#undef VOK_UPDATE_MESSAGE
#undef VOK_EVENT_MESSAGE
#undef VOK_COMPACT_CONSTRUCTORS

// The sixteen members' creators in the class registry, and their types with a network.
void VokRegisterCompactClasses();
void VokRegisterCompactTypes(KQNetwork* network);
