// IVokGameMgr: the game manager as the rest of the game reaches it: the service locator
// (one setter and one getter per manager, over the slots behind each manager's own Get),
// the return to the main menu, the developer reports and the demo launcher's time-out.
#pragma once

#include <cstdint>
#include <ostream>

#include "frame/manager/KQServiceSlot.h"

class IVokAIMgr;
class IKQClassUtils;
class KQClockMgr;
class VokConstants;
class IVokDataMgr;
class IVokDisplayMgr;
class IVokEffectsMgr;
class IVokObjectMgr;
class IVokInputMgr;
class IKQGameMessageMgr;
class IVokNetworkMgr;
class KQRenderer;
class IVokRulesMgr;
class IVokScriptMgr;
class IVokSimulationMgr;
class IVokSoundMgr;
class IVokStateMgr;
class IVokUIMgr;
class IVokUIDataMgr;
class IKQXboxOnlineMgr;
class KQDebugger;
class KQModSystem;
class KQStrMgr;
class KQConsole;
class KQManager;

class IVokGameMgr : public KQServiceSlot<IVokGameMgr> {
public:
    virtual ~IVokGameMgr() = default;

    virtual bool IsSuspended() const = 0;
    virtual void Suspend() = 0;
    virtual void Unsuspend() = 0;
    // Back to the front end: the start screen the first time, the main menu after.
    virtual void ReturnToMainMenu() = 0;
    // Hands the last update times of the game manager and of the simulation, data and
    // script managers to the debug display.
    virtual void ReportFrameTimes() = 0;
    virtual KQManager* GetManager() = 0;

    // The setters store the manager in the slot its interface's Get reads. The message
    // manager, clock, class registry, input manager and renderer fill their own slots when they are
    // made; their setters only accept the manager already there.
    virtual void SetAIMgr(IVokAIMgr* manager) = 0;
    virtual void SetClassUtils(IKQClassUtils* manager) = 0;
    virtual void SetClockMgr(KQClockMgr* manager) = 0;
    virtual void SetDataMgr(IVokDataMgr* manager) = 0;
    virtual void SetDisplayMgr(IVokDisplayMgr* manager) = 0;
    virtual void SetEffectsMgr(IVokEffectsMgr* manager) = 0;
    virtual void SetObjectMgr(IVokObjectMgr* manager) = 0;
    virtual void SetInputMgr(IVokInputMgr* manager) = 0;
    virtual void SetMessageMgr(IKQGameMessageMgr* manager) = 0;
    virtual void SetNetworkMgr(IVokNetworkMgr* manager) = 0;
    virtual void SetRenderer(KQRenderer* renderer) = 0;
    virtual void SetRulesMgr(IVokRulesMgr* manager) = 0;
    virtual void SetScriptMgr(IVokScriptMgr* manager) = 0;
    virtual void SetSimulationMgr(IVokSimulationMgr* manager) = 0;
    virtual void SetSoundMgr(IVokSoundMgr* manager) = 0;
    virtual void SetStateMgr(IVokStateMgr* manager) = 0;
    virtual void SetUIMgr(IVokUIMgr* manager) = 0;
    virtual void SetUIDataMgr(IVokUIDataMgr* manager) = 0;
    virtual void SetXboxOnlineMgr(IKQXboxOnlineMgr* manager) = 0;

    virtual IVokAIMgr* GetAIMgr() = 0;
    virtual IKQClassUtils* GetClassUtils() = 0;
    virtual KQClockMgr* GetClockMgr() = 0;
    virtual VokConstants* GetConstants() = 0;
    virtual IVokDataMgr* GetDataMgr() = 0;
    virtual IVokDisplayMgr* GetDisplayMgr() = 0;
    virtual IVokEffectsMgr* GetEffectsMgr() = 0;
    virtual IVokObjectMgr* GetObjectMgr() = 0;
    virtual IVokInputMgr* GetInputMgr() = 0;
    virtual IKQGameMessageMgr* GetMessageMgr() = 0;
    virtual IVokNetworkMgr* GetNetworkMgr() = 0;
    virtual KQRenderer* GetRenderer() = 0;
    virtual IVokRulesMgr* GetRulesMgr() = 0;
    virtual IVokScriptMgr* GetScriptMgr() = 0;
    virtual IVokSimulationMgr* GetSimulationMgr() = 0;
    virtual IVokSoundMgr* GetSoundMgr() = 0;
    virtual IVokStateMgr* GetStateMgr() = 0;
    virtual IVokUIMgr* GetUIMgr() = 0;
    virtual IVokUIDataMgr* GetUIDataMgr() = 0;
    virtual IKQXboxOnlineMgr* GetXboxOnlineMgr() = 0;

    // Channel 0, or null.
    virtual KQDebugger* GetDebugChannel() = 0;
    virtual KQModSystem* GetModSystem() = 0;
    // The memory log, opened on first use (null once it has been closed at exit).
    virtual std::ostream* GetMemoryLog() = 0;
    // The memory-log switch; memory logging is enabled first when it is not set up.
    virtual bool* GetMemoryLogSwitch() = 0;
    virtual KQStrMgr* GetStringTableMgr() = 0;
    virtual KQConsole* GetConsole() = 0;
    // Moves the pending console registrations of source into the console.
    virtual void RegisterPendingConsoleEntries(KQConsole* source) = 0;

    // The demo launcher's idle time-out in milliseconds; 0 = none.
    virtual std::uint32_t GetDemoTimeout() = 0;
    // Hands control back to the demo launcher; returns only when it could not.
    virtual void LaunchDemoLauncher() = 0;
    // The memory report of the whole program on channel 0 ("dumpmemory").
    virtual void DumpMemoryStats() = 0;
};
