// DruvoRecords: the event records the game sends to the desktop debugging tool (a 12-byte
// header of game time, type and id, then a body whose size the type fixes) and their
// escaped text form, in which no record byte is a zero, backspace, tab or line end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Record types 0-17; the size table gives each its byte count.
inline constexpr std::uint32_t kDruvoNumTypes = 18;
inline constexpr std::uint32_t kDruvoHeaderBytes = 12;
inline constexpr std::uint32_t kDruvoMaxRecordBytes = 144;

inline constexpr std::uint32_t kDruvoType_Status = 2;
// A unit's place: x, y and facing as floats at 12, 16 and 20.
inline constexpr std::uint32_t kDruvoType_Place = 3;
inline constexpr std::uint32_t kDruvoType_Map = 4;
inline constexpr std::uint32_t kDruvoType_Text = 5;
inline constexpr std::uint32_t kDruvoType_BehaviorName = 16;
inline constexpr std::uint32_t kDruvoType_AI = 17;

// Kinds of a type-4 record.
enum DruvoMapKind : std::uint32_t {
    kDruvoMap_None = 0,
    kDruvoMap_DataFollows = 1,
    kDruvoMap_MissionReset = 2,
    kDruvoMap_BlockedEdges = 3,
    kDruvoMap_Cylinders = 4,
    kDruvoMap_PassableEdges = 5,
    kDruvoMap_LinkStarted = 6,
};
// Points of one type-4 record (four 16-bit values each, in tenths).
inline constexpr std::uint32_t kDruvoMapPoints = 15;
// Characters of a type-5 text (a terminating zero follows).
inline constexpr std::uint32_t kDruvoTextLength = 127;
inline constexpr std::uint32_t kDruvoNameLength = 64;

// The bytes a record of this type sends, header included; 12 (and an assertion) for a
// type outside 0-17.
std::uint32_t DruvoRecordBytes(std::uint32_t type);

// "XKVV!", two characters per record byte, a terminating zero.
inline constexpr const char* kDruvoProcessorName = "XKVV";
inline constexpr std::size_t kDruvoNotificationSize = 5 + 2 * kDruvoMaxRecordBytes + 1;
// Writes the notification text of count record bytes into out (kDruvoNotificationSize
// bytes); answers its length without the terminator.
std::size_t DruvoEscape(const std::uint8_t* bytes, std::size_t count, char (&out)[kDruvoNotificationSize]);

// One record: header at 0 (float time, u32 type, s32 id), body after, little-endian.
class DruvoRecord {
public:
    explicit DruvoRecord(std::uint32_t type = 0, std::int32_t id = -1) { Reset(type, id); }
    void Reset(std::uint32_t type, std::int32_t id = -1) {
        std::memset(mBytes, 0, sizeof mBytes);
        PutU32(4, type);
        PutS32(8, id);
    }

    std::uint32_t GetType() const { return GetU32(4); }
    std::int32_t GetID() const { return static_cast<std::int32_t>(GetU32(8)); }
    void SetID(std::int32_t id) { PutS32(8, id); }
    void SetTime(float seconds) { PutFloat(0, seconds); }
    std::uint32_t GetSize() const { return DruvoRecordBytes(GetType()); }
    const std::uint8_t* GetBytes() const { return mBytes; }

    // Body writes; an offset past the record's 144 bytes is ignored.
    void PutU32(std::uint32_t offset, std::uint32_t value) { Put(offset, &value, 4); }
    void PutS32(std::uint32_t offset, std::int32_t value) { Put(offset, &value, 4); }
    void PutS16(std::uint32_t offset, std::int16_t value) { Put(offset, &value, 2); }
    void PutFloat(std::uint32_t offset, float value) { Put(offset, &value, 4); }
    void PutU8(std::uint32_t offset, std::uint8_t value) { Put(offset, &value, 1); }
    void Put(std::uint32_t offset, const void* data, std::uint32_t count) {
        if (offset <= kDruvoMaxRecordBytes && count <= kDruvoMaxRecordBytes - offset)
            std::memcpy(mBytes + offset, data, count);
    }
    std::uint32_t GetU32(std::uint32_t offset) const {
        std::uint32_t value = 0;
        if (offset + 4 <= kDruvoMaxRecordBytes) std::memcpy(&value, mBytes + offset, 4);
        return value;
    }

private:
    std::uint8_t mBytes[kDruvoMaxRecordBytes];
};

