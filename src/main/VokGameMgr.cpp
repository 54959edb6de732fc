#include "main/VokGameMgr.h"
#include "main/VokTimedConsoleLines.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "ai/VokAIMgr.h"
#include "behaviors/BehaviorTable.h"
#include "core/console/KQConsole.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQFileException.h"
#include "core/files/KQModSystem.h"
#include "core/files/KQPath.h"
#include "core/memory/KQMemoryLog.h"
#include "effects/VokEffectsMgr.h"
#include "effects/VokUIDataMgr.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/input/KQInputImplx.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQGameMessageMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/classes/IKQClassUtils.h"
#include "frame/messages/KQMessageSend.h"
#include "main/trace/VokTrace.h"
#include "objects/guns/GunClasses.h"
#include "objects/mapobjects/MapObjectClasses.h"
#include "objects/supply/SupplyPoints.h"
#include "objects/train/SimTrainCar.h"
#include "objects/vehicles/VehicleClasses.h"
#include "objects/items/ItemClasses.h"
#include "frame/perf/IKQPerfLabels.h"
#include "frame/perf/TavPerfCounters.h"
#include "frame/startup/KQRemoteConsole.h"
#include "frame/startup/VokHostOptions.h"
#include "frame/startup/VokStartup.h"
#include "frame/system/IKQSystemDirectory.h"
#include "presentation/display/VokDisplayMgr.h"
#include "human/soldier/HumanClasses.h"
#include "main/input/VokInputMgr.h"
#include "main/launch/VokLinkLaunch.h"
#include "netgame/VokNetworkMgr.h"
#include "online/KQXboxOnlineMgr.h"
#include "unitai/HumanAI.h"
#include "platform/kernel/KernelDevMonitor.h"
#include "render/KQRenderer.h"
#include "script/VokScriptMgr.h"
#include "sim/VokObjectMgr.h"
#include "simulation/VokSimulationMgr.h"
#include "sound/VokSoundMgr.h"
#include "state/IVokStateMgr.h"
#include "state/VokConstants.h"
#include "state/datamgr/VokDataMgr.h"
#include "state/rules/VokRulesMgr.h"
#include "state/statemgr/VokStateMgr.h"
#include "ui/KQStrMgr.h"
#include "presentation/uimgr/VokUIMgr.h"
#include "screens/VokScreenFactory.h"

bool gUpdatePerfCounters = true;

namespace {

KQConsoleVariable gUpdatePerfCountersVariable("updateperfcounters", &gUpdatePerfCounters, "bool", 0);

void DumpMemoryCommand(KQConsoleVariable*, std::int32_t, char**) {
    if (VokGameMgr* game = VokGameMgr::Get()) game->DumpMemoryStats();
}
KQConsoleFunction gDumpMemoryCommand("dumpmemory", &DumpMemoryCommand, 0, false);

// One line on channel 0, under its lock, when the channel exists.
void WriteLine(const char* text) { KQWriteChannel0(text); }

void Checkpoint(const char* label) { KQWriteMemoryLogLine(label); }

// The memory-log checkpoint after a manager has been created.
void CreatedCheckpoint(const char* name) {
    char label[128];
    std::snprintf(label, sizeof label, "VokGameMgr::Initialize: %s created", name);
    Checkpoint(label);
}

std::uint32_t ReadLittleEndian32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Copies a zero-terminated path of at most size bytes; an unterminated one is cut.
void CopyPath(char* out, std::size_t size, const std::uint8_t* in) {
    std::size_t n = 0;
    while (n + 1 < size && in[n] != 0) {
        out[n] = static_cast<char>(in[n]);
        ++n;
    }
    out[n] = '\0';
}

void SendLocal(std::uint16_t id) {
    KQSendMessage(id, KQMessageRoute::SendLocal());
}

void SendChangeGameStates(std::uint32_t state) {
    KQSendMessage(kMsgID_ChangeGameStates, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
        msg->AddPayloadULong(state);
    });
}

void PostOpenScreen(const char* screen) {
    KQSendMessage(kMsgID_OpenScreen, KQMessageRoute::PostLocal(), [&](KQGameMessage* msg) {
        msg->AddPayload("");
        msg->AddPayload(screen);
        msg->AddPayload(false);
    });
}

// A state word of phase, mode and screen with status 0.
constexpr std::uint32_t MakeState(std::uint8_t phase, std::uint8_t mode, std::uint8_t screen) {
    return IVokStateMgr::MakeGameState(phase, mode, screen, 0);
}

// The screen of the dedicated host's start-up; the state manager names no screen 25.
constexpr std::uint8_t kHostPregameScreen = 25;

// The frame statistics switch of the platform options.
bool FrameStatisticsOn() {
    VokStateMgr* state = VokStateMgr::Get();
    return state && state->GetPlatformOptions().IsFrameStatisticsOn();
}

// A development run can make one manager's initialisation fail, to exercise the
// start-up's failure path; the name is the one of the failure text ("AI_MGR").
bool ForcedFailure(const char* name) {
#if defined(KQ_DEBUG_TOOLS)
    const char* failing = VokGetHostOptions().failInitialization;
    return failing && std::strcmp(failing, name) == 0;
#else
    (void)name;
    return false;
#endif
}

constexpr std::int32_t kForcedFailureStatus = 1;
// The status of a step whose manager threw KQFileException.
constexpr std::int32_t kFileExceptionStatus = 2;

// The managers under the names their start-up assertions print.
struct CLOCK_MGR { static KQClockMgr* Get() { return KQClockMgr::Get(); } };
struct CLASS_UTILS { static IKQClassUtils* Get() { return IKQClassUtils::Get(); } };
struct MESSAGE_MGR { static IKQGameMessageMgr* Get() { return IKQGameMessageMgr::Get(); } };
struct STATE_MGR { static VokStateMgr* Get() { return VokStateMgr::Get(); } };
struct RULES_MGR { static VokRulesMgr* Get() { return VokRulesMgr::Get(); } };
struct AI_MGR { static IVokAIMgr* Get() { return IVokAIMgr::Get(); } };
struct UI_MGR { static VokUIMgr* Get() { return VokUIMgr::Get(); } };
struct INPUT_MGR { static IVokInputMgr* Get() { return IVokInputMgr::Get(); } };
struct DISPLAY_MGR { static VokDisplayMgr* Get() { return VokDisplayMgr::Get(); } };
struct DATA_MGR { static IVokDataMgr* Get() { return IVokDataMgr::Get(); } };
struct SIM_MGR { static IVokSimulationMgr* Get() { return IVokSimulationMgr::Get(); } };
struct SCRIPT_MGR { static IVokScriptMgr* Get() { return IVokScriptMgr::Get(); } };
struct NETWORK_MGR { static VokNetworkMgr* Get() { return VokNetworkMgr::Get(); } };
struct XBOX_ONLINE_MGR { static IKQXboxOnlineMgr* Get() { return IKQXboxOnlineMgr::Get(); } };

