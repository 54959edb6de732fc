// BarrageManager: holds a mission's barrages (plain ones, then proximity ones) and advances
// them once per frame on the console that is master of the simulation channel, handing
// them the list of the player's allies whenever that list had to be built again.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/containers/KQArray.h"

class BarrageEffect;
class IBarrageWorld;
class KQGameMessage;
class SetupFileData;

// What the manager asks of the simulation manager: the game object ids of the soldiers
// of every controller that is a player ally, in controller-list order.
class IBarrageAllySource {
public:
    virtual ~IBarrageAllySource() = default;
    virtual void CollectPlayerAllies(KQArray<std::int32_t>& ids) = 0;
};

class BarrageManager {
public:
    // Registers the five barrage messages (890, 891, 244, 892, 895).
    BarrageManager();
    ~BarrageManager();
    BarrageManager(const BarrageManager&) = delete;
    BarrageManager& operator=(const BarrageManager&) = delete;

    // Nothing unless master and dt >= 0.001 s. An empty ally list is rebuilt first and
    // then handed to each barrage just before its update; plain barrages go first.
    void Update(float dt);

    // The simulation manager's side; null when there is none (the rebuild then leaves
    // the list empty and tries again next frame).
    void SetAllySource(IBarrageAllySource* source) { mAllySource = source; }
    // What the barrages fire into; null leaves them without ground, soldiers or blasts.
    void SetWorld(IBarrageWorld* world) { mWorld = world; }
    // Set from the rules manager at each mission load.
    void SetMaster(bool master) { mIsMaster = master; }
    // At each mission load: a client clears and stops; the master makes one barrage per
    // entry of the setup's "BarrageList" in order, a proximity one for an entry that
    // soldiers set off. An entry whose Type or Intensity lies outside the ordnance table
    // is refused (assertion "false", no barrage).
    void LoadMission(const SetupFileData* setup, bool master);
    // The saved form: per list (plain, then proximity) its count, then each barrage's
    // setup index and own form.
    void Write(std::ostream& out) const;
    // Makes the saved barrages again from the mission's setup, replacing the current ones
    // only when the whole form reads; false (nothing changed) on a setup index that names
    // no entry of the list or one of the other kind, or a form that does not fit. With
    // apply false it only checks the form and changes nothing.
    bool Read(std::istream& in, const SetupFileData* setup, bool apply = true);
    bool IsMaster() const { return mIsMaster; }
    // Takes ownership of a barrage made at mission load.
    void AddBarrage(BarrageEffect* barrage, bool proximity);
    // Destroys every barrage (plain, then proximity) and empties the ally list.
    void ClearBarrages();
    void RebuildPlayerAllies();

    std::uint32_t GetNumBarrages() const { return mBarrages.Size(); }
    std::uint32_t GetNumProximityBarrages() const { return mProximityBarrages.Size(); }
    BarrageEffect* GetBarrage(std::uint32_t i) const { return i < mBarrages.Size() ? mBarrages[i] : nullptr; }
    BarrageEffect* GetProximityBarrage(std::uint32_t i) const {
        return i < mProximityBarrages.Size() ? mProximityBarrages[i] : nullptr;
    }
    const KQArray<std::int32_t>& GetPlayerAllies() const { return mPlayerAllies; }

    // Message processors.
    void OnEndGameAll(KQGameMessage* msg);
    // The barrage messages, from the mission scripts on this console (the master): each
    // names its barrage by ScriptId; one that names none, or asks what the barrage cannot
    // do now, is refused with an assertion and changes nothing.
    void OnActivateBarrage(KQGameMessage* msg);
    void OnDeactivateBarrage(KQGameMessage* msg);
    void OnWalkBarrage(KQGameMessage* msg);
    void OnMoveBarrage(KQGameMessage* msg);

private:
    void RegisterMessageHandlers();
    // A new barrage of the entry, initialised; null when refused.
    BarrageEffect* MakeBarrage(const SetupFileData& setup, std::uint32_t index, bool setUp);
    void UnregisterMessageHandlers();
    // The barrage the message's first payload names (plain ones first, the last match
    // winning), after the checks every barrage message shares; null when refused.
    BarrageEffect* FindMessageBarrage(KQGameMessage* msg, std::uint16_t argumentClass, const char* who,
                                      bool* proximity = nullptr);

    bool mIsMaster = false;
    KQArray<std::int32_t> mPlayerAllies;
    KQArray<BarrageEffect*> mBarrages;
    KQArray<BarrageEffect*> mProximityBarrages;
    IBarrageAllySource* mAllySource = nullptr;
    IBarrageWorld* mWorld = nullptr;
};
