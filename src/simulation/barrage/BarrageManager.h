// BarrageManager: holds a mission's barrages (plain ones, then proximity ones) and advances
// them once per frame on the console that is master of the simulation channel, handing
// them the list of the player's allies whenever that list had to be built again.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"

class BarrageEffect;
class KQGameMessage;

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
    // Set from the rules manager at each mission load.
    void SetMaster(bool master) { mIsMaster = master; }
    bool IsMaster() const { return mIsMaster; }
    // Takes ownership of a barrage made at mission load.
    void AddBarrage(BarrageEffect* barrage, bool proximity);
    // Destroys every barrage (plain, then proximity) and empties the ally list.
    void ClearBarrages();
    void RebuildPlayerAllies();

    std::uint32_t GetNumBarrages() const { return mBarrages.Size(); }
    std::uint32_t GetNumProximityBarrages() const { return mProximityBarrages.Size(); }
    const KQArray<std::int32_t>& GetPlayerAllies() const { return mPlayerAllies; }

private:
    void RegisterMessageHandlers();
    void UnregisterMessageHandlers();
    void OnEndGameAll(KQGameMessage* msg);
    // The barrage messages act on barrages, which handle them themselves.
    void OnBarrageMessage(KQGameMessage* msg);

    bool mIsMaster = false;
    KQArray<std::int32_t> mPlayerAllies;
    KQArray<BarrageEffect*> mBarrages;
    KQArray<BarrageEffect*> mProximityBarrages;
    IBarrageAllySource* mAllySource = nullptr;
};
