#include "human/motion/MotionSet.h"

#include <algorithm>
#include <bit>
#include <iterator>

#include "assets/character/IMotionManager.h"
#include "core/debug/KQAssert.h"
#include "core/streams/KQStreamIO.h"
#include "human/motion/MotionStreamFlag.h"

namespace {

// One table row. No played id is itself a requested id in the table, so a single lookup is enough
// and a second one changes nothing.
struct Substitution {
    std::uint16_t requested;
    std::uint16_t played;
};

// Requested ids in ascending order and the motion each one plays instead.
constexpr Substitution kSubstitutions[] = {
    {5, 3},     {24, 7},    {28, 7},    {29, 7},    {30, 7},    {31, 7},    {46, 7},    {64, 63},
    {66, 63},   {70, 161},  {72, 161},  {73, 123},  {87, 84},   {122, 119}, {134, 544}, {142, 140},
    {150, 63},  {152, 63},  {162, 161}, {169, 10},  {184, 186}, {263, 262}, {310, 308}, {311, 309},
    {356, 2},   {377, 2},   {385, 2},   {405, 404}, {406, 404}, {407, 404}, {408, 404}, {409, 404},
    {410, 404}, {411, 404}, {412, 404}, {413, 404}, {414, 404}, {415, 404}, {416, 404}, {417, 404},
    {418, 404}, {419, 404}, {420, 404}, {421, 404}, {422, 404}, {423, 404}, {424, 404}, {425, 404},
    {426, 404}, {427, 404}, {428, 404}, {429, 404}, {430, 404}, {431, 404}, {432, 404}, {433, 404},
    {434, 404}, {435, 404}, {436, 404}, {437, 404}, {438, 404}, {439, 404}, {440, 404}, {441, 404},
    {442, 404}, {443, 404}, {444, 404}, {445, 404}, {446, 404}, {449, 404}, {450, 404}, {451, 404},
    {452, 404}, {481, 483}, {482, 483}, {484, 483}, {485, 483},
};
// Guards the number of rows but not their order: a new row must go in at its sorted place, or the
// binary search in Substitute can miss entries.
static_assert(std::size(kSubstitutions) == 77);

}  // namespace

// Finds the first row whose requested id is not below the motion, then checks for an exact match.
// 70 finds its own row and gives 161; 71 lands on the row for 72, does not match and comes back as
// 71.
std::uint32_t MotionSet::Substitute(std::uint32_t motion) {
    const auto* end = std::end(kSubstitutions);
    const auto* it = std::lower_bound(std::begin(kSubstitutions), end, motion,
                                      [](const Substitution& s, std::uint32_t id) { return s.requested < id; });
    return it != end && it->requested == motion ? it->played : motion;
}

void MotionSet::Reset() {
    mMotion1 = 0;
    mMotion2 = 0;
    mBlendFrames = 20.0f;
    mStartFrame = 0.0f;
    mInterruptBlendFrames = 10.0f;
    mLooping = false;
    mInterruptChildren = false;
    mStarted = false;
    mBlendIn = true;
    mSameDirection = false;
    mQueued = false;
    mChannelMask = 1u;
}

// Leaves the second motion, the channels and the play options as they were; clearing
// mBlendedMotion is what keeps an old second motion from being played.
void MotionSet::SetInterruptMotion(std::uint32_t motion) {
    mMotion1 = motion;
    mInterrupt = true;
    mBlendedMotion = false;
    mStarted = false;
    mBlendIn = true;
}

void MotionSet::SetInterruptBlendedMotion(std::uint32_t motion1, std::uint32_t motion2, float ratio) {
    mMotion1 = motion1;
    mMotion2 = motion2;
    mBlendRatio = ratio;
    mInterrupt = true;
    mBlendedMotion = true;
    mStarted = false;
    mBlendIn = true;
    // Unlike SetInterruptMotion, this also drops a same-direction request made earlier, so
    // SetSameDirection has to follow this call.
    mSameDirection = false;
}

