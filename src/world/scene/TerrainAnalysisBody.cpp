/*
 * Streams the body in one fixed order that Write and Read must share: two floats, two bytes, a
 * 32-bit entry count, then the key and record of each entry.
 */
#include "world/scene/TerrainAnalysisBody.h"

#include "frame/messages/VokStreamReader.h"

namespace {
// Two bytes of key and sixteen of record, as streamed; Count gets it to judge the entry count
// before the resize.
constexpr std::uint32_t kEntryBytes = 18;
}  // namespace

void TerrainAnalysisBody::Write(std::ostream& out) const {
    VokPut(out, mValueA);
    VokPut(out, mValueB);
    VokPut(out, mByteA);
    VokPut(out, mByteB);
    VokPut(out, static_cast<std::uint32_t>(mEntries.size()));
    for (const Entry& entry : mEntries) {
        VokPut(out, entry.mKey);
        out.write(reinterpret_cast<const char*>(entry.mRecord.data()), static_cast<std::streamsize>(entry.mRecord.size()));
    }
}

bool TerrainAnalysisBody::Read(std::istream& stream) {
    Clear();
    VokStreamReader in(stream, "TerrainAnalysis::Read");
    mValueA = in.Get<float>();
    mValueB = in.Get<float>();
    mByteA = in.Get<std::uint8_t>();
    mByteB = in.Get<std::uint8_t>();
    const std::uint32_t count = in.Count<std::uint32_t>(kEntryBytes, 0xFFFFFFFFu, "entry count");
    mEntries.resize(count);
    for (Entry& entry : mEntries) {
        entry.mKey = in.Get<std::uint16_t>();
        in.Bytes(entry.mRecord.data(), entry.mRecord.size());
    }
    if (in.Ok()) return true;
    // A failed read may have filled some entries, so all are dropped.
    Clear();
    return false;
}
