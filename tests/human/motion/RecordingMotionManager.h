// RecordingMotionManager: a motion manager for the motion controller's tests: records every
// play request and bone rotation, and answers the playing motion and frames it is given.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "assets/character/IMotionManager.h"
#include "core/text/KQString.h"

// Animates nothing: calls that start motions, turn bones or set anchors are logged, and queries
// are answered from public containers the test fills beforehand. The two sides are not joined:
// starting a motion changes neither the playing map nor the flags and frames, so a test that wants
// it to count as playing sets that itself. Frozen channels and the state bytes do read back what
// was written through the interface. A key absent from a map gives a neutral answer, such as
// false, zero, -1 or the identity rotation.
class RecordingMotionManager : public IMotionManager {
public:
    // One record serves all five ways of starting a motion. The methods below fill it by position
    // in a brace list, so reordering or inserting a field means changing every one of them. What a
    // call has no argument for stays neutral: "next" stores motion2 0, ratio 0 and both flags
    // false.
    struct Play {
        std::string op;  // "next", "blended", "queue", "interrupt", "blendedInterrupt"
        std::uint16_t motion1 = 0;
        std::uint16_t motion2 = 0;
        float ratio = 0.0f;
        bool loop = false;
        // Holds the bone argument of the call, which is the channel the motion plays on.
        std::uint16_t channel = 0;
        bool interruptChildren = false;
        bool sameDirection = false;
        float blendFrames = 0.0f;
    };
    // Shared by the model-space and local-space calls, so an entry does not tell which of the two
    // made it.
    struct Rotation {
        std::uint16_t bone;
        KQQuat rotation;
    };

    // In call order across all channels. Nothing in the class empties it, so a test that checks a
    // single step clears it or notes its size first.
    std::vector<Play> plays;
    std::vector<Rotation> rotations;
    // What IsPlayingMotion answers: the motion playing on a channel.
    std::map<std::uint16_t, std::uint16_t> playing;
    // Answers both the last and the next frame number of a channel, so the two are equal in a
    // test.
    std::map<std::uint16_t, float> currentFrame;
    // Returned as the frame count of both the first and the next motion on a channel.
    std::map<std::uint16_t, float> lastFrame;
    // Keyed by motion, unlike the two maps above, which are keyed by channel.
    std::map<std::uint16_t, float> framesForMotion;
    // Keeps the latest setting only; the plays are logged the same either way.
    bool noBlending = false;
    // The tags the last update raised, and the channels frozen now.
    std::vector<KQString> tags;
    std::map<std::uint16_t, bool> frozen;
    // The flags of the motion last started on a channel, bone poses and character helper
    // points it answers, and the inverse-kinematics anchors set and released.
    std::map<std::uint16_t, std::uint32_t> latestFlags;
    struct Pose {
        KQVector3 position{0.0f, 0.0f, 0.0f};
        KQQuat rotation;
    };
    // Read by GetBoneTransform and the one-argument GetBoneRotation; both GetBonePosition
    // overloads ignore it.
    std::map<std::uint16_t, Pose> bones;
    std::map<std::string, Pose> helperPoints;
    // The rain points in model space, by index.
    std::vector<Pose> rainPoints;
    struct Anchor {
        std::uint16_t bone, fixed, variable;
        KQVector3 location;
    };
    std::vector<Anchor> anchors;
    std::vector<std::uint16_t> releasedAnchors;
    // The local rotations set on bones, and the frame speed of the root channel, the flags of
    // the motion playing first on a channel.
    std::map<std::uint16_t, KQQuat> setRotations;
    // Kept for the test to read; GetFrameSpeed goes on answering 1/60 whatever is set.
    float rootFrameSpeed = 0.0f;
    std::map<std::uint16_t, std::uint32_t> firstFlags;
    // The flags of the next motion on a channel.
    std::map<std::uint16_t, std::uint32_t> nextFlags;
    std::uint32_t stateBytes = 0;  // what WriteState writes and ReadState reads back

    // The motions played on a channel, in order.
    std::vector<std::uint16_t> MotionsOn(std::uint16_t channel) const {
        // Only the first motion of a blend is listed: a blend of 5 and 6 followed by a plain 7 on
        // the same channel gives 5, 7.
        std::vector<std::uint16_t> out;
        for (const Play& p : plays)
            if (p.channel == channel) out.push_back(p.motion1);
        return out;
    }

