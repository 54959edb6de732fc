// The button list: PREV, the rows and NEXT; the cursor and the first item move with the
// arrows, empty items and rows past the items are disabled, and a list shrunk under it
// never reads past its items.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "ui/widgets/KQButton.h"
#include "ui/widgets/KQButtonList.h"
#include "ui/widgets/KQUIClassFactory.h"

namespace {

// A parent that keeps what reaches it.
class Owner : public KQContainer {
public:
    void ProcessMessage(KQGameMessage* msg) override { ids.push_back(msg->GetMessageID()); }
    std::vector<std::uint16_t> ids;
};

struct List {
    // PREV, `rows` rows labelled "R0".., NEXT; then the items replace the rows' labels.
    List(std::uint32_t rows, const std::vector<std::u16string>& items) {
        list = new KQButtonList();
        owner.AddChild(list);
        auto add = [&](const char* name, const char16_t* label) {
            auto* button = new KQButton();
            button->SetName(name);
            button->SetLabel(KQUnicodeString(label));
            button->SetStateBits(kState_Visible, true);
            list->AddChild(button);
            return button;
        };
        add("PREV", u"<");
        for (std::uint32_t r = 0; r < rows; ++r) add(("R" + std::to_string(r)).c_str(), u"row");
        add("NEXT", u">");
        list->SetRowCount(rows);
        list->Finish();
        EXPECT_EQ(list->GetItemCount(), rows) << "the rows' labels seed the items";
        list->ClearItems();
        for (const std::u16string& item : items) list->AddItem(KQUnicodeString(item.c_str()));
        list->Refresh();
        list->UpdateArrows();
    }
    void Press(KQComponent* button) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_ComponentPressed);
        msg->SetSenderPlayerNdx(0);
        msg->AddPayload("LIST");
        msg->AddPayload(false);
        msg->AddPayload(true);
        button->ProcessMessage(msg);
        msg->Release();
    }
    void Next(int times = 1) {
        for (int i = 0; i < times; ++i) Press(list->GetNext());
    }
    void Prev(int times = 1) {
        for (int i = 0; i < times; ++i) Press(list->GetPrevious());
    }
    // The rows' labels, "-" for a disabled row.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (std::uint32_t r = 0; r < list->GetRowCount(); ++r) {
            const KQButton* row = list->GetRow(r);
            if (!row->HasStateBits(kState_Enabled)) {
                rows.push_back("-");
                continue;
            }
            rows.emplace_back(row->GetLabel().CStr(), row->GetLabel().CStr() + row->GetLabel().Length());
        }
        return rows;
    }
    bool NextEnabled() const { return list->GetNext()->HasStateBits(kState_Enabled); }
    bool PrevEnabled() const { return list->GetPrevious()->HasStateBits(kState_Enabled); }

    Owner owner;
    KQButtonList* list = nullptr;
};

std::vector<std::u16string> Items(int n) {
    std::vector<std::u16string> items;
    for (int i = 0; i < n; ++i) items.push_back(u"i" + std::u16string(1, static_cast<char16_t>(u'0' + i)));
    return items;
}

TEST(ButtonList, FewerItemsThanRows) {
    List l(5, Items(3));
    EXPECT_EQ(l.Rows(), (std::vector<std::string>{"i0", "i1", "i2", "-", "-"}));
    EXPECT_EQ(l.list->GetRow(3)->GetValue(), 0xFFFFFFFFu);
    EXPECT_FALSE(l.PrevEnabled());
    l.Next(2);
    EXPECT_EQ(l.list->GetCursorRow(), 2u);
    EXPECT_FALSE(l.NextEnabled()) << "the cursor is on the last item";
    EXPECT_EQ(l.list->GetFocusedRow(0), 2);
}

TEST(ButtonList, NextNineTimesOverTenItems) {
    List l(5, Items(10));
    l.Next(9);
    EXPECT_EQ(l.list->GetCursorRow(), 4u);
    EXPECT_EQ(l.list->GetFirstItem(), 5u);
    EXPECT_EQ(l.Rows(), (std::vector<std::string>{"i5", "i6", "i7", "i8", "i9"}));
    EXPECT_FALSE(l.NextEnabled());
    EXPECT_EQ(l.list->GetRow(4)->GetValue(), 4u) << "a row's value is its row";
}

TEST(ButtonList, PrevOnTheFirstRow) {
    List l(5, Items(10));
    l.Next(7);  // cursor on row 4, first item 3
    l.Prev(4);
    ASSERT_EQ(l.list->GetFirstItem(), 3u);
    ASSERT_EQ(l.list->GetCursorRow(), 0u);
    l.Prev();
    EXPECT_EQ(l.Rows(), (std::vector<std::string>{"i2", "i3", "i4", "i5", "i6"}));
    EXPECT_EQ(l.list->GetCursorRow(), 0u);
    l.Prev(2);
    EXPECT_EQ(l.list->GetFirstItem(), 0u);
    EXPECT_FALSE(l.PrevEnabled());
}

TEST(ButtonList, EmptyItemsAndAShrunkListAndRowPresses) {
    List l(3, {u"a", u"", u"c", u"d", u"e"});
    EXPECT_EQ(l.Rows(), (std::vector<std::string>{"a", "-", "c"}));
    EXPECT_EQ(l.list->GetRow(1)->GetValue(), 0xFFFFFFFFu);
    l.Next(4);  // first item 2
    ASSERT_EQ(l.list->GetFirstItem(), 2u);
    // The owner drops items without resetting the list: the rows stay inside the items.
    l.list->ClearItems();
    l.list->AddItem(KQUnicodeString(u"x"));
    l.list->AddItem(KQUnicodeString(u"y"));
    l.list->Refresh();
    EXPECT_EQ(l.Rows(), (std::vector<std::string>{"x", "y", "-"}));
    // A row's press goes to the list's parent.
    l.owner.ids.clear();
    l.Press(l.list->GetRow(0));
    EXPECT_EQ(l.owner.ids, std::vector<std::uint16_t>{kMsgID_ComponentSelected});
}

}  // namespace

namespace {

// A record's row count past the list's children (a damaged or hostile file) is cut to them.
TEST(ButtonList, ARowCountPastTheChildrenStopsAtThem) {
    List l(2, Items(4));
    l.list->SetRowCount(1000000);
    std::stringstream bytes;
    l.list->Save(bytes);
    KQFrameworkComponentFactory::Install();  // the rows are buttons
    KQButtonList copy;
    const bool loaded = copy.Load(bytes);
    KQFrameworkComponentFactory::Uninstall();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(copy.GetRowCount(), 4u) << "PREV, two rows and NEXT";
    copy.Finish();
    copy.Refresh();
    copy.UpdateArrows();
}

}  // namespace
