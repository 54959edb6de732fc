// AfterAction: the report "AFTER_ACTION" after a single-player mission: the mission line,
// won or lost, a summary page and a page per soldier of the player's platoon with their
// statistics and score; from it the campaign goes on (heal, record, save, next mission),
// the mission is retried, or the quick-mission set-up comes back.
#pragma once

#include <array>
#include <cstdint>

#include "core/text/KQString.h"
#include "presentation/shell/VokSceneContainer.h"

class KQTextComponent;
class MissionFile;
class PersistentRoster;
class Platoon;
class ShooterData;

class AfterAction : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 32;
    static constexpr std::uint32_t kRows = 6;
    static constexpr std::uint32_t kNoDeadline = 0xFFFFFFFFu;

    static constexpr std::uint32_t kMissionSeparator = 0xE00057;
    static constexpr std::uint32_t kStatsOpen = 0xE00052;
    static constexpr std::uint32_t kStatsTime = 0xE00053;
    static constexpr std::uint32_t kStatsSpace = 0xE001F8;
    static constexpr std::uint32_t kStatsClose = 0xE00054;
    static constexpr std::uint32_t kWonText = 0xE00456;
    static constexpr std::uint32_t kLostText = 0xE00457;
    static constexpr std::uint32_t kYesText = 0xE000A2;
    static constexpr std::uint32_t kNoText = 0xE000A3;
    static constexpr std::uint32_t kNormalText = 0xE00273;
    static constexpr std::uint32_t kHardText = 0xE00274;
    static constexpr std::uint32_t kSoldiersUpLabel = 0xE00458;
    static constexpr std::uint32_t kSoldierUpLabel = 0xE00459;
    static constexpr std::uint32_t kLabelContinue = 0xE00433;
    static constexpr std::uint32_t kLabelRetry = 0xE00432;
    static constexpr std::uint32_t kLabelSoldiers = 0xE0042F;
    static constexpr std::uint32_t kLabelSummary = 0xE00430;
    static constexpr std::uint32_t kContinueText = 0xE002BF;
    static constexpr std::uint32_t kRetryText = 0xE00071;
    static constexpr std::uint32_t kQuitCampaignText = 0xE0006F;
    static constexpr std::uint32_t kQuitText = 0xE0006E;
    static constexpr std::uint32_t kSavingText = 0xE0039C;
    static constexpr std::uint32_t kSavingToText = 0xE003B6;
    static constexpr std::uint32_t kNoSpaceText = 0xE00379;
    static constexpr std::uint32_t kCannotSaveText = 0xE0039D;
    static constexpr std::uint32_t kDeviceGoneText = 0xE003A0;
    static constexpr std::uint32_t kSaveFailedText = 0xE00388;
    static constexpr std::uint32_t kSaveBoxMs = 1000;
    static constexpr std::uint32_t kSaveBoxLocationMs = 3000;

    // One page's numbers: statistics 1-3 summed over its soldiers, how many there are and
    // how many of them are up.
    struct PageStats {
        std::int32_t stat1 = 0;
        std::int32_t stat2 = 0;
        std::int32_t stat3 = 0;
        std::int32_t members = 0;
        std::int32_t up = 0;
    };

    AfterAction() = default;
    ~AfterAction() override;

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Initialize() override;
    void RegisterHandlers() override;
    void UnregisterHandlers() override;
    void Finish() override;
    void Show(bool visible) override;
    void Update() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void OnAccept() override;
    void OnBack() override;
    void OnDelete() override;
    void SetButtonLegend() override;
    // The end movie is over: the menu music, the legend's labels, and the report's update
    // (the save box among it) runs again.
    void OnEndMovieFinished() override;
    void HandleSaveError(KQGameMessage* msg);

    // "%02d:%02d", or "%d:%02d:%02d" from an hour on.
    static KQUnicodeString TimeText(std::int32_t seconds);
    // 3 x s1 + 6 x s2 + 20 x s3 + 100 a soldier up (+100 more on the summary when none is
    // down) + 2000 when won, doubled on hard.
    static std::int32_t Score(const PageStats& stats, bool summary, bool won, bool hard);
    // The save box's deadline has passed: the unsigned difference, so that a tick count that
    // wraps while the box is up ends it on time.
    static bool DeadlinePassed(std::uint32_t deadline, std::uint32_t now);
    // Statistics 1-3 of a soldier's shooter record: his kills by gunfire and by blast (not
    // the rounds and items he used, which the record counts beside them), his kills of a
    // player's soldier and his kills of captives.
    static void AddShooterStats(std::int32_t soldier, PageStats& stats);
    static void AddShooterStats(const ShooterData& record, PageStats& stats);
    // Heals every soldier of the roster who is in use, not kept from healing and not killed
    // (status, wound count and wounded body parts cleared), each with a line on channel 0.
    static void HealRoster(PersistentRoster& roster);

    std::int32_t GetPage() const { return mPage; }
    std::int32_t GetSoldierIndex() const { return mSoldierIndex; }
    bool IsMissionSuccess() const { return mMissionSuccess; }
    bool IsCampaignFinished() const { return mCampaignFinished; }
    // The report shows a won mission of the campaign (the pop-up menu asks its own quit question).
    bool IsCampaignWinShown() const { return IsVisible() && mInCampaign && mMissionSuccess; }
    bool IsQuitAsked() const { return mQuitQuestion; }
    bool IsSaveBoxUp() const { return mSaveBoxDeadline != kNoDeadline; }
    bool IsMoviePlaying() const { return mMoviePlaying; }
    std::uint32_t GetNumSoldiers() const;

private:
    void BuildMissionLine();
    void FindPlayerPlatoon();
    void StartEndMovie();
    void BuildPage();
    void ShowRow(std::uint32_t row, bool show);
    void SetRowValue(std::uint32_t row, const KQUnicodeString& text);
    void Leave(bool advance);
    void Retry();
    void AdvanceCampaign();
    void UpdateStatPoints();
    void ResetAndGoToShell();
    bool SaveCampaign();
    void ShowSaveError(std::int32_t kind, bool isDossier);
    std::int32_t MemberID(std::uint32_t index) const;

    std::int32_t mPage = 0;
    std::int32_t mSoldierIndex = 0;
    KQComponent* mNext = nullptr;
    KQComponent* mPrev = nullptr;
    KQTextComponent* mMissionInfo = nullptr;
    KQTextComponent* mMissionWon = nullptr;
    KQTextComponent* mTotalValue = nullptr;
    std::array<KQComponent*, kRows> mScoreNames{};
    std::array<KQComponent*, kRows> mScoreValues{};
    const MissionFile* mMission = nullptr;
    Platoon* mPlayerPlatoon = nullptr;
    KQUnicodeString mDeviceName;
    std::int32_t mSaveLocation = 0;
    bool mNoRoomQuestion = false;
    bool mErrorShown = false;
    bool mQuitQuestion = false;
    bool mRetryQuestion = false;
    bool mMissionSuccess = false;
    bool mMoviePlaying = false;
    bool mCampaignFinished = false;
    bool mContinueQuestion = false;
    bool mInCampaign = false;
    bool mSaveWanted = false;
    bool mEnableMessageBoxes = true;
    std::int32_t mSaveError = 0;
    std::uint32_t mSaveBoxDeadline = kNoDeadline;
    std::int32_t mErrorKind = 0;
    bool mNoRoomDialogIsDossier = false;
};