// A manager that is missing (its assertion has fired) fails its step.
constexpr std::int32_t kMissing = 1;

template <class Manager>
bool Exists() {
    return Manager::Get() != nullptr;
}

template <class Manager>
std::int32_t InitializeAlone(const VokGameMgr::StartArgs&) {
    return Manager::Get() ? Manager::Get()->Initialize() : kMissing;
}

template <class Manager>
void Delete() {
    delete Manager::Get();
}

// One manager's part in the start-up and shut-down. The table lists the managers in
// creation order; initAt and destroyAt place a manager in the other two orders
// (1 first, 0 leaves it out of that phase). The label names its checkpoints
// ("<label> created", "<label> initialized").
struct ManagerRow {
    const char* label = nullptr;
    void (*create)(const VokGameMgr::StartArgs&) = nullptr;

    std::int32_t initAt = 0;
    const char* check = nullptr;  // the asserted expression that the manager exists
    bool (*present)() = nullptr;
    // The name of the failure text and of a forced failure.
    const char* name = nullptr;
    // Null: the manager is only asserted to exist.
    std::int32_t (*initialize)(const VokGameMgr::StartArgs&) = nullptr;
    bool failureWithStatus = true;
    void (*afterInitialize)() = nullptr;  // run once the step has succeeded

    std::int32_t destroyAt = 0;
    void (*destroy)() = nullptr;
};

using Args = VokGameMgr::StartArgs;

constexpr ManagerRow kManagers[] = {
    {.label = "Clock",
     .create = [](const Args&) { KQClockMgr::Create(); },
     .initAt = 1, .check = "CLOCK_MGR::Get()", .present = Exists<CLOCK_MGR>,
     .destroyAt = 15, .destroy = Delete<KQClockMgr>},
    {.label = "Constants",
     .create = [](const Args& a) { if (!VokConstants::Get()) VokConstants::Create(a.title, a.constantsFlag); },
     .destroyAt = 10, .destroy = [] { VokConstants::Destroy(); }},
    {.label = "Message manager",
     .create = [](const Args&) { KQGameMessageMgr::Create(); },
     .initAt = 3, .check = "MESSAGE_MGR::Get()", .present = Exists<MESSAGE_MGR>, .name = "MESSAGE_MGR",
     .initialize = InitializeAlone<MESSAGE_MGR>,
     // The trace (--trace) reads every message from the bus's first one on.
     .afterInitialize = VokTraceAttach,
     .destroyAt = 16,
     .destroy = [] { if (IKQGameMessageMgr* messages = IKQGameMessageMgr::Get()) delete messages->GetManager(); }},
    {.label = "State manager",
     .create = [](const Args&) { VokStateMgr::Create(); },
     .initAt = 4, .check = "STATE_MGR::Get()", .present = Exists<STATE_MGR>, .name = "STATE_MGR",
     .initialize = [](const Args& a) {
         return STATE_MGR::Get() ? STATE_MGR::Get()->Initialize(a.title, a.commandLine) : kMissing;
     },
     .destroyAt = 13, .destroy = Delete<VokStateMgr>},
    {.label = "Rules manager",
     .create = [](const Args&) { VokRulesMgr::Create(); },
     .initAt = 5, .check = "RULES_MGR::Get()", .present = Exists<RULES_MGR>, .name = "RULES_MGR",
     .initialize = [](const Args& a) {
         return RULES_MGR::Get() ? RULES_MGR::Get()->Initialize(a.title, a.number, a.versionA, a.versionB) : kMissing;
     },
     .destroyAt = 12, .destroy = Delete<VokRulesMgr>},
    {.label = "Class utilities",
     .create = [](const Args&) { KQClassUtils::Create(); },
     .initAt = 2, .check = "CLASS_UTILS::Get()", .present = Exists<CLASS_UTILS>, .name = "CLASS_UTILS",
     .initialize = InitializeAlone<CLASS_UTILS>,
     .destroyAt = 9, .destroy = [] { delete static_cast<KQClassUtils*>(IKQClassUtils::Get()); }},
    {.label = "Data manager",
     .create = [](const Args& a) { if (!VokDataMgr::Get()) a.game->SetDataMgr(new VokDataMgr()); },
     .initAt = 10, .check = "DATA_MGR::Get()", .present = Exists<DATA_MGR>, .name = "DATA_MGR",
     .initialize = InitializeAlone<DATA_MGR>,
     .destroyAt = 11, .destroy = [] { if (IVokDataMgr* data = IVokDataMgr::Get()) delete data; }},
    {.label = "Input manager",
     .create = [](const Args&) { VokInputMgr::Create(); },
     .initAt = 9, .check = "INPUT_MGR::Get()", .present = Exists<INPUT_MGR>, .name = "INPUT_MGR",
     .initialize = [](const Args&) {
         const std::uint32_t window = DISPLAY_MGR::Get() ? DISPLAY_MGR::Get()->GetWindow() : 0;
         return INPUT_MGR::Get() ? INPUT_MGR::Get()->Initialize(window) : kMissing;
     },
     .failureWithStatus = false,
     // The voice engine starts after the input manager; its result is not examined.
     .afterInitialize = [] { if (gVoiceManager) gVoiceManager->Initialize(); },
     .destroyAt = 14, .destroy = Delete<VokInputMgr>},
    {.label = "AI manager",
     .create = [](const Args&) {
         VokAIMgr::Create();
         HumanAIFactory::Install();
         BehaviorTable::Install();
     },
     .initAt = 6, .check = "AI_MGR::Get()", .present = Exists<AI_MGR>, .name = "AI_MGR",
     .initialize = InitializeAlone<AI_MGR>,
     .destroyAt = 1, .destroy = Delete<VokAIMgr>},
    {.label = "Game object manager", .create = [](const Args&) { VokObjectMgr::Create(); }},
    {.label = "Simulation manager",
     .create = [](const Args&) { VokSimulationMgr::Create(); },
     .initAt = 11, .check = "SIM_MGR::Get()", .present = Exists<SIM_MGR>, .name = "SIM_MGR",
     .initialize = InitializeAlone<SIM_MGR>,
     // The soldier and its state, the supply points and the train cars' maker live above the
     // simulation manager: made beside it.
     .afterInitialize = [] {
         if (IKQClassUtils* classes = IKQClassUtils::Get()) RegisterHumanClasses(*classes);
         SupplyPoints::Create();
         TrainCarMaker::Create();
     },
     .destroyAt = 2, .destroy = [] {
         TrainCarMaker::Destroy();
         SupplyPoints::Destroy();
         Delete<VokSimulationMgr>();
     }},
    {.label = "Script manager",
     .create = [](const Args&) { VokScriptMgr::Create(); },
     .initAt = 12, .check = "SCRIPT_MGR::Get()", .present = Exists<SCRIPT_MGR>, .name = "SCRIPT_MGR",
     .initialize = InitializeAlone<SCRIPT_MGR>,
     .destroyAt = 3, .destroy = Delete<VokScriptMgr>},
    {.label = "Display manager",
     .create = [](const Args& a) { VokDisplayMgr::Create(a.displayArgument); },
     // The UI manager initialises it, the first of its children, and deletes it.
     .initAt = 8, .check = "DISPLAY_MGR::Get()", .present = Exists<DISPLAY_MGR>, .name = "DISPLAY_MGR",
     .destroyAt = 5, .destroy = Delete<VokDisplayMgr>},
    {.label = "Effects manager", .create = [](const Args&) { VokEffectsMgr::Create(); }},
    // The sound manager goes after everything that plays through it: closing its device
    // finishes the sound capture.
    {.label = "Sound manager", .create = [](const Args&) { VokSoundMgr::Create(); },
     .destroyAt = 8, .destroy = Delete<VokSoundMgr>},
    {.label = "UI data manager", .create = [](const Args&) { VokUIDataMgr::Create(); }},
    {.label = "UI manager",
     .create = [](const Args&) { VokUIMgr::Create(); },
     .initAt = 7, .check = "UI_MGR::Get()", .present = Exists<UI_MGR>, .name = "UI_MGR",
     .initialize = [](const Args& a) {
         const bool editor = a.title && std::strcmp(a.title, "TavED") == 0;
         if (!UI_MGR::Get()) return kMissing;
         // The screens' creator makes every class of the interface's resource file.
         VokScreenFactory::Install();
         // The interface manager initialises the display, the sound, the UI data and the
         // effects managers as its children, and deletes them.
         return UI_MGR::Get()->Initialize(a.title, a.instance, a.previousInstance, a.showMode, editor);
     },
     .destroyAt = 4, .destroy = Delete<VokUIMgr>},
    {.label = "Network manager",
     .create = [](const Args&) { VokNetworkMgr::Create(); },
     .initAt = 13, .check = "NETWORK_MGR::Get()", .present = Exists<NETWORK_MGR>, .name = "NETWORK_MGR",
     .initialize = InitializeAlone<NETWORK_MGR>,
     .destroyAt = 6, .destroy = Delete<VokNetworkMgr>},
    {.label = "Xbox Online manager",
     .create = [](const Args&) { KQXboxOnlineMgr::Create(); },
     .initAt = 14, .check = "XBOX_ONLINE_MGR::Get()", .present = Exists<XBOX_ONLINE_MGR>, .name = "KQXboxOnlineMgr",
     .initialize = InitializeAlone<XBOX_ONLINE_MGR>,
     .destroyAt = 7, .destroy = Delete<KQXboxOnlineMgr>},
};
constexpr std::size_t kManagerCount = std::size(kManagers);

