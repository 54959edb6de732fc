// The script manager as a manager: creation, the reset, the loader of the compiled script, the entry
// points that fire triggers, the frame's update with its clock, polls and end sequence, and the
// message boxes.
#include "script/VokScriptMgr.h"

#include <cstring>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/streams/KQCrc32.h"
#include "core/streams/KQMemoryStream.h"
#include "data/mission/MissionFile.h"
#include "data/script/ScriptData.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/messages/VokStreamReader.h"
#include "frame/system/IKQSystemDirectory.h"
#include "script/VokScriptSaved.h"
#include "script/VokScriptTriggers.h"
#include "sim/IVokSimulationMgr.h"
#include "sim/respawn/EnemyRespawn.h"
#include "state/IVokDataMgr.h"
#include "state/IVokRulesMgr.h"
#include "state/IVokStateMgr.h"
#include "state/rules/VokEndOfGame.h"
#include "state/rules/VokRulesMgr.h"
#include "ui/IKQStringTable.h"

namespace {

using Handler = KQGameMessageHandler<VokScriptMgr>;

// The seconds an end condition leaves before the game ends, and the end overlay's lead.
constexpr float kEndGameDelay = 4.0f;
constexpr float kEndOverlayLead = 1.0f;
constexpr float kPollInterval = 1.0f;
constexpr float kMessageBoxSeconds = 3.0f;
constexpr std::uint32_t kNoStringID = 0xFFFFFFFFu;
constexpr std::uint32_t kEndOverlayKind = 2;
constexpr std::int32_t kResultForAll = 0;
constexpr std::int32_t kResultComplete = 1;
constexpr std::int32_t kResultFailed = 2;

// The event handlers of a host, in the order they are registered.
struct EventHandler {
    std::uint16_t mID;
    Handler::Method mMethod;
    KQSenderRights mRights = {};  // who besides this console may send it
};
const EventHandler kEventHandlers[] = {
    {kMsgID_HumanKilled, &VokScriptMgr::HandleHumanKilled},
    {kMsgID_VehicleDamaged, &VokScriptMgr::HandleVehicleDamaged, KQSenderRights::Host()},
    {kMsgID_Gunshot, &VokScriptMgr::HandleGunshot, KQSenderRights::Owner()},
    {kMsgID_TriggerScriptEffect, &VokScriptMgr::HandleTriggerScriptEffect, KQSenderRights::Host()},
    {kMsgID_RespawnHuman, &VokScriptMgr::HandleRespawnHuman},
    {kMsgID_HumanHeadShot, &VokScriptMgr::HandleHumanHeadShot},
    {kMsgID_HumanWounded, &VokScriptMgr::HandleHumanWounded},
    {kMsgID_HumanIncapacitated, &VokScriptMgr::HandleHumanIncapacitated},
};

bool IsHostMode(std::uint8_t mode) {
    return mode == kGameStateMode_SinglePlayer || mode == kGameStateMode_MultiplayerServer;
}

// An unsigned 32-bit payload of either unsigned class.
bool GetWord(const KQGameMessage* msg, std::uint32_t index, std::uint32_t& value) {
    if (const KQObject* load = msg->GetPayloadChecked(index, kClassID_KQULong)) {
        value = load->GetULong();
        return true;
    }
    if (const KQObject* load = msg->GetPayloadChecked(index, kClassID_KQUInt)) {
        value = load->GetUInt();
        return true;
    }
    return false;
}

bool IsClient() { return IVokRulesMgr::Get()->IsClient(); }

}  // namespace

VokScriptMgr* VokScriptMgr::Create() {
    return IVokScriptMgr::Fill<VokScriptMgr>([] { return new VokScriptMgr(); });
}

VokScriptMgr::VokScriptMgr() {
    mTimers.Add(Timer{});
    InitialiseState();
    mCreateTimers = true;
}

VokScriptMgr::~VokScriptMgr() {
    Reset();
    RegisterEventHandlers(false);
    if (IKQGameMessageMgr* bus = IKQGameMessageMgr::Get()) {
        bus->UnregisterProcessor(kMsgID_GameStateChanged, this);
        bus->UnregisterProcessor(kMsgID_EndGameAll, this);
    }
    IVokScriptMgr::Vacate(this);
}

std::int32_t VokScriptMgr::Initialize() {
    const std::int32_t status = KQManager::Initialize();
    if (status != 0) return status;
    BuildTriggerTable();
    return 0;
}

void VokScriptMgr::Shutdown() {
    Reset();
    KQManager::Shutdown();
}

