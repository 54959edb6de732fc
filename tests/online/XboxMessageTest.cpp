// One Live message: its kinds from the summary's type and title flag, the expiry, the outgoing
// message's handle and properties, copies, and the mailbox's result codes.
#include <gtest/gtest.h>

#include <cstring>

#include "frame/input/VoiceClip.h"
#include "online/messages/KQXboxMessage.h"
#include "online/time/FileTime.h"
#include "platform/online/LiveWire.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

XOnlineMessageSummary Summary(std::uint8_t type, std::uint32_t flags, std::uint16_t expire = 0) {
    XOnlineMessageSummary summary{};
    summary.xuidSender = plat::XUID{0x1234, 3};
    summary.bMsgType = type;
    summary.dwMessageFlags = flags;
    summary.wExpireMinutes = expire;
    summary.ftSentTime = TavrinUtility::ULLToFileTime(133000000000000000ull);
    summary.qwContext = 0xFE00000000000042ull;
    std::memcpy(summary.szSenderName, "Kessa2", 6);
    return summary;
}

TEST(XboxMessage, TheKindTableOfSummaries) {
    struct Case {
        std::uint8_t type;
        std::uint32_t flags;
        std::uint8_t kind;
        std::uint16_t expire;
        bool deletable;
        bool important;
        const char* name;
    };
    const Case cases[] = {
        {2, 0, KQXboxMessage::kFriendRequest, 43200, false, false, "friend request"},
        {3, 0, KQXboxMessage::kGameInvite, 1440, false, false, "game invite"},
        {4, 0, KQXboxMessage::kTeamRecruit, 43200, false, false, "team recruit"},
        {5, 0, KQXboxMessage::kCompetitionReminder, 0, true, true, "competition reminder"},
        {7, 0x0C, KQXboxMessage::kLiveMessage, 0, false, false, "Live message"},
        {1, 0x10000000, KQXboxMessage::kCompetitionMessage, 10080, true, false, "competition message"},
        {1, 0x08000000, KQXboxMessage::kGenericReply, 10080, true, false, "generic reply"},
        {1, 0x04000000, KQXboxMessage::kImportantMessage, 0, true, true, "unknown"},
        {1, 0x02000010, KQXboxMessage::kTeamMessageOfTheDay, 10080, true, false, "team msg of the day"},
        {1, 0x01000000, KQXboxMessage::kCompetitionInfo, 0, true, false, "competition info"},
    };
    tavrin::test::AssertRecorder asserts;
    for (const Case& c : cases) {
        const KQXboxMessage message(Summary(c.type, c.flags));
        EXPECT_EQ(message.GetType(), c.kind) << int(c.type) << " " << c.flags;
        EXPECT_EQ(message.GetDefaultExpireMinutes(), c.expire) << c.name;
        EXPECT_EQ(message.IsDeletable(), c.deletable) << c.name;
        EXPECT_EQ(message.IsImportant(), c.important) << c.name;
        EXPECT_STREQ(KQXboxMessage::GetKindName(message.GetType()), c.name);
    }
}

// The kind and context flags are the sender's: flags that name no kind, or a team or
// competition the message does not carry, are refused with a line, never asserted on.
TEST(XboxMessage, TheSendersFlagsAreRefusedWithALineNeverAsserted) {
    tavrin::test::AssertRecorder asserts;
    tavrin::test::ChannelCapture log(0);
    // Two title flags at once, or none: unsupported, kind 1, deletable, no expiry.
    for (const std::uint32_t flags : {0x03000000u, 0x00000008u, 0xFF000000u}) {
        log.Clear();
        const KQXboxMessage odd(Summary(1, flags));
        EXPECT_EQ(odd.GetType(), 1) << flags;
        EXPECT_EQ(odd.GetDefaultExpireMinutes(), 0);
        EXPECT_TRUE(odd.IsDeletable());
        EXPECT_NE(log.Text().find("refused kind flags"), std::string::npos) << log.Text();
    }
    // A type the platform does not name is reported as it is, and may be deleted.
    const KQXboxMessage six(Summary(6, 0));
    EXPECT_EQ(six.GetType(), 6);
    EXPECT_TRUE(six.IsDeletable());
    // A recruitment without its team flag, and a competition without its id, name nothing.
    log.Clear();
    const KQXboxMessage recruit(Summary(4, 0));
    EXPECT_EQ(recruit.GetTeamXUID().qwUserID, 0u);
    EXPECT_NE(log.Text().find("no team named"), std::string::npos) << log.Text();
    const KQXboxMessage info(Summary(1, 0x01000000));
    EXPECT_EQ(info.GetCompetitionID(), 0u);
    EXPECT_NE(log.Text().find("no competition named"), std::string::npos) << log.Text();
    for (const char* condition : {"false", "HasTeamXUID()", "HasCompetitionID()"})
        EXPECT_FALSE(asserts.Fired(condition)) << condition;
}