// Whether the places a phase gives its managers run 1..n, each once.
constexpr bool IsOrder(std::int32_t ManagerRow::*place) {
    std::size_t count = 0;
    for (const ManagerRow& row : kManagers) count += row.*place != 0 ? 1 : 0;
    for (std::size_t at = 1; at <= count; ++at) {
        std::size_t found = 0;
        for (const ManagerRow& row : kManagers) found += row.*place == static_cast<std::int32_t>(at) ? 1 : 0;
        if (found != 1) return false;
    }
    return true;
}
static_assert(IsOrder(&ManagerRow::initAt), "each manager has its own place in the initialise order");
static_assert(IsOrder(&ManagerRow::destroyAt), "each manager has its own place in the destroy order");

// The rows that take part in a phase, in that phase's order; the rest are null.
struct PhaseOrder {
    std::array<const ManagerRow*, kManagerCount> rows{};
    explicit PhaseOrder(std::int32_t ManagerRow::*place) {
        for (const ManagerRow& row : kManagers)
            if (row.*place != 0) rows[static_cast<std::size_t>(row.*place - 1)] = &row;
    }
};

// Runs one manager's initialisation (unless a development run makes it fail) and
// writes its failure text and status, or its checkpoint on success.
std::int32_t InitializeStep(const ManagerRow& row, const Args& args) {
    // A data file a manager cannot do without ends its step as a failure; the
    // exception never leaves the start-up (the manager has logged its reason).
    std::int32_t status = kForcedFailureStatus;
    if (!ForcedFailure(row.name)) {
        try {
            status = row.initialize(args);
        } catch (const KQFileException&) {
            status = kFileExceptionStatus;
        }
    }
    if (status == 0) {
        char label[128];
        std::snprintf(label, sizeof label, "VokGameMgr::Initialize: %s initialized", row.label);
        Checkpoint(label);
        return 0;
    }
    KQChannelWrite(0, [&](KQDebugger& out) {
        out << "VokGameMgr::Initialize() : Could not initialize " << row.name;
        if (row.failureWithStatus) out << ": " << status;
        out << '\n';
    });
    return status;
}

}  // namespace

VokDemoLaunchData VokDemoLaunchData::From(const std::uint8_t* block) {
    VokDemoLaunchData data;
    data.dwID = ReadLittleEndian32(block);
    data.dwRunmode = ReadLittleEndian32(block + 4);
    data.dwTimeout = ReadLittleEndian32(block + 8);
    CopyPath(data.szLauncherXBE, kPathSize, block + 12);
    CopyPath(data.szLaunchedXBE, kPathSize, block + 12 + kPathSize);
    return data;
}

