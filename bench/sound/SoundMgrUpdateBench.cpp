// The sound manager's frame with 300 idle emitters of its own (set up, not sounding) in its
// persistent list, beside a loop calling a virtual Update on 300 objects. Registered side by
// side (…/Manager, …/VirtualLoop); the ratio stays at or below 3: the manager's frame costs
// little more than visiting its emitters.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "sound/VokSoundMgr.h"
#include "state/IVokStateMgr.h"

namespace {

constexpr int kEmitters = 300;

// The manager in the Action phase, listening, with its 300 emitters.
struct IdleSounds {
    IdleSounds() {
        KQClassUtils::Create()->Initialize();
        clock = KQClockMgr::Create();
        clock->Initialize();
        state.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer);
        state.PlayerAt(0).mActive = true;
        state.SetFirstActivePlayerNdx(0);
        previousState = IVokStateMgr::Set(&state);
        messages = KQGameMessageMgr::Create();
        messages->Initialize();
        sound = VokSoundMgr::Create();
        sound->Initialize();
        KQSendMessage(kMsgID_NewCameraPosition, KQMessageRoute::SendLocal(), [](KQGameMessage* msg) {
            msg->AddPayload(KQVector3(0.0f, 0.0f, 1.7f));
            msg->AddPayload(KQVector3(1.0f, 0.0f, 0.0f));
        });
        for (int i = 0; i < kEmitters; ++i) {
            Emitter* emitter = sound->GetPersistentEmitter(0);
            emitter->Setup(EmitterParams(i % 50, true));
        }
    }
    ~IdleSounds() {
        delete sound;
        delete messages;
        IVokStateMgr::Set(previousState);
        delete clock;
    }
    VokStateStandIn state;
    IVokStateMgr* previousState = nullptr;
    KQClockMgr* clock = nullptr;
    KQGameMessageMgr* messages = nullptr;
    VokSoundMgr* sound = nullptr;
};

void BM_IdleEmittersFrame_Manager(benchmark::State& state) {
    IdleSounds sounds;
    for (auto _ : state) sounds.sound->Update();
    state.counters["emitters"] = double(sounds.sound->GetPersistentEmitters().GetCount());
}
BENCHMARK(BM_IdleEmittersFrame_Manager);

class Updatable {
public:
    virtual ~Updatable() = default;
    virtual void Update(float dt) = 0;
};

class Ticker : public Updatable {
public:
    void Update(float dt) override { mElapsed += dt; }
    float mElapsed = 0.0f;
};

void BM_IdleEmittersFrame_VirtualLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<Updatable>> objects;
    for (int i = 0; i < kEmitters; ++i) objects.push_back(std::make_unique<Ticker>());
    for (auto _ : state) {
        for (const std::unique_ptr<Updatable>& object : objects) object->Update(0.016f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_IdleEmittersFrame_VirtualLoop);

}  // namespace