    Bone* GetBone(std::uint16_t) const override { return nullptr; }
    bool Load(const KQString&, const IBoneList*) override { return false; }
    void SetAdjustUpperArms(bool) override {}
    bool CreateFromLoader(const CharacterLoader*) override { return false; }
    void SetMotionBank(MotionBank*) override {}
    void SetNextBlendedMotion(std::uint16_t m1, std::uint16_t m2, float w, bool loop, float frames, std::uint16_t bone,
                              float, float) override {
        plays.push_back({"blended", m1, m2, w, loop, bone, false, false, frames});
    }
    void SetNextMotion(std::uint16_t m, bool loop, float frames, std::uint16_t bone, float, float) override {
        plays.push_back({"next", m, 0, 0.0f, loop, bone, false, false, frames});
    }
    void QueueNextMotion(std::uint16_t m, bool loop, float frames, std::uint16_t bone, float, float) override {
        plays.push_back({"queue", m, 0, 0.0f, loop, bone, false, false, frames});
    }
    // The unnamed arguments are dropped from the record, so a test cannot check them through
    // plays.
    void SetNextMotionInterrupt(std::uint16_t m, bool loop, bool children, float frames, std::uint16_t bone, float,
                                bool, float, bool same) override {
        plays.push_back({"interrupt", m, 0, 0.0f, loop, bone, children, same, frames});
    }
    void SetNextBlendedMotionInterrupt(std::uint16_t m1, std::uint16_t m2, float w, bool loop, bool children,
                                       float frames, std::uint16_t bone, float, bool, float, bool same) override {
        plays.push_back({"blendedInterrupt", m1, m2, w, loop, bone, children, same, frames});
    }
    void ResetMotion(std::uint16_t) override {}
    void UpdateMotion(float) override {}
    void ApplyMotionsToBones() override {}
    void UpdateBoneModelTransforms() override {}
    void UpdateLimbAnchors(float) override {}
    void UpdateBoundingBox() override {}
    void UpdateSkinMatrices() override {}
    void UpdateModels() override {}
    // Speeds set on other channels are dropped.
    void SetFrameSpeed(float seconds, std::uint16_t channel) override {
        if (channel == 0) rootFrameSpeed = seconds;
    }
    float GetFrameSpeed(std::uint16_t) const override { return 1.0f / 60.0f; }
    float GetDefaultFrameSpeed() const override { return 1.0f / 60.0f; }
    void GetVelocity(KQVector3& v, std::uint16_t) const override { v = KQVector3(0.0f, 0.0f, 0.0f); }
    IKQModel* GetModel() const override { return nullptr; }
    KQCharacterNode* GetCharacterNode() override { return nullptr; }
    // Fixed, however many poses the test puts in bones.
    std::uint16_t GetNumBones() const override { return 26; }
    // For a bone without a pose, returns false and leaves both outputs as the caller had them.
    bool GetBoneTransform(std::uint16_t bone, KQVector3& position, KQQuat& rotation) const override {
        const auto it = bones.find(bone);
        if (it == bones.end()) return false;
        position = it->second.position;
        rotation = it->second.rotation;
        return true;
    }
    KQVector3 GetBonePosition(std::uint16_t) const override { return KQVector3(0.0f, 0.0f, 0.0f); }
    bool GetBonePosition(std::uint16_t, KQVector3&) const override { return false; }
    // Does not look at setRotations, so a rotation given to SetBoneRotation is not read back here.
    KQQuat GetBoneRotation(std::uint16_t bone) const override {
        const auto it = bones.find(bone);
        return it == bones.end() ? KQQuat() : it->second.rotation;
    }
    bool GetBoneRotation(std::uint16_t, KQQuat&) const override { return false; }
    // Reports success but stores nothing, unlike SetBoneRotation.
    bool SetBoneTransform(std::uint16_t, const KQVector3&, const KQQuat&) override { return true; }
    // A second call for the same bone replaces the first, whereas the two rotate calls append to a
    // list.
    bool SetBoneRotation(std::uint16_t bone, const KQQuat& rotation) override {
        setRotations[bone] = rotation;
        return true;
    }
    bool RotateBoneInModelSpace(std::uint16_t bone, const KQQuat& q) override {
        rotations.push_back({bone, q});
        return true;
    }
    bool RotateBoneInLocalSpace(std::uint16_t bone, const KQQuat& q) override {
        rotations.push_back({bone, q});
        return true;
    }
    void AddLimbAnchor(std::uint16_t bone, std::uint16_t fixed, std::uint16_t variable, const KQVector3& at,
                       float) override {
        anchors.push_back({bone, fixed, variable, at});
    }
    void ReleaseLimbAnchor(std::uint16_t bone, float) override { releasedAnchors.push_back(bone); }
    const KQBoundbox& GetBoundingBox() const override { return mBox; }
    std::uint32_t GetMotionFlags(const MotionData*) const override { return 0; }
    void Release() override {}
    // Four raw bytes in the machine's own byte order; ReadState must take the same number, or
    // whatever follows in the stream is read out of place.
    void WriteState(std::ostream& out) const override { out.write(reinterpret_cast<const char*>(&stateBytes), 4); }
    // False when fewer than four bytes are left in the stream.
    bool ReadState(std::istream& in) override {
        return static_cast<bool>(in.read(reinterpret_cast<char*>(&stateBytes), 4));
    }
    float GetLastCurrentlyPlayingMotionFrameNumber(std::uint16_t c) const override { return Find(currentFrame, c); }
    float GetNextCurrentlyPlayingMotionFrameNumber(std::uint16_t c) const override { return Find(currentFrame, c); }
    float GetFirstMotionNumFrames(std::uint16_t c) const override { return Find(lastFrame, c); }
    float GetNextMotionNumFrames(std::uint16_t c) const override { return Find(lastFrame, c); }
    std::uint32_t GetNumTagsFromLastUpdate() const override { return static_cast<std::uint32_t>(tags.size()); }
    // Points into the tags vector, so the pointer holds only until the test changes that vector.
    // An index past the end gives null.
    const KQString* GetTagFromLastUpdate(std::uint32_t i) const override { return i < tags.size() ? &tags[i] : nullptr; }
    std::uint32_t GetFirstMotionFlags(std::uint16_t channel) const override {
        const auto it = firstFlags.find(channel);
        return it == firstFlags.end() ? 0 : it->second;
    }
    // Flags a test sets for the next motion win over those of the motion last started.
    std::uint32_t GetNextMotionFlags(std::uint16_t channel) const override {
        if (const auto next = nextFlags.find(channel); next != nextFlags.end()) return next->second;
        const auto it = latestFlags.find(channel);
        return it == latestFlags.end() ? 0 : it->second;
    }
    bool IsPlayingMotion(std::uint16_t motion, std::uint16_t channel) const override {
        const auto it = playing.find(channel);
        return it != playing.end() && it->second == motion;
    }
    // The cast to a signed type means ids above 32767 come out negative, and 65535 would look like
    // the -1 for nothing playing.
    std::int16_t GetNextMotionID(std::uint16_t channel, std::uint32_t) const override {
        const auto it = playing.find(channel);
        return it == playing.end() ? -1 : static_cast<std::int16_t>(it->second);
    }
    float GetNumFramesForMotion(std::uint16_t motion) const override { return Find(framesForMotion, motion); }
    void SetNoBlending(bool on) override { noBlending = on; }
    void SetBoneFrozen(bool on, std::uint16_t channel) override {
        // The root's flag covers the whole skeleton, as the real manager's does.
        if (channel == 0 && !on) frozen.clear();
        // Runs after the clear, so with 3 and 5 frozen, unfreezing 0 leaves a single entry, 0 set
        // to false.
        frozen[channel] = on;
    }
    bool IsBoneFrozen(std::uint16_t channel) const override {
        const auto it = frozen.find(channel);
        return it != frozen.end() && it->second;
    }
    // The name is matched by its characters, case included. Either output may be null when the
    // caller wants only the other, and neither is written when the name is absent.
    bool GetHelperPoint(const KQString& name, KQQuat* rotation, KQVector3* position) const override {
        const auto it = helperPoints.find(name.CStr());
        if (it == helperPoints.end()) return false;
        if (rotation) *rotation = it->second.rotation;
        if (position) *position = it->second.position;
        return true;
    }
    std::uint16_t GetNumRainPoints() const override { return static_cast<std::uint16_t>(rainPoints.size()); }
    // Valid indices run from 0 to one less than GetNumRainPoints; with no points set, every index
    // returns false.
    bool GetRainPoint(std::uint16_t index, KQQuat* rotation, KQVector3* position) const override {
        if (index >= rainPoints.size()) return false;
        if (rotation) *rotation = rainPoints[index].rotation;
        if (position) *position = rainPoints[index].position;
        return true;
    }

private:
    // Uses find because operator[] would insert missing keys, which a const map does not allow.
    static float Find(const std::map<std::uint16_t, float>& map, std::uint16_t key) {
        const auto it = map.find(key);
        return it == map.end() ? 0.0f : it->second;
    }
    // Stays as constructed, since UpdateBoundingBox is empty; GetBoundingBox returns a reference
    // to it, valid as long as the manager lives.
    KQBoundbox mBox;
};
