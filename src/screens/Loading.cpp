/*
 * Shows the progress of a mission load. Show clears the bars and writes the mission line before it
 * resets the display manager's progress, and each Update spreads the current count over the bars.
 */
#include "screens/Loading.h"

#include <algorithm>

#include "data/mission/MissionFile.h"
#include "hud/IVokDisplayMgr.h"
#include "presentation/root/VokRootContainer.h"
#include "screens/VokScreenDialogs.h"
#include "state/IVokDataMgr.h"
#include "state/IVokStateMgr.h"
#include "ui/text/KQTextComponent.h"

namespace {

constexpr const char* kBarNames[Loading::kBars] = {"PROGRESS_1", "PROGRESS_2", "PROGRESS_3", "PROGRESS_4"};

}  // namespace

void Loading::Finish() {
    VokSceneContainer::Finish();
    // Without the box the bars stay null, which SetBar accepts.
    mBars.fill(nullptr);
    const auto* box = dynamic_cast<const KQContainer*>(FindChild("BOX"));
    if (!box) return;
    for (std::uint32_t i = 0; i < kBars; ++i) mBars[i] = box->FindChild(kBarNames[i]);
}

std::array<std::uint32_t, Loading::kBars> Loading::BarValues(std::int32_t progress) {
    const std::int32_t p = std::clamp(progress, 0, kSteps);
    std::array<std::uint32_t, kBars> values{};
    for (std::uint32_t i = 0; i < kBars; ++i) {
        const std::int32_t start = static_cast<std::int32_t>(i * kStepsPerBar);
        // Each bar takes its own slice of the count. Progress 6 gives 4, 2, 0, 0: the second bar
        // covers 4 to 8, so it holds 6 - 4 = 2.
        values[i] = static_cast<std::uint32_t>(std::clamp(p, start, start + static_cast<std::int32_t>(kStepsPerBar)) - start);
    }
    return values;
}

KQUnicodeString Loading::MissionLine(const MissionFile* mission) {
    KQUnicodeString line;
    line.Set("Loading: ");
    line.Append(screens::MissionUIName(mission).CStr());
    return line;
}

void Loading::SetBar(KQComponent* bar, std::uint32_t value) {
    if (!bar) return;
    bar->SetValue(value);
    auto* segments = dynamic_cast<KQContainer*>(bar);
    // A bar that is not a container has no segments and gets just its value.
    if (!segments) return;
    for (std::uint32_t i = 0; i < segments->GetChildCount(); ++i) segments->GetChild(i)->Show(i < value);
}

void Loading::Show(bool visible) {
    if (visible == IsVisible()) return;
    VokSceneContainer::Show(visible);
    if (!visible) {
        ReleaseRenderNode();
        return;
    }
    if (VokRootContainer* root = VokRootContainer::Get()) root->SetMessageBoxesEnabled(false);
    for (KQComponent* bar : mBars) SetBar(bar, 0);
    IVokDataMgr* data = IVokDataMgr::Get();
    const MissionFile* mission = data ? data->GetMission() : nullptr;
    if (auto* text = dynamic_cast<KQTextComponent*>(FindChild("BOX", "MISSION"))) text->SetText(MissionLine(mission));
    // The reset draws the screen at once: its picture already holds the mission line.
    if (IVokDisplayMgr* display = IVokDisplayMgr::Find()) display->ResetProgressSync();
}

void Loading::Update() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    // In the action phase the bars keep their last state, and the base update is skipped too.
    if (state && state->InActionPhase()) return;
    const IVokDisplayMgr* display = IVokDisplayMgr::Find();
    const auto count = display ? display->GetProgress() : 0u;
    // The count is capped while still unsigned: a huge one would turn negative in the cast and
    // show empty bars instead of full ones.
    const auto values = BarValues(static_cast<std::int32_t>(std::min<std::uint32_t>(count, kSteps)));
    for (std::uint32_t i = 0; i < kBars; ++i) SetBar(mBars[i], values[i]);
    VokSceneContainer::Update();
}