VokGameMgr* VokGameMgr::Create() {
    return Fill<VokGameMgr>([] { return new VokGameMgr(); });
}

VokGameMgr::VokGameMgr() {
    KQConsole::Create();
    KQConsole::Instance()->RegisterPending(KQConsole::Instance());

    const bool result = KQRemoteConsole::Connect();
    // Without a running debug monitor (no --remote-console) the link is simply absent.
    if (plat::IsDevMonitorRunning()) KQASSERT(result);

    ReadLaunchInfo();
    InitModsSystem();
    KQStrMgr::Create();
    Checkpoint("VokGameMgr::VokGameMgr: KQStrMgr created");
}

VokGameMgr::~VokGameMgr() {
    UnregisterMessageHandlers();
    delete mModSystem;
    mModSystem = nullptr;
    Vacate(this);
    const bool result = KQRemoteConsole::Disconnect();
    KQASSERT(result);
    // The console stays for the process: the static records registered their commands and
    // variables in it once, before main, and a game manager made again in this process
    // must find them. Only what this run left in it goes.
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->EndSession();
}

void VokGameMgr::ReadLaunchInfo() {
    WriteLine("XGetLaunchInfo() \n");
    std::uint32_t type = 0;
    const std::uint32_t result = plat::GetLaunchInfo(&type, mLaunchData);
    if (result == plat::kLaunchErrorNotFound) {
        // Not an error: no program handed launch data over, the usual start.
        WriteLine("XGetLaunchInfo(): no launch data, started directly\n");
        return;
    }
    if (result != plat::kLaunchSuccess) return;
    if (type == plat::kLaunchDataTypeFromDashboard) {
        WriteLine("dwLaunchDataType = LDT_FROM_DASHBOARD \n");
        return;
    }
    if (type == plat::kLaunchDataTypeFromDebuggerCmdline) {
        WriteLine("dwLaunchDataType = LDT_FROM_DEBUGGER_CMDLINE \n");
        return;
    }
    if (type != plat::kLaunchDataTypeTitle) return;
    WriteLine("dwLaunchDataType = LDT_TITLE \n");
    const VokDemoLaunchData data = VokDemoLaunchData::From(mLaunchData);
    if (data.dwID != VokDemoLaunchData::kID) return;
    mLaunchedByDemoLauncher = true;
    mDemoLaunch = data;
    char line[160];
    std::snprintf(line, sizeof line, "Setting the Launcher values. dwID: %u\n", data.dwID);
    WriteLine(line);
    std::snprintf(line, sizeof line, "Setting the Launcher values. dwRunmode: %u\n", data.dwRunmode);
    WriteLine(line);
    std::snprintf(line, sizeof line, "Setting the Launcher values. dwTimeout: %u\n", data.dwTimeout);
    WriteLine(line);
    std::snprintf(line, sizeof line, "Setting the Launcher values. szLauncherXBE: %s\n", data.szLauncherXBE);
    WriteLine(line);
    std::snprintf(line, sizeof line, "Setting the Launcher values. szLaunchedXBE: %s\n", data.szLaunchedXBE);
    WriteLine(line);
}

void VokGameMgr::InitModsSystem() {
    Checkpoint("VokGameMgr::InitModsSystem: begin");
    mModSystem = new KQModSystem();
    Checkpoint("VokGameMgr::InitModsSystem: KQModSystem created");
    if (mLaunchedByDemoLauncher) {
        const KQString launched(mDemoLaunch.szLaunchedXBE);
        KQString base = KQStripPathToDrive(launched);
        base += KQGetDirectory(launched);
        base.ToLower();
        mModSystem->AddMod(base);
    } else {
        mModSystem->AddDiscMod();
    }
    Checkpoint("VokGameMgr::InitModsSystem: initialized");
}

std::int32_t VokGameMgr::Initialize(std::uint32_t number, std::uint32_t versionA, std::uint32_t versionB,
                                    const char* title, std::uint32_t constantsFlag, std::uint32_t displayArgument,
                                    void* instance, void* previousInstance, const char* commandLine,
                                    std::int32_t showMode) {
    const StartArgs args{number,   versionA,         versionB,    title,    constantsFlag, displayArgument,
                         instance, previousInstance, commandLine, showMode, this};
    CreateManagers(args);

    std::int32_t status = InitializeManagers(args);
    if (status != 0) {
        mInitialized = false;
        return status;
    }
    status = KQManager::Initialize();
    if (status != 0) {
        mInitialized = false;
        return status;
    }
    if (mLaunchedByDemoLauncher) KQInputImplx::Instance().SetIdleTimeout(GetDemoTimeout());
    Checkpoint("VokGameMgr::Initialize: Game fully initialized");
    mInitialized = true;
    return 0;
}

void VokGameMgr::CreateManagers(const StartArgs& args) {
    Checkpoint("VokGameMgr::Initialize: begin");
    for (const ManagerRow& row : kManagers) {
        row.create(args);
        CreatedCheckpoint(row.label);
    }
}

std::int32_t VokGameMgr::InitializeManagers(const StartArgs& args) {
    // The memory in use before the managers start taking it.
    TavPerfCounters::Get()->UpdateMemory();

    // Each manager's assertion fires once, as a site of its own would.
    static std::array<std::atomic<bool>, kManagerCount> sMissingReported{};
    static const PhaseOrder sOrder(&ManagerRow::initAt);
    for (const ManagerRow* row : sOrder.rows) {
        if (!row) break;
        KQVerifyAt(row->present(), sMissingReported[static_cast<std::size_t>(row - kManagers)], __FILE__, __LINE__,
                   row->check);
        if (!row->initialize) continue;
        const std::int32_t status = InitializeStep(*row, args);
        if (status != 0) return status;
        if (row->afterInitialize) row->afterInitialize();
    }
    return 0;
}

