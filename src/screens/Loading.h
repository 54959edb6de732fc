// Loading: the screen "LOADING" that stays up while a mission loads: "Loading: " and the
// mission's display name, and four bars that together show the display manager's sixteen
// loading steps. It reads the count every update and handles no input of its own.
#pragma once

#include <array>
#include <cstdint>

#include "core/text/KQString.h"
#include "presentation/shell/VokSceneContainer.h"

class MissionFile;

class Loading : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 30;
    static constexpr std::uint32_t kBars = 4;
    static constexpr std::uint32_t kStepsPerBar = 4;
    static constexpr std::int32_t kSteps = kBars * kStepsPerBar;

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Finish() override;
    void Show(bool visible) override;
    void Update() override;

    // The four bar values of a progress count: each bar fills by one a step once the bar
    // before it is full; counts outside 0..16 are clamped.
    static std::array<std::uint32_t, kBars> BarValues(std::int32_t progress);
    // The mission line: "Loading: " and the mission's display name (its string-table text,
    // or its own name text when it has no name id). "Loading: " alone without a mission.
    static KQUnicodeString MissionLine(const MissionFile* mission);
    KQComponent* GetBar(std::uint32_t i) const { return i < kBars ? mBars[i] : nullptr; }

private:
    // A bar's value, and its first `value` segments (the bar's children, from the layout)
    // shown, the rest hidden.
    static void SetBar(KQComponent* bar, std::uint32_t value);

    std::array<KQComponent*, kBars> mBars{};
};
