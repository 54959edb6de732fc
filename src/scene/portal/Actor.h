// Actor: a movable object of the portal scene: one owned scene-graph node bound to the room
// it stands in (listed there). It draws only while visible, with its room's sun dimmed by
// how much it is shaded. The scene owns actors; deleting one deletes its node.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "scene/portal/IActor.h"

class KQCamera;
struct KQMemoryStats;

class Actor : public IActor {
public:
    // Stamp value no scene takes at start, so a new actor is not visible.
    static constexpr std::int32_t kNeverVisible = static_cast<std::int32_t>(0xFF000000u);

    // "Unnamed", no node, no room, no sun block.
    explicit Actor(std::int32_t userValue);
    // Leaves its room and deletes its node.
    virtual ~Actor();
    Actor(const Actor&) = delete;
    Actor& operator=(const Actor&) = delete;

    void SetName(const KQString& name) override { mName = name; }
    const KQString& GetName() const { return mName; }
    void Hide() override;
    void Show() override;
    KQTransform& GetTransform() override;
    const KQTransform& GetTransform() const override;
    void SetTransform(const KQTransform& transform) override;
    // Takes the node over (an earlier one is not deleted: the caller keeps it).
    void SetNode(KQNode* node) override { mNode = node; }
    KQNode* GetNode() const override { return mNode; }
    IKQNode* GetNodeInterface() const override;
    void SetNodeInterface(IKQNode* node) override;
    // Leaves the current room's list and joins the new one's; nothing for the same room.
    void SetRoom(Room* room) override;
    Room* GetRoom() const override { return mRoom; }
    const KQString& GetRoomName() const override;
    // Marked with the scene's current stamp by its room's visibility pass.
    bool IsVisible() const override;

    void SetVisibleStamp(std::int32_t stamp) { mVisibleStamp = stamp; }
    std::int32_t GetVisibleStamp() const { return mVisibleStamp; }
    std::int32_t GetUserValue() const { return mUserValue; }
    // 0 not shaded from the sun; the sun's colour is dimmed by it times "maxSunBlockAtten".
    void SetSunBlock(float value) { mSunBlock = value; }
    float GetSunBlock() const { return mSunBlock; }

    // The node drawn with the room's (dimmed) sun; the sun is put back afterwards.
    bool Draw(KQCamera* camera);
    bool DrawCollision(KQCamera* camera, bool chunks, bool lowChunks, bool spheres, bool boxes, bool cylinders);
    void AddMemoryUsage(KQMemoryStats* stats) const;

    // The name as a 32-bit length and its characters; false when the stream fails.
    bool ReadName(std::istream& in);
    bool WriteName(std::ostream& out) const;

private:
    KQString mName{"Unnamed"};
    KQNode* mNode = nullptr;
    std::int32_t mUserValue;
    Room* mRoom = nullptr;
    float mSunBlock = 0.0f;
    std::int32_t mVisibleStamp = kNeverVisible;
};
