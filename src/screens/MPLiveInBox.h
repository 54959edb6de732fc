// MPLiveInBox: the Live inbox "LIVE_INBOX" of the active player: four rows of message headers
// paged through the mailbox; a message is opened, deleted (or declined, for the kinds that must
// be answered), or its sender reported on the feedback screen.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "online/messages/KQXboxMessage.h"
#include "presentation/shell/VokSceneContainer.h"
#include "screens/LiveMessageHeader.h"

class MPLiveInBox : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 69;
    // Sizes the window, the painted rows and the shift loops. MPLiveInBox::Finish expects as many
    // consecutive row and message boxes in the layout.
    static constexpr std::int32_t kRows = 4;
    static constexpr std::uint32_t kSearchingText = 0xE004F2;
    static constexpr std::uint32_t kEmptyText = 0xE004F3;
    static constexpr std::uint32_t kDeleteText = 0xE004F4;
    static constexpr std::uint32_t kDeclineText = 0xE004F5;
    static constexpr std::uint32_t kOpenLabel = 0xE00445;
    static constexpr std::uint32_t kFeedbackLabel = 0xE00446;
    static constexpr std::uint32_t kLeftButtonLabel = 0xE000A1;
    static constexpr std::uint32_t kRightButtonLabel = 0xE000A0;
    // The unread icon's colour on a highlighted row and on a normal one.
    static constexpr std::int32_t kUnreadHighlightColor = 4;
    static constexpr std::int32_t kUnreadNormalColor = 107;

    ~MPLiveInBox() override;
    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Finish() override;
    void Update() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void Show(bool visible) override;
    void OnAccept() override;
    void OnBack() override;
    void OnDelete() override;
    void OnXButton() override;

    void HandleMailboxReady(KQGameMessage* msg);
    void HandleMailboxUpdated(KQGameMessage* msg);

    // The messages' indices the rows show (-1 empty), the selection, the list order.
    std::int32_t GetRowMessage(std::int32_t row) const { return row >= 0 && row < kRows ? mRowMessages[row] : -1; }
    std::int32_t GetSelectedRow() const { return mSelectedRow; }
    std::int32_t GetSelectedMessage() const { return mSelectedMessage; }
    std::uint32_t GetOrderSize() const { return mOrder.Size(); }
    bool IsWaiting() const { return mWaiting; }
    bool IsMailboxReady() const { return mMailboxIsReady; }
    bool HasPrevious() const;
    bool HasNext() const;
    // These three index mRows directly, so the row must lie between 0 and 3; GetRowMessage does
    // check its argument.
    const LiveMessageHeader& GetHeader(std::int32_t row) const { return mRows[row].mHeader; }
    KQComponent* GetUnreadIcon(std::int32_t row) const { return mRows[row].mUnreadIcon; }
    KQComponent* GetRowBox(std::int32_t row) const { return mRows[row].mRowBox; }

private:
    struct InboxRow {
        KQComponent* mUnreadIcon = nullptr;
        LiveMessageHeader mHeader;
        KQComponent* mRowBox = nullptr;
        // Holds until Finish sets the row's own background; SetHighlight(false) paints this colour
        // again.
        std::int32_t mBaseColour = 14;
        bool mFilled = false;

        void Clear();
        void Set(const KQXboxMessage& message);
        void SetHighlight(bool on);
    };

    void ClearRows();
    void LoadMessages();
    void Refresh();
    bool MoveSelection(std::int32_t direction);
    void ScrollTo(std::int32_t message);
    void RemoveSelectedMessage();
    void UpdateLegend();
    void ShowEmptyBox();
    void CloseMailbox();
    const KQXboxMessage* Selected() const;
    std::int32_t FindInOrder(std::int32_t message, bool last) const;
    void Answered(bool success);

    // The summaries of the last load. Removing a message does not shrink this array, so indices
    // into it stay valid until the next load.
    KQArray<KQXboxMessage> mMessages;
    // Indices into mMessages in list order. Its size is the number of messages still listed.
    KQArray<std::int32_t> mOrder;
    // The window: for each row an index into mMessages, not a position in mOrder, with -1 for an
    // empty row. The filled rows are neighbours in mOrder and stand above the empty ones.
    std::int32_t mRowMessages[kRows] = {-1, -1, -1, -1};
    // Row 0 to 3, or -1 when nothing is selected.
    std::int32_t mSelectedRow = -1;
    // An index into mMessages. After MoveSelection it may name a message just outside the window,
    // until ScrollTo brings it in.
    std::int32_t mSelectedMessage = -1;
    InboxRow mRows[kRows];
    // Asks the next Refresh to fetch the summaries again; Refresh clears it after the load.
    bool mReload = false;
    std::uint8_t mPort = 0;
    // Set by the ready notice, cleared when a mailbox is started or shut down.
    bool mMailboxIsReady = false;
    // True while the search box is up. Opening, reporting and deleting a message are refused
    // meanwhile.
    bool mWaiting = false;
    std::uint32_t mWaitUntil = 0;
    KQComponent* mPrevArrow = nullptr;
    KQComponent* mNextArrow = nullptr;
};
