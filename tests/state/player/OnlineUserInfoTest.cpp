// The Live user record: who equals whom, what a friend record and a signed-in user's record
// give it, its partial copy, its session's open slots, the decorated name, and its stream form
// read from a peer, whose bad lengths are refused through the reader and never fatal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>

#include "state/player/KQXbOnlineUserInfo.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::AssertRecorder;
using tavrin::test::ChannelCapture;
using tavrin::test::FatalErrorRecorder;

// Builds the bytes by shifting, so the expected stream does not depend on the host's byte order:
// 40 becomes 28 00 00 00 in hex.
std::string Le32(std::uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
    return bytes;
}

// A wide text as the stream form carries it: its length, then its 16-bit characters.
std::string Wide(const std::string& ascii) {
    // The length counts characters and not bytes: "Ab" is 02 00 00 00, then 41 00 62 00.
    std::string bytes = Le32(static_cast<std::uint32_t>(ascii.size()));
    // The braces make a string of two characters. With parentheses the same arguments would mean a
    // count and a fill character.
    for (char c : ascii) bytes += std::string{c, '\0'};
    return bytes;
}

// The stream form as a string, so that a test can compare it byte by byte.
std::string Written(const KQXbOnlineUserInfo& user) {
    std::ostringstream out;
    user.Write(out);
    return out.str();
}

// A friend record of 86 bytes: the id, the gamertag (16 bytes, no terminator when it fills
// them), the state, the extra bytes 1..8, the session id 0xA1..0xA8, the title.
struct FriendRecord {
    // Starts as zeros, so a gamertag shorter than 16 bytes is terminated and the bytes from 52 to
    // 84 stay zero.
    std::uint8_t bytes[kXbOnlineFriendRecordSize] = {};
    FriendRecord(std::uint64_t id, std::uint32_t flags, const char* gamertag, std::uint32_t state) {
        std::memcpy(bytes, &id, 8);
        std::memcpy(bytes + 8, &flags, 4);
        // Copies 16 bytes at most; one more would run into the state at byte 28.
        std::memcpy(bytes + 12, gamertag, std::min<std::size_t>(std::strlen(gamertag), 16));
        std::memcpy(bytes + 28, &state, 4);
        for (std::uint8_t i = 0; i < 8; ++i) bytes[32 + i] = static_cast<std::uint8_t>(1 + i);
        for (std::uint8_t i = 0; i < 8; ++i) bytes[40 + i] = static_cast<std::uint8_t>(0xA1 + i);
        const std::uint32_t title = 0x4D530064;
        std::memcpy(bytes + 48, &title, 4);
        // Marks the last byte, so a copy of the record that stops short shows up in the comparison
        // of all 86 bytes.
        bytes[85] = 0x5A;
    }
};

// One byte other than zero is enough to count as a session, so tests can tell sessions apart by
// their first byte.
XNKID Session(std::uint8_t first) {
    XNKID id{};
    id.bytes[0] = first;
    return id;
}

TEST(OnlineUserInfo, TheSameUserIsTheSameIdAndGuestNumber) {
    struct Case {
        plat::XUID a, b;
        bool same;
    };
    // The low two bits of the flags are the guest number, 0 being the owner. 2 | 0x10000 and 2 |
    // 0x20 both give 2 and are the same user. An id compared in its low 32 bits alone would take
    // 0x100000007 for 7, which the last case rules out.
    const Case cases[] = {
        {{7, 0}, {7, 0}, true},
        {{7, 0}, {7, 1}, false},                    // the owner and the first guest
        {{7, 2 | 0x10000}, {7, 2 | 0x20}, true},  // the same guest, other flag bits
        {{7, 3}, {7, 2}, false},
        {{7, 0}, {0x100000007ull, 0}, false},  // the high half counts
    };
    for (const Case& c : cases) {
        KQXbOnlineUserInfo a, b;
        a.SetOnlineUserId(c.a);
        b.SetOnlineUserId(c.b);
        // Gives b another name and rank, to show that neither takes part in the comparison.
        b.SetGamertag(KQUnicodeString(u"Other"));
        b.SetRank(9);
        EXPECT_EQ(a == b, c.same) << c.a.qwUserID << "/" << c.a.dwUserFlags << " " << c.b.dwUserFlags;
        EXPECT_EQ(a != b, !c.same);
        EXPECT_EQ(a == c.b, c.same);
        EXPECT_EQ(a.IsOnlineGuest(), (c.a.dwUserFlags & 3) != 0);
    }
}

