/*
 * Does the reverb arithmetic of one source: sums of records, the preset tables for what blocks a
 * sound, and the final limits. The presets mostly lower levels by subtraction, so several can be
 * applied one after another, while their low-frequency ratios rise to the largest value asked for.
 * Nothing is limited along the way: levels may run below -6400 until Clamp brings them back.
 */
#include "sound/KQI3DL2SourceBuffer.h"

#include <algorithm>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"

namespace {

std::int32_t Level(std::int32_t level) { return std::clamp(level, -6400, 0); }
float Ratio(float ratio) { return std::clamp(ratio, 0.0f, 1.0f); }
// Presets asking for 0.1 and 0.6 leave a ratio of 0.6 in either order, not 0.7.
void AtLeast(float& ratio, float value) { ratio = std::max(ratio, value); }

}  // namespace

// Sums field by field without limits: two mDirect levels of -4000 give -8000, which Clamp later
// raises to -6400.
KQI3DL2SourceBuffer& KQI3DL2SourceBuffer::operator+=(const KQI3DL2SourceBuffer& other) {
    mDirect += other.mDirect;
    mDirectHF += other.mDirectHF;
    mRoom += other.mRoom;
    mRoomHF += other.mRoomHF;
    mRoomRolloffFactor += other.mRoomRolloffFactor;
    mObstruction += other.mObstruction;
    mObstructionLFRatio += other.mObstructionLFRatio;
    mOcclusion += other.mOcclusion;
    mOcclusionLFRatio += other.mOcclusionLFRatio;
    return *this;
}

void KQI3DL2SourceBuffer::Clamp() {
    mDirect = Level(mDirect);
    mDirectHF = Level(mDirectHF);
    mRoom = Level(mRoom);
    mRoomHF = Level(mRoomHF);
    mObstruction = Level(mObstruction);
    mObstructionLFRatio = Ratio(mObstructionLFRatio);
    mOcclusion = Level(mOcclusion);
    mOcclusionLFRatio = Ratio(mOcclusionLFRatio);
}

void KQI3DL2SourceBuffer::ApplyOcclusion(std::int32_t amount) {
    switch (amount) {
        case 0: break;
        case 25:
            mRoom -= 600;
            mRoomHF -= 300;
            break;
        case 50:
            mRoom -= 300;
            mRoomHF -= 400;
            AtLeast(mOcclusionLFRatio, 0.1f);
            break;
        case 1800:
            mRoom -= 600;
            mRoomHF -= 600;
            mOcclusion -= 2800;
            AtLeast(mOcclusionLFRatio, 0.71f);
            break;
        case 3800:
            mRoom -= 300;
            mRoomHF -= 600;
            mOcclusion -= 1800;
            AtLeast(mOcclusionLFRatio, 0.6f);
            break;
        case 5000:
            mOcclusion -= 5000;
            AtLeast(mOcclusionLFRatio, 0.6f);
            break;
        case 6400:
            // Assigns where the other cases subtract, so the effect of earlier presets on these
            // fields is overwritten. A preset applied afterwards still subtracts: 5000 after this
            // one takes mOcclusion from -6000 to -11000, until Clamp.
            mDirect = mDirectHF = mRoom = mRoomHF = -6400;
            mOcclusion = -6000;
            mOcclusionLFRatio = 1.0f;
            break;
        default: KQASSERT(false); break;
    }
}

void KQI3DL2SourceBuffer::ApplyObstruction(std::int32_t amount) {
    switch (amount) {
        case 150:
            mRoom -= 200;
            mObstruction -= 750;
            AtLeast(mObstructionLFRatio, 0.15f);
            break;
        case 300:
            mRoom -= 400;
            mObstruction -= 1000;
            AtLeast(mObstructionLFRatio, 0.2f);
            break;
        case 600:
            mDirect -= 200;
            mRoom -= 600;
            mObstruction -= 2000;
            AtLeast(mObstructionLFRatio, 0.3f);
            break;
        case 6400:
            // Sets the levels both tables share and the obstruction pair; the occlusion pair keeps
            // what ApplyOcclusion gave it.
            mDirect = mDirectHF = mRoom = mRoomHF = -6400;
            mObstruction = -6000;
            mObstructionLFRatio = 1.0f;
            break;
        default: break;
    }
}

void KQI3DL2SourceBuffer::Dump() const {
    KQChannelLine(0, "^^^mDirect: ", mDirect, "  DirectHF: ", mDirectHF, "  Room: ", mRoom, "  RoomHF: ", mRoomHF);
    KQChannelLine(0, "^^^OBSTRUCT: ", " Level: ", mObstruction, "  Ratio: ", mObstructionLFRatio);
    KQChannelLine(0, "^^^OCCLUS: ", " Level: ", mOcclusion, "  Ratio: ", mOcclusionLFRatio);
}
