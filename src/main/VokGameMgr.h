// VokGameMgr: the root of the running game. It creates every manager, initialises them in
// a fixed order, updates them once a frame as its children, and shuts them down and
// deletes them at the end. One instance, made by GameMain with Create and released there.
#pragma once

#include <cstdint>
#include <memory>

#include "core/text/KQString.h"
#include "frame/manager/KQManager.h"
#include "frame/perf/KQPerfMeter.h"
#include "main/IVokGameMgr.h"
#include "state/IVokStateMgr.h"
#include "platform/kernel/KernelLaunch.h"

inline constexpr std::uint16_t kClassID_VokGameMgr = 178;

// The block a demo launcher hands over, at the start of the launch data.
struct VokDemoLaunchData {
    static constexpr std::uint32_t kID = 0x43445831;  // "1XDC"
    static constexpr std::uint32_t kPathSize = 64;

    std::uint32_t dwID = 0;
    std::uint32_t dwRunmode = 0;
    std::uint32_t dwTimeout = 0;
    char szLauncherXBE[kPathSize] = "";  // always terminated here
    char szLaunchedXBE[kPathSize] = "";

    // Reads the fields from a launch data block (little-endian, paths cut at 63 characters).
    static VokDemoLaunchData From(const std::uint8_t* block);
};

class VokGameMgr : public IVokGameMgr, public KQManager {
public:
    // Children the frame reports on (the simulation, data and script managers).
    static constexpr std::int32_t kReportedChildren[3] = {4, 7, 10};
    static constexpr std::uint32_t kPeakWindowTicks = 5000;

    // What Initialize was given, handed to each manager's create and initialise calls.
    struct StartArgs {
        std::uint32_t number;
        std::uint32_t versionA;
        std::uint32_t versionB;
        const char* title;
        std::uint32_t constantsFlag;
        std::uint32_t displayArgument;
        void* instance;
        void* previousInstance;
        const char* commandLine;
        std::int32_t showMode;
        VokGameMgr* game;
    };

    // The game manager, made on the first call.
    static VokGameMgr* Create();
    static VokGameMgr* Get() { return InstalledAs<VokGameMgr>(); }

    // Creates the managers, initialises them in order, adds the children and registers
    // the handlers. 0, or the first failing manager's status (written on channel 0).
    virtual std::int32_t Initialize(std::uint32_t number, std::uint32_t versionA, std::uint32_t versionB,
                                    const char* title, std::uint32_t constantsFlag, std::uint32_t displayArgument,
                                    void* instance, void* previousInstance, const char* commandLine,
                                    std::int32_t showMode);
    virtual void OnResetMission(KQGameMessage* msg);
    virtual void OnUserDisconnected(KQGameMessage* msg);

    // IVokGameMgr.
    bool IsSuspended() const override { return KQManager::IsSuspended(); }
    void Suspend() override { KQManager::Suspend(); }
    void Unsuspend() override { KQManager::Unsuspend(); }
    void ReturnToMainMenu() override;
    // The development console's mission start from outside the Action phase: the mission is
    // started as from the launch line (the default squad). False, with a line, when the game
    // data has no such mission.
    bool PlayMission(const KQString& name);
    void ReportFrameTimes() override;
    VokGameMgr* GetManager() override { return this; }
    // This console plays a system-link game from the launch line ("-server" or "-client").
    bool PlaysSystemLink() const { return mLinkLaunch != nullptr; }

    void SetAIMgr(IVokAIMgr* manager) override;
    void SetClassUtils(IKQClassUtils* manager) override;
    void SetClockMgr(KQClockMgr* manager) override;
    void SetDataMgr(IVokDataMgr* manager) override;
    void SetDisplayMgr(IVokDisplayMgr* manager) override;
    void SetEffectsMgr(IVokEffectsMgr* manager) override;
    void SetObjectMgr(IVokObjectMgr* manager) override;
    void SetInputMgr(IVokInputMgr* manager) override;
    void SetMessageMgr(IKQGameMessageMgr* manager) override;
    void SetNetworkMgr(IVokNetworkMgr* manager) override;
    void SetRenderer(KQRenderer* renderer) override;
    void SetRulesMgr(IVokRulesMgr* manager) override;
    void SetScriptMgr(IVokScriptMgr* manager) override;
    void SetSimulationMgr(IVokSimulationMgr* manager) override;
    void SetSoundMgr(IVokSoundMgr* manager) override;
    void SetStateMgr(IVokStateMgr* manager) override;
    void SetUIMgr(IVokUIMgr* manager) override;
    void SetUIDataMgr(IVokUIDataMgr* manager) override;
    void SetXboxOnlineMgr(IKQXboxOnlineMgr* manager) override;

    IVokAIMgr* GetAIMgr() override;
    IKQClassUtils* GetClassUtils() override;
    KQClockMgr* GetClockMgr() override;
    VokConstants* GetConstants() override;
    IVokDataMgr* GetDataMgr() override;
    IVokDisplayMgr* GetDisplayMgr() override;
    IVokEffectsMgr* GetEffectsMgr() override;
    IVokObjectMgr* GetObjectMgr() override;
    IVokInputMgr* GetInputMgr() override;
    IKQGameMessageMgr* GetMessageMgr() override;
    IVokNetworkMgr* GetNetworkMgr() override;
    KQRenderer* GetRenderer() override;
    IVokRulesMgr* GetRulesMgr() override;
    IVokScriptMgr* GetScriptMgr() override;
    IVokSimulationMgr* GetSimulationMgr() override;
    IVokSoundMgr* GetSoundMgr() override;
    IVokStateMgr* GetStateMgr() override;
    IVokUIMgr* GetUIMgr() override;
    IVokUIDataMgr* GetUIDataMgr() override;
    IKQXboxOnlineMgr* GetXboxOnlineMgr() override;