std::int32_t VokGameMgr::AddChildManagers() {
    auto add = [this](KQManager* manager) {
        if (manager) AddChild(manager);
    };
    add(IKQGameMessageMgr::Get() ? IKQGameMessageMgr::Get()->GetManager() : nullptr);
    add(KQClockMgr::Get());
    add(VokNetworkMgr::Get());
    add(IVokInputMgr::Get() ? IVokInputMgr::Get()->GetManager() : nullptr);
    add(IVokSimulationMgr::Get() ? IVokSimulationMgr::Get()->GetManager() : nullptr);
    add(VokNetworkMgr::Get());  // the network manager runs twice a frame
    // The interface manager draws the frame and updates the display, the sound, the UI data
    // and the effects managers as its children.
    add(VokUIMgr::Get());
    add(IVokDataMgr::Get() ? IVokDataMgr::Get()->GetManager() : nullptr);
    add(VokStateMgr::Get());
    add(IVokAIMgr::Get() ? IVokAIMgr::Get()->GetManager() : nullptr);
    add(IVokScriptMgr::Get() ? IVokScriptMgr::Get()->GetManager() : nullptr);
    add(VokRulesMgr::Get());
    add(IKQXboxOnlineMgr::Get() ? IKQXboxOnlineMgr::Get()->GetManager() : nullptr);
    // Saved games hold the managers' state through this manager's stream form.
    if (VokStateMgr* state = VokStateMgr::Get()) state->SetGameManager(this);
    if (FrameStatisticsOn()) mFrameMeter.Init(static_cast<std::uint32_t>(GetChildCount() + 1));
    return 0;
}

std::int32_t VokGameMgr::RegisterMessageHandlers() {
    using Handler = KQGameMessageHandler<VokGameMgr>;
    // This console alone may quit, end its session or leave for the menu; the host may
    // also restart the mission.
    Handler::Register(this, kMsgID_Quit, &VokGameMgr::OnQuit);
    Handler::Register(this, kMsgID_MultiplayerSessionClosed, &VokGameMgr::OnMultiplayerSessionClosed);
    Handler::Register(this, kMsgID_ClearMilliseconds, &VokGameMgr::OnClearMilliseconds);
    Handler::Register(this, kMsgID_DumpLeakFinder, &VokGameMgr::OnDumpLeakFinder);
    Handler::Register(this, kMsgID_GameStateRequest, &VokGameMgr::OnGameStateRequest);
    Handler::Register(this, kMsgID_GameStateChanged, &VokGameMgr::OnGameStateChanged);
    Handler::Register(this, kMsgID_Reset, &VokGameMgr::OnReset);
    Handler::Register(this, kMsgID_ResetMission, &VokGameMgr::OnResetMission, KQSenderRights::Host());
    Handler::Register(this, kMsgID_UserConnectFailed, &VokGameMgr::OnUserDisconnected);
    Handler::Register(this, kMsgID_UserDisconnected, &VokGameMgr::OnUserDisconnected);
    Handler::Register(this, kMsgID_MainMenu, &VokGameMgr::OnMainMenu);
    mHandlersRegistered = true;
    return 0;
}

void VokGameMgr::UnregisterMessageHandlers() {
    if (!mHandlersRegistered) return;
    mHandlersRegistered = false;
    IKQGameMessageMgr* messages = IKQGameMessageMgr::Get();
    if (!messages) return;
    static const std::uint16_t kIDs[] = {kMsgID_Quit,       kMsgID_MultiplayerSessionClosed, kMsgID_ClearMilliseconds,
                                         kMsgID_DumpLeakFinder, kMsgID_GameStateRequest,    kMsgID_GameStateChanged,
                                         kMsgID_Reset,      kMsgID_ResetMission,             kMsgID_UserConnectFailed,
                                         kMsgID_UserDisconnected, kMsgID_MainMenu};
    for (std::uint16_t id : kIDs) messages->UnregisterProcessor(id, this);
}

void VokGameMgr::OnQuit(KQGameMessage*) { Stop(); }

void VokGameMgr::OnClearMilliseconds(KQGameMessage*) {
    for (float& peak : mRunningPeaks) peak = 0.0f;
}

void VokGameMgr::OnResetMission(KQGameMessage*) { Reset(); }

void VokGameMgr::OnUserDisconnected(KQGameMessage*) { SendLocal(kMsgID_MultiplayerSessionClosed); }

void VokGameMgr::OnMainMenu(KQGameMessage*) {
    ReturnToMainMenu();
    Reset();
}

void VokGameMgr::OnMultiplayerSessionClosed(KQGameMessage*) {
    std::uint32_t state = IVokStateMgr::ChangeGameStatePhase(0, 3);
    state = IVokStateMgr::ChangeGameStateMode(state, 1);
    SendChangeGameStates(state);
    SendLocal(kMsgID_Reset);
    if (VokStateMgr* stateMgr = VokStateMgr::Get()) stateMgr->SyncState(kSystemChannel_Sim, true, false, false, false);
    Reset();
    KQSendMessage(kMsgID_ExitToShell, KQMessageRoute::PostLocal());
}

void VokGameMgr::ReturnToMainMenu() {
    const std::uint8_t phase = mStartScreenShown ? kGameStatePhase_Shell : kGameStatePhase_PreShell;
    SendChangeGameStates(MakeState(phase, kGameStateMode_SinglePlayer, 0));
    SendLocal(kMsgID_Reset);
    if (VokStateMgr* state = VokStateMgr::Get()) state->SyncState(kSystemChannel_Sim, true, false, false, false);

    KQSendMessage(kMsgID_CloseAllScreens, KQMessageRoute::MasterSendAll(kSystemChannel_Sim, false));
    const char* screen = "MAIN";
    if (!mStartScreenShown) {
        mStartScreenShown = true;
        screen = "STARTSCREEN";
    }
    PostOpenScreen(screen);
}

void VokGameMgr::Reset() {
    KQSendMessage(kMsgID_ResetMission, KQMessageRoute::MasterSendScope3(kSystemChannel_Sim, false));
    KQManager::Reset();
}

std::int32_t VokGameMgr::RegisterClasses() {
    if (IKQClassUtils* classes = IKQClassUtils::Get()) {
        RegisterItemClasses(*classes);
        RegisterGunClasses(*classes);
        RegisterVehicleClasses(*classes);
        RegisterMapObjectClasses(*classes);
    }
    return KQManager::RegisterClasses();
}