void VokScriptMgr::InitialiseState() {
    mTimers.Resize(1);
    mNextTimerID = -1;
    mScriptTime = 0.0f;
    mFlags.Clear();
    mCounters.Clear();
    mObjectIDs.Clear();
    mUnitIDs.Clear();
    mZoneIDs.Clear();
    mEffectIDs.Clear();
    mNextPollTime = kPollInterval;
    for (std::int32_t& value : mInsertion) value = -1;
    for (std::int32_t& slot : mInsertionSlots) slot = -1;
    mRespawnSafe = mRespawnSafeB = mSidesSwapped = false;
    mGameEnded = false;
    mEndGameTimer = 0.0f;
    mEndOverlaySent = false;
    mEndOverlayFlag = true;
    mGameResult = 0;
    mWinnerCompany = -1;
    mWinnerName = KQString();
    mEffectsReplayed = mPreActionFired = mStartupFired = mNoPlayersLeft = mEndMessageShown = false;
    mEndSaid = false;
    mLastFailedObjective = -1;
    mAutoEndOnNoPlayers = mAutoEndOnGameTimer = true;
    mScriptData = nullptr;
    mLocalisedStringIDs.Clear();
    mNextTemporaryID = mNextTemporaryStringID = kFirstTemporaryScriptID;
    mStrings.Clear();
    for (bool& reserved : mReserved) reserved = false;
    mScriptEffects.RemoveAll();
}

void VokScriptMgr::DestroyBlocks() {
    mPendingBlocks.RemoveAll();
    for (KQListIter<Block*> it = mBlocks.Begin(); !it.AtEnd(); ++it) delete *it;
    mBlocks.RemoveAll();
    mEnabledBlockIDs.Clear();
}

void VokScriptMgr::ResetScript() {
    for (TriggerBase* trigger : mTriggers) {
        if (trigger) trigger->Clear();
    }
    InitialiseState();
    DestroyBlocks();
    while (mStack.Size() > 0) {
        std::uint32_t word = 0;
        mStack.Pop(word);
    }
    mRunFault = nullptr;
    EnemyRespawn::Get().Reset();
}

// ---- the compiled script

bool VokScriptMgr::Load(std::istream& in) {
    Reset();
    return ReadCompiledForm(in, mStrings, mBlocks);
}

bool VokScriptMgr::ReadCompiledForm(std::istream& in, KQMap<std::int32_t, KQString>& strings, KQList<Block*>& blocks) {
    VokStreamReader r(in, "VokScriptMgr::Load");
    const std::uint32_t stringCount = r.Count<std::int32_t>(8, 0x7FFFFFFFu, "string count");
    char text[kMaxScriptStringLength];
    for (std::uint32_t i = 0; i < stringCount && r.Ok(); ++i) {
        const std::int32_t id = r.Get<std::int32_t>();
        const std::int32_t length = r.Get<std::int32_t>();
        if (!r.Ok()) break;
        if (length < 0 || length >= kMaxScriptStringLength || std::uint64_t(length) > r.Left()) {
            r.Fail("string length", static_cast<std::uint32_t>(length));
            break;
        }
        r.Bytes(text, static_cast<std::uint32_t>(length));
        strings.Insert(id, KQString(text, static_cast<unsigned short>(length)));
    }
    const std::uint32_t blockCount = r.Count<std::int32_t>(12, 0x7FFFFFFFu, "block count");
    for (std::uint32_t i = 0; i < blockCount && r.Ok(); ++i) {
        auto* block = new Block;
        if (!block->Read(r)) {
            delete block;
            break;
        }
        blocks.AddTail(block);
    }
    return r.Ok();
}

void VokScriptMgr::WriteCompiledHead(std::uint8_t (&head)[kCompiledHeadSize], const std::uint8_t* form, std::size_t size) {
    const std::uint32_t check = KQCrc32(form, size);
    const std::uint8_t bytes[kCompiledHeadSize] = {'T',
                                                   'S',
                                                   'C',
                                                   1,
                                                   static_cast<std::uint8_t>(check),
                                                   static_cast<std::uint8_t>(check >> 8),
                                                   static_cast<std::uint8_t>(check >> 16),
                                                   static_cast<std::uint8_t>(check >> 24)};
    std::memcpy(head, bytes, sizeof head);
}

