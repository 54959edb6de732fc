// The action menus of four split-screen players, each with the team menu held open on m01's
// player, updated and drawn per view as the display does (the squad box fed, the menu box
// with its wedges and icons, the range read-out), beside the same number of quads, colours and
// texts written straight through HUDSetQuadRect and the font manager in a plain loop, measured
// in the same run: the ratio of the two is what the menus' components cost per frame. The
// menus' frames leave no heap blocks (heap blocks per frame, 0).
#include <benchmark/benchmark.h>

#include "BenchHeap.h"
#include "RunningMission.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "presentation/hud/ActionsMenus.h"
#include "presentation/hud/HUDLayout.h"
#include "render/font/KQFontMgr.h"
#include "render/model/KQScreenSpaceModel.h"
#include "sim/objects/ISimHuman.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/controller/VokSimController.h"
#include "state/IVokStateMgr.h"
#include "ui/component/KQRootContainer.h"

namespace {

constexpr std::uint32_t kPlayers = 4;
// What one player's open team menu draws, one draw each: the menu box's eight wedge quads,
// the four order icons, the squad box's three bar pieces and its six children (the fade,
// the order and fire icons, three health marks); and two texts, the order's title and the
// range.
constexpr std::uint32_t kDrawQuads[] = {8, 1, 1, 1, 1, 3, 1, 1, 1, 1, 1, 1};
constexpr std::uint32_t kDraws = sizeof(kDrawQuads) / sizeof(kDrawQuads[0]);

const ISimHuman* PlayerSoldier() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    VokSimController* controller = state ? sim_lookup::GetVokSimController(state->GetAvatarID(0)) : nullptr;
    return controller ? controller->GetSimHumanInterface() : nullptr;
}

// m01's player holds every pad's team button until the menus open.
bool OpenFourMenus(ActionsMenus& menus, const ISimHuman& soldier) {
    for (std::uint8_t p = 0; p < kPlayers; ++p) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_TeamActionMenu);
        msg->SetSenderPlayerNdx(p);
        msg->AddPayload(static_cast<unsigned int>(soldier.GetGameObjectID()));
        msg->AddPayload(true);
        IKQGameMessageMgr::SendLocal(msg);
        msg->Release();
    }
    fuzz_mission::Frames(20);
    for (std::uint32_t p = 0; p < kPlayers; ++p)
        menus.Update(soldier, p, p, kPlayers, nullptr, nullptr, 640.0f, 480.0f);
    for (std::uint32_t p = 0; p < kPlayers; ++p)
        if (!menus.IsMenuShowing(p)) return false;
    return true;
}

void BM_ActionsMenusFourPlayers_M01(benchmark::State& state) {
    fuzz_mission::Frames(60);
    const ISimHuman* soldier = PlayerSoldier();
    ActionsMenus menus;
    menus.Initialize(KQRootContainer::Get());
    menus.Reset(true, false, kPlayers);
    if (!soldier || !OpenFourMenus(menus, *soldier)) {
        state.SkipWithError("the menus did not open");
        return;
    }
    KQFontMgr* fonts = KQFontMgr::Get();
    const KQViewportRect pane{0, 0, 320, 240};
    const auto frame = [&] {
        for (std::uint32_t p = 0; p < kPlayers; ++p) {
            menus.Update(*soldier, p, p, kPlayers, nullptr, nullptr, 640.0f, 480.0f);
            menus.DrawRangeDisplay(p, pane, *soldier, 12.0f, true, false);
        }
        if (fonts) fonts->Reset();
    };
    frame();
    const std::uint32_t before = LiveHeapBlocks();
    std::int64_t frames = 0;
    for (auto _ : state) {
        frame();
        ++frames;
    }
    const std::uint32_t after = LiveHeapBlocks();
    state.counters["heap_blocks_per_frame"] =
        frames > 0 ? static_cast<double>(static_cast<std::int64_t>(after) - before) / static_cast<double>(frames) : 0.0;
    menus.UnregisterHandlers();
}
BENCHMARK(BM_ActionsMenusFourPlayers_M01)->Unit(benchmark::kMicrosecond);

// The counterpart: the same quads placed and coloured in as many models and drawn, and the
// same texts queued, without components.
void BM_ActionsMenusPlainQuads(benchmark::State& state) {
    fuzz_mission::Frames(1);
    KQScreenSpaceModel models[kPlayers][kDraws];
    for (auto& player : models)
        for (std::uint32_t d = 0; d < kDraws; ++d) HUDCreateQuadModel(player[d], kDrawQuads[d], nullptr);
    KQFontMgr* fonts = KQFontMgr::Get();
    const KQColor colour(0.55f, 1.0f, 0.45f, 1.0f);
    for (auto _ : state) {
        for (std::uint32_t p = 0; p < kPlayers; ++p) {
            const float x = static_cast<float>(p % 2) * 0.5f, y = static_cast<float>(p / 2) * 0.5f;
            for (std::uint32_t d = 0; d < kDraws; ++d) {
                KQScreenSpaceModel& model = models[p][d];
                for (std::uint32_t q = 0; q < kDrawQuads[d]; ++q) {
                    const float left = x + 0.2f + 0.01f * static_cast<float>(d + q);
                    HUDSetQuadRect(model, q * 4, KQScreenRectF{left, y + 0.2f, left + 0.05f, y + 0.3f});
                    HUDSetQuadColor(model, q * 4, colour);
                }
                model.Draw();
            }
            if (fonts) {
                fonts->DrawText(u"Advance", 46 + static_cast<std::int32_t>(x * 640.0f),
                                33 + static_cast<std::int32_t>(y * 480.0f), colour, 0u);
                fonts->DrawText(u"12m", 150 + static_cast<std::int32_t>(x * 640.0f),
                                113 + static_cast<std::int32_t>(y * 480.0f), colour, 0u);
            }
        }
        if (fonts) fonts->Reset();
        benchmark::DoNotOptimize(models[0][0].GetActiveVertexCount());
    }
}
BENCHMARK(BM_ActionsMenusPlainQuads)->Unit(benchmark::kMicrosecond);

}  // namespace
