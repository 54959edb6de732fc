// MPLiveTeamMOTD: the team message of the day "TEAM_MOTD": the motto of the player's own team
// (or of the team a Live message names) under the team's name and tag; an officer of the own
// team edits it on the text entry and the teams service stores it.
#pragma once

#include <cstdint>

#include "presentation/shell/VokSceneContainer.h"

class IKQXboxOnlineTeams;
class KQTextComponent;
class KQXboxTeam;
class TextInputCircle;

class MPLiveTeamMOTD : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 68;
    static constexpr std::uint16_t kMaxMottoLength = 132;
    enum Mode : std::int32_t { kViewing = 0, kEditing = 1 };

    static constexpr std::uint32_t kEditLabel = 0xE0042A;
    static constexpr std::uint32_t kUpdatingText = 0xE004D4;
    static constexpr std::uint32_t kRefusedText = 0xE004D6;
    static constexpr std::uint32_t kNoAdminText = 0xE004D7;

    ~MPLiveTeamMOTD() override;
    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Initialize() override;
    void Finish() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void RegisterHandlers() override;
    void UnregisterHandlers() override;
    void Show(bool visible) override;
    void OnBack() override;
    void OnDelete() override;
    void OnXButton() override;

    void HandleViewArbitraryTeam(KQGameMessage* msg);
    void HandleViewArbitraryTeamDone(KQGameMessage* msg);
    void HandleMottoComplete(KQGameMessage* msg);

    std::int32_t GetMode() const { return mMode; }
    bool ShowsArbitraryTeam() const { return mShowArbitraryTeam; }
    TextInputCircle* GetTextEntry() const { return mTextEntry; }

private:
    IKQXboxOnlineTeams* Teams() const;
    const KQXboxTeam* ShownTeam() const;
    bool MayEdit() const;
    void Refresh();

    TextInputCircle* mTextEntry = nullptr;
    KQComponent* mDisplay = nullptr;
    KQTextComponent* mTitle = nullptr;
    KQTextComponent* mMessageText = nullptr;
    std::int32_t mMode = kViewing;
    std::uint8_t mPort = 0;
    bool mShowArbitraryTeam = false;
};
