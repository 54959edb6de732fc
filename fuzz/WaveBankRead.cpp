// Reads arbitrary bytes as a wave-bank file: the header, the bank record and the entry
// table, the wave data into a heap-sized buffer, then every entry and a read of each of
// the first few. Nothing the bank says may read or write outside the file or the buffers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "FuzzSupport.h"
#include "platform/kernel/KernelDrives.h"
#include "sound/banks/XBAsyncWaveBankReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static const bool mounted = tavrin::fuzz::MountScratchDrive('z');
    if (!mounted) return 0;
    char host[512];
    if (!plat::MapPath("z:\\fuzz.xwb", plat::PathUse::Write, host, sizeof host)) return 0;
    if (std::FILE* file = std::fopen(host, "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    static std::vector<std::uint8_t> heap(1 << 16);
    {
        XBAsyncWaveBankReader whole;
        std::uint32_t room = static_cast<std::uint32_t>(heap.size());
        if (whole.Initialize("z:\\fuzz.xwb", 0, false, heap.data(), &room)) {
            for (std::uint32_t i = 0; i < whole.GetEntryCount(); ++i) {
                const WAVEBANKENTRY* entry = whole.GetEntry(i);
                if (!entry || std::uint64_t(entry->mPlayOffset) + entry->mPlayLength > whole.GetWaveDataLength()) {
                    std::abort();
                }
            }
        }
    }
    XBAsyncWaveBankReader reader;
    if (!reader.Initialize("z:\\fuzz.xwb", 100, true, nullptr, nullptr)) return 0;
    std::vector<WaveReadRequest> requests(reader.GetEntryCount() < 4 ? reader.GetEntryCount() : 4);
    std::vector<std::vector<std::uint8_t>> buffers(requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const std::int32_t length = reader.GetEntryLength(100 + static_cast<std::uint32_t>(i));
        buffers[i].resize(length > 0 && length < (1 << 16) ? static_cast<std::size_t>(length) : 16);
        requests[i].mSoundID = 100 + static_cast<std::uint32_t>(i);
        requests[i].mDestination = buffers[i].data();
        requests[i].mSize = static_cast<std::uint32_t>(buffers[i].size());
        reader.RequestRead(&requests[i]);
    }
    for (int i = 0; i < 100000 && reader.GetReadsInFlight() > 0; ++i) reader.Update();
    reader.Shutdown();
    return 0;
}
