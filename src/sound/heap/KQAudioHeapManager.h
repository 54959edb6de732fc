// KQAudioHeapManager: the sound heap as the sound manager, the renderer and the streaming
// voices reach it: start-up and the frame's work, anonymous blocks, the sounds' entries and
// banks, loads and references, and the cache drive's copies of the banks.
#pragma once

#include <cstdint>

struct WAVEBANKENTRY;
struct WaveReadRequest;

class KQAudioHeapManager {
public:
    virtual bool Initialize() = 0;
    virtual bool Update() = 0;
    // An anonymous block of at least `size` bytes: its handle (0: none) and address.
    virtual std::int32_t AllocateBlock(std::uint32_t size, void** address) = 0;
    virtual void FreeBlock(std::int32_t handle) = 0;
    virtual void GetHeap(void** base, std::uint32_t* size) = 0;
    // The sound's entry with its play offset made usable (a heap offset, or a file offset
    // for the streamed banks).
    virtual bool GetWaveEntry(std::int32_t soundId, WAVEBANKENTRY& playData) = 0;
    virtual std::int32_t GetBankIndex(std::int32_t soundId) = 0;
    virtual const char* GetBankFileName(std::int32_t soundId) = 0;
    virtual bool IsSoundAvailable(std::int32_t soundId) = 0;
    virtual bool AddSoundReference(std::int32_t soundId) = 0;
    virtual bool LoadSound(WaveReadRequest* request) = 0;
    virtual void ReleaseSound(std::int32_t soundId) = 0;
    virtual bool StartBankCaching() = 0;
    virtual void FinishBankCaching() = 0;
    virtual bool UnloadSpeechBanks() = 0;
    virtual void EnableSpeechBank(std::int32_t bank) = 0;
    // False when the heap holds more entries than it should (checked as all sounds stop).
    virtual bool CheckHeap() { return true; }
    virtual ~KQAudioHeapManager() = default;
};
