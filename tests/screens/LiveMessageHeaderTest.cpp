// The message header of the inbox rows and the message screen: the dates, the expiry line's
// colour, the icons' two looks and the relation icons, and Clear.
#include <gtest/gtest.h>

#include "screens/LiveMessageHeader.h"
#include "screens/LiveMessageText.h"
#include "screens/LiveMessagesFixture.h"
#include "ui/component/KQContainer.h"
#include "ui/text/KQTextComponent.h"

namespace live_messages_test {
namespace {

// Builds a header from bare components, with no layout file and no screen, so that the icons can
// be compared by name.
class LiveMessageHeaderTest : public testing::Test {
protected:
    void SetUp() override {
        // The three text fields have to be added before the icons, because Icons() skips the first
        // three children by position.
        for (const char* name : {"MSG_FIELDS0", "MSG_FIELDS1", "MSG_FIELDS2"}) Add(new KQTextComponent(), name);
        // The order here is the order in which Icons() lists the names. The two SENT icons have an
        // ON look only, so they are not pairs.
        for (const char* name :
             {"VOICE_RECVD_ICON_ON", "VOICE_RECVD_ICON_OFF", "FRIEND_REQUEST_RECVD_ICON_ON",
              "FRIEND_REQUEST_RECVD_ICON_OFF", "FRIEND_REQUEST_SENT_ICON_ON", "GAME_INVITE_RECVD_ICON_ON",
              "GAME_INVITE_RECVD_ICON_OFF", "TEAM_RECRUIT_RECVD_ICON_ON", "TEAM_RECRUIT_RECVD_ICON_OFF",
              "TEAM_RECRUIT_SENT_ICON_ON", "RECVD_FROM_TEAM_ICON_ON", "RECVD_FROM_TEAM_ICON_OFF",
              "RECVD_FROM_FRIEND_ICON_ON", "RECVD_FROM_FRIEND_ICON_OFF", "IMPORTANT_MESSAGE_ICON"})
            Add(new KQComponent(), name);
        // Finish finds the parts by name and so comes after the children are added. Clear then
        // gives each test a header with no icons showing.
        header.Finish(&box);
        header.Clear();
    }
    void Add(KQComponent* child, const char* name) {
        child->SetName(KQString(name));
        box.AddChild(child);
    }
    // The names of the visible icons, in the box's order.
    std::vector<std::string> Icons() const {
        std::vector<std::string> shown;
        // Starts at 3 to pass over the text fields.
        for (std::uint16_t i = 3; i < box.GetChildCount(); ++i)
            if (box.GetChild(i)->IsVisible()) shown.push_back(box.GetChild(i)->GetName().CStr());
        return shown;
    }
    static std::int32_t Color(const KQTextComponent* field) { return static_cast<const KQComponent*>(field)->GetColorID(); }

