// The host's run of a dedicated-server script: activation, one step per finished game,
// deactivation and the block made from the current game description.
#include <string>

#include "core/containers/KQArray.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQRandom.h"
#include "data/KQDataFile.h"
#include "data/mission/MissionFile.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "state/IVokDataMgr.h"
#include "state/IVokRulesMgr.h"
#include "state/rules/VokRulesMgr.h"
#include "state/records/VokGameInfo.h"
#include "state/script/DedServerScript.h"
#include "state/statemgr/VokStateMgr.h"

namespace {

void Log(const char* text) {
    std::string line = text;
    line += '\n';
    KQWriteChannel0(line.c_str());
}

void SendServerOptions(VokGameInfo* info) {
    KQSendMessage(kMsgID_RequestServerOptionsUpdate, KQMessageRoute::MasterSendScope0(kSystemChannel_Sim),
                  [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<KQObject*>(info));
    });
}

// Asks for the mission to be locked; the lock is handled within the send on the host, so
// the data manager's current mission tells afterwards whether it loaded.
bool LockMission(const KQString& name) {
    KQSendMessage(kMsgID_RequestToLockMission, KQMessageRoute::MasterSendScope0(kSystemChannel_Sim),
                  [&](KQGameMessage* msg) {
        msg->AddPayload(name);
        msg->AddPayload(false);
    });
    IVokDataMgr* data = IVokDataMgr::Get();
    // No data manager or no current mission counts as a failed lock.
    MissionFile* mission = data ? data->GetMission() : nullptr;
    return mission && mission->IsLoaded();
}

// A fresh copy of the local game description (one reference, the caller releases it).
VokGameInfo* CopyLocalGameInfo() {
    VokGameInfo* info = new VokGameInfo;
    if (VokStateMgr* state = VokStateMgr::Get()) info->Copy(state->GetLocalGameInfo());
    return info;
}

}  // namespace

// ---------------------------------------------------------------- blocks

void DedServerScript::ScriptBlock::RequestServerOptions(std::int32_t lobbyConfig) const {
    // The settings are laid over a copy, so this method does not itself write to the local
    // description. Values the block leaves alone keep what the copy brought along.
    VokGameInfo* info = CopyLocalGameInfo();
    info->SetLobbyConfig(lobbyConfig);
    mSettings.ApplyToGameInfo(*info);
    SendServerOptions(info);
    info->Release();
}

// Fills mScriptedMapList, the order in which the block plays its maps. A custom map list is taken
// in its own order; otherwise the missions of the game type are collected, or the coop missions
// when no game type file is set, and turned so that the mission selected in the lobby comes first.
void DedServerScript::ScriptBlock::BuildScriptedMapList() {
    std::vector<KQString> working;
    std::size_t start = 0;
    if (mMapList.empty()) {
        IVokDataMgr* data = IVokDataMgr::Get();
        KQArray<std::uint16_t> missions;
        if (data) {
            if (mGameTypeFile.IsEmpty()) data->GetCoopMissionIndices(missions);
            else data->GetMissionIndices(data->GetGameTypeIndex(mGameTypeFile), missions);
        }
        // A missing data manager also ends here, since the array then stays empty; the loop below
        // relies on that when it uses the pointer without a test.
        if (missions.Size() == 0) {
            Log("DedServerScript::ScriptBlock::Apply - no missions to apply");
            return;
        }
        VokStateMgr* state = VokStateMgr::Get();
        const std::uint16_t selected = state ? state->GetLocalGameInfo().GetMissionLobbyIndex() : kNullDataIndex;
        for (std::uint32_t i = 0; i < missions.Size(); ++i) {
            // If the selected mission is not among those collected, start stays 0 and the list
            // keeps its order.
            if (missions[i] == selected) start = i;
            working.push_back(data->GetMissionLobbyFileName(missions[i]));
        }
    } else {
        working = mMapList;
    }

    // A random order ignores start, so the selected mission need not come first.
    if (mSettings.IsRandomRotation()) {
        ShuffleMaps(working);
        return;
    }
    // Two inserts rotate the list. With maps A B C D and start 2, the first adds C D and the
    // second A B; with start 0 the second adds nothing.
    mScriptedMapList.clear();
    mScriptedMapList.insert(mScriptedMapList.end(), working.begin() + static_cast<std::ptrdiff_t>(start), working.end());
    mScriptedMapList.insert(mScriptedMapList.end(), working.begin(), working.begin() + static_cast<std::ptrdiff_t>(start));
}