bool VokScriptMgr::HasSoundCompiledHead(const std::uint8_t* bytes, std::size_t size) {
    if (!bytes || size < kCompiledHeadSize) return false;
    std::uint8_t head[kCompiledHeadSize];
    WriteCompiledHead(head, bytes + kCompiledHeadSize, size - kCompiledHeadSize);
    return std::memcmp(head, bytes, kCompiledHeadSize) == 0;
}

bool VokScriptMgr::LoadCompiledScript(const char* compiled) {
    KQASSERT(!IsClient());
    KQASSERT(compiled);
    KQArray<std::uint8_t> bytes;
    if (!DecodeCompiledText(compiled, bytes)) {
        KQChannelLine(0, "VokScriptMgr::LoadCompiledScript - the compiled script is missing or 1000000 letters or more, not loaded");
        Reset();
        return false;
    }
    if (!HasSoundCompiledHead(bytes.Ptr(), bytes.Size())) {
        KQChannelLine(0, "VokScriptMgr::LoadCompiledScript - the compiled script is damaged or has no check value, not loaded");
        Reset();
        return false;
    }
    KQMemoryStream in;
    in.Reset(bytes.Ptr() + kCompiledHeadSize, bytes.Size() - kCompiledHeadSize);
    const bool loaded = Load(in);
    const IVokDataMgr* data = IVokDataMgr::Get();
    const MissionFile* mission = data ? const_cast<IVokDataMgr*>(data)->GetMission() : nullptr;
    mScriptData = mission ? &mission->GetScriptData() : nullptr;
    if (mScriptData) BuildLocalisedStringIDs();
    return loaded;
}

void VokScriptMgr::BuildLocalisedStringIDs() {
    mLocalisedStringIDs.Clear();
    KQASSERT(mScriptData);
    if (!mScriptData || mScriptData->GetTable() == -1) return;
    const std::uint32_t table = static_cast<std::uint32_t>(mScriptData->GetTable());
    std::uint32_t n = 0;
    for (auto it = mStrings.Begin(); it != mStrings.End(); ++it) {
        if (it.GetValue().CStr()[0] != 'L') continue;
        mLocalisedStringIDs.Insert(it.GetKey(), table * 0x100000u + n);
        ++n;
    }
}

bool VokScriptMgr::FindLocalisedStringID(std::int32_t stringID, std::uint32_t& tableID) const {
    return mLocalisedStringIDs.Lookup(stringID, tableID);
}

bool VokScriptMgr::GetScriptString(std::int32_t stringID, KQString& text) const {
    const auto it = mStrings.Find(stringID);
    const bool res = it != mStrings.End();
    if (!res) Fault("a string id the script's table does not hold");
    if (!res || it.GetValue().Length() == 0) {
        text = KQString();
        return res;
    }
    text = it.GetValue().Right(static_cast<std::uint16_t>(it.GetValue().Length() - 1));
    return true;
}

bool VokScriptMgr::FindTableStringID(std::uint32_t stringID, std::uint32_t& tableID) const {
    tableID = stringID;
    if (stringID == kScriptStringTimerExpired || stringID == kScriptStringAllDead) return true;
    return FindLocalisedStringID(static_cast<std::int32_t>(stringID), tableID);
}

bool VokScriptMgr::AddTextPayloads(KQGameMessage* msg, std::uint32_t stringID) const {
    std::uint32_t localised = 0;
    if (!FindTableStringID(stringID, localised)) {
        KQString text;
        GetScriptString(static_cast<std::int32_t>(stringID), text);
        if (text.Length() == 0) return false;
        msg->AddPayload(kNoStringID);
        msg->AddPayload(text);
        return true;
    }
    if (localised == kNoStringID) return false;
    // The built-in texts go as they are; a localised one only when the tables hold it (without
    // a table service the id goes as it is: the clients' tables resolve it).
    const bool builtIn = stringID == kScriptStringTimerExpired || stringID == kScriptStringAllDead;
    if (const IKQStringTable* tables = IKQStringTable::Get(); tables && !builtIn) {
        KQUnicodeString text;
        if (!tables->GetText(static_cast<std::int32_t>(localised), text) || text.Length() == 0) return false;
    }
    msg->AddPayload(localised);
    msg->AddPayload("");
    return true;
}

// ---- the messages

std::int32_t VokScriptMgr::RegisterMessageHandlers() {
    Handler::Register(this, kMsgID_GameStateChanged, &VokScriptMgr::OnGameStateChanged, 0);
    Handler::Register(this, kMsgID_EndGameAll, &VokScriptMgr::OnEndGameAll, KQSenderRights::Host(), 0);
    return 0;
}

