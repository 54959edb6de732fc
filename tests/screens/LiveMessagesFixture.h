// The online message screens' test pieces: message summaries made by hand, a string table 14
// whose entries are their own ids' hex texts (so a test reads which string a field shows), and
// a scripted message manager and teams service that record what the screens ask of them.
#pragma once

#include <cstdio>
#include <ctime>
#include <cstring>
#include <string>
#include <vector>

#include "core/containers/KQArray.h"
#include "online/components/IKQXboxMessageMgr.h"
#include "online/components/KQXboxOnlineTeams.h"
#include "online/messages/KQXboxMessage.h"
#include "online/time/FileTime.h"
#include "ui/KQStrMgr.h"
#include "ui/strings/KQStringTable.h"

namespace live_messages_test {

// Gives one char for each unit of the text, so lengths agree; a unit of 0x80 or above becomes '?'.
// An expected text with an accented letter must therefore be written with '?' in its place.
inline std::string Narrow(const KQUnicodeString& text) {
    std::string out;
    for (std::uint16_t i = 0; i < text.Length(); ++i) out += static_cast<char>(text[i] < 0x80 ? text[i] : '?');
    return out;
}

inline KQUnicodeString Wide(const char* text) {
    KQUnicodeString out;
    out.Set(text);
    return out;
}

// The file time of a calendar day at noon (UTC).
inline std::uint64_t FileTimeOf(int year, unsigned month, unsigned day) {
    std::tm parts{};
    // The tm structure counts years from 1900 and months from 0, so March 2004 is stored as 104
    // and 2.
    parts.tm_year = year - 1900;
    parts.tm_mon = static_cast<int>(month) - 1;
    parts.tm_mday = static_cast<int>(day);
    // Noon leaves almost twelve hours on either side, so a conversion to local time seldom moves
    // the date to a neighbouring day.
    parts.tm_hour = 12;
    // Reads the parts as UTC, where mktime would apply the machine's own time zone.
    const std::int64_t seconds = static_cast<std::int64_t>(timegm(&parts));
    // File times count steps of 100 ns from 1601, Unix time counts seconds from 1970; hence the
    // factor and the offset. Noon on 1 January 1970 is 43200 s, so 432000000000 is added and the
    // result is 116445168000000000. For a day before 1970 the negative seconds wrap in the cast,
    // and the unsigned addition brings them back to the right value.
    return 116444736000000000ull + static_cast<std::uint64_t>(seconds * 10000000ll);
}

inline std::uint64_t Now() {
    plat::FileTime now{};
    plat::OnlineGetSystemTimeAsFileTime(&now);
    return TavrinUtility::FileTimeToULL(now);
}

// A received message: kind, id, flags, sender, sent time and minutes to its expiry.
inline KQXboxMessage Message(std::uint8_t kind, std::uint32_t id, std::uint32_t flags = 0, const char* sender = "Kessa2",
                             std::uint64_t sent = 0, std::uint16_t expireMinutes = 1440) {
    XOnlineMessageSummary summary{};
    // Each id gets its own sender: message 3 comes from 0x1003, which the logs print as 4099.
    summary.xuidSender = plat::XUID{0x1000u + id, 0};
    summary.bMsgType = kind;
    // Kinds from kCompetitionMessage on share one message type, and a single flag bit tells them
    // apart. The table is indexed by the distance from kCompetitionMessage, so the kind two above
    // it gets 0x04000000. It has five entries, so kind may be at most kCompetitionMessage + 4. The
    // bit is added to the caller's flags.
    if (kind >= KQXboxMessage::kCompetitionMessage) {
        summary.bMsgType = KQXboxMessage::kTitleType;
        constexpr std::uint32_t kTitleFlags[] = {0x10000000u, 0x08000000u, 0x04000000u, 0x02000000u, 0x01000000u};
        flags |= kTitleFlags[kind - KQXboxMessage::kCompetitionMessage];
    }
    // Tests kind and not summary.bMsgType, which may already have been replaced by the title type
    // above.
    if (kind == KQXboxMessage::kTeamRecruit || kind == KQXboxMessage::kTeamMessageOfTheDay) flags |= KQXboxMessage::kFlag_TeamContext;
    summary.dwMessageFlags = flags;
    summary.dwMessageID = id;
    // A sent time of 0 stands for the present moment, so a test cannot ask for file time 0 itself.
    summary.ftSentTime = TavrinUtility::ULLToFileTime(sent ? sent : Now());
    summary.wExpireMinutes = expireMinutes;
    // Differs from message to message, and from the sender ids, so a mix-up of the two shows:
    // message 2 has 0xABCD0002.
    summary.qwContext = 0xABCD0000u + id;
    std::strncpy(summary.szSenderName, sender, sizeof summary.szSenderName);
    return KQXboxMessage(summary);
}

// Table 14 whose entries are "<hex id>" followed by their arguments " %0 %1 %2"; the dates'
// entry is "%0/%1/%2".
class LiveStrings {
public:
    // Entries run from 0 to 0x53F; a screen's string must lie below this bound to be found in the
    // table.
    static constexpr std::uint32_t kEntries = 0x540;
    LiveStrings() {
        KQStrMgr* strings = KQStrMgr::Create();
        // Fourteen empty tables take the places 0 to 13, so the table added after them becomes
        // number 14, the 0xE at the head of the ids written below.
        for (std::uint32_t t = 0; t < 14; ++t) strings->AddTable(new KQStringTable());
        auto* table = new KQStringTable();
        for (std::uint32_t i = 0; i < kEntries; ++i) {
            char text[32];
            // The doubled percent signs come out as single ones, so the entry holds the markers
            // themselves. Entry 5, by contrast, reads "E00005 %0 %1".
            if (i == 0x4EC) std::snprintf(text, sizeof text, "%%0/%%1/%%2");
            else std::snprintf(text, sizeof text, "%X %%0 %%1", 0xE00000u | i);
            table->AddString(Wide(text));
        }
        strings->AddTable(table);
    }
    ~LiveStrings() { KQStrMgr::Destroy(); }
    // The text an id shows unformatted, and with its arguments.
    static std::string Of(std::uint32_t id) {
        // Takes the full id with its table part, such as 0xE00005. The date entry 0x4EC has
        // another form and has to be spelled out by the test.
        char text[96];
        std::snprintf(text, sizeof text, "%X %%0 %%1", id);
        return text;
    }
    // With a1 left out the text still ends in the space before it: Of(0xE00005, "Kessa2") is
    // "E00005 Kessa2 ". Anything past 95 characters is cut.
    static std::string Of(std::uint32_t id, const char* a0, const char* a1 = "") {
        char text[96];
        std::snprintf(text, sizeof text, "%X %s %s", id, a0, a1);
        return text;
    }
};

}  // namespace live_messages_test

