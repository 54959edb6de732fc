// IVokUIDataMgr: the animation data every animated character shares (the human and the
// tracked-vehicle skeletons' bone lists and motion banks), the menu characters and their
// camera, as the rest of the game reaches them. Get answers null until the manager is made.
#pragma once

#include <cstdint>

#include "frame/manager/KQServiceSlot.h"

class BoneList;
class KQManager;
class MotionBank;
class UICamera;
class UIHuman;

class IVokUIDataMgr : public KQServiceSlot<IVokUIDataMgr> {
public:
    virtual ~IVokUIDataMgr() = default;

    // 0, or the status of the first initialisation step that failed.
    virtual std::int32_t Initialize() = 0;
    // The manager's runnable, as the game manager holds it.
    virtual KQManager* GetManager() = 0;
    virtual UICamera* GetUICamera() = 0;
    // The index-th menu character (the index below the count).
    virtual UIHuman* GetUIHuman(std::uint32_t index) = 0;
    // The first menu character of exactly that name, else null.
    virtual UIHuman* FindUIHuman(const char* name) = 0;
    virtual UIHuman* CreateUIHuman(const char* name) = 0;
    // -1 when the character is not listed; else it is destroyed and its entry removed.
    virtual std::int32_t DeleteUIHuman(UIHuman* human) = 0;
    virtual BoneList* GetBoneList() = 0;
    virtual MotionBank* GetMotionBank() = 0;
    virtual MotionBank* GetTreadsMotionBank() = 0;
    virtual BoneList* GetTreadsBoneList() = 0;
};