void VokScriptMgr::OnEndGameAll(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokScriptMgr::OnEndGameAll";
    // The host said it when it decided the end; its script's reasons are not a client's to know.
    if (!msg || !IsClient()) return;
    const KQObject* result = msg->GetPayloadChecked(0, kClassID_KQInt);
    if (!result) {
        KQHasPayloads(msg, {kClassID_KQInt}, kWho);
        return;
    }
    SayHowItEnded(result->GetInt(), kNoStringID, "the host's mission ended it");
}

void VokScriptMgr::OnGameStateChanged(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokScriptMgr::OnGameStateChanged";
    if (!msg) return;
    std::uint32_t now = 0;
    std::uint32_t before = 0;
    if (!GetWord(msg, 0, now) || !GetWord(msg, 1, before)) {
        KQHasPayloads(msg, {kClassID_KQULong, kClassID_KQULong}, kWho);
        return;
    }
    const std::uint8_t was = IVokStateMgr::GetGameStateMode(before);
    const std::uint8_t is = IVokStateMgr::GetGameStateMode(now);
    if (!IsHostMode(was) && IsHostMode(is)) RegisterEventHandlers(true);
    if (IsHostMode(was) && !IsHostMode(is)) RegisterEventHandlers(false);
}

void VokScriptMgr::RegisterEventHandlers(bool on) {
    if (on == mEventHandlersOn) return;
    IKQGameMessageMgr* bus = IKQGameMessageMgr::Get();
    if (!bus) return;
    mEventHandlersOn = on;
    for (const EventHandler& handler : kEventHandlers) {
        if (on) {
            Handler::Register(this, handler.mID, handler.mMethod, handler.mRights, 0);
        } else {
            bus->UnregisterProcessor(handler.mID, this);
        }
    }
}

// ---- the entry points

void VokScriptMgr::FirePreAction() {
    if (mPreActionFired) return;
    BindDependencies();
    EnableBlocks(-1);
    TrigPreAction::Get().Fire(mPendingBlocks);
    ExecutePendingBlocks();
    mPreActionFired = true;
}

void VokScriptMgr::OnGameTimerExpired() {
    if (!mGameEnded && mAutoEndOnGameTimer) {
        KQChannelLine(0, "Default end condition - timer expired for game");
        ShowMessageBox(kScriptStringTimerExpired);
        KQSendMessage(kMsgID_SetNoHumanDamage, KQMessageRoute::SendAll(kSystemChannel_Sim),
                      [](KQGameMessage* out) { out->AddPayload(true); });
        BeginEndOfGame(true);
        mGameResult = kResultForAll;
        SayHowItEnded(mGameResult, kScriptStringTimerExpired, "the time ran out");
    }
    TrigTimerExpiredForGame::Get().Fire(mPendingBlocks);
}

void VokScriptMgr::FireDemoChargePlaced(const KQVector3& point) { TrigDemoChargePlaced::Get().FirePosition(mPendingBlocks, point); }
void VokScriptMgr::FireAILazeBegun(const KQVector3& point) { TrigAILazeBegun::Get().FirePosition(mPendingBlocks, point); }
void VokScriptMgr::FireAILazeInterrupted() { TrigAILazeInterrupted::Get().Fire(mPendingBlocks); }
void VokScriptMgr::FireAIJoinedKorrinEscort() { TrigAIJoinedKorrinEscort::Get().Fire(mPendingBlocks); }
void VokScriptMgr::FireMapObjectDestroyed(std::uint32_t id) { TrigMapObjectDestroyed::Get().FireObject(mPendingBlocks, id); }
void VokScriptMgr::FireEscortInitiated(std::uint32_t id) { TrigEscortInitiated::Get().FireObject(mPendingBlocks, id); }
void VokScriptMgr::FireEscortAborted(std::uint32_t id) { TrigEscortAborted::Get().FireObject(mPendingBlocks, id); }
void VokScriptMgr::FireEscortCompleted(std::uint32_t id) { TrigEscortCompleted::Get().FireObject(mPendingBlocks, id); }
void VokScriptMgr::FireBlack() { TrigBlack::Get().Fire(mPendingBlocks); }
void VokScriptMgr::FireSkipCinematic() { TrigSkipCinematic::Get().Fire(mPendingBlocks); }
void VokScriptMgr::FireScoreLimitReachedForGame() { TrigScoreLimitReachedForGame::Get().Fire(mPendingBlocks); }

// ---- the update

void VokScriptMgr::Update() {
    const KQClockMgr* clock = KQClockMgr::Get();
    Step(clock ? clock->GetFrameTime() : 0.0f);
}