TEST(XboxMessage, TheSummaryGivesTheNameFlagsAndExpiry) {
    tavrin::test::AssertRecorder asserts;
    XOnlineMessageSummary summary = Summary(7, 0x0C, 0);
    const KQXboxMessage now(summary);
    EXPECT_EQ(TavrinUtility::FileTimeToULL(now.GetExpirationTime()), TavrinUtility::FileTimeToULL(now.GetSentTime()));
    EXPECT_TRUE(now.HasText());
    EXPECT_TRUE(now.HasVoice());
    EXPECT_TRUE(now.IsUnread());
    EXPECT_TRUE(now.GetSenderName() == u"Kessa2");
    // A name of 16 bytes without a zero is cut at its 16th byte.
    std::memset(summary.szSenderName, 'A', sizeof summary.szSenderName);
    summary.wExpireMinutes = 1440;
    summary.dwMessageFlags = 0x10;
    const KQXboxMessage full(summary);
    EXPECT_EQ(full.GetSenderName().Length(), 16);
    EXPECT_FALSE(full.IsUnread());
    EXPECT_EQ(TavrinUtility::FileTimeToULL(full.GetExpirationTime()) - TavrinUtility::FileTimeToULL(full.GetSentTime()),
              TavrinUtility::Day(1));
    // A recruitment's team: the context as the user id, flags 0.
    const KQXboxMessage recruit(Summary(4, 0x40));
    EXPECT_EQ(recruit.GetTeamXUID().qwUserID, 0xFE00000000000042ull);
    EXPECT_EQ(recruit.GetTeamXUID().dwUserFlags, 0u);
}

TEST(XboxMessage, AnOutgoingMessageMakesItsHandleWithItsProperties) {
    tavrin::test::AssertRecorder asserts;
    const KQXboxMessage invite(KQXboxMessage::kGameInvite);
    EXPECT_EQ(invite.GetType(), KQXboxMessage::kGameInvite);
    EXPECT_EQ(TavrinUtility::FileTimeToULL(invite.GetExpirationTime()) - TavrinUtility::FileTimeToULL(invite.GetSentTime()),
              TavrinUtility::Day(1));
    asserts.Clear();
    const KQXboxMessage six(6);
    EXPECT_TRUE(asserts.Fired("false"));
    EXPECT_EQ(six.GetSummary().bMsgType, 0);

    VoiceClip clip;
    EXPECT_EQ(clip.GetCodec(), 1);
    EXPECT_EQ(VoiceClip::GetMaxBufferSize(), 18842u);
    clip.SetDuration(300);
    clip.SetDataLength(4800);
    clip.SetValidVoiceData(true);
    struct Case {
        bool text;
        bool voice;
        std::uint32_t properties;
    };
    for (const Case c : {Case{false, false, 0}, Case{true, false, 2}, Case{true, true, 5}}) {
        KQXboxMessage reply(KQXboxMessage::kGenericReply);
        if (c.text) reply.SetText(KQUnicodeString(u"gg"));
        if (c.voice) reply.SetVoiceClip(clip);
        std::uint32_t count = 99;
        plat::OnlineMessageHandle handle = reply.CreateHandle(&count);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(count, c.properties);
        EXPECT_TRUE(reply.HasHandle());
        plat::OnlineMessageDestroy(handle);
    }
    // The team's id alone is kept.
    KQXboxMessage recruit(KQXboxMessage::kTeamRecruit);
    recruit.SetTeamXUID(plat::XUID{0xFE000000000000AAull, 7});
    EXPECT_EQ(recruit.GetSendContext(), 0xFE000000000000AAull);
    EXPECT_TRUE(recruit.HasTeamXUID());

    // A copy of a message with a clip asserts and holds no clip of its own.
    KQXboxMessage voiced(KQXboxMessage::kGenericReply);
    voiced.SetVoiceClip(clip);
    asserts.Clear();
    const KQXboxMessage copy(voiced);
    EXPECT_FALSE(asserts.None());
    EXPECT_EQ(copy.GetVoiceClip(), nullptr);
    EXPECT_FALSE(copy.HasVoice());
    EXPECT_NE(voiced.GetVoiceClip(), nullptr);
}

TEST(XboxMessage, TheResultCodesOfPlatformResults) {
    EXPECT_EQ(KQXboxMessageResultCode(0), 0);
    EXPECT_EQ(KQXboxMessageResultCode(XONLINETASK_S_SUCCESS), 0);
    EXPECT_EQ(KQXboxMessageResultCode(XONLINE_S_MESSAGE_INBOX_NOT_READY), -1);
    EXPECT_EQ(KQXboxMessageResultCode(XONLINE_E_MESSAGE_INVALID_MESSAGE_ID), -2);
    EXPECT_EQ(KQXboxMessageResultCode(XONLINE_E_MESSAGE_NO_VALID_SENDER), -3);
    EXPECT_EQ(KQXboxMessageResultCode(XONLINE_E_MESSAGE_PROPERTY_NOT_FOUND), -4);
    EXPECT_EQ(KQXboxMessageResultCode(XONLINE_E_SERVER_ERROR), -5);
}

}  // namespace