    LiveStrings strings;
    KQContainer box;
    LiveMessageHeader header;
};

TEST_F(LiveMessageHeaderTest, DatesAreMonthDayAndTwoDigitYear) {
    struct Case {
        int year;
        unsigned month, day;
        const char* text;
    };
    // The cases cover the edges: 2000 is a leap year although it is divisible by 100, and 1601 is
    // the year in which Windows file times begin. Only the last two digits show, so 1601 and 2001
    // would look the same.
    const Case cases[] = {{2005, 3, 7, "03/07/05"}, {2000, 1, 1, "01/01/00"}, {2000, 2, 29, "02/29/00"},
                          {1999, 12, 31, "12/31/99"}, {1601, 1, 1, "01/01/01"}, {2026, 12, 31, "12/31/26"}};
    for (const Case& c : cases) {
        const std::uint64_t time = FileTimeOf(c.year, c.month, c.day);
        EXPECT_EQ(Narrow(LiveMessageHeader::FormatDate(TavrinUtility::ULLToFileTime(time))), c.text) << c.year;
    }
    // The message lives for 60 minutes, which ends on the day it was sent, so both lines show
    // 03/07/05.
    header.SetReceived(Message(KQXboxMessage::kLiveMessage, 1, 0, "Kessa2", FileTimeOf(2005, 3, 7), 60));
    EXPECT_EQ(Narrow(header.GetSentField()->GetText()), LiveStrings::Of(0xE004E8, "03/07/05"));
    EXPECT_EQ(Narrow(header.GetExpiryField()->GetText()), LiveStrings::Of(0xE004EB, "03/07/05"));
    EXPECT_EQ(Narrow(header.GetNameField()->GetText()), LiveStrings::Of(0xE004E9, "Kessa2"));
}

TEST_F(LiveMessageHeaderTest, ExpiryWithinADayExpiredOrImpossibleCountsAsSoon) {
    // The current time is passed in, so the result does not depend on the clock.
    const std::uint64_t now = FileTimeOf(2026, 12, 31);
    const std::uint64_t hour = TavrinUtility::Hour(1);
    struct Case {
        std::uint64_t sent, expiry;
        bool soon;
        const char* what;
    };
    // Exactly 24 hours left still counts as soon, 25 does not. The message sent after its expiry
    // has 26 hours left and would not count by that alone; the impossible order decides.
    // 0x8000000000000000 is the first value that no longer fits a signed 64-bit number.
    const Case cases[] = {
        {now - hour, now + 23 * hour, true, "23 hours left"},
        {now - hour, now + 24 * hour, true, "exactly a day"},
        {now - hour, now + 25 * hour, false, "25 hours left"},
        {now - 48 * hour, now - hour, true, "expired"},
        {now + 30 * hour, now + 26 * hour, true, "sent after its expiry"},
        {now - hour, 0x8000000000000000ull, true, "expiry beyond the file times"},
        {0xFFFFFFFFFFFFFF00ull, 0xFFFFFFFFFFFFFFFFull, true, "both beyond"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LiveMessageHeader::ExpiresSoon(TavrinUtility::ULLToFileTime(c.sent), TavrinUtility::ULLToFileTime(c.expiry), now),
                  c.soon)
            << c.what;
}

TEST_F(LiveMessageHeaderTest, TheExpiryLineKeepsColourOneWhenSoonAndFollowsTheHighlightOtherwise) {
    struct Case {
        std::uint16_t minutesLeft;
        bool soon;
    };
    // The lifetime is counted from the sending, ten minutes ago, so `minutesLeft` is ten more than
    // what really remains: 23 * 60 + 10 leaves 23 hours, 25 * 60 + 10 leaves 25, and 5 ran out
    // five minutes ago.
    const std::uint64_t sent = Now() - TavrinUtility::Minute(10);
    for (const Case c : {Case{23 * 60 + 10, true}, Case{25 * 60 + 10, false}, Case{5, true}}) {
        header.Clear();
        header.SetReceived(Message(KQXboxMessage::kLiveMessage, 1, 0, "Kessa2", sent, c.minutesLeft));
        EXPECT_EQ(header.IsExpiringSoon(), c.soon) << c.minutesLeft;
        for (bool on : {true, false}) {
            header.SetHighlight(on);
            // The highlight picks the colour for all three fields, but an expiry that is soon
            // keeps its own colour whether the row is highlighted or not.
            const std::int32_t plain = on ? LiveMessageHeader::kHighlightColor : LiveMessageHeader::kNormalColor;
            EXPECT_EQ(Color(header.GetExpiryField()), c.soon ? LiveMessageHeader::kExpiresSoonColor : plain) << c.minutesLeft;
            EXPECT_EQ(Color(header.GetSentField()), plain);
            EXPECT_EQ(Color(header.GetNameField()), plain);
        }
    }
}

TEST_F(LiveMessageHeaderTest, HighlightSwapsTheLooksOfShownIconsOnly) {
    KQXboxMessage request = Message(KQXboxMessage::kFriendRequest, 2, KQXboxMessage::kFlag_HasVoice);
    // A received message starts with the OFF looks. The highlight must swap only the two pairs in
    // use; turning on every ON icon would show ones that do not belong to the message.
    header.SetReceived(request);
    EXPECT_EQ(Icons(), (std::vector<std::string>{"VOICE_RECVD_ICON_OFF", "FRIEND_REQUEST_RECVD_ICON_OFF"}));
    header.SetHighlight(true);
    EXPECT_EQ(Icons(), (std::vector<std::string>{"VOICE_RECVD_ICON_ON", "FRIEND_REQUEST_RECVD_ICON_ON"}));
    header.SetHighlight(false);
    EXPECT_EQ(Icons(), (std::vector<std::string>{"VOICE_RECVD_ICON_OFF", "FRIEND_REQUEST_RECVD_ICON_OFF"}));

    header.Clear();
    header.SetReceived(Message(KQXboxMessage::kCompetitionReminder, 3));
    EXPECT_EQ(Icons(), (std::vector<std::string>{"IMPORTANT_MESSAGE_ICON"})) << "important, and no pair";
    // The important icon has a single look, so the highlight neither hides it nor adds another.
    header.SetHighlight(true);
    EXPECT_EQ(Icons(), (std::vector<std::string>{"IMPORTANT_MESSAGE_ICON"}));
}

TEST_F(LiveMessageHeaderTest, ATeamMemberWhoIsAFriendShowsOnlyTheTeamIcon) {
    struct Case {
        bool team, friendly;
        std::vector<std::string> icons;
    };
    // With both relations set, the team icon comes first and the friend icon stays hidden. A
    // sender with neither shows only the icon of the message's kind.
    const Case cases[] = {{true, true, {"GAME_INVITE_RECVD_ICON_OFF", "RECVD_FROM_TEAM_ICON_OFF"}},
                          {false, true, {"GAME_INVITE_RECVD_ICON_OFF", "RECVD_FROM_FRIEND_ICON_OFF"}},
                          {false, false, {"GAME_INVITE_RECVD_ICON_OFF"}}};
    for (const Case& c : cases) {
        KQXboxMessage invite = Message(KQXboxMessage::kGameInvite, 4);
        invite.SetFromTeamMember(c.team);
        invite.SetFromFriend(c.friendly);
        header.Clear();
        header.SetReceived(invite);
        EXPECT_EQ(Icons(), c.icons) << c.team << c.friendly;
    }
}

TEST_F(LiveMessageHeaderTest, OutgoingShowsTheRecipientAndTheRelationTold) {
    struct Case {
        std::uint8_t kind;
        std::int32_t relation;
        std::vector<std::string> icons;
    };
    // An outgoing message uses the ON looks without being highlighted. For a reply the relation
    // passed in picks the icon. With kRecipientUnknown the kind picks it: the team icon for a
    // friend request, the friend icon for a team recruit message.
    const Case cases[] = {
        {KQXboxMessage::kGenericReply, LiveMessageHeader::kRecipientTeamMember, {"RECVD_FROM_TEAM_ICON_ON"}},
        {KQXboxMessage::kGenericReply, LiveMessageHeader::kRecipientFriend, {"RECVD_FROM_FRIEND_ICON_ON"}},
        {KQXboxMessage::kFriendRequest, LiveMessageHeader::kRecipientUnknown,
         {"FRIEND_REQUEST_SENT_ICON_ON", "RECVD_FROM_TEAM_ICON_ON"}},
        {KQXboxMessage::kTeamRecruit, LiveMessageHeader::kRecipientUnknown,
         {"TEAM_RECRUIT_SENT_ICON_ON", "RECVD_FROM_FRIEND_ICON_ON"}},
    };
    for (const Case& c : cases) {
        header.Clear();
        header.SetOutgoing(KQXboxMessage(c.kind), Wide("Kessa1"), c.relation);
        EXPECT_EQ(Icons(), c.icons) << int(c.kind);
        EXPECT_EQ(Narrow(header.GetNameField()->GetText()), LiveStrings::Of(0xE004EA, "Kessa1"));
    }
}

TEST_F(LiveMessageHeaderTest, ClearHidesEveryIconAndEmptiesTheFields) {
    KQXboxMessage invite = Message(KQXboxMessage::kTeamRecruit, 5, KQXboxMessage::kFlag_HasVoice);
    invite.SetFromTeamMember(true);
    // Received and outgoing are set one after the other without a Clear between them, to leave as
    // many icons and fields in use as possible before the one Clear.
    header.SetReceived(invite);
    header.SetOutgoing(KQXboxMessage(KQXboxMessage::kFriendRequest), Wide("x"), 0);
    header.SetHighlight(true);
    ASSERT_FALSE(Icons().empty());
    header.Clear();
    EXPECT_TRUE(Icons().empty());
    for (const KQTextComponent* field : {header.GetSentField(), header.GetExpiryField(), header.GetNameField()}) {
        EXPECT_TRUE(field->GetText().IsEmpty());
        // The highlight was on, so the normal colour shows that Clear undoes the highlight as
        // well.
        EXPECT_EQ(Color(field), LiveMessageHeader::kNormalColor);
    }
    EXPECT_FALSE(header.IsExpiringSoon());
}

TEST(LiveMessageText, CutsAndBlanksControlCharacters) {
    // The literal is split before the "c" because a hex escape takes in every hex digit that
    // follows, and "\x9Fc" would be one character. Each control character becomes one blank, so
    // the three in a row give three.
    const KQUnicodeString text(u"a\tb\x01\x7F\x9F" u"c\nd");
    EXPECT_EQ(Narrow(LiveMessageText::Printable(text, 100)), "a b   c d");
    EXPECT_EQ(Narrow(LiveMessageText::Printable(text, 3)), "a b");
    // Four code units: "a", "b" and the two halves of one character. A cut at 3 would leave half a
    // character at the end, so it falls back to 2.
    const KQUnicodeString pair(u"ab\xD83D\xDE00");
    EXPECT_EQ(LiveMessageText::Printable(pair, 3).Length(), 2) << "a surrogate pair is not split";
    EXPECT_EQ(LiveMessageText::Printable(pair, 4).Length(), 4);
}

}  // namespace
}  // namespace live_messages_test