void MotionSet::Play(IMotionManager& motion) const {
    if (mMotion1 == 0) return;
    const auto m1 = static_cast<std::uint16_t>(Substitute(mMotion1));
    const auto m2 = static_cast<std::uint16_t>(Substitute(mMotion2));
    // The non-interrupt calls take the blend-in as a float weight, the interrupt calls as the flag
    // itself.
    const float blendIn = mBlendIn ? 1.0f : 0.0f;
    for (std::uint16_t c = 0; c < kNumChannels; ++c) {
        if ((mChannelMask & (1u << c)) == 0) continue;
        // Queued wins over the other kinds: a queued set passes its first motion alone, even when
        // it is blended or an interrupt, and uses a fixed 10 instead of mInterruptBlendFrames.
        if (mQueued) {
            motion.QueueNextMotion(m1, mLooping, mBlendFrames, c, mStartFrame, 10.0f);
        } else if (mInterrupt && mBlendedMotion) {
            motion.SetNextBlendedMotionInterrupt(m1, m2, mBlendRatio, mLooping, mInterruptChildren, mBlendFrames, c,
                                                 mStartFrame, mBlendIn, mInterruptBlendFrames, mSameDirection);
        } else if (mInterrupt) {
            motion.SetNextMotionInterrupt(m1, mLooping, mInterruptChildren, mBlendFrames, c, mStartFrame, mBlendIn,
                                          mInterruptBlendFrames, mSameDirection);
        } else if (mBlendedMotion) {
            motion.SetNextBlendedMotion(m1, m2, mBlendRatio, mLooping, mBlendFrames, c, mStartFrame, blendIn);
        } else {
            motion.SetNextMotion(m1, mLooping, mBlendFrames, c, mStartFrame, blendIn);
        }
    }
}

// Not const, since it records in mStarted that the motion was seen. For channels 0 and 11 the mask
// is 0x801 with 20 leading zeros, so channel 31 - 20 = 11 is tested.
bool MotionSet::IsFinished(const IMotionManager& motion) {
    // The highest channel set (channel 0 for an empty mask).
    const auto channel = static_cast<std::uint16_t>(mChannelMask ? 31 - std::countl_zero(mChannelMask) : 0);
    const auto m = static_cast<std::uint16_t>(Substitute(mMotion1));
    const bool playing = motion.IsPlayingMotion(m, channel);
    if (playing) mStarted = true;
    // A motion started this frame has no frames on its channel until the next update: it has
    // not played out.
    const float lastFrame = motion.GetNextMotionNumFrames(channel);
    // The last frame counts as played out: with 40 frames this holds from frame 39 on.
    const bool done =
        mStarted && lastFrame > 0.0f && motion.GetNextCurrentlyPlayingMotionFrameNumber(channel) >= lastFrame - 1.0f;
    // A motion not yet seen playing is unfinished (done is false here). Once seen, its absence
    // from the channel means that something replaced it, which counts as finished.
    if (!mStarted) return done;
    return playing ? done : true;
}

float MotionSet::GetDuration(const IMotionManager* motion) const {
    KQASSERT(motion);
    if (!motion) return 0.0f;
    // Only the first motion is measured, so a blended set has no proper duration here. For a
    // single motion 90 frames give 1.5 seconds.
    KQASSERT(!mBlendedMotion);
    return motion->GetNumFramesForMotion(static_cast<std::uint16_t>(Substitute(mMotion1))) / 60.0f;
}

// Read must take the fields in exactly this order. kStreamSize is made up of 4 bytes of mask, 16
// for four floats, 4 for two ids and 8 for the eight flags.
void MotionSet::Write(std::ostream& out) const {
    KQWriteUInt32(out, &mChannelMask);
    WriteMotionFlag(out, mBlendedMotion);
    KQWriteFloat(out, &mBlendFrames);
    KQWriteFloat(out, &mInterruptBlendFrames);
    WriteMotionFlag(out, mInterruptChildren);
    // The ids are 32-bit members but 16-bit in the stream, hence the copies here and in Read.
    const auto m1 = static_cast<std::uint16_t>(mMotion1);
    const auto m2 = static_cast<std::uint16_t>(mMotion2);
    KQWriteUInt16(out, &m1);
    KQWriteUInt16(out, &m2);
    WriteMotionFlag(out, mInterrupt);
    WriteMotionFlag(out, mLooping);
    WriteMotionFlag(out, mBlendIn);
    WriteMotionFlag(out, mSameDirection);
    WriteMotionFlag(out, mStarted);
    KQWriteFloat(out, &mStartFrame);
    WriteMotionFlag(out, mQueued);
    KQWriteFloat(out, &mBlendRatio);
}

void MotionSet::Read(std::istream& in) {
    KQReadUInt32(in, &mChannelMask);
    mBlendedMotion = ReadMotionFlag(in);
    KQReadFloat(in, &mBlendFrames);
    KQReadFloat(in, &mInterruptBlendFrames);
    mInterruptChildren = ReadMotionFlag(in);
    std::uint16_t m1 = 0;
    std::uint16_t m2 = 0;
    KQReadUInt16(in, &m1);
    KQReadUInt16(in, &m2);
    mMotion1 = m1;
    mMotion2 = m2;
    mInterrupt = ReadMotionFlag(in);
    mLooping = ReadMotionFlag(in);
    mBlendIn = ReadMotionFlag(in);
    mSameDirection = ReadMotionFlag(in);
    mStarted = ReadMotionFlag(in);
    KQReadFloat(in, &mStartFrame);
    mQueued = ReadMotionFlag(in);
    KQReadFloat(in, &mBlendRatio);
}
