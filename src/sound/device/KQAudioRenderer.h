// KQAudioRenderer: the sound device as the sound manager reaches it: start-up and the frame's
// work, the listener and the room, playing and stopping an emitter's sounds, the mix-in
// voices and streams, and the clock and output level the other sound users read.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"

namespace plat {
class AudioDevice;
}
class KQAudioEmitter;
class KQAudioHeapManager;
class KQStreamingVoice;
class XB3DMixinVoice;
struct KQAudioPlayParams;

class KQAudioRenderer {
public:
    virtual ~KQAudioRenderer() = default;
    virtual bool Initialize(KQAudioHeapManager* heapManager) = 0;
    virtual void Shutdown() = 0;
    virtual void Update() = 0;
    virtual bool IsInitialized() = 0;
    virtual void SetListener(const KQVector3& position, const KQVector3& front, const KQVector3& top) = 0;
    virtual void SetListenerVelocity(const KQVector3& velocity) = 0;
    virtual void SetEnvironment(std::int32_t index) = 0;
    virtual void SetUseHeadphones(std::uint8_t useHeadphones) = 0;
    virtual bool PlaySound(std::int32_t soundId, const KQAudioPlayParams& parameters, KQAudioEmitter* owner) = 0;
    virtual bool CollectVoice(KQAudioEmitter* owner) = 0;
    virtual void CancelSound(KQAudioEmitter* owner) = 0;
    virtual void StopSound(KQAudioEmitter* owner) = 0;
    virtual XB3DMixinVoice* GetMixinVoice() = 0;
    virtual void ReturnMixinVoice(XB3DMixinVoice* mixinVoice) = 0;
    virtual KQStreamingVoice* GetStream() = 0;
    virtual void ReturnStream(KQStreamingVoice* stream, bool removeFromActive) = 0;
    virtual void BeginExplosionEffect(std::int32_t first, std::int32_t second) = 0;
    virtual void EndExplosionEffect() = 0;
    virtual void SetExplosionEffectLevel(float level) = 0;
    virtual void ClearExplosionEffectLevel() = 0;
    virtual void SetStoredValue(std::uint32_t value) = 0;
    virtual std::int16_t GetOutputLevel() = 0;
    virtual plat::AudioDevice* GetDirectSound() = 0;
    virtual std::uint64_t GetTime() = 0;
};
