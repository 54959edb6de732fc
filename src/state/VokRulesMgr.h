// VokRulesMgr: the rules manager: this console's system id, the master system of each
// channel and the player sets, the game's title and version words. For now the game
// is a single console, system 0 and master of every channel, without slaves.
#pragma once

#include <cstdint>

#include "frame/manager/KQManager.h"
#include "state/IVokRulesMgr.h"

inline constexpr std::uint16_t kClassID_VokRulesMgr = 162;

// Scopes of a channel's player sets: 0 this system, 1 all, 2 the master, 3 the slaves.
inline constexpr std::uint8_t kSystemScope_Local = 0;
inline constexpr std::uint8_t kSystemScope_Master = 2;
inline constexpr std::uint8_t kSystemScope_Slaves = 3;

class VokRulesMgr : public VokRulesStandIn, public KQManager {
public:
    // The existing manager, or a new one installed behind IVokRulesMgr::Get.
    static VokRulesMgr* Create();
    static VokRulesMgr* Get() { return sInstance; }
    ~VokRulesMgr() override;

    // Runs the manager phases, keeps the title, number and version words, and writes
    // "Game version = " with version word A's four bytes, highest first, on channel 0.
    std::int32_t Initialize(const char* title, std::uint32_t number, std::uint32_t versionA, std::uint32_t versionB);
    VokRulesMgr* GetManager() override { return this; }
    std::int32_t RegisterMessageHandlers() override { return 0; }
    const char* GetName() const override { return "Rules"; }
    std::uint16_t GetClassID() const override { return kClassID_VokRulesMgr; }

    const char* GetTitle() const { return mTitle; }
    std::uint32_t GetNumber() const { return mNumber; }
    std::uint32_t GetVersionA() const { return mVersionA; }
    std::uint32_t GetVersionB() const { return mVersionB; }

private:
    VokRulesMgr();
    using KQManager::Initialize;

    char mTitle[64] = "";
    std::uint32_t mNumber = 0;
    std::uint32_t mVersionA = 0;
    std::uint32_t mVersionB = 0;

    static VokRulesMgr* sInstance;
};