void VokGameMgr::PostInitialize() {
    VokStateMgr* state = VokStateMgr::Get();
    if (!state) {
        PostOpenScreen("INTRO_MOVIE");
        return;
    }
    if (VokLinkLaunch::Wanted(*state)) {
        mLinkLaunch = std::make_unique<VokLinkLaunch>(*this);
        if (!mLinkLaunch->Begin(*state)) {
            VokSetExitStatus(kExitStatusFailure);
            mStopOnFirstUpdate = true;
        }
        return;
    }
    if (state->IsLaunchFlagSet(kLaunchFlag_Mission)) {
        const KQString mission = FindLaunchMission(state->GetMissionFileName());
        if (mission.IsEmpty()) {
            // The run was asked for a mission it cannot play: it says so and ends failed
            // rather than going on to a screen nobody asked for.
            VokSetExitStatus(kExitStatusFailure);
            mStopOnFirstUpdate = true;  // Start, which follows, would undo a stop made here
            return;
        }
        StartLaunchMission(mission, state->IsLaunchFlagSet(kLaunchFlag_Toe) ? state->GetTOEFileName() : KQString());
        return;
    }
    if (state->IsLaunchFlagSet(kLaunchFlag_AutoServe)) {
        if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->StopStreams();
        if (KQClockMgr* clock = KQClockMgr::Get()) clock->Update();
        // A console that serves on its own hosts a system-link game: the network manager
        // opens its server set when the mode changes below.
        if (IVokNetworkMgr* network = IVokNetworkMgr::Get()) network->SetSystemLinkGame();
        SetUpHostedGame(true);
        // The status byte of the current word stays.
        const std::uint8_t status = IVokStateMgr::GetGameStateStatus(state->GetGameState());
        SendChangeGameStates(IVokStateMgr::MakeGameState(kGameStatePhase_Shell, kGameStateMode_MultiplayerServer,
                                                         kGameStateScreen_MPJoin, status));
        PostOpenScreen("CLIENT_JOIN");
        return;
    }
    if (state->IsLaunchFlagSet(kLaunchFlag_Server)) {
        if (KQClockMgr* clock = KQClockMgr::Get()) clock->Update();
        SetUpHostedGame(false);
        // The status byte of the current word stays.
        const std::uint8_t status = IVokStateMgr::GetGameStateStatus(state->GetGameState());
        SendChangeGameStates(IVokStateMgr::MakeGameState(kGameStatePhase_Shell, kGameStateMode_MultiplayerServer,
                                                         kHostPregameScreen, status));
        PostOpenScreen("MULTI_PREGAME");
        return;
    }
    PostOpenScreen("INTRO_MOVIE");
}

KQString VokGameMgr::FindLaunchMission(const KQString& name) {
    // "-mission -toe t.toe" hands the next option over as the name.
    if (name.IsEmpty() || name.CStr()[0] == '-') {
        KQChannelWarning(0, "VokGameMgr: -mission needs the name of a mission file, such as m01_kessa_pumphouse.mis");
        return KQString();
    }
    IVokDataMgr* data = IVokDataMgr::Get();
    KQString file = KQGetFileName(name);
    file.ToLower();
    if (KQGetFileExtension(file).IsEmpty()) file += ".mis";
    if (data && data->GetMissionLobbyIndex(file) != kNullDataIndex) return file;
    if (data && data->IsMissionDamaged(file)) {
        KQChannelWarning(0, "VokGameMgr: the mission file ", file.CStr(),
                         " is damaged and did not load (its line above says what is wrong with it)");
        return KQString();
    }
    KQChannelWarning(0, "VokGameMgr: mission not found: ", name.CStr(), " (", data ? data->GetNumMissionLobbies() : 0,
                     " mission files in the game data)");
    return KQString();
}

void VokGameMgr::StartLaunchMission(const KQString& mission, const KQString& toe, std::uint8_t mode) {
    // A mission named on the launch line skips the title screens, where a player presses
    // start: the first controller plays it.
    // Its controller makes events from now on, as a title screen's start press would let it.
    if (VokStateMgr* state = VokStateMgr::Get(); state && state->GetActivePlayerCount() == 0) {
        state->ActivatePlayer(0);
        state->ActivateControllersOfActivePlayers();
    }
    KQSendMessage(kMsgID_MissionLocked, KQMessageRoute::MasterSendAll(kSystemChannel_Sim, true), [&](KQGameMessage* msg) {
        msg->AddPayload(mission);
        msg->AddPayload(false);
    });
    if (mode != kGameStateMode_SinglePlayer) {
        // The players of every console get their soldiers in the hosted game's forces.
        SendLocal(kMsgID_CreateMPToe);
    } else if (IVokDataMgr* data = IVokDataMgr::Get()) {
        if (!toe.IsEmpty())
            data->LoadTOEFile(toe);
        else
            data->BuildDefaultTOE();
    }
    BeginAction(mission, mode);
}

void VokGameMgr::BeginAction(const KQString& mission, std::uint8_t mode) {
    SendChangeGameStates(MakeState(kGameStatePhase_Action, mode, kGameStateScreen_ActionMenu));
    // The joined consoles follow the host into the action (they keep their own mode).
    if (VokStateMgr* state = VokStateMgr::Get(); state && mode != kGameStateMode_SinglePlayer)
        state->SyncState(kSystemChannel_Sim, true, false, true, false);
    // The mission's load runs once the action phase has begun on every system.
    KQSendMessage(kMsgID_LoadMission, KQMessageRoute::MasterPostScope0(kSystemChannel_Sim),
                  [&](KQGameMessage* msg) { msg->AddPayload(mission); });
}