// A type-4 record that gathers up to 15 points of one kind.
class DruvoMapBatch {
public:
    void Start(DruvoMapKind kind);
    // Adds a point (four values, stored x 10 truncated); true when the batch is full.
    bool Add(float a, float b, float c, float d);
    std::uint32_t GetCount() const { return mCount; }
    const DruvoRecord& GetRecord() const { return mRecord; }
    // After sending: no points, same kind.
    void Clear();

private:
    DruvoRecord mRecord{kDruvoType_Map};
    std::uint32_t mCount = 0;
};

// Builds the type-4 record of one kind without points.
DruvoRecord DruvoMapRecord(DruvoMapKind kind);
// The status record (type 2) with its start values.
DruvoRecord DruvoStatusRecord(std::int32_t id);

// A shot the host resolved, on the status record (type 2) of the shooter's id: 12 the
// event kind (u32: 1 a mounted gun's gunner, 6 any other shooter), 16 the target's display
// name (16 UTF-16 units, at most 15 and a zero), 48 the target's id (-1 none), 60 and 64 the
// shot's source x and y, 68 its heading, 72 its vertical component (0), 76 the hit kind (u8).
inline constexpr std::uint32_t kDruvoGunshot_Gunner = 1;
inline constexpr std::uint32_t kDruvoGunshot_Shooter = 6;
enum DruvoHitKind : std::uint8_t { kDruvoHit_World = 0, kDruvoHit_Object = 1, kDruvoHit_Missed = 2 };
inline constexpr std::uint32_t kDruvoGunshotNameUnits = 16;
DruvoRecord DruvoGunshotRecord(std::int32_t shooterID, std::uint32_t kind, float x, float y, float heading,
                               DruvoHitKind hit, std::int32_t targetID, const char16_t* targetName);
// A computer-controlled shooter's AI fields of that record: 52 its firing mode's code, 56 the
// id of the soldier it fired at (-1 none).
inline void SetDruvoGunshotAIFields(DruvoRecord& record, std::int32_t modeCode, std::int32_t threatID) {
    record.PutS32(52, modeCode);
    record.PutS32(56, threatID);
}

// The "break" command's encoded AI ids (above 0xFFFE): company in bits 26-31, platoon in
// 21-25, fire team in 16-20; the low 21 bits all ones name the platoon's own AI. Not the
// unit id the AI keys its units by.
struct DruvoBreakUnit {
    std::uint32_t mCompany = 0;
    std::uint32_t mPlatoon = 0;
    std::uint32_t mTeam = 0;
    bool mPlatoonAI = false;
};
inline constexpr std::uint32_t kDruvoLargestObjectID = 0xFFFE;
DruvoBreakUnit DecodeDruvoBreakID(std::uint32_t id);
std::uint32_t EncodeDruvoBreakID(const DruvoBreakUnit& unit);

// A parsed "break" command: "break" alone, or "break|id" and up to kDruvoMaxSteps more
// "|n" steps down the behaviour stack.
inline constexpr std::uint32_t kDruvoMaxSteps = 16;
struct DruvoBreak {
    bool mHasID = false;
    std::uint32_t mID = 0;
    std::uint32_t mNumSteps = 0;
    std::uint32_t mSteps[kDruvoMaxSteps] = {};
};
// False for a command that is not "break", or whose id or steps are not decimal numbers
// that fit 32 bits, or that has too many steps.
bool ParseDruvoBreak(const char* command, DruvoBreak& out);
