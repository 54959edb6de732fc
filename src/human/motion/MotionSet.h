// MotionSet: what one motion state asks the skeleton to play: one motion or a blend of two,
// the play options and the bone channels it drives; plays itself on a motion manager.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

class IMotionManager;

class MotionSet {
public:
    // Bytes of the stream form.
    static constexpr std::uint32_t kStreamSize = 32;
    static constexpr std::uint32_t kNumChannels = 26;

    MotionSet() { Reset(); }

    // Start values of every field but the blend ratio, interrupt and blended flags.
    void Reset();

    void SetInterruptMotion(std::uint32_t motion);
    void SetInterruptBlendedMotion(std::uint32_t motion1, std::uint32_t motion2, float ratio);
    std::uint32_t GetMotion1() const { return mMotion1; }
    std::uint32_t GetMotion2() const { return mMotion2; }
    void SetLooping(bool on) { mLooping = on; }
    bool IsLooping() const { return mLooping; }
    void SetInterruptChildren(bool on) { mInterruptChildren = on; }
    bool GetInterruptChildren() const { return mInterruptChildren; }
    void SetInterrupt(bool on) { mInterrupt = on; }
    bool IsInterrupt() const { return mInterrupt; }
    bool IsBlendedMotion() const { return mBlendedMotion; }
    void SetQueued(bool on) { mQueued = on; }
    void SetBlendIn(bool on) { mBlendIn = on; }
    void SetSameDirection(bool on) { mSameDirection = on; }
    bool IsSameDirection() const { return mSameDirection; }
    bool IsStarted() const { return mStarted; }
    void SetBlendRatio(float ratio) { mBlendRatio = ratio; }
    float GetBlendRatio() const { return mBlendRatio; }
    void SetBlendFrames(float frames) { mBlendFrames = frames; }
    float GetBlendFrames() const { return mBlendFrames; }
    void SetStartFrame(float frame) { mStartFrame = frame; }
    void SetInterruptBlendFrames(float frames) { mInterruptBlendFrames = frames; }
    void ResetChannels() { mChannelMask = 1u; }
    void SetChannel(std::uint32_t channel) { mChannelMask = channel < 32 ? 1u << channel : 0u; }
    void AddChannel(std::uint32_t channel) { mChannelMask |= channel < 32 ? 1u << channel : 0u; }
    std::uint32_t GetChannelMask() const { return mChannelMask; }
    // Sets differ when their first motions differ.
    bool operator!=(const MotionSet& other) const { return mMotion1 != other.mMotion1; }

    // One motion-manager call per set channel 0-25, in ascending order; nothing for motion 0.
    void Play(IMotionManager& motion) const;
    // Whether the motion on the highest set channel has played out or been replaced.
    bool IsFinished(const IMotionManager& motion);
    // The played motion's frame count over 60; 0 without a motion manager.
    float GetDuration(const IMotionManager* motion) const;

    void Write(std::ostream& out) const;
    void Read(std::istream& in);

    // The motion that plays for a requested id (the id itself when it has no stand-in).
    static std::uint32_t Substitute(std::uint32_t motion);

private:
    std::uint32_t mMotion1 = 0;
    std::uint32_t mMotion2 = 0;
    float mBlendRatio = 0.0f;
    float mBlendFrames = 20.0f;
    float mStartFrame = 0.0f;
    float mInterruptBlendFrames = 10.0f;
    bool mInterrupt = false;
    bool mLooping = false;
    bool mBlendedMotion = false;
    bool mInterruptChildren = false;
    bool mStarted = false;
    bool mBlendIn = true;
    bool mSameDirection = false;
    bool mQueued = false;
    std::uint32_t mChannelMask = 1u;
};