void VokScriptMgr::Step(float frameTime) {
    if (IsClient()) return;
    if (!IVokStateMgr::IsGameStatePhase(IVokStateMgr::Get()->GetGameState(), kGameStatePhase_Action)) return;
    if (const IVokSimulationMgr* sim = IVokSimulationMgr::Get(); sim && !sim->IsSimulationRunning()) return;
    if (!mEffectsReplayed) {
        ReplayScriptEffects();
        mEffectsReplayed = true;
    }
    mScriptTime += frameTime;
    if (!mStartupFired) {
        FireStartup();
        mStartupFired = true;
    }
    FireTimers();
    if (mScriptTime > mNextPollTime) {
        PollProximityTriggers();
        PollExitZoneTriggers();
        mNextPollTime = mScriptTime + kPollInterval;
    }
    ExecutePendingBlocks();
    if (mGameEnded) {
        RunEndSequence(frameTime);
    } else {
        CheckNoPlayersLeft();
    }
    EnemyRespawn::Get().Update();
}

void VokScriptMgr::FireStartup() {
    if (mPreActionFired) BindDependencies(true);
    // The Startup runs go ahead of whatever was queued before the first update.
    KQArray<Block*> earlier;
    for (KQListIter<Block*> it = mPendingBlocks.Begin(); !it.AtEnd(); ++it) earlier.Add(*it);
    mPendingBlocks.RemoveAll();
    TrigStartup::Get().Fire(mPendingBlocks);
    for (Block* block : earlier) mPendingBlocks.AddTail(block);
}

void VokScriptMgr::FireTimers() {
    while (mTimers.Size() > 1 && mTimers[1].expiry <= mScriptTime) {
        const std::int32_t id = mTimers[1].id;
        PopTimer();
        if (id < 0) {
            TrigTimeElapsed::Get().FireValue(mPendingBlocks, id);
            TrigCondition::Get().FireValue(mPendingBlocks, id);
        } else {
            TrigTimerExpired::Get().FireValue(mPendingBlocks, id);
        }
    }
}

void VokScriptMgr::RunEndSequence(float frameTime) {
    KQASSERT(mEndGameTimer > 0.0f);
    mEndGameTimer -= frameTime;
    if (!mEndMessageShown && mEndGameTimer <= kEndGameDelay && mGameResult == kResultFailed && mNoPlayersLeft) {
        mEndMessageShown = true;
        ShowMessageBox(kScriptStringAllDead);
    }
    if (mEndGameTimer <= 0.0f) {
        EndGameNow();
    } else if (!mEndOverlaySent && mEndGameTimer <= kEndOverlayLead) {
        const bool flag = mEndOverlayFlag;
        KQSendMessage(kMsgID_TriggerOverlay, KQMessageRoute::SendAll(kSystemChannel_Sim), [flag](KQGameMessage* out) {
            out->AddPayload(kEndOverlayKind);
            out->AddPayload(1.0f);
            out->AddPayload(0.0f);
            out->AddPayload(0.0f);
            out->AddPayload(flag);
        });
        mEndOverlaySent = true;
    }
}

void VokScriptMgr::EndGameNow() {
    IVokRulesMgr::Get()->EndGame();
    VokEndGameForReview(mGameResult, mWinnerCompany, mWinnerName, false);
}

void VokScriptMgr::CheckNoPlayersLeft() {
    if (mNoPlayersLeft) return;
    if (!IVokStateMgr::IsGameStatePhase(IVokStateMgr::Get()->GetGameState(), kGameStatePhase_Action)) return;
    const VokRulesMgr* rules = VokRulesMgr::Get();
    if (!rules || rules->AnyPlayersLeftToContinue()) return;
    mNoPlayersLeft = true;
    if (mAutoEndOnNoPlayers) {
        KQChannelLine(0, "Default loss condition - all possible avatars dead");
        KQSendMessage(kMsgID_SetNoHumanDamage, KQMessageRoute::SendAll(kSystemChannel_Sim),
                      [](KQGameMessage* out) { out->AddPayload(true); });
        mGameEnded = true;
        mEndGameTimer = kEndGameDelay;
        mEndOverlaySent = false;
        mGameResult = kResultFailed;
        mEndMessageShown = false;
        mLastFailedObjective = -1;  // the squad's death is the reason, whatever failed before
        SayHowItEnded(mGameResult, kScriptStringAllDead, "all possible avatars dead");
    }
    TrigNoPlayersLeft::Get().Fire(mPendingBlocks);
}

