// MPLiveFeatures: the Live features menu "LIVE_FEATURES" of the controlling player: sign-out,
// friends, recent players and, from the main menu, teams, leaderboards, content download,
// inbox and competitions; X switches whether the player appears online.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "presentation/shell/VokSceneContainer.h"

// The type is used by pointer in this header, so a forward declaration is enough; a source file
// that calls its members must include its own header.
class BarrelList;
class KQTextComponent;

class MPLiveFeatures : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 51;
    static constexpr std::int32_t kNoControllingPlayer = -1;
    // This constant sizes both kFeatureText and mFeatureIDs. A further Feature value needs it
    // raised and a text id added at the same place in the table.
    static constexpr std::int32_t kMaxFeatures = 8;
    enum Feature : std::int32_t {
        kSignOut = 0,
        kFriends = 1,
        kRecentPlayers = 2,
        kTeams = 3,
        kLeaderboards = 4,
        kContentDownload = 5,
        kInbox = 6,
        kCompetitions = 7,
    };
    // The ids do not ascend: entry 0 is 0xE0045E, entry 1 is 0xE0045A, and 0xE0045D is absent
    // because kCreateTeamText holds it. An id must therefore be read from the table and cannot be
    // computed from an index.
    static constexpr std::uint32_t kFeatureText[kMaxFeatures] = {0xE0045E, 0xE0045A, 0xE0045B, 0xE0045C,
                                                                  0xE0045F, 0xE00460, 0xE00461, 0xE00462};
    static constexpr std::uint32_t kCreateTeamText = 0xE0045D;
    static constexpr std::uint32_t kHostSignOutText = 0xE0030E;
    static constexpr std::uint32_t kClientSignOutText = 0xE0030F;
    static constexpr std::uint32_t kSignOutText = 0xE00310;
    static constexpr std::uint32_t kPlayersSignOutText = 0xE00311;
    static constexpr std::uint32_t kNoText = 0xE00072;
    static constexpr std::uint32_t kAppearOfflineLabel = 0xE00440;
    static constexpr std::uint32_t kAppearOnlineLabel = 0xE00441;

    ~MPLiveFeatures() override;
    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Initialize() override;
    void Finish() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void RegisterHandlers() override;
    void UnregisterHandlers() override;
    void Show(bool visible) override;
    void OnBack() override;
    void OnXButton() override;
    void SetButtonLegend() override;

    void HandleControllingPlayer(KQGameMessage* msg);

    std::int32_t GetActiveController() const { return mActiveController; }
    std::int32_t GetSelectedFeature() const { return mSelectedFeature; }
    std::int32_t GetFeatureCount() const { return mFeatureCount; }
    // Turns a position in the list into a Feature value. With mFeatureCount at 3, positions 0 to 2
    // give an id, while 3 and -1 both give -1.
    std::int32_t GetFeatureAt(std::int32_t item) const {
        return item >= 0 && item < mFeatureCount ? mFeatureIDs[item] : -1;
    }
    bool IsFromMainMenu() const { return mFromMainMenu; }

private:
    void BuildList();
    void AskSignOut();
    void SignOut();
    bool InLiveGame() const;

    BarrelList* mFeatureList = nullptr;
    KQTextComponent* mPlayerName = nullptr;
    std::int32_t mTeamState = 0;
    // -1 stands for no selection, because 0 is already kSignOut.
    std::int32_t mSelectedFeature = -1;
    KQString mOwnerName;
    bool mFromMainMenu = true;
    // The first mFeatureCount entries count. The others may hold 0, which would read as kSignOut,
    // so GetFeatureAt checks the count first.
    std::int32_t mFeatureIDs[kMaxFeatures] = {};
    std::int32_t mFeatureCount = 0;
    std::int32_t mActiveController = kNoControllingPlayer;
    bool mReturning = false;
};
