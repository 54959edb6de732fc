/*
 * Builds a whole wave bank in memory: a first pass gives each distinct wave name an offset in the
 * data, then a buffer of the final size is filled with header, bank record, entry table and waves.
 * An entry whose wave was already placed gets the earlier offset, so the data grows only with new
 * names. Offsets in the table count from the start of the wave data, not of the file.
 */
#include "WaveBankWriter.h"

#include <cstring>
#include <map>

namespace {

// Overwrites four bytes that must already exist, low byte first: 0x01020304 is stored as 04 03 02
// 01.
void Put(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
    out[at + 2] = static_cast<std::uint8_t>(value >> 16);
    out[at + 3] = static_cast<std::uint8_t>(value >> 24);
}

constexpr std::uint32_t kHeaderBytes = 40;
constexpr std::uint32_t kBankRecordBytes = 36;
constexpr std::uint32_t kEntryBytes = 24;
// Wave data starts on a 2048-byte boundary (a disc sector) and each wave on 512 bytes,
// the heap's unit, so that a load of the rounded-up size never reads the next wave.
constexpr std::uint32_t kDataAlign = 2048;
constexpr std::uint32_t kWaveAlign = 512;

// Rounds up to a multiple of `to`: with 512, 1000 becomes 1024, while 0 and 512 stay as they are.
std::uint32_t Align(std::uint32_t value, std::uint32_t to) { return (value + to - 1) / to * to; }

}  // namespace

// 16-bit mono PCM at 22050 Hz gives 4 for the channel, 0xAC440 for the rate and the top bit:
// 0x800AC444. For ADPCM `bits` is ignored.
std::uint32_t WaveBankFormatWord(const WaveBankEntrySource& entry) {
    std::uint32_t word = entry.adpcm ? 1u : 0u;
    word |= (entry.channels & 7u) << 2;
    word |= (entry.rate & 0x3FFFFFFu) << 5;
    if (!entry.adpcm && entry.bits == 16) word |= 0x80000000u;
    return word;
}

std::vector<std::uint8_t> WriteWaveBank(const std::string& name, const std::vector<WaveBankEntrySource>& entries) {
    const auto count = static_cast<std::uint32_t>(entries.size());
    const std::uint32_t bankOffset = kHeaderBytes;
    const std::uint32_t tableOffset = bankOffset + kBankRecordBytes;
    const std::uint32_t tableBytes = count * kEntryBytes;
    // Up to 82 entries end at byte 2044 and leave the data at 2048; an 83rd moves it to 4096.
    const std::uint32_t dataOffset = Align(tableOffset + tableBytes, kDataAlign);

    // Lay the waves out once each, in the order they first appear.
    std::map<std::string, std::uint32_t> placed;
    std::vector<std::uint32_t> offsets(count, 0);
    std::uint32_t dataBytes = 0;
    // Waves of 1000 and 300 bytes land at 0 and 1024, and the data comes to 1536 bytes, the last
    // wave's padding included.
    for (std::uint32_t i = 0; i < count; ++i) {
        auto found = placed.find(entries[i].wave);
        if (found != placed.end()) {
            offsets[i] = found->second;
            continue;
        }
        offsets[i] = dataBytes;
        placed.emplace(entries[i].wave, dataBytes);
        dataBytes = Align(dataBytes + static_cast<std::uint32_t>(entries[i].data.size()), kWaveAlign);
    }

    // Zero filling supplies the padding between waves and the end of the name, whose 16th byte is
    // never written.
    std::vector<std::uint8_t> out(dataOffset + dataBytes, 0);
    std::memcpy(out.data(), "WBND", 4);
    Put(out, 4, 3);  // version
    Put(out, 8, bankOffset);
    Put(out, 12, kBankRecordBytes);
    Put(out, 16, tableOffset);
    Put(out, 20, tableBytes);
    Put(out, 24, 0);
    Put(out, 28, 0);
    Put(out, 32, dataOffset);
    Put(out, 36, dataBytes);
    Put(out, bankOffset, 0);  // flags
    Put(out, bankOffset + 4, count);
    std::memcpy(out.data() + bankOffset + 8, name.data(), name.size() < 15 ? name.size() : 15);
    for (std::uint32_t i = 0; i < count; ++i) {
        const WaveBankEntrySource& entry = entries[i];
        const std::size_t at = tableOffset + static_cast<std::size_t>(i) * kEntryBytes;
        const auto length = static_cast<std::uint32_t>(entry.data.size());
        // The duration sits above four flag bits, here zero: 22050 frames are stored as 352800.
        Put(out, at, entry.frames << 4);  // flags and duration
        Put(out, at + 4, WaveBankFormatWord(entry));
        Put(out, at + 8, offsets[i]);
        Put(out, at + 12, length);
        Put(out, at + 16, 0);
        Put(out, at + 20, length);
        if (placed.at(entry.wave) == offsets[i]) {
            std::memcpy(out.data() + dataOffset + offsets[i], entry.data.data(), entry.data.size());
        }
    }
    return out;
}
