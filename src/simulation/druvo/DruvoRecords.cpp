/*
 * Builds event records by writing fields at fixed byte offsets, turns record bytes into
 * notification text and reads break commands back into numbers. A record's type field picks its
 * entry in the size table, and that entry decides how many bytes are sent, so a body write past it
 * never leaves the game. Map points collect in a DruvoMapBatch: Start sets the kind, Add answers
 * true once the record is full, and the owner then sends it and calls Clear before adding more.
 */
#include "simulation/druvo/DruvoRecords.h"

#include "core/debug/KQAssertText.h"

namespace {

// Indexed by record type. An entry must cover the last field written: type 4 needs 24 + 15 * 8 =
// 144, type 2 needs 77 because the hit kind sits at 76. None may exceed kDruvoMaxRecordBytes, the
// record's buffer size.
constexpr std::uint32_t kRecordBytes[kDruvoNumTypes] = {140, 32, 77, 24, 144, 140, 32, 28, 20,
                                                        20,  139, 28, 65, 33, 64,  28, 80, 45};

// Offsets of the type-4 body.
constexpr std::uint32_t kMapKindAt = 12;
constexpr std::uint32_t kMapScaleAt = 16;
constexpr std::uint32_t kMapCountAt = 20;
constexpr std::uint32_t kMapPointsAt = 24;
constexpr float kMapScale = 1.08f;

// A decimal number of at most 32 bits at text; advances text past it.
bool ReadNumber(const char*& text, std::uint32_t& value) {
    if (*text < '0' || *text > '9') return false;
    std::uint64_t v = 0;
    while (*text >= '0' && *text <= '9') {
        v = v * 10 + static_cast<std::uint32_t>(*text - '0');
        // Tested after each digit, so the 64-bit sum cannot wrap: 4294967295 passes and 4294967296
        // fails. On failure value keeps its old content.
        if (v > 0xFFFFFFFFull) return false;
        ++text;
    }
    value = static_cast<std::uint32_t>(v);
    return true;
}

}  // namespace

std::uint32_t DruvoRecordBytes(std::uint32_t type) {
    if (type < kDruvoNumTypes) return kRecordBytes[type];
    KQASSERT_TEXT(false, "false");
    return kDruvoHeaderBytes;
}

std::size_t DruvoEscape(const std::uint8_t* bytes, std::size_t count, char (&out)[kDruvoNotificationSize]) {
    if (count > kDruvoMaxRecordBytes) count = kDruvoMaxRecordBytes;
    std::size_t n = 0;
    for (const char* p = kDruvoProcessorName; *p; ++p) out[n++] = *p;
    out[n++] = '!';
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t b = bytes[i];
        // Each byte becomes a pair, so the text holds no zero before its end: 0x0A gives 01 04,
        // while 0x41 gives 02 41.
        char lead = 0x01, code = 0;
        switch (b) {
            case 0x00: code = 0x01; break;
            case 0x08: code = 0x02; break;
            case 0x09: code = 0x03; break;
            case 0x0A: code = 0x04; break;
            case 0x0D: code = 0x05; break;
            default: lead = 0x02; code = static_cast<char>(b); break;
        }
        out[n++] = lead;
        out[n++] = code;
    }
    out[n] = '\0';
    return n;
}

void DruvoMapBatch::Start(DruvoMapKind kind) {
    mRecord = DruvoMapRecord(kind);
    mCount = 0;
}

bool DruvoMapBatch::Add(float a, float b, float c, float d) {
    // A point offered to a full batch is dropped, so the caller must send and Clear on the first
    // true.
    if (mCount >= kDruvoMapPoints) return true;
    const float values[4] = {a, b, c, d};
    for (std::uint32_t k = 0; k < 4; ++k) {
        float tenths = values[k] * 10.0f;
        // Truncated toward zero, held to the 16-bit range (a map is far smaller).
        if (!(tenths > -32768.0f)) tenths = -32768.0f;
        if (tenths > 32767.0f) tenths = 32767.0f;
        mRecord.PutS16(kMapPointsAt + mCount * 8 + k * 2, static_cast<std::int16_t>(tenths));
    }
    ++mCount;
    mRecord.PutU32(kMapCountAt, mCount);
    return mCount >= kDruvoMapPoints;
}

void DruvoMapBatch::Clear() { Start(static_cast<DruvoMapKind>(mRecord.GetU32(kMapKindAt))); }

DruvoRecord DruvoMapRecord(DruvoMapKind kind) {
    DruvoRecord record(kDruvoType_Map);
    record.PutU32(kMapKindAt, kind);
    record.PutFloat(kMapScaleAt, kMapScale);
    record.PutU32(kMapCountAt, 0);
    return record;
}

DruvoRecord DruvoStatusRecord(std::int32_t id) {
    DruvoRecord record(kDruvoType_Status, id);
    for (std::uint32_t at : {48u, 52u, 56u}) record.PutS32(at, -1);
    return record;
}

DruvoRecord DruvoGunshotRecord(std::int32_t shooterID, std::uint32_t kind, float x, float y, float heading,
                               DruvoHitKind hit, std::int32_t targetID, const char16_t* targetName) {
    DruvoRecord record = DruvoStatusRecord(shooterID);
    record.PutU32(12, kind);
    // Stops after 15 units; the closing zero is already there because Reset clears the record. The
    // field ends at byte 48, where the target's id begins.
    for (std::uint32_t i = 0; targetName && i + 1 < kDruvoGunshotNameUnits && targetName[i] != 0; ++i)
        record.Put(16 + 2 * i, &targetName[i], 2);
    record.PutS32(48, targetID);
    record.PutFloat(60, x);
    record.PutFloat(64, y);
    record.PutFloat(68, heading);
    record.PutFloat(72, 0.0f);
    record.PutU8(76, hit);
    return record;
}

// Example: 0x04A30000 gives company 1, platoon 5, team 3. For a platoon's own AI mTeam reads 31
// and has no meaning.
DruvoBreakUnit DecodeDruvoBreakID(std::uint32_t id) {
    DruvoBreakUnit unit;
    unit.mCompany = id >> 26;
    unit.mPlatoon = (id >> 21) & 0x1F;
    unit.mTeam = (id >> 16) & 0x1F;
    unit.mPlatoonAI = (id & 0x1FFFFF) == 0x1FFFFF;
    return unit;
}

std::uint32_t EncodeDruvoBreakID(const DruvoBreakUnit& unit) {
    const std::uint32_t high = (unit.mCompany & 0x3F) << 26 | (unit.mPlatoon & 0x1F) << 21;
    return unit.mPlatoonAI ? high | 0x1FFFFF : high | (unit.mTeam & 0x1F) << 16;
}

// "break|70|2|1" gives id 70 and steps 2, 1; "break|" and "breakx" are refused. After a false
// answer out may be partly filled.
bool ParseDruvoBreak(const char* command, DruvoBreak& out) {
    if (!command || std::strncmp(command, "break", 5) != 0) return false;
    out = DruvoBreak();
    const char* p = command + 5;
    if (*p == '\0') return true;
    if (*p != '|') return false;
    ++p;
    if (!ReadNumber(p, out.mID)) return false;
    out.mHasID = true;
    while (*p == '|') {
        ++p;
        if (out.mNumSteps >= kDruvoMaxSteps || !ReadNumber(p, out.mSteps[out.mNumSteps])) return false;
        ++out.mNumSteps;
    }
    return *p == '\0';
}