namespace live_messages_test {

// A message manager whose answers the test sets and whose calls it records as text lines.
class ScriptedMessages : public IKQXboxMessageMgr {
public:
    ~ScriptedMessages() { mailbox.Clear(); }
    bool InitMailbox(std::uint8_t port) override { return Log("open " + std::to_string(port)), true; }
    bool ShutdownMailbox() override { return Log("close"), true; }
    std::int32_t GetMessageSummary(std::uint8_t, std::uint32_t id, KQXboxMessage& out) override {
        // A negative summaryResult wins over the mailbox, so a test can make the lookup fail for a
        // message that is there. Otherwise the first message with the id is copied out with 0, and
        // an unknown id gives -2.
        if (summaryResult < 0) return summaryResult;
        for (const KQXboxMessage& message : mailbox)
            if (message.GetID() == id) return out = message, 0;
        return -2;
    }
    bool GetMessageSummaries(std::uint8_t, KQArray<KQXboxMessage>& out) override {
        // Counted before the result is looked at, so failed loads count too. On success the
        // messages are appended to what out already holds; on failure out is left alone.
        ++loads;
        if (!listResult) return false;
        for (const KQXboxMessage& message : mailbox) out.Add(message);
        return true;
    }
    bool GetTeamRecruitMessages(std::uint8_t, KQArray<KQXboxMessage>&) override { return false; }
    // Records the request and leaves the mailbox as it is. A test that expects the message gone
    // from the next load has to take it out itself.
    bool DeleteMessage(std::uint8_t, std::uint32_t id, std::uint32_t flags) override {
        Log("delete " + std::to_string(id) + " " + std::to_string(flags));
        return deleteResult;
    }
    // Delivers just the result code; the message comes from GetDetailedMessage, so a test sets
    // both detailsResult and detailed.
    std::int32_t GetMessageDetails(std::uint8_t, std::uint32_t id, bool markRead) override {
        Log("details " + std::to_string(id) + (markRead ? " read" : ""));
        return detailsResult;
    }
    KQXboxMessageDetailed* GetDetailedMessage() override { return detailed; }
    std::int32_t SetMessageRead(std::uint8_t, std::uint32_t id) override {
        Log("read " + std::to_string(id));
        return readResult;
    }
    // The text and the clip are ignored here and in the other Create methods, so a later "send"
    // line shows what the message itself carries. The caller owns the new message until it passes
    // it to SendMessage or RecruitMember.
    bool CreateFriendRequest(KQXboxMessage*& out, const KQUnicodeString&, const VoiceClip*) override {
        out = new KQXboxMessage(KQXboxMessage::kFriendRequest);
        return true;
    }
    bool CreateTeamRecruit(KQXboxMessage*& out, const plat::XUID& team, const KQUnicodeString&, const VoiceClip*) override {
        out = new KQXboxMessage(KQXboxMessage::kTeamRecruit);
        out->SetTeamXUID(team);
        return true;
    }
    bool CreateCompetitionInfo(KQXboxMessage*& out, std::uint64_t) override { return out = nullptr, false; }
    bool CreateTeamMessageOfTheDay(KQXboxMessage*& out, const KQUnicodeString&, const VoiceClip*) override {
        return out = nullptr, false;
    }
    bool CreateGenericReply(KQXboxMessage*& out, const KQUnicodeString&, const VoiceClip*) override {
        out = new KQXboxMessage(KQXboxMessage::kGenericReply);
        return true;
    }
    bool CreateCompetitionMessage(KQXboxMessage*& out, const KQUnicodeString&, const VoiceClip*) override {
        out = new KQXboxMessage(KQXboxMessage::kCompetitionMessage);
        return true;
    }
    // Sending to a list of recipients is refused without a log line, yet the message is still
    // taken over and deleted.
    bool SendMessage(std::uint8_t, KQXboxMessage* message, const KQArray<plat::XUID>&) override {
        delete message;
        return false;
    }
    bool SendMessage(std::uint8_t, KQXboxMessage* message, const plat::XUID& recipient) override {
        // Written before the delete because the line reads the message. The word voice at the end
        // appears when a clip is attached.
        Log("send " + std::to_string(message->GetType()) + " to " + std::to_string(recipient.qwUserID) + " \"" +
            Narrow(message->GetOutgoingText()) + "\"" + (message->GetVoiceClip() ? " voice" : ""));
        // The message is freed whatever sendResult says, so a caller must not touch it after a
        // failed send either.
        delete message;
        return sendResult;
    }
    std::int32_t AnswerGameInvite(std::uint8_t, std::uint32_t id, std::uint32_t answer) override {
        Log("invite " + std::to_string(id) + " " + std::to_string(answer));
        return inviteResult;
    }

