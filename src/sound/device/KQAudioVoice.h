// KQAudioVoice: one sound channel as the renderer and the emitters use it: its 17
// operations, its kind (2D, the 3D mix-in target itself, routed into a given target, or
// with a target of its own) and the emitter that asked for it.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"

class KQAudioEmitter;
struct KQI3DL2SourceBuffer;
using DSI3DL2BUFFER = KQI3DL2SourceBuffer;
struct KQAudioPlayParams;

enum KQAudioVoiceKind : std::int32_t {
    kqv2D = 0,
    kqv3DMixin = 1,
    kqvTargeted3D = 2,
    kqv3D = 3,
};

class KQAudioVoice {
public:
    explicit KQAudioVoice(std::int32_t type) : mType(type) {}
    virtual ~KQAudioVoice() = default;
    KQAudioVoice(const KQAudioVoice&) = delete;
    KQAudioVoice& operator=(const KQAudioVoice&) = delete;

    virtual float GetDuration() = 0;
    // Hundredths of a decibel.
    virtual void SetVolume(std::int32_t volume) = 0;
    // 0: the bound entry's own rate.
    virtual void SetFrequency(std::uint32_t hz) = 0;
    virtual void SetPitch(float scale, std::uint32_t hz) = 0;
    // applyNow false defers to the renderer's commit; the layer applies at once.
    virtual void SetVelocity(float x, float y, float z, bool applyNow) = 0;
    virtual void SetDistances(float minimum, float maximum, bool applyNow) = 0;
    virtual void SetPosition(const KQVector3& position, bool applyNow) = 0;
    virtual void SetI3DL2Source(const DSI3DL2BUFFER& source) = 0;
    virtual void UpdateMixBins(const KQAudioPlayParams& params) = 0;
    virtual bool Play(const KQAudioPlayParams& params) = 0;
    virtual void Pause(bool pause) = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() = 0;
    virtual void SetOwner(KQAudioEmitter* owner) { mOwner = owner; }
    virtual std::int32_t GetType() { return mType; }
    virtual void SetType(std::int32_t type) { mType = type; }

    KQAudioEmitter* GetOwner() const { return mOwner; }

protected:
    std::int32_t mType;
    KQAudioEmitter* mOwner = nullptr;
};