    KQDebugger* GetDebugChannel() override;
    KQModSystem* GetModSystem() override { return mModSystem; }
    std::ostream* GetMemoryLog() override;
    bool* GetMemoryLogSwitch() override;
    KQStrMgr* GetStringTableMgr() override;
    KQConsole* GetConsole() override;
    void RegisterPendingConsoleEntries(KQConsole* source) override;

    std::uint32_t GetDemoTimeout() override { return mDemoLaunch.dwTimeout; }
    void LaunchDemoLauncher() override;
    void DumpMemoryStats() override;

    // KQManager.
    using KQManager::Initialize;
    void Update() override;
    void Start() override { KQManager::Start(); }
    void Stop() override { KQManager::Stop(); }
    void Pause() override { KQManager::Pause(); }
    void Resume() override { KQManager::Resume(); }
    void Reset() override;
    void Shutdown() override;
    const char* GetName() const override { return "Game"; }
    // The game set-up: the first screen, or straight into a mission or a hosted game.
    void PostInitialize() override;
    // The classes of the subsystems without a manager of their own (the inventory items).
    std::int32_t RegisterClasses() override;
    std::int32_t RegisterMessageHandlers() override;
    std::int32_t AddChildManagers() override;
    void OnGameStateRequest(KQGameMessage* msg) override {}
    // A single-player mission that left the shell through the loading screen loads as the
    // pre-action phase begins (the screen shows its steps), then the action phase begins.
    void OnGameStateChanged(KQGameMessage* msg) override;
    void OnReset(KQGameMessage* msg) override {}

    // KQObject: the state of the clock, simulation, AI, rules, script, display, effects
    // and user-interface managers, in that order.
    std::uint16_t GetClassID() const override { return kClassID_VokGameMgr; }
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    // The in-mission part of a saved game in two steps: every manager's part is read into
    // its scratch copy, the first that does not fit drops them all; then each is applied.
    bool ReadSaved(std::istream& in) override;
    void ApplySaved() override;
    void DropSaved() override;

    // Message processors.
    void OnQuit(KQGameMessage* msg);
    void OnMultiplayerSessionClosed(KQGameMessage* msg);
    void OnClearMilliseconds(KQGameMessage* msg);
    void OnDumpLeakFinder(KQGameMessage* msg) {}
    void OnMainMenu(KQGameMessage* msg);

    bool IsLaunchedByDemoLauncher() const { return mLaunchedByDemoLauncher; }
    const VokDemoLaunchData& GetDemoLaunchData() const { return mDemoLaunch; }
    bool WasStartScreenShown() const { return mStartScreenShown; }
    const KQPerfMeter& GetFrameMeter() const { return mFrameMeter; }
    float GetRunningPeak(std::int32_t reported) const { return mRunningPeaks[reported]; }

    ~VokGameMgr() override;

protected:
    VokGameMgr();

private:
    friend class VokLinkLaunch;
    void ReadLaunchInfo();
    void InitModsSystem();
    // The managers' three phases, each run from the one table of managers.
    void CreateManagers(const StartArgs& args);
    std::int32_t InitializeManagers(const StartArgs& args);
    void DestroyManagers();
    void UnregisterMessageHandlers();
    void SetUpHostedGame(bool autoServe);
    // True when the game data holds the mission "-mission" named; otherwise a warning
    // names it (or says that no name was given).
    // The launch's mission file name as the game data knows it ("m01_x" is "m01_x.mis");
    // empty, with a line, when there is none.
    static KQString FindLaunchMission(const KQString& name);
    // A mission straight from the launch line: locked, its force file loaded (the default
    // squad without -toe), the action phase, then the mission load.
    // mode: single player, or the host of a system-link game launching for every console.
    void StartLaunchMission(const KQString& mission, const KQString& toe,
                            std::uint8_t mode = kGameStateMode_SinglePlayer);
    // The action phase of a mission whose forces are set, then its load once every console
    // of a network game has followed the host into the phase.
    void BeginAction(const KQString& mission, std::uint8_t mode);
    void SendFrameTime(const char* name, float milliseconds, float peak, const char* format);

    KQPerfMeter mFrameMeter;
    bool mStartScreenShown = false;
    bool mLaunchedByDemoLauncher = false;
    std::uint8_t mLaunchData[plat::kLaunchDataSize] = {};
    VokDemoLaunchData mDemoLaunch;
    KQModSystem* mModSystem = nullptr;
    bool mHandlersRegistered = false;

    // The frame-timing report's peaks (milliseconds) and its five-second window.
    float mRunningPeaks[3] = {0.0f, 0.0f, 0.0f};
    std::unique_ptr<class VokLinkLaunch> mLinkLaunch;  // a system-link game from the launch line
    bool mStopOnFirstUpdate = false;  // the set-up found nothing to run: the first frame stops the game
    float mWindowPeak = 0.0f;
    float mLastWindowPeak = 0.0f;
    std::uint32_t mWindowStart = 0;
};

// The console variable "updateperfcounters": the performance counters run each frame.
extern bool gUpdatePerfCounters;