void VokGameMgr::OnGameStateChanged(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokGameMgr::OnGameStateChanged";
    if (!KQHasPayloads(msg, {kClassID_KQULong, kClassID_KQULong}, kWho)) return;
    const std::uint32_t word = msg->GetPayloadULong(0);
    if (IVokStateMgr::GetStatePhase(word) != kGameStatePhase_PreAction ||
        IVokStateMgr::GetStatePhase(msg->GetPayloadULong(1)) != kGameStatePhase_PostShell)
        return;
    const std::uint8_t mode = IVokStateMgr::GetGameStateMode(word);
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    // A lobby's launch (the host's, every console synchronised into the phase) goes on into
    // the locked mission, whose forces the launch made; the joined consoles follow.
    const bool hosting = mode == kGameStateMode_MultiplayerServer && systems && systems->IsServer();
    if (mode != kGameStateMode_SinglePlayer && !hosting) return;
    VokStateMgr* state = VokStateMgr::Get();
    IVokDataMgr* data = IVokDataMgr::Get();
    const MissionFile* mission = data ? data->GetMission() : nullptr;
    if (!state || !mission) {
        KQChannelLine(0, "VokGameMgr: no mission is locked to leave the shell for");
        return;
    }
    if (hosting) {
        BeginAction(mission->GetFileName(), mode);
        return;
    }
    const bool savedGame = state->IsLoadGamePending();
    if (!savedGame) data->BuildDefaultTOE();
    const KQString file = mission->GetFileName();
    if (savedGame) {
        KQSendMessage(kMsgID_LoadGame, KQMessageRoute::MasterPostScope0(kSystemChannel_Sim));
    } else {
        KQSendMessage(kMsgID_LoadMission, KQMessageRoute::MasterPostScope0(kSystemChannel_Sim),
                      [&](KQGameMessage* out) { out->AddPayload(file); });
    }
    KQSendMessage(kMsgID_ChangeGameStates, KQMessageRoute::PostLocal(), [&](KQGameMessage* out) {
        out->AddPayloadULong(MakeState(kGameStatePhase_Action, kGameStateMode_SinglePlayer, kGameStateScreen_ActionMenu));
    });
}

bool VokGameMgr::PlayMission(const KQString& name) {
    const KQString mission = FindLaunchMission(name);
    if (mission.IsEmpty()) return false;
    StartLaunchMission(mission, KQString());
    return true;
}

void VokGameMgr::SetUpHostedGame(bool autoServe) {
    VokStateMgr* state = VokStateMgr::Get();
    if (!state) return;
    VokGameInfo* info = new VokGameInfo;
    info->Copy(state->GetLocalGameInfo());
    const VokPlayerOptions& host = state->GetPlayerOptions(state->GetFirstActivePlayerNdx());
    info->SetGameName(host.mHostGameName);
    info->SetMOTD(host.mHostMOTD);
    info->SetFlag(kGameInfoFlag_DedicatedServer, autoServe);
    info->SetFlag(kGameInfoFlag_RemoteAccess, host.mHostRemoteAccess != 0);

    VokRulesMgr::SendServerSemaphore(true);
    KQSendMessage(kMsgID_RequestServerOptionsUpdate, KQMessageRoute::MasterSendScope0(kSystemChannel_Sim), [&](KQGameMessage* options) {
        options->AddPayload(static_cast<KQObject*>(info));
    });
    VokRulesMgr::SendServerSemaphore(false);
    state->PushGameState();
    info->Release();
}

void VokGameMgr::Update() {
    static KQPerfLabel sLabel("GameMgr");
    KQPerfScope scope(sLabel);

    if (!mInitialized) WriteLine("VokGameMgr::Update() not initialized!\n");
    if (mStopOnFirstUpdate) {
        mStopOnFirstUpdate = false;
        Stop();
        return;
    }

    const bool statistics = FrameStatisticsOn();
    if (statistics) {
        if (mFrameMeter.IsInitialized()) {
            mFrameMeter.Start(0);
        } else {
            mFrameMeter.Init(static_cast<std::uint32_t>(GetChildCount() + 1));
        }
    }

    KQRemoteConsole::Poll();
    VokTimedConsoleLines::RunDue();
    if (mLinkLaunch) mLinkLaunch->Update();

    const bool timing = statistics && mFrameMeter.IsInitialized();
    for (std::int32_t i = 0; i < GetChildCount(); ++i) {
        KQRunnable* child = GetChild(i);
        const auto slot = static_cast<std::uint32_t>(i + 1);
        if (timing) mFrameMeter.Start(slot);
        child->Update();
        if (timing) {
            mFrameMeter.Stop(slot);
            child->SetLastUpdateTime(mFrameMeter.GetSample(slot).mLastMilliseconds);
        }
    }
    if (timing) {
        mFrameMeter.Stop(0);
        SetLastUpdateTime(mFrameMeter.GetSample(0).mLastMilliseconds);
        ReportFrameTimes();
    }

    if (gUpdatePerfCounters) TavPerfCounters::Get()->Update();

    if (KQInputImplx::Instance().IsIdleTimeExpired()) {
        WriteLine("VokGameMgr: Timeout has occurred.\n");
        LaunchDemoLauncher();
    }
}

void VokGameMgr::LaunchDemoLauncher() {
    if (!mLaunchedByDemoLauncher) return;
    // Only a launcher the user configured on this machine is started; the path in the
    // launch data came from outside and is never run.
    const char* launcher = VokGetHostOptions().demoLauncher;
    if (launcher && launcher[0]) {
        delete VokSoundMgr::Get();
        const std::uint32_t result = plat::LaunchProgram(launcher, mLaunchData, sizeof mLaunchData);
        char line[160];
        std::snprintf(line, sizeof line, "VokGameMgr: could not start the demo launcher (%u).\n", result);
        WriteLine(line);
    } else {
        WriteLine("VokGameMgr: no demo launcher configured (--demo-launcher).\n");
    }
    // The hand-over did not happen: the game ends, as it would have left for the launcher.
    KQInputImplx::Instance().SetIdleTimeout(0);
    KQSendMessage(kMsgID_Quit, KQMessageRoute::SendLocal());
}

void VokGameMgr::Shutdown() {
    if (IsShutdown()) return;
    if (VokStateMgr* state = VokStateMgr::Get()) state->GetPlatformOptions().AdvanceShellBackground();
    UnregisterMessageHandlers();
    KQManager::Shutdown();
    DestroyManagers();
}

void VokGameMgr::DestroyManagers() {
    static const PhaseOrder sOrder(&ManagerRow::destroyAt);
    for (const ManagerRow* row : sOrder.rows) {
        if (!row) break;
        row->destroy();
    }
}

namespace {

// The managers whose stream form is the game manager's, in stream order.
template <typename Visit>
void ForEachStreamed(Visit visit) {
    KQManager* const managers[] = {KQClockMgr::Get(), VokSimulationMgr::Get(), VokAIMgr::Get(), VokRulesMgr::Get(),
                                   VokScriptMgr::Get(), VokDisplayMgr::Get(), VokEffectsMgr::Get(), VokUIMgr::Get()};
    for (KQManager* manager : managers) {
        if (manager && !visit(*manager)) return;
    }
}

}  // namespace

// The object form reads the same way as a saved game's part: whole, or not at all.
void VokGameMgr::Read(std::istream& in) {
    if (ReadSaved(in)) ApplySaved();
}

