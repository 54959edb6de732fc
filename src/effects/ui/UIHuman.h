// UIHuman: one soldier of the menus drawn as an animated 3D character: an actor with a scene
// node, the character model a motion manager loads against the UI bone list, a light and a
// node for an item held in the right hand, playing one looping motion. Main thread only.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "core/text/KQString.h"

class Actor;
class IMotionManager;
class KQLight;
class KQModel;
class KQModelNode;
class KQNode;

// The character a menu soldier shows: the character file and the name it goes by.
struct UICharacter {
    KQString fileName;
    KQString name;
};

class UIHuman {
public:
    static constexpr std::uint16_t kMotion = 10;
    static constexpr std::uint16_t kItemBone = 22;
    // The held item's offset from the right hand's bone, in the bone's frame.
    static constexpr float kRightHandOffset[3] = {-0.06f, 0.12f, 0.02f};

    UIHuman() = default;
    ~UIHuman() { Release(); }
    UIHuman(const UIHuman&) = delete;
    UIHuman& operator=(const UIHuman&) = delete;

    void SetName(const char* name) { mName = KQString(name ? name : ""); }
    const KQString& GetName() const { return mName; }

    // Builds the character (the same one already built: nothing); false, with a log line,
    // when it cannot be built: the human is then not shown.
    bool SetCharacter(const UICharacter* character);
    // The actor, its node, the character's node, the item node and the light; false when
    // the character does not load.
    bool Build();
    // The character node of the loaded model, null when the file is missing or broken.
    KQNode* LoadCharacter();
    // The looping motion advanced by the real clock's frame, the held item on its bone.
    void Update();
    void Advance(float seconds);
    // The item shown in the right hand (null: none); offset moves it by the hand's offset.
    void AttachItem(KQModel* model, bool offset);
    // Lets go of everything built; the human is empty afterwards.
    void Release();

    bool IsLoaded() const { return mLoaded; }
    bool IsVisible() const { return mVisible; }
    void SetVisible(bool visible) { mVisible = visible; }
    void SetAnimate(bool animate) { mAnimate = animate; }
    Actor* GetActor() const { return mActor; }
    float GetMotionTime() const { return mMotionTime; }
    const UICharacter* GetCharacter() const { return mCharacter; }
    KQModelNode* GetItemNode() const { return mItemNode; }
    IMotionManager* GetMotionManager() const { return mMotionManager; }

private:
    bool mLoaded = false;
    bool mVisible = true;
    KQString mName;
    Actor* mActor = nullptr;
    KQNode* mCharacterNode = nullptr;
    KQLight* mLight = nullptr;
    bool mItemAttached = false;
    bool mItemOffset = false;
    KQModelNode* mItemNode = nullptr;
    KQString mBoneName;
    IMotionManager* mMotionManager = nullptr;
    float mMotionTime = 0.0f;
    bool mAnimate = true;
    const UICharacter* mCharacter = nullptr;
};
