// MPCampaign: the screen "MP_CAMPAIGN" that starts a co-operative campaign for a hosted game:
// the name entry ("MC_" kept in front, no longer than the default name), then a new campaign
// state whose stored match settings the server takes over, its save, and the server screen.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "presentation/shell/VokSceneContainer.h"

class TextInputCircle;
class VokGameInfo;
class CampaignStateFile;

class MPCampaign : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 61;
    static constexpr std::uint32_t kDefaultName = 0xE002A1;
    static constexpr std::uint32_t kTitleEnterName = 0xE003D1;
    static constexpr std::uint16_t kPrefixLength = 3;
    static constexpr std::int32_t kElementInfo = 0, kElementText = 1;

    MPCampaign() = default;
    ~MPCampaign() override = default;

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Finish() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void Show(bool visible) override;
    void OnAccept() override {}
    void OnBack() override;
    void OnDelete() override;
    void OnXButton() override;

    // "MC_" and the default campaign name.
    static KQUnicodeString DefaultName();
    // The campaign state's stored match settings into a game description.
    static void TakeStoredSettings(const CampaignStateFile& campaign, VokGameInfo& game);

    const KQUnicodeString& GetCampaignName() const { return mCampaignName; }

private:
    void SetUpElements();
    void StartCampaign();

    KQComponent* mInfoList = nullptr;
    TextInputCircle* mTextEnter = nullptr;
    KQUnicodeString mCampaignName;
    std::int32_t mCurrentElement = kElementText;
};
