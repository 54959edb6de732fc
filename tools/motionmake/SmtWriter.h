// The motion file (".smt") as our tools write it: version 2.0, the frame count, key-frame
// tags and one record of translation and rotation keys per bone, all raw little-endian.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace smt {

struct TranslationKey {
    std::int32_t frame;
    float x, y, z;
};

struct RotationKey {
    std::int32_t frame;
    float x, y, z, w;
};

struct BoneRecord {
    std::string name;
    std::vector<TranslationKey> translations;
    std::vector<RotationKey> rotations;
};

struct Tag {
    std::uint16_t frame;
    std::string id;
};

struct Motion {
    float version = 2.0f;
    std::int32_t numFrames = 0;
    std::vector<Tag> tags;
    std::vector<BoneRecord> bones;
};

void Write(std::ostream& out, const Motion& motion);

// The soldier's skeleton: 26 bones in bone-index order, each with its parent (-1 for the
// root) and its place relative to the parent in the file's units (centimetres), facing +x
// (the game's forward) with the left side +y and z up.
struct SkeletonBone {
    const char* name;
    std::int32_t parent;
    float x, y, z;
};
const std::vector<SkeletonBone>& SoldierSkeleton();

// The treads' skeleton of our tracked vehicle: a root at the hull's origin and twelve road
// wheels under it, left and right in turn from the front (bone j is wheel j - 1 of the
// vehicle's list), in centimetres.
const std::vector<SkeletonBone>& TreadsSkeleton();
// The treads' one motion (bank slot 0): every wheel at rest, two frames, looped.
Motion MakeTreadsRest();

// Our own cycles over that skeleton, one key per frame on every bone.
Motion MakeIdle();
Motion MakeWalk();
Motion MakeRun();
// The same in a posture, turning in place by `turn` radians (to the left when positive),
// and standing while looking about.
enum class Posture { kUpright, kCrouched, kProne };
Motion MakeStand(Posture posture);
Motion MakeWalk(Posture posture);
Motion MakeRun(Posture posture);
Motion MakePivot(Posture posture, float turn);
Motion MakeLookAround();
// A glance over the shoulder in a posture, to the left or the right: the head, chest and
// stomach turn about the vertical toward that side over the first half and back over the
// second, standing still, in a second and a half.
Motion MakeGlance(Posture posture, bool toLeft);
// Stepping sideways in a posture, to the left (+y) or the right (-y), at pace 1 (a slow step),
// 2 (a walk) or 3 (a run), the legs spreading and crossing.
Motion MakeSideStep(Posture posture, int pace, bool toLeft);
// Going backwards in a posture at pace 1 (a slow step, 0.7 m/s), 2 (a walk, 1.4 m/s) or 3 (a
// run, 4 m/s): that pace's forward cycle with its swing and travel run the other way.
Motion MakeWalkBack(Posture posture, int pace);
// Shuffling forward slowly (0.7 m/s) in a posture: the slow step's cycle, short strides.
Motion MakeShuffle(Posture posture);
// Changing posture in place over the frames, from standing in one to standing in the other.
Motion MakeStanceChange(Posture from, Posture to, std::int32_t frames);
// The hands at work in a posture (a reload, a throw, a holster or draw, a placing): the arms
// reach forward and come back over the frames, with the tags at their frames.
Motion MakeHandAction(Posture posture, std::int32_t frames, std::vector<Tag> tags);

}  // namespace smt