// Puts each map into the result exactly once by marking the source positions already used. An
// empty list skips the loop, so neither the random range nor the modulo sees a count of 0.
void DedServerScript::ScriptBlock::ShuffleMaps(const std::vector<KQString>& working) {
    const std::int32_t count = static_cast<std::int32_t>(working.size());
    mScriptedMapList.assign(working.size(), KQString());
    std::vector<bool> used(working.size(), false);
    for (std::int32_t j = 0; j < count; ++j) {
        // With four maps, draws of 3 and 3 pick map 3 and then, wrapping round, map 0.
        std::int32_t i = gRandom.IntRange(0, count - 1);
        // A taken draw moves on to the next free map; one is always left.
        while (used[static_cast<std::size_t>(i)]) i = (i + 1) % count;
        mScriptedMapList[static_cast<std::size_t>(j)] = working[static_cast<std::size_t>(i)];
        used[static_cast<std::size_t>(i)] = true;
    }
}

// Sends the block's options, builds the map order and locks the first map. The block becomes
// active only if that lock succeeds, and the counters are set only then; the options have gone out
// even when the answer is false.
bool DedServerScript::ScriptBlock::Activate(std::int32_t lobbyConfig) {
    if (mScriptActive) {
        Log("DedServerScript::ScriptBlock::Activate - block already active");
        return false;
    }
    RequestServerOptions(lobbyConfig);
    BuildScriptedMapList();
    if (mScriptedMapList.empty()) {
        Log("DedServerScript::ScriptBlock::Activate - No maps to run");
        return false;
    }
    mScriptActive = LockMission(mScriptedMapList[0]);
    if (mScriptActive) {
        mCurrentMapIndex = 0;
        // Iterations count from 1 because the game about to start is already the first. mDone
        // means that the game now being played is the block's last, not that it is over.
        mIterationCount = 1;
        mDone = mScriptedMapList.size() == 1 && mSettings.mNumMapIterations == 1;
    }
    return mScriptActive;
}

// Moves on by one finished game, first through the repeats of a map and then to the next map. With
// two maps and two iterations, activation starts map 0; three updates then give its repeat, map 1,
// and the repeat of map 1, where mDone becomes true.
void DedServerScript::ScriptBlock::Update() {
    const std::int32_t last = static_cast<std::int32_t>(mScriptedMapList.size()) - 1;
    // A repeat keeps the mission that is already locked, so only the counter moves.
    if (mIterationCount < mSettings.mNumMapIterations) {
        ++mIterationCount;
        mDone = mCurrentMapIndex == last && mIterationCount == mSettings.mNumMapIterations;
        return;
    }
    ++mCurrentMapIndex;
    // Stops the index from reaching past the list in the lock below.
    if (mCurrentMapIndex > last) {
        mDone = true;
        Log("DedServerScript::ScriptBlock::Update - script overrun");
        return;
    }
    if (LockMission(mScriptedMapList[static_cast<std::size_t>(mCurrentMapIndex)])) {
        mIterationCount = 1;
        mDone = mCurrentMapIndex == last && mSettings.mNumMapIterations == 1;
    } else {
        Log("DedServerScript::ScriptBlock::Update - invalid mission file");
        // A map that fails to lock ends the whole block, later maps included; the script's next
        // Update then moves to another block.
        mDone = true;
    }
}

