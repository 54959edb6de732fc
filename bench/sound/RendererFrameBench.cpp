// One frame of 64 playing 3D sounds: the renderer's Update (its request table, the commit
// of the frame's deferred moves, the meters) and the frame's mix, beside the layer's own
// commit and mix of the same 64 sources moved the same way. Registered side by side
// (…/Renderer, …/Layer); the ratio stays at or below 1.3: the renderer's own work is small
// beside the mix.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "sound/device/KQAudioEmitter.h"
#include "sound/device/KQAudioPlayParams.h"
#include "sound/device/WaveBankEntry.h"
#include "sound/device/XBAudioRenderer.h"
#include "sound/device/XBAudioVoice.h"
#include "sound/heap/KQAudioHeapManager.h"

namespace {

// A heap whose every sound is resident: one second of a 22050 Hz tone.
class ToneHeap : public KQAudioHeapManager {
public:
    ToneHeap() : mHeap(44100) {
        std::vector<std::int16_t> tone(22050);
        for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = std::int16_t(12000.0 * std::sin(0.07 * double(i)));
        std::memcpy(mHeap.data(), tone.data(), mHeap.size());
    }
    bool Initialize() override { return true; }
    bool Update() override { return true; }
    std::int32_t AllocateBlock(std::uint32_t, void**) override { return 0; }
    void FreeBlock(std::int32_t) override {}
    void GetHeap(void** base, std::uint32_t* size) override {
        *base = mHeap.data();
        *size = std::uint32_t(mHeap.size());
    }
    bool GetWaveEntry(std::int32_t, WAVEBANKENTRY& playData) override {
        playData = WAVEBANKENTRY{};
        playData.mFormat = (1u << 2) | (22050u << 5) | 0x80000000u;
        playData.mPlayLength = std::uint32_t(mHeap.size());
        playData.mLoopLength = playData.mPlayLength;
        return true;
    }
    std::int32_t GetBankIndex(std::int32_t) override { return 0; }
    const char* GetBankFileName(std::int32_t) override { return "tone"; }
    bool IsSoundAvailable(std::int32_t) override { return true; }
    bool AddSoundReference(std::int32_t) override { return true; }
    bool LoadSound(WaveReadRequest*) override { return false; }
    void ReleaseSound(std::int32_t) override {}
    bool StartBankCaching() override { return true; }
    void FinishBankCaching() override {}
    bool UnloadSpeechBanks() override { return true; }
    void EnableSpeechBank(std::int32_t) override {}

private:
    std::vector<std::uint8_t> mHeap;
};

struct SixtyFour {
    ToneHeap heap;
    XBAudioRenderer renderer;
    KQAudioEmitter owners[64];
    KQAudioPlayParams params;
    std::uint32_t frame = 0;

    SixtyFour() {
        renderer.Initialize(&heap);
        params.mVoiceKind = kqv3D;
        params.mLooping = 1;
        for (int i = 0; i < 64; ++i) {
            params.mPosition = KQVector3(float(i % 8) * 3.0f, float(i / 8) * 3.0f, 0.0f);
            renderer.PlaySound(1, params, &owners[i]);
        }
        renderer.Update();
    }
    // The frame's moves: every sound a little further along.
    void Move() {
        ++frame;
        for (int i = 0; i < 64; ++i) {
            const float step = 0.05f * float(frame % 100);
            owners[i].GetVoice()->SetPosition(KQVector3(float(i % 8) * 3.0f + step, float(i / 8) * 3.0f, 0.0f), false);
        }
    }
};

void BM_SixtyFour3DSoundsFrame_Renderer(benchmark::State& state) {
    SixtyFour sounds;
    plat::AudioDevice* device = sounds.renderer.GetDirectSound();
    for (auto _ : state) {
        sounds.Move();
        sounds.renderer.Update();
        device->RenderFrame(16);
    }
}
BENCHMARK(BM_SixtyFour3DSoundsFrame_Renderer);

void BM_SixtyFour3DSoundsFrame_Layer(benchmark::State& state) {
    SixtyFour sounds;
    plat::AudioDevice* device = sounds.renderer.GetDirectSound();
    for (auto _ : state) {
        sounds.Move();
        device->Commit();
        device->RenderFrame(16);
    }
}
BENCHMARK(BM_SixtyFour3DSoundsFrame_Layer);

}  // namespace
