// MPLiveSearch: the online search "LIVE_SEARCH" in the root's Live search mode: a quick match
// searched at once and joined, optimatch criteria set and searched for the game list, or the
// host's two server options before the hosted game's screens.
#pragma once

#include <cstdint>

#include "presentation/shell/VokSceneContainer.h"

// Forward declarations are enough because this header holds these types by pointer; code that uses
// their members needs the full headers.
class KQTextComponent;
class OptionsList;

class MPLiveSearch : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 58;
    // The three mode numbers match what MPLiveSelect::ModeOfItem returns: 1 for item 0, 4 for item
    // 1 and 0 otherwise. They are written there as plain numbers, so a change here has to be
    // repeated there.
    static constexpr std::int32_t kQuickMatchMode = 0;
    static constexpr std::int32_t kOptiMatchMode = 1;
    static constexpr std::int32_t kHostMode = 4;
    static constexpr std::int32_t kCriteriaPanel = 0;
    static constexpr std::int32_t kServerPanel = 1;
    static constexpr std::int32_t kMinPlayers = 1;
    static constexpr std::int32_t kMaxPlayers = 16;
    // Also the size of mRankBoxes, so raising it adds an element that needs a component of its
    // own.
    static constexpr std::int32_t kMaxRank = 5;
    static constexpr std::int32_t kCampaignGameType = 5;
    static constexpr std::uint32_t kTitleText = 0xE0017E;
    static constexpr std::uint32_t kHostTitleText = 0xE00455;
    static constexpr std::uint32_t kSearchTitleText = 0xE00454;
    static constexpr std::uint32_t kSearchingText = 0xE000F7;
    static constexpr std::uint32_t kJoiningText = 0xE0023D;
    static constexpr std::uint32_t kAnyRankText = 0xE00263;
    static constexpr std::uint32_t kNoText = 0xE000A3;
    static constexpr std::uint32_t kYesText = 0xE000A2;
    static constexpr std::uint32_t kAnyVoiceText = 0xE004BF;
    static constexpr std::uint32_t kOnText = 0xE00262;
    static constexpr std::uint32_t kOffText = 0xE00263;
    static constexpr std::uint32_t kHostOptionOnText = 0xE002E4;
    static constexpr std::uint32_t kHostOptionOffText = 0xE002E3;
    // A literal string rather than a text ID like the constants above, which is the form
    // SetProgress takes.
    static constexpr const char* kNoSessionsText = "No sessions available. Press B to continue";

    ~MPLiveSearch() override;
    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Finish() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void UnregisterHandlers() override;
    void Show(bool visible) override;
    void OnAccept() override;
    void OnBack() override;

    void HandleResults(KQGameMessage* msg);
    void HandleFailed(KQGameMessage* msg);
    // The game list's search again: refused unless the criteria panel is the active one.
    bool SearchAgain();

    // The criteria and host options, as the player leaves them.
    void Adjust(std::int32_t item, bool up);
    std::int32_t GetMaxPlayers() const { return mMaxPlayers; }
    std::int32_t GetRank() const { return mRank; }
    std::int32_t GetVoice() const { return mVoice; }
    bool IsTeamOnly() const { return mTeamOnly; }
    bool IsSearching() const { return mSearching; }
    std::int32_t GetActivePanel() const { return mActivePanel; }

private:
    void QuickMatch();
    void SendOptiMatch();
    void RefreshCriteria();
    void RefreshOptions();
    void PrepareHost();
    void SetProgress(const char* text);
    bool HasTeam() const;
    OptionsList* ActiveList() const;

    OptionsList* mSettingsList = nullptr;
    OptionsList* mServerOptions = nullptr;
    KQTextComponent* mProgress = nullptr;
    KQComponent* mRankSetting = nullptr;
    // The empty initializer makes all five pointers null until they are filled; valid indexes run
    // from 0 to kMaxRank - 1, that is 0 to 4.
    KQComponent* mRankBoxes[kMaxRank] = {};
    // Starts on the criteria panel, the one SearchAgain requires to be active.
    std::int32_t mActivePanel = kCriteriaPanel;
    std::int32_t mMinPlayers = kMinPlayers;
    // Starts at 2, inside the range from kMinPlayers to kMaxPlayers (1 to 16) and above the
    // starting minimum of 1.
    std::int32_t mMaxPlayers = 2;
    // Starts at -1, which is neither 0 nor 1, so code that reads it through GetVoice must not
    // treat it as a plain flag.
    std::int32_t mVoice = -1;
    bool mTeamOnly = false;
    bool mFifthCriterion = true;
    std::int32_t mRank = 0;
    bool mStatsOption = false;
    bool mHostOption1 = true;
    bool mSearching = false;
    std::int32_t mMode = kQuickMatchMode;
    std::int32_t mGameType = 0;
};