// An active block is only logged, and its contents are replaced all the same.
void DedServerScript::ScriptBlock::Apply(const VokGameInfo& info, const std::vector<KQString>& maps) {
    if (mScriptActive) Log("DedServerScript::ScriptBlock::Apply - Script is active. No changes please");
    SetDefaults();
    mSettings.ReadFromGameInfo(info);
    mSettings.mCustomMapListUsed = !maps.empty();
    mMapList = maps;
    IVokDataMgr* data = IVokDataMgr::Get();
    MissionFile* lobby = data ? data->GetMissionLobby(info.GetMissionLobbyIndex()) : nullptr;
    // When this stays empty and no custom maps are given, BuildScriptedMapList falls back to the
    // coop missions.
    mGameTypeFile = lobby ? lobby->GetGTFName() : KQString();
}

// ---------------------------------------------------------------- script

bool DedServerScript::Activate() {
    if (mScriptActive || !mIsValid) {
        Log("DedServerScript::Activate - server script is either already active or has invalid settings");
        // Answers true for a script that is already running, without restarting it, and false for
        // an invalid one.
        return mScriptActive;
    }
    if (mScripts.empty()) {
        Log("DedServerScript::Activate - No script blocks to run");
        return false;
    }
    // No return stands between this call and its counterpart below, so a failed start also sends
    // the closing one.
    VokRulesMgr::SendServerSemaphore(true);
    VokGameInfo* info = CopyLocalGameInfo();
    info->SetLobbyConfig(mLobbyConfig);
    SendServerOptions(info);
    info->Release();
    // Only the first block is tried here; passing over blocks that cannot start is left to Update.
    mScriptActive = mScripts[0].Activate(mLobbyConfig);
    VokRulesMgr::SendServerSemaphore(false);
    if (mScriptActive) mCurrentBlock = 0;
    return mScriptActive;
}

void DedServerScript::Update() {
    if (!mScriptActive || mScripts.empty()) {
        Log("DedServerScript::Update - server script is not active");
        return;
    }
    ScriptBlock& current = mScripts[static_cast<std::size_t>(mCurrentBlock)];
    if (!current.IsDone()) {
        current.Update();
        return;
    }
    // Must come before the search, because a block that is still active refuses Activate. With a
    // single block the search comes straight back to this one.
    current.Deactivate();
    // A block that cannot start is passed over; after a whole round of such blocks the
    // script stops rather than spin on blocks that lock nothing.
    const std::size_t count = mScripts.size();
    for (std::size_t tried = 0; tried < count; ++tried) {
        // The modulo makes the script run in a circle: with three blocks, block 2 is followed by
        // block 0.
        mCurrentBlock = static_cast<std::int32_t>((static_cast<std::size_t>(mCurrentBlock) + 1) % count);
        ScriptBlock& next = mScripts[static_cast<std::size_t>(mCurrentBlock)];
        if (next.Activate(mLobbyConfig)) return;
        next.Deactivate();
    }
    Log("DedServerScript::Update - no script block could be started");
    mScriptActive = false;
}

void DedServerScript::Deactivate() {
    // The range test covers an index that names no block, so stopping a script that has not
    // started is allowed.
    if (mCurrentBlock >= 0 && static_cast<std::size_t>(mCurrentBlock) < mScripts.size())
        mScripts[static_cast<std::size_t>(mCurrentBlock)].Deactivate();
    mScriptActive = false;
}

// Appends a block rather than replacing one, so a caller wanting a single block must empty the
// script first. The lobby configuration is held once for the whole script and the latest call sets
// it.
void DedServerScript::Apply(const VokGameInfo& info, const std::vector<KQString>& maps) {
    if (mScriptActive) Log("DedServerScript::Apply - Script is active. No changes please");
    mLobbyConfig = info.GetLobbyConfig();
    mScripts.emplace_back();
    mScripts.back().Apply(info, maps);
}
