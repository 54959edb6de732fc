#include "SmtWriter.h"

#include <cmath>
#include <string>
#include <utility>

namespace smt {

namespace {

template <typename T>
void Put(std::ostream& out, const T& value) {
    out.write(reinterpret_cast<const char*>(&value), sizeof(T));
}

void PutString(std::ostream& out, const std::string& text) {
    Put(out, static_cast<std::uint32_t>(text.size()));
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

constexpr float kPi = 3.14159265f;

// A rotation of `angle` radians about a unit axis, as x, y, z, w.
RotationKey AxisAngle(std::int32_t frame, float ax, float ay, float az, float angle) {
    const float s = std::sin(angle * 0.5f);
    return RotationKey{frame, ax * s, ay * s, az * s, std::cos(angle * 0.5f)};
}

// A swing of `angle` radians about the soldier's sideways axis, pointing to his right (-y in
// model space, where x is forward and z up): a positive swing carries a limb hanging down
// forward and pitches the body forward.
RotationKey Swing(std::int32_t frame, float angle) { return AxisAngle(frame, 0.0f, -1.0f, 0.0f, angle); }

// How a cycle moves the skeleton: for each frame phase (0 to 1 over the cycle) the swing of
// the legs and arms about the sideways axis, the knee and elbow bends, the pelvis bob and
// the forward travel per frame.
struct Gait {
    std::int32_t frames;
    float legSwing, kneeBend, armSwing, elbowBend, bob, breathe, forwardPerFrame;
    // Posture: the pelvis lowered (cm), the knees held bent, the body pitched forward about
    // the sideways axis (prone), a turn about the vertical over the cycle and a head turn.
    float pelvisDrop = 0.0f, kneeHold = 0.0f, pitch = 0.0f, turn = 0.0f, headTurn = 0.0f;
    // A side step: the travel to the left per frame (negative to the right) and the legs' roll
    // about the forward axis, spreading and then crossing in place of the forward swing.
    float leftPerFrame = 0.0f, legRoll = 0.0f;
};

// The rotation a, then b: b * a.
RotationKey Then(const RotationKey& a, const RotationKey& b) {
    return RotationKey{a.frame, b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y,
                       b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x,
                       b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w,
                       b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z};
}

// A roll of `angle` radians about the forward axis: a positive roll carries a limb hanging
// down out to the soldier's left (+y).
RotationKey Roll(std::int32_t frame, float angle) { return AxisAngle(frame, 1.0f, 0.0f, 0.0f, angle); }

Motion MakeCycle(const Gait& gait, const char* tagA, const char* tagB) {
    Motion motion;
    motion.numFrames = gait.frames;
    // A footfall falls a frame into its half: a motion entered again and again (a soldier
    // that keeps restarting his step) passes its first frame each time, and would stamp a
    // foot every frame.
    const bool footfalls = std::string(tagA) == "lfdown";
    const std::uint16_t first = footfalls ? 1 : 0;
    motion.tags = {{first, tagA}, {static_cast<std::uint16_t>(gait.frames / 2 + first), tagB}};
    const std::vector<SkeletonBone>& skeleton = SoldierSkeleton();
    for (std::size_t b = 0; b < skeleton.size(); ++b) {
        const SkeletonBone& bone = skeleton[b];
        BoneRecord record;
        record.name = bone.name;
        for (std::int32_t f = 0; f < gait.frames; ++f) {
            // The last frame closes the cycle on the first pose.
            const float phase = 2.0f * kPi * static_cast<float>(f) / static_cast<float>(gait.frames - 1);
            const float s = std::sin(phase), c = std::cos(phase);
            TranslationKey t{f, bone.x, bone.y, bone.z};
            RotationKey r{f, 0.0f, 0.0f, 0.0f, 1.0f};
            const std::string name = bone.name;
            const bool left = name[0] == 'L';
            const float side = left ? 1.0f : -1.0f;
            const float along = static_cast<float>(f) / static_cast<float>(gait.frames - 1);
            if (b == 0) {
                t.x += gait.forwardPerFrame * static_cast<float>(f);
                t.y += gait.leftPerFrame * static_cast<float>(f);
                t.z += gait.bob * std::cos(2.0f * phase);
                if (gait.pelvisDrop != 0.0f) t.z -= gait.pelvisDrop;
                float yaw = 0.05f * s * (gait.legSwing > 0.0f ? 1.0f : 0.0f);
                if (gait.turn != 0.0f) yaw += gait.turn * along;
                r = AxisAngle(f, 0.0f, 0.0f, 1.0f, yaw);
                // The pitch after the sway.
                if (gait.pitch != 0.0f) r = Then(r, Swing(f, gait.pitch));
            } else if (name == "L_thigh" || name == "R_thigh") {
                float swing = gait.legSwing * s * side;
                if (gait.kneeHold != 0.0f) swing += gait.kneeHold;
                r = Swing(f, swing);
                // Side stepping: the legs spread over the first half of the cycle and cross
                // over the second, the left and the right rolling against each other.
                if (gait.legRoll != 0.0f) r = Then(Roll(f, gait.legRoll * s * side), r);
            } else if (name == "L_calf" || name == "R_calf") {
                float bend = -gait.kneeBend * (0.5f + 0.5f * std::sin(phase * side + 0.6f));
                if (gait.kneeHold != 0.0f) bend -= 2.0f * gait.kneeHold;
                r = Swing(f, bend);
            } else if (name == "L_foot" || name == "R_foot") {
                r = Swing(f, 0.3f * gait.legSwing * c * side);
                // The foot rolls back against the thigh to stay flat on the ground.
                if (gait.legRoll != 0.0f) r = Roll(f, -gait.legRoll * s * side);
            } else if (name == "L_upperarm" || name == "R_upperarm") {
                r = Swing(f, -gait.armSwing * s * side);
            } else if (name == "L_forearm" || name == "R_forearm") {
                r = Swing(f, gait.elbowBend * (0.75f + 0.25f * c));
            } else if (name == "stomach" || name == "chest") {
                r = Swing(f, gait.breathe * s);
            } else if (name == "head") {
                r = gait.headTurn != 0.0f ? AxisAngle(f, 0.0f, 0.0f, 1.0f, gait.headTurn * s)
                                          : Swing(f, -0.5f * gait.breathe * s);
            }
            record.translations.push_back(t);
            record.rotations.push_back(r);
        }
        motion.bones.push_back(record);
    }
    return motion;
}

}  // namespace

void Write(std::ostream& out, const Motion& motion) {
    Put(out, motion.version);
    Put(out, motion.numFrames);
    Put(out, static_cast<std::int32_t>(motion.bones.size()));
    Put(out, static_cast<std::uint16_t>(motion.tags.size()));
    for (const Tag& tag : motion.tags) {
        Put(out, tag.frame);
        PutString(out, tag.id);
    }
    for (const BoneRecord& bone : motion.bones) {
        PutString(out, bone.name);
        Put(out, static_cast<std::int32_t>(bone.translations.size()));
        for (const TranslationKey& key : bone.translations) Put(out, key);
        Put(out, static_cast<std::int32_t>(bone.rotations.size()));
        for (const RotationKey& key : bone.rotations) Put(out, key);
    }
}

const std::vector<SkeletonBone>& SoldierSkeleton() {
    static const std::vector<SkeletonBone> skeleton = {
        {"root_pelvis", -1, 0.0f, 0.0f, 95.0f}, {"L_thigh", 0, 0.0f, 10.0f, -5.0f},
        {"L_calf", 1, 0.0f, 0.0f, -42.0f},      {"L_foot", 2, 0.0f, 0.0f, -42.0f},
        {"L_toe", 3, 12.0f, 0.0f, -6.0f},       {"R_thigh", 0, 0.0f, -10.0f, -5.0f},
        {"R_calf", 5, 0.0f, 0.0f, -42.0f},      {"R_foot", 6, 0.0f, 0.0f, -42.0f},
        {"R_toe", 7, 12.0f, 0.0f, -6.0f},       {"stomach", 0, 0.0f, 0.0f, 12.0f},
        {"chest", 9, 0.0f, 0.0f, 18.0f},        {"L_clavicle", 10, 0.0f, 4.0f, 15.0f},
        {"L_upperarm", 11, 0.0f, 14.0f, 0.0f},  {"L_forearm", 12, 0.0f, 0.0f, -28.0f},
        {"L_roll", 13, 0.0f, 0.0f, -14.0f},     {"L_hand", 14, 0.0f, 0.0f, -12.0f},
        {"neck", 10, 0.0f, 0.0f, 20.0f},        {"head", 16, 0.0f, 0.0f, 10.0f},
        {"R_clavicle", 10, 0.0f, -4.0f, 15.0f}, {"R_upperarm", 18, 0.0f, -14.0f, 0.0f},
        {"R_forearm", 19, 0.0f, 0.0f, -28.0f},  {"R_roll", 20, 0.0f, 0.0f, -14.0f},
        {"R_hand", 21, 0.0f, 0.0f, -12.0f},     {"Eyes", 17, 9.0f, 0.0f, 8.0f},
        {"Mouth", 17, 9.0f, 0.0f, 0.0f},        {"Forehead", 17, 9.0f, 0.0f, 13.0f},
    };
    return skeleton;
}

const std::vector<SkeletonBone>& TreadsSkeleton() {
    static const std::vector<SkeletonBone> skeleton = [] {
        // Six wheels a side, 70 cm apart, 100 cm either side of the middle, centres 35 cm up.
        static const char* const kNames[] = {"treads_wheel1", "treads_wheel2",  "treads_wheel3",  "treads_wheel4",
                                             "treads_wheel5", "treads_wheel6",  "treads_wheel7",  "treads_wheel8",
                                             "treads_wheel9", "treads_wheel10", "treads_wheel11", "treads_wheel12"};
        std::vector<SkeletonBone> bones = {{"treads_root", -1, 0.0f, 0.0f, 0.0f}};
        for (int c = 0; c < 12; ++c) {
            const float x = 175.0f - 70.0f * static_cast<float>(c / 2);
            const float y = c % 2 == 0 ? 100.0f : -100.0f;
            bones.push_back({kNames[c], 0, x, y, 35.0f});
        }
        return bones;
    }();
    return skeleton;
}

Motion MakeTreadsRest() {
    Motion motion;
    motion.numFrames = 2;
    for (const SkeletonBone& bone : TreadsSkeleton()) {
        BoneRecord record;
        record.name = bone.name;
        for (std::int32_t f = 0; f < motion.numFrames; ++f) {
            record.translations.push_back({f, bone.x, bone.y, bone.z});
            record.rotations.push_back({f, 0.0f, 0.0f, 0.0f, 1.0f});
        }
        motion.bones.push_back(record);
    }
    return motion;
}

// Standing: breathing in the chest and a slight sway, no travel. 1.4 m/s walking and
// 4 m/s running at 60 frames a second, in centimetres per frame.
Motion MakeIdle() { return MakeCycle({61, 0.0f, 0.0f, 0.0f, 0.15f, 0.4f, 0.03f, 0.0f}, "idle_start", "idle_mid"); }
Motion MakeWalk() { return MakeCycle({33, 0.45f, 0.6f, 0.35f, 0.3f, 1.5f, 0.02f, 2.3333f}, "lfdown", "rfdown"); }
Motion MakeRun() { return MakeCycle({21, 0.8f, 1.3f, 0.7f, 1.2f, 3.0f, 0.04f, 6.6667f}, "lfdown", "rfdown"); }

namespace {

// The gaits of a posture: crouched lowers the pelvis 35 cm on bent knees and shortens the
// stride; prone lies the body forward on the ground and crawls slowly.
Gait Posed(Gait gait, Posture posture) {
    if (posture == Posture::kCrouched) {
        gait.pelvisDrop = 35.0f;
        gait.kneeHold = 0.9f;
        gait.legSwing *= 0.6f;
        gait.forwardPerFrame *= 0.6f;
        gait.leftPerFrame *= 0.6f;
    } else if (posture == Posture::kProne) {
        gait.pelvisDrop = 80.0f;
        gait.pitch = -1.45f;
        gait.legSwing *= 0.3f;
        gait.armSwing *= 1.2f;
        gait.bob = 0.5f;
        gait.forwardPerFrame *= 0.25f;
        gait.leftPerFrame *= 0.25f;
    }
    return gait;
}

}  // namespace

Motion MakeStand(Posture posture) {
    return MakeCycle(Posed({61, 0.0f, 0.0f, 0.0f, 0.15f, 0.4f, 0.03f, 0.0f}, posture), "idle_start", "idle_mid");
}
Motion MakeWalk(Posture posture) {
    return MakeCycle(Posed({33, 0.45f, 0.6f, 0.35f, 0.3f, 1.5f, 0.02f, 2.3333f}, posture), "lfdown", "rfdown");
}
Motion MakeRun(Posture posture) {
    return MakeCycle(Posed({21, 0.8f, 1.3f, 0.7f, 1.2f, 3.0f, 0.04f, 6.6667f}, posture), "lfdown", "rfdown");
}
Motion MakePivot(Posture posture, float turn) {
    Gait gait = Posed({31, 0.2f, 0.3f, 0.1f, 0.2f, 0.5f, 0.02f, 0.0f}, posture);
    gait.turn = turn;
    return MakeCycle(gait, "lfdown", "rfdown");
}
Motion MakeSideStep(Posture posture, int pace, bool toLeft) {
    // Pace 1 a slow step (0.7 m/s), 2 a walk (1.4 m/s), 3 a run (4 m/s), at 60 frames a
    // second in centimetres per frame; a faster pace takes shorter cycles and wider steps.
    Gait gait = pace <= 1   ? Gait{41, 0.0f, 0.4f, 0.1f, 0.3f, 0.8f, 0.02f, 0.0f}
                : pace == 2 ? Gait{33, 0.0f, 0.6f, 0.15f, 0.3f, 1.5f, 0.02f, 0.0f}
                            : Gait{21, 0.0f, 1.1f, 0.25f, 1.0f, 2.5f, 0.04f, 0.0f};
    const float cmPerFrame = pace <= 1 ? 1.1667f : pace == 2 ? 2.3333f : 6.6667f;
    gait.leftPerFrame = toLeft ? cmPerFrame : -cmPerFrame;
    gait.legRoll = pace <= 1 ? 0.2f : pace == 2 ? 0.3f : 0.45f;
    return MakeCycle(Posed(gait, posture), "lfdown", "rfdown");
}
Motion MakeWalkBack(Posture posture, int pace) {
    // Legs and arms swinging against the travel.
    const Gait gait = pace <= 1   ? Gait{41, -0.35f, 0.45f, -0.25f, 0.3f, 0.8f, 0.02f, -1.1667f}
                      : pace == 2 ? Gait{33, -0.45f, 0.6f, -0.35f, 0.3f, 1.5f, 0.02f, -2.3333f}
                                  : Gait{21, -0.8f, 1.3f, -0.7f, 1.2f, 3.0f, 0.04f, -6.6667f};
    return MakeCycle(Posed(gait, posture), "lfdown", "rfdown");
}
Motion MakeShuffle(Posture posture) {
    return MakeCycle(Posed({41, 0.35f, 0.45f, 0.25f, 0.3f, 0.8f, 0.02f, 1.1667f}, posture), "lfdown", "rfdown");
}
Motion MakeStanceChange(Posture from, Posture to, std::int32_t frames) {
    // The standing poses of both postures, breathing in step, eased from one to the other.
    const Gait still{frames, 0.0f, 0.0f, 0.0f, 0.15f, 0.4f, 0.03f, 0.0f};
    const Motion start = MakeCycle(Posed(still, from), "", "");
    const Motion end = MakeCycle(Posed(still, to), "", "");
    Motion motion = start;
    motion.tags.clear();
    for (std::size_t b = 0; b < motion.bones.size(); ++b) {
        for (std::int32_t f = 0; f < frames; ++f) {
            const float along = static_cast<float>(f) / static_cast<float>(frames - 1);
            const float w = along * along * (3.0f - 2.0f * along);
            TranslationKey& t = motion.bones[b].translations[static_cast<std::size_t>(f)];
            const TranslationKey& te = end.bones[b].translations[static_cast<std::size_t>(f)];
            t.x += (te.x - t.x) * w;
            t.y += (te.y - t.y) * w;
            t.z += (te.z - t.z) * w;
            // The rotations blended on the nearer side and normalised.
            RotationKey& r = motion.bones[b].rotations[static_cast<std::size_t>(f)];
            const RotationKey& re = end.bones[b].rotations[static_cast<std::size_t>(f)];
            const float sign = r.x * re.x + r.y * re.y + r.z * re.z + r.w * re.w < 0.0f ? -1.0f : 1.0f;
            const float x = r.x + (sign * re.x - r.x) * w, y = r.y + (sign * re.y - r.y) * w;
            const float z = r.z + (sign * re.z - r.z) * w, q = r.w + (sign * re.w - r.w) * w;
            const float length = std::sqrt(x * x + y * y + z * z + q * q);
            r = RotationKey{f, x / length, y / length, z / length, q / length};
        }
    }
    return motion;
}
Motion MakeHandAction(Posture posture, std::int32_t frames, std::vector<Tag> tags) {
    Motion motion = MakeCycle(Posed({frames, 0.0f, 0.0f, 0.6f, 0.8f, 0.0f, 0.02f, 0.0f}, posture), "", "");
    motion.tags = std::move(tags);
    return motion;
}
Motion MakeGlance(Posture posture, bool toLeft) {
    constexpr std::int32_t kFrames = 91;
    Motion motion = MakeCycle(Posed({kFrames, 0.0f, 0.0f, 0.0f, 0.15f, 0.4f, 0.03f, 0.0f}, posture), "", "");
    motion.tags.clear();
    const float side = toLeft ? 1.0f : -1.0f;
    for (BoneRecord& bone : motion.bones) {
        // Most of the turn in the neck and head, the rest in the back.
        const float share = bone.name == "head" ? 0.9f : bone.name == "chest" ? 0.45f : bone.name == "stomach" ? 0.25f : 0.0f;
        if (share == 0.0f) continue;
        for (RotationKey& r : bone.rotations) {
            const float along = static_cast<float>(r.frame) / static_cast<float>(kFrames - 1);
            // Out and back, easing at both ends.
            const float turn = side * share * std::sin(kPi * along) * std::sin(kPi * along);
            r = Then(r, AxisAngle(r.frame, 0.0f, 0.0f, 1.0f, turn));
        }
    }
    return motion;
}

Motion MakeLookAround() {
    Gait gait{121, 0.0f, 0.0f, 0.0f, 0.15f, 0.4f, 0.03f, 0.0f};
    gait.headTurn = 0.7f;
    return MakeCycle(gait, "idle_start", "idle_mid");
}

}  // namespace smt
