// MPLiveCompetitions: the two Live competition screens: the list "COMPETITION_LIST" (five rows
// behind a short wait, which nothing fills yet) and the set-up pages "CREATE_COMPETITION"
// (name, match days, start time, settings). Neither asks the Live service for anything.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/text/KQString.h"
#include "presentation/shell/VokSceneContainer.h"

class KQTextComponent;
class TextInputCircle;

class MPLiveCompetitionList : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 72;
    // Sizes both mRows and mRowEntry, whose indices belong together; Move takes its lower edge
    // from it as well.
    static constexpr std::uint32_t kRows = 5;
    // Length of the wait in the ticks of whichever clock is running. Update can end the wait
    // sooner through mResultsReady.
    static constexpr std::uint32_t kWaitTicks = 3000;
    static constexpr std::uint32_t kSearchingText = 0xE0051D;

    struct Entry {
        KQUnicodeString first;
        KQUnicodeString second;
    };
    // The pointers are looked up once in Finish and belong to the scene; each stays null if the
    // layout lacks the child. baseColor is the colour the row returns to when its highlight goes
    // off.
    struct Row {
        KQComponent* row = nullptr;
        KQTextComponent* first = nullptr;
        KQTextComponent* second = nullptr;
        std::int32_t baseColor = 14;
        bool filled = false;
    };

    MPLiveCompetitionList() : mCompetitions(2) {}
    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Finish() override;
    void Update() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void Show(bool visible) override;
    void OnAccept() override {}
    void OnBack() override;
    void OnDelete() override {}
    void OnXButton() override;

    bool IsWaiting() const { return mWaitActive; }
    std::int32_t GetHighlightRow() const { return mHighlightRow; }
    // A row number of 5 or more yields row 0 instead of reading past the array.
    const Row& GetRow(std::uint32_t row) const { return mRows[row < kRows ? row : 0]; }
    bool IsPrevShown() const;
    bool IsNextShown() const;

private:
    void ClearRows();
    void Rebuild();
    // Draws the rows from mRowEntry, after a Rebuild if mRebuild is set.
    void Refresh();
    void HighlightRow(Row& row, bool on);
    void Move(bool up);
    void SetLegend();

    // Entries are referred to by index, so clearing or reordering this array makes mOrder and
    // mRowEntry stale until the next Rebuild.
    KQArray<Entry> mCompetitions;
    Row mRows[kRows];
    // Display sequence as indices into mCompetitions; scrolling walks along it.
    KQArray<std::int32_t> mOrder;
    // The index into mCompetitions shown by each row, -1 for an empty row. Filled rows come first,
    // without gaps.
    std::int32_t mRowEntry[kRows] = {-1, -1, -1, -1, -1};
    // Row number from 0 to 4, or -1 for none. It changes together with mSelectedEntry, which holds
    // that row's entry index.
    std::int32_t mHighlightRow = -1;
    std::int32_t mSelectedEntry = -1;
    std::uint8_t mPort = 0;
    bool mRebuild = false;
    bool mResultsReady = false;
    bool mWaitActive = false;
    // Meaningful only while mWaitActive is set.
    std::uint32_t mWaitDeadline = 0;
    KQComponent* mPrevArrow = nullptr;
    KQComponent* mNextArrow = nullptr;
};

class MPLiveCreateCompetition : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 73;
    static constexpr std::uint32_t kPages = 4;
    // The values double as indices into mPageComponents and are stepped by one, so they must stay
    // gapless and start at 0.
    enum Page : std::int32_t { kPageName = 0, kPageMatchDays = 1, kPageStartTime = 2, kPageSettings = 3 };
    // The name entry holds the shared blank name of twelve spaces and more.
    static constexpr std::uint16_t kMaxNameLength = 15;
    static constexpr std::uint32_t kEmptyNameText = 0xE000AD;
    static constexpr std::uint32_t kBlankNameText = 0xE000AB;

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Finish() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void Show(bool visible) override;
    void OnAccept() override;
    void OnBack() override;
    void OnDelete() override;
    void OnXButton() override {}

    std::int32_t GetPage() const { return mPage; }
    TextInputCircle* GetTextEntry() const { return mTextEntry; }

private:
    void ShowPage();
    void NameConfirmed();

    std::uint8_t mPort = 0;
    KQComponent* mPageComponents[kPages] = {};
    // Null if the layout has no such entry; the methods test it before calling it.
    TextInputCircle* mTextEntry = nullptr;
    std::int32_t mPage = kPageName;
};