TEST(OnlineUserInfo, AFriendRecordFillsTheRecordAndKeepsItsBytes) {
    struct Case {
        std::uint32_t state;
        std::uint8_t acceptedBefore;
        std::uint8_t accepted;
        std::uint16_t joinable;
        std::uint8_t online;
    };
    // Bit 0 of the state means online. Bit 4 gives the joinable state 0, and without it the value
    // is 0xFFFF. With a request bit, 30 or 31, the accepted flag stays as it was; with neither,
    // the record makes the user an accepted friend. So 0x11 is an accepted friend, online and
    // joinable, while 0x10 is joinable but not online.
    const Case cases[] = {
        {0x40000000, 0, 0, 0xFFFF, 0},  // a request: not taken as a friend
        {0x80000001, 1, 1, 0xFFFF, 1},  // a request leaves an accepted friend accepted
        {0x00000011, 0, 1, 0, 1},
        {0x00000010, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        const FriendRecord record(0x1122334455667788ull, 2, "SixteenCharsLong", c.state);
        KQXbOnlineUserInfo user;
        // Set before filling, because a request must leave this value alone whichever it is.
        user.SetAcceptedFriend(c.acceptedBefore != 0);
        user.FillFromFriendRecord(record.bytes);
        EXPECT_EQ(user.IsAcceptedFriend(), c.accepted != 0) << std::hex << c.state;
        EXPECT_EQ(user.GetJoinableState(), c.joinable) << std::hex << c.state;
        EXPECT_EQ(user.IsOnline(), c.online) << std::hex << c.state;
        EXPECT_EQ(user.GetFriendState(), c.state);
        EXPECT_EQ(user.HasRequestBit30(), (c.state & 0x40000000) != 0);
        EXPECT_EQ(user.HasRequestBit31(), (c.state & 0x80000000) != 0);
    }

    const FriendRecord record(0x1122334455667788ull, 2, "SixteenCharsLong", 0x11);
    KQXbOnlineUserInfo user;
    user.FillFromFriendRecord(record.bytes);
    EXPECT_EQ(user.GetOnlineUserId().qwUserID, 0x1122334455667788ull);
    EXPECT_EQ(user.GetOnlineUserId().dwUserFlags, 2u);
    // The state follows the gamertag directly, so a reader looking for a terminator would run on
    // into its byte 0x11.
    EXPECT_EQ(user.GetGamertag(), u"SixteenCharsLong") << "16 bytes without a terminator";
    EXPECT_EQ(user.GetNarrowGamertag(), "SixteenCharsLong");
    EXPECT_EQ(user.GetTitleID(), 0x4D530064u);
    EXPECT_EQ(user.GetFriendExtra()[0], 1);
    EXPECT_EQ(user.GetFriendExtra()[7], 8);
    EXPECT_EQ(user.GetSessionID().bytes[7], 0xA8);
    // Needs both halves: a session id that is not zero, from the record, and the joinable state 0,
    // from bit 4.
    EXPECT_TRUE(user.HasOpenPublicSlots());

    // Clear resets the fields taken from the record, but not the stored record itself. The reset
    // values are not all zero: the joinable state returns to 0xFFFF and online to 1, the same as
    // in a user built from a logon record.
    user.Clear();
    EXPECT_EQ(std::memcmp(user.GetFriendRecord(), record.bytes, sizeof record.bytes), 0) << "Clear keeps the record";
    EXPECT_EQ(user.GetGamertag(), u"");
    EXPECT_EQ(user.GetOnlineUserId().qwUserID, 0u);
    EXPECT_EQ(user.GetJoinableState(), 0xFFFF);
    EXPECT_EQ(user.IsOnline(), 1);
    EXPECT_FALSE(user.HasSession());
    EXPECT_FALSE(user.IsAcceptedFriend());
}

TEST(OnlineUserInfo, ASignedInUsersRecordGivesItsIdAndGamertag) {
    KQXbOnlineLogonUser logon{};
    const plat::XUID id{0xFEDCBA9876543210ull, 1};
    // The id is copied before the gamertag. Where the host pads XUID to 16 bytes, this copy
    // reaches past byte 12, and the gamertag then overwrites the excess.
    std::memcpy(logon.bytes, &id, sizeof id);
    // Seven bytes, so that the terminator is copied too.
    std::memcpy(logon.bytes + 12, "Kessa1", 7);
    // Fills what follows the 16-byte gamertag field with a value that would show if it were read
    // as part of the name.
    std::memset(logon.bytes + 28, 0x77, sizeof logon.bytes - 28);
    const KQXbOnlineUserInfo user(logon);
    EXPECT_EQ(user.GetOnlineUserId().qwUserID, id.qwUserID);
    EXPECT_TRUE(user.IsOnlineGuest());
    EXPECT_EQ(user.GetGamertag(), u"Kessa1");
    EXPECT_EQ(user.GetNarrowGamertag(), "Kessa1");
    EXPECT_EQ(user.GetJoinableState(), 0xFFFF);
    EXPECT_EQ(user.IsOnline(), 1);
}

TEST(OnlineUserInfo, CopyFromTakesTheIdentityAndTheFriendStatesSessionValues) {
    KQXbOnlineUserInfo source;
    source.SetOnlineUserId({42, 0});
    source.SetGamertag(KQUnicodeString(u"Vesk"));
    source.SetAuxName(KQUnicodeString(u"aux"));
    source.SetTeamTag(KQUnicodeString(u"TAV"));
    source.SetRank(17);
    source.SetTitleName(KQUnicodeString(u"Tavrin"));
    source.SetTitleID(99);
    source.SetSpareFlag(1);
    source.SetAcceptedFriend(true);
    // State 0x10 means joinable 0 and not online. The two setters that follow contradict it on
    // purpose, so the test can tell values derived from the state from values copied as they
    // stand.
    source.SetFriendState(0x10);
    source.SetJoinableState(2);  // what the source's session said is not what the copy takes
    source.SetOnline(1);
    source.SetSessionID(Session(0x55));
    source.DecorateName(1, 1);

    KQXbOnlineUserInfo target;
    target.SetSessionID(Session(0x66));
    target.SetGamertag(KQUnicodeString(u"Old"));
    // The decorated name is built when this is called and is not updated later, so it still says
    // "Old" after the copy has changed the gamertag.
    target.DecorateName(0, 2);
    target.CopyFrom(source);
    // Equality looks at the id alone, so the fields need the separate checks below.
    EXPECT_EQ(target, source);
    EXPECT_EQ(target.GetNarrowGamertag(), "Vesk");
    EXPECT_EQ(target.GetAuxName(), u"aux");
    EXPECT_EQ(target.GetTeamTag(), u"TAV");
    EXPECT_EQ(target.GetRank(), 17);
    EXPECT_EQ(target.GetTitleName(), u"Tavrin");
    EXPECT_EQ(target.GetTitleID(), 99u);
    EXPECT_EQ(target.GetSpareFlag(), 1);
    EXPECT_TRUE(target.IsAcceptedFriend());
    EXPECT_EQ(target.GetJoinableState(), 0) << "from the friend state";
    EXPECT_EQ(target.IsOnline(), 0) << "from the friend state";
    EXPECT_EQ(target.GetSessionID().bytes[0], 0x66) << "the session id is not copied";
    EXPECT_EQ(target.GetDecoratedName(), "Old(A2)") << "nor the decorated name";

    // Assignment takes everything.
    KQXbOnlineUserInfo assigned;
    // Unlike CopyFrom, this takes the joinable state 2 as it was set, along with the session and
    // the decorated name.
    assigned = source;
    EXPECT_EQ(assigned.GetSessionID().bytes[0], 0x55);
    EXPECT_EQ(assigned.GetJoinableState(), 2);
    EXPECT_EQ(assigned.GetDecoratedName(), "Vesk(B1)");
}

TEST(OnlineUserInfo, OpenSlotsNeedASession) {
    struct Case {
        bool session;
        std::uint16_t joinable;
        bool open, publicSlots, privateSlots;
    };
    // With a session, joinable 0 opens public slots, 1 private slots, 2 both and 0xFFFF neither.
    // Without one the value does not matter. The open column is what HasSession must say, which is
    // why it is true even for 0xFFFF.
    const Case cases[] = {
        {false, 2, false, false, false}, {false, 1, false, false, false}, {true, 0, true, true, false},
        {true, 1, true, false, true},    {true, 2, true, true, true},     {true, 0xFFFF, true, false, false},
    };
    for (const Case& c : cases) {
        KQXbOnlineUserInfo user;
        XNKID id{};
        if (c.session) id.bytes[7] = 1;  // any byte but zero makes a session
        user.SetSessionID(id);
        user.SetJoinableState(c.joinable);
        EXPECT_EQ(user.HasSession(), c.open) << c.session << " " << c.joinable;
        EXPECT_EQ(user.HasOpenPublicSlots(), c.publicSlots) << c.session << " " << c.joinable;
        EXPECT_EQ(user.HasOpenPrivateSlots(), c.privateSlots) << c.session << " " << c.joinable;
        // The joinable state is still set here; losing the session id is enough to close the
        // slots.
        user.ClearSessionID();
        EXPECT_FALSE(user.HasOpenPrivateSlots());
    }
}

// The first argument picks the letter, counted from A, and the second is written as a decimal
// number of any width.
TEST(OnlineUserInfo, TheDecoratedNameIsTheGamertagWithLetterAndNumber) {
    KQXbOnlineUserInfo user;
    user.SetGamertag(KQUnicodeString(u"Kessa"));
    user.DecorateName(2, 1);
    EXPECT_EQ(user.GetDecoratedName(), "Kessa(C1)");
    user.DecorateName(0, 12);
    EXPECT_EQ(user.GetDecoratedName(), "Kessa(A12)");
    {
        // Past the 64 system ids the letter would leave the alphabet's neighbourhood.
        AssertRecorder asserts;
        user.DecorateName(70, 1);
        EXPECT_EQ(asserts.Count(), 1u);
        // 70 is brought back into the 64 ids by keeping its low six bits: 70 - 64 = 6, which is G.
        EXPECT_EQ(user.GetDecoratedName(), "Kessa(G1)");
        user.DecorateName(-1, 1);
        // -1 keeps 63 of its bits in the same way. 'A' + 63 is 128, past ASCII, so the expected
        // text is built with the same cast and compared as bytes.
        const std::string last = std::string("Kessa(") + static_cast<char>('A' + 63) + "1)";
        EXPECT_EQ(std::string(user.GetDecoratedName().CStr()), last);
    }
    user.ClearDecoratedName();
    EXPECT_EQ(user.GetDecoratedName(), "");
}

TEST(OnlineUserInfo, TheStreamFormCarriesTheNamesIdTagAndRankOnly) {
    KQXbOnlineUserInfo sent;
    sent.SetAuxName(KQUnicodeString(u"x"));
    sent.SetGamertag(KQUnicodeString(u"Ab"));
    // The id's bytes run from 1 to 12 with no zero among them, so the expected bytes can be
    // written below as a plain literal, which would end at a zero.
    sent.SetOnlineUserId({0x0807060504030201ull, 0x0C0B0A09});
    sent.SetTeamTag(KQUnicodeString(u"T"));
    sent.SetRank(33);
    sent.SetFriendState(0x11);
    sent.SetSessionID(Session(9));
    const std::string bytes = Written(sent);
    // The id goes as 8 bytes and its flags as 4, lowest byte first, and the rank as a single byte,
    // 33 being 0x21. The whole record is 6 + 8 + 12 + 6 + 1 = 33 bytes.
    EXPECT_EQ(bytes, Wide("x") + Wide("Ab") + "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C" + Wide("T") + "\x21");

    KQXbOnlineUserInfo got;
    // Gives the receiver values of its own in fields the stream does not carry, so that a reset by
    // Read would show.
    got.SetTitleID(5);
    got.SetJoinableState(1);
    got.SetSessionID(Session(3));
    got.SetGamertag(KQUnicodeString(u"Before"));
    got.DecorateName(1, 1);
    std::istringstream in(bytes);
    got.Read(in);
    EXPECT_TRUE(in.good());
    EXPECT_EQ(got.GetAuxName(), u"x");
    EXPECT_EQ(got.GetGamertag(), u"Ab");
    // The narrow gamertag is not sent; reading the wide one must renew it.
    EXPECT_EQ(got.GetNarrowGamertag(), "Ab");
    EXPECT_EQ(got.GetOnlineUserId().qwUserID, 0x0807060504030201ull);
    EXPECT_EQ(got.GetOnlineUserId().dwUserFlags, 0x0C0B0A09u);
    EXPECT_EQ(got.GetTeamTag(), u"T");
    EXPECT_EQ(got.GetRank(), 33);
    // Nothing else travels or changes.
    EXPECT_EQ(got.GetTitleID(), 5u);
    EXPECT_EQ(got.GetJoinableState(), 1);
    EXPECT_EQ(got.GetSessionID().bytes[0], 3);
    EXPECT_EQ(got.GetFriendState(), 0u);
    EXPECT_EQ(got.GetDecoratedName(), "Before(B1)");
}

TEST(OnlineUserInfo, APeersBadRecordIsRefusedWithALineAndNeverFatal) {
    const std::string id(12, '\x01');
    const std::string longest(255, 'g');
    struct Case {
        const char* name;
        std::string bytes;
        const char* line;  // null: accepted
    };
    // 255 characters is the longest text accepted. A length over that, or one the stream can't
    // supply, is logged with its number: 40 characters need 80 bytes and two are there. When a
    // length field itself, the id or the rank is cut off, the line says that the stream ends
    // early. The case without a rank fails at the very last byte.
    const Case cases[] = {
        {"a gamertag of 255 characters", Wide("") + Wide(longest) + id + Wide("") + "\x01", nullptr},
        {"a gamertag of 256 characters", Wide("") + Wide(longest + "g") + id + Wide("") + "\x01",
         "gamertag length 256"},
        {"an aux name longer than the stream", Le32(40) + "ab", "aux name length 40"},
        {"a huge team tag", Wide("") + Wide("Ab") + id + Le32(0xFFFFFFFF) + "\x01", "team tag length 4294967295"},
        {"cut in the id", Wide("") + Wide("Ab") + id.substr(0, 7), "stream ends early"},
        {"no rank", Wide("") + Wide("Ab") + id + Wide(""), "stream ends early"},
        {"nothing", "", "stream ends early"},
    };
    for (const Case& c : cases) {
        ChannelCapture log;
        FatalErrorRecorder fatal;
        KQXbOnlineUserInfo user;
        // These values must survive a refusal. For that, Read may store nothing until the whole
        // record has been read, the rank at its end included.
        user.SetGamertag(KQUnicodeString(u"Kept"));
        user.SetRank(4);
        std::istringstream in(c.bytes);
        user.Read(in);
        EXPECT_TRUE(fatal.None()) << c.name;
        // An accepted record has no log line to look for, so the checks on refusals are skipped.
        if (!c.line) {
            EXPECT_FALSE(in.fail()) << c.name << ": " << log.Text();
            EXPECT_EQ(user.GetGamertag().Length(), 255) << c.name;
            continue;
        }
        // The fail bit is how the caller learns of the refusal, since Read neither stops the
        // program nor leaves a partly filled user.
        EXPECT_TRUE(in.fail()) << c.name;
        EXPECT_NE(log.Text().find(std::string("KQXbOnlineUserInfo::Read - ") + c.line), std::string::npos)
            << c.name << ": " << log.Text();
        EXPECT_EQ(user.GetGamertag(), u"Kept") << c.name << ": a refused record changes nothing";
        EXPECT_EQ(user.GetRank(), 4) << c.name;
    }
}

}  // namespace