void VokGameMgr::Write(std::ostream& out) const {
    ForEachStreamed([&](KQManager& manager) {
        manager.Write(out);
        return true;
    });
}

bool VokGameMgr::ReadSaved(std::istream& in) {
    bool ok = true;
    ForEachStreamed([&](KQManager& manager) { return ok = manager.ReadSaved(in) && static_cast<bool>(in); });
    if (!ok) DropSaved();
    return ok;
}

void VokGameMgr::ApplySaved() {
    ForEachStreamed([](KQManager& manager) {
        manager.ApplySaved();
        return true;
    });
}

void VokGameMgr::DropSaved() {
    ForEachStreamed([](KQManager& manager) {
        manager.DropSaved();
        return true;
    });
}

// The service locator: each setter fills the slot behind its manager's Get.
void VokGameMgr::SetAIMgr(IVokAIMgr* manager) { IVokAIMgr::Set(manager); }
void VokGameMgr::SetClassUtils(IKQClassUtils* manager) { KQASSERT(manager == IKQClassUtils::Get()); }
void VokGameMgr::SetClockMgr(KQClockMgr* manager) { KQASSERT(manager == KQClockMgr::Get()); }
void VokGameMgr::SetDataMgr(IVokDataMgr* manager) { IVokDataMgr::Set(manager); }
void VokGameMgr::SetDisplayMgr(IVokDisplayMgr* manager) { IVokDisplayMgr::Set(manager); }
void VokGameMgr::SetEffectsMgr(IVokEffectsMgr* manager) { IVokEffectsMgr::Set(manager); }
void VokGameMgr::SetObjectMgr(IVokObjectMgr* manager) { IVokObjectMgr::Set(manager); }
void VokGameMgr::SetInputMgr(IVokInputMgr* manager) { KQASSERT(manager == IVokInputMgr::Get()); }
void VokGameMgr::SetMessageMgr(IKQGameMessageMgr* manager) { KQASSERT(manager == IKQGameMessageMgr::Get()); }
void VokGameMgr::SetNetworkMgr(IVokNetworkMgr* manager) { IVokNetworkMgr::Set(manager); }
void VokGameMgr::SetRenderer(KQRenderer* renderer) { KQASSERT(renderer == KQRenderer::Get()); }
void VokGameMgr::SetRulesMgr(IVokRulesMgr* manager) { IVokRulesMgr::Set(manager); }
void VokGameMgr::SetScriptMgr(IVokScriptMgr* manager) { IVokScriptMgr::Set(manager); }
void VokGameMgr::SetSimulationMgr(IVokSimulationMgr* manager) { IVokSimulationMgr::Set(manager); }
void VokGameMgr::SetSoundMgr(IVokSoundMgr* manager) { IVokSoundMgr::Set(manager); }
void VokGameMgr::SetStateMgr(IVokStateMgr* manager) { IVokStateMgr::Set(manager); }
void VokGameMgr::SetUIMgr(IVokUIMgr* manager) { IVokUIMgr::Set(manager); }
void VokGameMgr::SetUIDataMgr(IVokUIDataMgr* manager) { IVokUIDataMgr::Set(manager); }
void VokGameMgr::SetXboxOnlineMgr(IKQXboxOnlineMgr* manager) { IKQXboxOnlineMgr::Set(manager); }

IVokAIMgr* VokGameMgr::GetAIMgr() { return IVokAIMgr::Get(); }
IKQClassUtils* VokGameMgr::GetClassUtils() { return IKQClassUtils::Get(); }
KQClockMgr* VokGameMgr::GetClockMgr() { return KQClockMgr::Get(); }
VokConstants* VokGameMgr::GetConstants() { return VokConstants::Get(); }
IVokDataMgr* VokGameMgr::GetDataMgr() { return IVokDataMgr::Get(); }
IVokDisplayMgr* VokGameMgr::GetDisplayMgr() { return VokDisplayMgr::Get(); }
IVokEffectsMgr* VokGameMgr::GetEffectsMgr() { return IVokEffectsMgr::Get(); }
IVokObjectMgr* VokGameMgr::GetObjectMgr() { return IVokObjectMgr::Get(); }
IVokInputMgr* VokGameMgr::GetInputMgr() { return IVokInputMgr::Get(); }
IKQGameMessageMgr* VokGameMgr::GetMessageMgr() { return IKQGameMessageMgr::Get(); }
IVokNetworkMgr* VokGameMgr::GetNetworkMgr() { return IVokNetworkMgr::Get(); }
KQRenderer* VokGameMgr::GetRenderer() { return KQRenderer::Get(); }
IVokRulesMgr* VokGameMgr::GetRulesMgr() { return VokRulesMgr::Get(); }
IVokScriptMgr* VokGameMgr::GetScriptMgr() { return IVokScriptMgr::Get(); }
IVokSimulationMgr* VokGameMgr::GetSimulationMgr() { return IVokSimulationMgr::Get(); }
IVokSoundMgr* VokGameMgr::GetSoundMgr() { return IVokSoundMgr::Get(); }
IVokStateMgr* VokGameMgr::GetStateMgr() { return VokStateMgr::Get(); }
IVokUIMgr* VokGameMgr::GetUIMgr() { return VokUIMgr::Get(); }
IVokUIDataMgr* VokGameMgr::GetUIDataMgr() { return IVokUIDataMgr::Get(); }
IKQXboxOnlineMgr* VokGameMgr::GetXboxOnlineMgr() { return IKQXboxOnlineMgr::Get(); }

KQDebugger* VokGameMgr::GetDebugChannel() { return KQDebugger::Get(0); }

std::ostream* VokGameMgr::GetMemoryLog() {
    if (!KQGetMemoryLog()) KQOpenMemoryLog();
    return KQGetMemoryLog();
}

bool* VokGameMgr::GetMemoryLogSwitch() {
    if (!KQGetMemoryLogSwitch()) KQEnableMemoryLog();
    return KQGetMemoryLogSwitch();
}

KQStrMgr* VokGameMgr::GetStringTableMgr() { return KQStrMgr::Instance(); }

KQConsole* VokGameMgr::GetConsole() { return KQConsole::GetInstancePointer(); }

void VokGameMgr::RegisterPendingConsoleEntries(KQConsole* source) {
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->RegisterPending(source);
}