    // Public because ScriptedOnline writes its own lines through it.
    void Log(const std::string& line) { calls.push_back(line); }

    KQArray<KQXboxMessage> mailbox;
    std::vector<std::string> calls;
    // Set by the test and not deleted here; null means that there are no details to show.
    KQXboxMessageDetailed* detailed = nullptr;
    int loads = 0;
    // By default everything succeeds, so a test sets just the one answer it wants to fail.
    bool listResult = true, deleteResult = true, sendResult = true;
    std::int32_t summaryResult = 0, detailsResult = 0, readResult = 0, inviteResult = 0;
};

// The teams service with the membership the test sets, recording the calls into a log.
struct ScriptedTeams : KQXboxOnlineTeams {
    // A general counts as a member, so setting general alone is enough.
    bool IsATeamMember(std::uint8_t) const override { return member || general; }
    bool LocalPlayerIsGeneral(std::uint8_t) const override { return general; }
    bool AnswerRecruit(std::uint8_t, const plat::XUID& team, std::uint32_t answer) override {
        Log("recruit answer " + std::to_string(team.qwUserID) + " " + std::to_string(answer));
        return answers;
    }
    // Always succeeds, but leaves member and general as they were; the test changes them if the
    // player is to be without a team afterwards.
    bool DeleteTeam(std::uint8_t) override { return Log("delete team"), true; }
    bool RemoveMember(std::uint8_t, const plat::XUID&) override { return Log("leave team"), true; }
    // Takes over the message and deletes it even when answers is false. Just the user is logged,
    // as in "recruit 4097".
    bool RecruitMember(std::uint8_t, const plat::XUID& user, const KQUnicodeString&, KQXboxMessage* message) override {
        Log("recruit " + std::to_string(user.qwUserID));
        delete message;
        return answers;
    }
    void Log(const std::string& line) {
        if (calls) calls->push_back(line);
    }
    // Not owned; the vector it points to must outlive the calls made here. While it is null the
    // service works without recording.
    std::vector<std::string>* calls = nullptr;
    bool member = false, general = false, answers = true;
};

}  // namespace live_messages_test
