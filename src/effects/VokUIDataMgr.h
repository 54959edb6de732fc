// VokUIDataMgr: the animation data shared by every animated character: the human skeleton's
// 26 bones and the tracked vehicle's 15, the bank of all 555 human motions and the treads'
// one-slot bank, read from "motion.dat" and "treadsmotion.dat" or, without the first, loaded
// motion by motion and written out for the next start; and the menu characters with their
// camera. One instance: Create makes it and installs it behind IVokUIDataMgr::Get. Main
// thread only.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "frame/manager/KQManager.h"
#include "hud/IVokUIDataMgr.h"

class MotionLoader;

inline constexpr std::uint16_t kClassID_VokUIDataMgr = 154;

class VokUIDataMgr : public IVokUIDataMgr, public KQManager {
public:
    static constexpr std::uint16_t kNumHumanBones = 26;
    static constexpr std::uint16_t kNumTreadsBones = 15;
    static constexpr std::uint16_t kNumMotions = 555;
    static constexpr std::uint32_t kNumMotionRows = 547;
    static constexpr float kUICameraFieldOfView = 0.7853982f;
    // Where the banks are written when they were not read (d: is the run directory).
    static constexpr const char* kMotionBankOut = "d:\\motion\\motion.dat";
    static constexpr const char* kTreadsBankOut = "d:\\motion\\treadsmotion.dat";

    // One row of the motion load table: the motion id and the flags its loader is given.
    struct MotionRow {
        std::uint16_t id;
        std::uint32_t flags;
    };
    // The table in load order (547 rows), then its end row.
    static const MotionRow* GetMotionTable();

    // The existing manager, or a new one installed behind IVokUIDataMgr::Get.
    static VokUIDataMgr* Create();
    static VokUIDataMgr* Get() { return IVokUIDataMgr::InstalledAs<VokUIDataMgr>(); }
    ~VokUIDataMgr() override;

    // ---- the manager
    std::int32_t Initialize() override;
    VokUIDataMgr* GetManager() override { return this; }
    void Update() override {}
    void Reset() override {}
    void Shutdown() override;
    std::int32_t RegisterMessageHandlers() override;
    const char* GetName() const override { return "Sim Data Manager"; }
    std::uint16_t GetClassID() const override { return kClassID_VokUIDataMgr; }

    // ---- IVokUIDataMgr
    UICamera* GetUICamera() override { return mUICamera; }
    UIHuman* GetUIHuman(std::uint32_t index) override;
    UIHuman* FindUIHuman(const char* name) override;
    UIHuman* CreateUIHuman(const char* name) override;
    std::int32_t DeleteUIHuman(UIHuman* human) override;
    BoneList* GetBoneList() override { return mBoneList; }
    MotionBank* GetMotionBank() override { return mMotionBank; }
    MotionBank* GetTreadsMotionBank() override { return mTreadsMotionBank; }
    BoneList* GetTreadsBoneList() override { return mTreadsBoneList; }

    std::uint32_t GetUIHumanCount() const { return mUIHumans.Size(); }
    // Bytes of the motions loaded one by one.
    std::uint32_t GetAnimationMemory() const { return mAnimationMemory; }
    // Whether the last start read each bank from its file.
    bool WasMotionBankRead() const { return mMotionBankRead; }
    bool WasTreadsBankRead() const { return mTreadsBankRead; }

private:
    VokUIDataMgr() = default;

    void CreateListsAndBanks();
    void LoadMotions();
    bool LoadMotion(MotionLoader& loader, std::uint16_t id, std::uint32_t flags);
    void OnMessage(KQGameMessage* msg);
    void UnregisterMessageHandlers();

    MotionBank* mMotionBank = nullptr;
    MotionBank* mTreadsMotionBank = nullptr;
    BoneList* mBoneList = nullptr;
    BoneList* mTreadsBoneList = nullptr;
    UICamera* mUICamera = nullptr;
    KQArray<UIHuman*> mUIHumans{4};
    std::uint32_t mAnimationMemory = 0;
    bool mMotionBankRead = false;
    bool mTreadsBankRead = false;
    bool mHandlersRegistered = false;
};
