/*
 * Holds one constant row of firing parameters per ordnance kind and answers a kind number with a
 * pointer into that table. BarrageManager::MakeBarrage looks the row up, and BarrageTube reads it
 * at each shot.
 */
#include "simulation/barrage/BarrageKinds.h"

namespace {

// The row's position is the kind number, so a row inserted in the middle renumbers all those after
// it. Row 0 at intensity 2 has a shot interval of 8 seconds.
constexpr BarrageKindInfo kKinds[kNumBarrageKinds] = {
    {{800, 1000, 1100}, {24, 16, 8}, {4, 3, 2}, "b_mortar_60mm.prj", 60, 0.75f, true, {8, 4}},
    {{1200, 1400, 1600}, {24, 16, 8}, {4, 3, 2}, "b_mortar_81mm.prj", 65, 0.75f, true, {10, 5}},
    {{2000, 2200, 2400}, {10, 20, 10}, {4, 3, 2}, "b_artillery_105mm.prj", 180, 0.75f, true, {10, 15}},
    {{2400, 2600, 2800}, {10, 20, 10}, {4, 3, 2}, "b_wp_shell.prj", 180, 0.1f, true, {10, 15}},
    {{2400, 2600, 2800}, {10, 20, 10}, {4, 3, 2}, "b_cluster_bomblet.prj", 10, 0.0f, true, {0, 15}},
    {{2400, 2600, 2800}, {10, 20, 0.5f}, {4, 3, 0.75f}, "b_dumb_bomb.prj", 180, 0.0f, false, {0, 15}},
    {{2400, 2600, 2800}, {10, 20, 10}, {4, 3, 2}, "b_napalm.prj", 180, 0.1f, false, {10, 15}},
    {{2400, 2600, 2800}, {10, 20, 10}, {4, 3, 2}, "b_katyusha.prj", 180, 0.1f, false, {10, 15}},
    {{2400, 2600, 2800}, {10, 20, 10}, {4, 3, 2}, "b_hellfire.prj", 180, 0.1f, false, {10, 15}},
    {{2400, 2600, 2800}, {10, 20, 10}, {4, 3, 2}, "b_helo_rocket.prj", 180, 0.1f, false, {10, 15}},
};

}  // namespace

// The pointer refers to the shared row itself, which lives as long as the program, so nobody frees
// it.
const BarrageKindInfo* GetBarrageKind(std::int32_t kind) {
    return kind >= 0 && kind < static_cast<std::int32_t>(kNumBarrageKinds) ? &kKinds[kind] : nullptr;
}