void VokScriptMgr::BeginEndOfGame(bool overlayFlag) {
    mGameEnded = true;
    mEndGameTimer = kEndGameDelay;
    mEndOverlaySent = false;
    mEndMessageShown = true;
    mEndOverlayFlag = overlayFlag;
}

KQString VokScriptMgr::GetBoxText(std::uint32_t stringID) const {
    KQString text;
    std::uint32_t localised = 0;
    if (!FindTableStringID(stringID, localised)) {
        GetScriptString(static_cast<std::int32_t>(stringID), text);
        return text;
    }
    KQUnicodeString wide;
    const IKQStringTable* tables = IKQStringTable::Get();
    if (localised != kNoStringID && tables && tables->GetText(static_cast<std::int32_t>(localised), wide))
        text.Set(wide.CStr());
    return text;
}

void VokScriptMgr::SayHowItEnded(std::int32_t result, std::uint32_t boxStringID, const char* fallback) {
    if (mEndSaid) return;
    mEndSaid = true;
    if (result == kResultComplete) {
        KQChannelWarning(0, "Mission complete");
        return;
    }
    KQString reason;
    const ScriptObjective* failed =
        mLastFailedObjective != -1 && mScriptData ? mScriptData->FindObjective(mLastFailedObjective) : nullptr;
    if (failed && failed->mStringId == -1) {
        reason = failed->mText;
    } else if (failed) {
        GetScriptString(failed->mStringId, reason);
    }
    if (reason.Length() == 0 && boxStringID != kNoStringID) reason = GetBoxText(boxStringID);
    if (reason.Length() == 0) reason = fallback;
    KQChannelWarning(0, result == kResultFailed ? "Mission failed: " : "Mission over: ", reason.CStr());
}

void VokScriptMgr::AutoEnd(bool win) {
    // A linked game is the host's to end, for every console at once; a client's own review
    // would leave it apart from the round that goes on.
    const IVokStateMgr* state = IVokStateMgr::Get();
    if (state && state->InMultiplayerClientMode()) {
        KQChannelLine(0, win ? "autowin" : "autolose", " - the host ends a linked game, ignored");
        return;
    }
    KQChannelLine(0, win ? "Autowin - skipping to after action review..." : "autolose - skipping to after action review...");
    mLastFailedObjective = -1;  // the command is the reason
    SayHowItEnded(win ? kResultComplete : kResultFailed, kNoStringID, "ended by the console's autolose");
    const bool linked = state && state->InMultiplayerServerMode();
    VokEndGameForReview(win ? 1 : 2, -1, KQString(), !linked);
}

// ---- message boxes

namespace {

void SendBox(KQGameMessage* msg, const std::uint64_t* mask) {
    if (mask) {
        msg->SetDestinationByMask(static_cast<KQSystemIDSet>(*mask));
        KQMessageRoute::MasterSend(kSystemChannel_Sim).Deliver(msg);
    } else {
        KQMessageRoute::SendAll(kSystemChannel_Sim).Deliver(msg);
    }
}

}  // namespace

void VokScriptMgr::ShowMessageBox(std::uint32_t stringID, const std::uint64_t* mask) {
    KQGameMessage* msg = KQGameMessage::Create(kMsgID_DisplayMessageBox);
    if (!msg) return;
    if (AddTextPayloads(msg, stringID)) {
        msg->AddPayload(kMessageBoxSeconds);
        msg->AddPayload(false);
        msg->AddPayload(false);
        SendBox(msg, mask);
    }
    msg->Release();
}

void VokScriptMgr::ShowObjectiveMessageBox(const ScriptObjective* obj, bool, const std::uint64_t* mask) {
    KQASSERT(obj);
    if (!obj) return;
    KQGameMessage* msg = KQGameMessage::Create(kMsgID_DisplayMessageBox);
    if (!msg) return;
    if (obj->mStringId == -1) {
        msg->AddPayload(kNoStringID);
        msg->AddPayload(obj->mText);
    } else {
        KQString text;
        GetScriptString(obj->mStringId, text);
        msg->AddPayload(text.Length() == 0 ? kNoStringID : static_cast<std::uint32_t>(obj->mStringId));
        msg->AddPayload("");
    }
    msg->AddPayload(kMessageBoxSeconds);
    msg->AddPayload(false);
    msg->AddPayload(true);
    msg->AddPayload(kScriptStringObjective);
    msg->AddPayload("");
    SendBox(msg, mask);
    msg->Release();
}
