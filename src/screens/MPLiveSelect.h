// MPLiveSelect: the Live select screen "LIVE_SELECT", the online road's first step after the
// profiles: search with criteria, host or quick match, kept as the root's Live search mode.
#pragma once

#include <cstdint>

#include "presentation/shell/VokSceneContainer.h"

class BarrelList;

class MPLiveSelect : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 57;
    static constexpr std::uint32_t kOptimatchText = 0xE00451;
    static constexpr std::uint32_t kHostText = 0xE00452;
    static constexpr std::uint32_t kQuickMatchText = 0xE00453;

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Finish() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void Show(bool visible) override;
    void OnBack() override;

    // The Live search mode of each item: optimatch, host, quick match.
    static std::int32_t ModeOfItem(std::int32_t item);
    BarrelList* GetSelectList() const { return mSelectList; }

private:
    BarrelList* mSelectList = nullptr;
};
