// Sampling a skeleton's pose: every one of the soldier's 26 bones for 64 characters at their
// own frames of the walk cycle in data/motion/motion.dat, through the motion's compressed keys,
// beside the same linear scan and interpolation (lerp, normalised lerp) written with glm on
// float keys. Items are bone samples (one rotation and one translation each).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "assets/anim/MotionBank.h"
#include "assets/anim/MotionNames.h"
#include "core/math/KQFastMath.h"

namespace {

// Times two ways of sampling one walk over identical characters and frames. The fixture, built on
// first use and only read afterwards, holds the motion bank, a float copy of its keys and each
// character's starting frame, so reading and decoding stay outside the timed loops. One benchmark
// asks the motion data for each bone's pose, the other runs Sample over the copy.
constexpr int kCharacters = 64;
// The casual walk: the bank's slots are the motion-name table's ids.
const std::uint16_t kWalk = static_cast<std::uint16_t>(GetMotionNameID("5114_eum_cas_wlk2"));

// Each frame list runs parallel to the value list after it: entry k of one belongs to entry k of
// the other. Rotations and translations are keyed separately, so their counts may differ.
struct GlmBone {
    std::vector<float> translationFrames;
    std::vector<glm::vec3> translations;
    std::vector<float> rotationFrames;
    std::vector<glm::quat> rotations;
};

struct Fixture {
    MotionBank bank;
    std::vector<GlmBone> glmBones;
    std::vector<float> frames;
    bool ok = false;

    Fixture() {
        KQFastMath::BuildTables();
        std::ifstream in(std::string(TAVRIN_SOURCE_DIR) + "/data/motion/motion.dat", std::ios::binary);
        // The tests run in order, so the motion is looked up only once the bank has read. On
        // failure the copy and the starting frames stay empty, hence the benchmarks test ok first.
        ok = bank.Read(in) && bank.GetMotionData(kWalk) && bank.GetMotionData(kWalk)->GetNumFrames() > 0;
        if (!ok) return;
        const MotionData& walk = *bank.GetMotionData(kWalk);
        // The same keys as floats, decoded once.
        for (std::uint16_t b = 0; b < walk.GetNumBones(); ++b) {
            const BoneMotionData& bone = *walk.GetBoneMotionData(b);
            GlmBone out;
            for (std::uint16_t k = 0; k < bone.GetNumTranslationKeys(); ++k) {
                const BoneTranslationKey& key = bone.GetTranslationKeys()[k];
                out.translationFrames.push_back(key.frame);
                out.translations.emplace_back(key.position.x, key.position.y, key.position.z);
            }
            for (std::uint16_t k = 0; k < bone.GetNumRotationKeys(); ++k) {
                KQQuat q;
                bone.GetRotationKeys()[k].GetRotation(q);
                out.rotationFrames.push_back(bone.GetRotationKeys()[k].frame);
                // glm's quaternion constructor takes w first.
                out.rotations.emplace_back(q.w, q.x, q.y, q.z);
            }
            glmBones.push_back(out);
        }
        // Starts lie 2.59 frames apart, wrapped to stay below the last frame's index: character 2
        // starts at 5.18 if the walk is long enough.
        for (int c = 0; c < kCharacters; ++c) frames.push_back(std::fmod(0.37f * static_cast<float>(c * 7), walk.GetNumFrames() - 1.0f));
    }
};

const Fixture& TheFixture() {
    static const Fixture fixture;
    return fixture;
}

// The first key at or after the frame, blended with the one before it.
template <typename Value, typename Blend>
Value Sample(const std::vector<float>& frames, const std::vector<Value>& values, float frame, Blend blend) {
    std::size_t i = 0;
    while (i < frames.size() && frames[i] < frame) ++i;
    // Past the last key its value holds, and up to the first key the first value does. The lists
    // must not be empty.
    if (i == frames.size()) return values.back();
    if (i == 0) return values[0];
    // Here frames[i - 1] < frame <= frames[i], so the divisor is positive and t is above 0 and at
    // most 1. With keys at 4 and 8, frame 5 gives t = 0.25.
    const float t = (frame - frames[i - 1]) / (frames[i] - frames[i - 1]);
    return blend(values[i - 1], values[i], t);
}

// q and -q are the same rotation, so a is negated on a negative dot product to blend along the
// shorter arc. The straight blend can fall short of unit length, hence the normalisation.
glm::quat Nlerp(const glm::quat& a, const glm::quat& b, float t) {
    const glm::quat start = glm::dot(a, b) < 0.0f ? -a : a;
    return glm::normalize(start + (b - start) * t);
}

void BM_SamplePose_MotionData(benchmark::State& state) {
    const Fixture& f = TheFixture();
    if (!f.ok) {
        state.SkipWithError("data/motion/motion.dat does not read");
        return;
    }
    const MotionData& walk = *f.bank.GetMotionData(kWalk);
    float advance = 0.0f;
    for (auto _ : state) {
        for (int c = 0; c < kCharacters; ++c) {
            const float frame = std::fmod(f.frames[c] + advance, walk.GetNumFrames() - 1.0f);
            for (std::uint16_t b = 0; b < walk.GetNumBones(); ++b) {
                KQQuat q;
                KQVector3 v;
                walk.GetRotation(frame, b, q);
                walk.GetTranslation(frame, b, v);
                benchmark::DoNotOptimize(q);
                benchmark::DoNotOptimize(v);
            }
        }
        advance += 0.5f;
    }
    state.SetItemsProcessed(state.iterations() * kCharacters * walk.GetNumBones());
}
BENCHMARK(BM_SamplePose_MotionData);

void BM_SamplePose_Glm(benchmark::State& state) {
    const Fixture& f = TheFixture();
    if (!f.ok) {
        state.SkipWithError("data/motion/motion.dat does not read");
        return;
    }
    const float numFrames = f.bank.GetMotionData(kWalk)->GetNumFrames();
    float advance = 0.0f;
    for (auto _ : state) {
        for (int c = 0; c < kCharacters; ++c) {
            // Same start, advance and wrap as in the other benchmark, so the nth iteration samples
            // the same frames on both sides.
            const float frame = std::fmod(f.frames[c] + advance, numFrames - 1.0f);
            for (const GlmBone& bone : f.glmBones) {
                const glm::quat q = Sample(bone.rotationFrames, bone.rotations, frame, Nlerp);
                const glm::vec3 v = Sample(bone.translationFrames, bone.translations, frame,
                                           [](const glm::vec3& a, const glm::vec3& b, float t) { return glm::mix(a, b, t); });
                benchmark::DoNotOptimize(q);
                benchmark::DoNotOptimize(v);
            }
        }
        advance += 0.5f;
    }
    state.SetItemsProcessed(state.iterations() * kCharacters * static_cast<std::int64_t>(f.glmBones.size()));
}
BENCHMARK(BM_SamplePose_Glm);

}  // namespace
