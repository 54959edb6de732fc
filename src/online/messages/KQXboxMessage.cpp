/*
 * Wraps one inbox or outgoing message around the platform's summary, whose type byte and flag word
 * decide most of the answers given here. A type-1 message takes its real kind from the top byte of
 * the flags, and that kind selects a table row with expiry, deletability, importance and listing
 * name. An outgoing message is constructed with a kind, given text, a clip or a context, and then
 * turned into a platform message by CreateHandle. The setters keep the text and voice flags in
 * step with the stored data, because CreateHandle counts its properties from those flags.
 */
#include "online/messages/KQXboxMessage.h"

#include <cstring>
#include <ctime>
#include <new>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "frame/input/VoiceClip.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "online/time/FileTime.h"
#include "platform/online/LiveWire.h"

namespace {

// The title's kinds by their flag of a type-1 message.
struct TitleKind {
    // The kinds 251 to 255 are not sent as type bytes: they travel as type 1 plus one of these
    // flags. The table is read both ways, flag to kind by FindTitleKind and kind to flag by the
    // outgoing constructor.
    std::uint8_t kind;
    std::uint32_t flag;
};
constexpr TitleKind kTitleKinds[] = {
    {KQXboxMessage::kCompetitionMessage, 0x10000000u}, {KQXboxMessage::kGenericReply, 0x08000000u},
    {KQXboxMessage::kImportantMessage, 0x04000000u},   {KQXboxMessage::kTeamMessageOfTheDay, 0x02000000u},
    {KQXboxMessage::kCompetitionInfo, 0x01000000u},
};

// The kind table: default expiry, deletable, important, listing name.
struct KindInfo {
    std::uint8_t kind;
    // 43200 minutes are 30 days, 10080 are 7 days and 1440 are one day. With 0 the computed
    // expiration equals the sent time.
    std::uint16_t expireMinutes;
    bool deletable;
    bool important;
    const char* name;
};
// Searched by kind, so the order of rows has no effect. A new kind needs a row here, or the
// lookups below fall back to their defaults.
constexpr KindInfo kKinds[] = {
    {KQXboxMessage::kFriendRequest, 43200, false, false, "friend request"},
    {KQXboxMessage::kGameInvite, 1440, false, false, "game invite"},
    {KQXboxMessage::kTeamRecruit, 43200, false, false, "team recruit"},
    {KQXboxMessage::kCompetitionReminder, 0, true, true, "competition reminder"},
    {KQXboxMessage::kLiveMessage, 0, false, false, "Live message"},
    {KQXboxMessage::kCompetitionMessage, 10080, true, false, "competition message"},
    {KQXboxMessage::kGenericReply, 10080, true, false, "generic reply"},
    {KQXboxMessage::kImportantMessage, 0, true, true, "unknown"},
    {KQXboxMessage::kTeamMessageOfTheDay, 10080, true, false, "team msg of the day"},
    {KQXboxMessage::kCompetitionInfo, 0, true, false, "competition info"},
};

// The title's kind a type-1 message's flags name (exactly one flag, as the whole top byte).
const TitleKind* FindTitleKind(std::uint32_t flags) {
    // The low 24 bits are dropped before comparing, so 0x02000008 (team message of the day, with
    // text) matches 0x02000000. Two kind bits together, such as 0x03000000, match no entry.
    const std::uint32_t top = flags & KQXboxMessage::kTitleKindMask;
    for (const TitleKind& title : kTitleKinds)
        if (top == title.flag) return &title;
    return nullptr;
}

// Null for a kind without a row, which includes plain type 1 and kAll; each caller chooses its own
// default for that.
const KindInfo* FindKind(std::uint8_t kind) {
    for (const KindInfo& info : kKinds)
        if (info.kind == kind) return &info;
    return nullptr;
}

// "year/month/day  hour:minute:second.ms" of a file time (UTC).
void FormatTime(const plat::FileTime& time, char* out, std::size_t size) {
    // File times count 100-nanosecond ticks from 1601; this is the tick count at the start of
    // 1970, where time_t begins.
    constexpr std::uint64_t kUnixEpochTicks = 116444736000000000ull;
    const std::uint64_t ticks = TavrinUtility::FileTimeToULL(time);
    // A time before 1970, such as a zeroed file time, is held at 0, since the unsigned subtraction
    // would otherwise wrap to a huge value.
    const std::uint64_t sinceEpoch = ticks > kUnixEpochTicks ? ticks - kUnixEpochTicks : 0;
    const std::time_t seconds = static_cast<std::time_t>(sinceEpoch / 10000000ull);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions. 15000000 ticks after
    // the epoch give 1 second, and 15000000 / 10000 % 1000 gives 500 milliseconds.
    std::snprintf(out, size, "%u/%u/%u  %u:%u:%u.%u", static_cast<unsigned>(parts.tm_year + 1900),
                  static_cast<unsigned>(parts.tm_mon + 1), static_cast<unsigned>(parts.tm_mday),
                  static_cast<unsigned>(parts.tm_hour), static_cast<unsigned>(parts.tm_min),
                  static_cast<unsigned>(parts.tm_sec), static_cast<unsigned>((sinceEpoch / 10000ull) % 1000));
}

}  // namespace

std::int32_t KQXboxMessageResultCode(std::int32_t result) {
    // Tested ahead of the general success check, because this is a success code that would
    // otherwise be reported as 0.
    if (result == XONLINE_S_MESSAGE_INBOX_NOT_READY) return -1;
    if (result >= 0) return 0;
    // Failure codes are negative as signed values; the cast lets them be compared with the
    // unsigned hexadecimal constants.
    switch (static_cast<std::uint32_t>(result)) {
        case 0x80155A01u: return -2;
        case 0x80155A05u: return -3;
        case 0x80155A03u: return -4;
        default: return -5;
    }
}

KQXboxMessage::KQXboxMessage() = default;

KQXboxMessage::KQXboxMessage(const XOnlineMessageSummary& summary) : mMsgSummary(summary) {
    // The name is the service's: at most its 16 bytes, with or without a zero.
    char name[sizeof summary.szSenderName + 1] = {};
    // The buffer is one byte longer than the field and starts zeroed, so a name filling all 16
    // bytes still ends in a zero.
    std::memcpy(name, summary.szSenderName, sizeof summary.szSenderName);
    mSenderName.Set(name);
    ComputeExpiration();
    // The kind flags are the sender's: a type-1 message naming none of the title's kinds is
    // taken as unsupported (kind 1), never trusted.
    if (mMsgSummary.bMsgType == kTitleType && !FindTitleKind(mMsgSummary.dwMessageFlags))
        KQChannelPrintf(0, "KQXboxMessage %u: refused kind flags 0x%08x, unsupported\n",
                        static_cast<unsigned>(mMsgSummary.dwMessageID),
                        static_cast<unsigned>(mMsgSummary.dwMessageFlags));
    // Comes last because it prints the name and expiration set above. When channel 0 is being
    // written it also looks up the title's name, which expects the online manager's friends list
    // to be ready.
    Dump();
}

// Platform kinds go straight into the type byte, while the title's own are split into type 1 and a
// flag: 251 becomes type 1 with 0x10000000. An unknown kind asserts and leaves type 0 with no
// expiry minutes.
KQXboxMessage::KQXboxMessage(std::uint8_t kind) {
    bool known = kind == kFriendRequest || kind == kGameInvite || kind == kTeamRecruit ||
                 kind == kCompetitionReminder || kind == kLiveMessage;
    if (known) mMsgSummary.bMsgType = kind;
    for (const TitleKind& title : kTitleKinds) {
        if (title.kind != kind) continue;
        mMsgSummary.bMsgType = kTitleType;
        mMsgSummary.dwMessageFlags |= title.flag;
        known = true;
    }
    KQASSERT_TEXT(known, "false");
    plat::OnlineGetSystemTimeAsFileTime(&mMsgSummary.ftSentTime);
    // GetDefaultExpireMinutes works through GetType, so the type byte and kind flag must already
    // be set. ComputeExpiration in turn needs both the sent time and these minutes.
    mMsgSummary.wExpireMinutes = known ? GetDefaultExpireMinutes() : 0;
    ComputeExpiration();
}

// The default member initializers run first, so the handle and clip are already null when the
// assignment checks them.
KQXboxMessage::KQXboxMessage(const KQXboxMessage& other) { *this = other; }

// Copies the summary together with the text, so the text flag stays true to mText. The voice flag
// is cleared only when the source owns a clip that is not copied; a received message flagged for
// voice but holding no clip keeps its flag.
KQXboxMessage& KQXboxMessage::operator=(const KQXboxMessage& other) {
    if (this == &other) return *this;
    KQASSERT_TEXT(!other.mMessageHandle && !other.mVoiceClip, "NULL == mMessageHandle && NULL == mVoiceClip");
    KQASSERT_TEXT(!mMessageHandle && !mVoiceClip, "NULL == mMessageHandle && NULL == mVoiceClip");
    mMsgSummary = other.mMsgSummary;
    mSenderName = other.mSenderName;
    mExpirationTime = other.mExpirationTime;
    mFromTeamMember = other.mFromTeamMember;
    mFromFriend = other.mFromFriend;
    mText = other.mText;
    mSendContext = other.mSendContext;
    // The copy holds no handle and no clip: the source keeps its own.
    if (other.mVoiceClip && !mVoiceClip) mMsgSummary.dwMessageFlags &= ~kFlag_HasVoice;
    return *this;
}

KQXboxMessage::~KQXboxMessage() {
    // Frees the heap cell that CreateHandle allocated for the handle value; the platform message
    // itself is left to the sending call.
    delete mMessageHandle;
    if (mVoiceClip) {
        // SetVoiceClip and ClearVoiceClip change the clip and its flag together, so an owned clip
        // without the flag means something else altered the flags.
        KQASSERT_TEXT(HasVoice(), "HasVoice()");
        delete mVoiceClip;
    }
}

// Must run again whenever the sent time or the minutes change, as mExpirationTime is stored and
// not derived on reading. 1440 minutes put it exactly one day after the sent time.
void KQXboxMessage::ComputeExpiration() {
    mExpirationTime = mMsgSummary.ftSentTime + TavrinUtility::Minute(mMsgSummary.wExpireMinutes);
}

std::uint8_t KQXboxMessage::GetType() const {
    if (mMsgSummary.bMsgType != kTitleType) return mMsgSummary.bMsgType;
    // Flags naming no kind were refused when the message came.
    const TitleKind* title = FindTitleKind(mMsgSummary.dwMessageFlags);
    // Unrecognised flags yield plain type 1, which has no row in the kind table: such a message is
    // deletable, not important and has a default expiry of 0.
    return title ? title->kind : kTitleType;
}

// Reads the summary's qwContext, not mSendContext, which the outgoing setters fill.
plat::XUID KQXboxMessage::GetTeamXUID() const {
    // The team flag is the sender's: a message without it names no team.
    if (!HasTeamXUID()) {
        KQChannelPrintf(0, "KQXboxMessage %u: no team named, refused\n", static_cast<unsigned>(GetID()));
        return plat::XUID{};
    }
    return plat::XUID{mMsgSummary.qwContext, 0};
}

// Shares qwContext with the team id, so the flag is what tells which of the two the number is. 0
// is returned when no competition is flagged.
std::uint64_t KQXboxMessage::GetCompetitionID() const {
    if (!HasCompetitionID()) {
        KQChannelPrintf(0, "KQXboxMessage %u: no competition named, refused\n", static_cast<unsigned>(GetID()));
        return 0;
    }
    return mMsgSummary.qwContext;
}

bool KQXboxMessage::IsDeletable() const {
    // A kind outside the table (the sender's choice) may always be deleted.
    const KindInfo* info = FindKind(GetType());
    return info ? info->deletable : true;
}

// An unknown kind counts as not important, the opposite default to IsDeletable.
bool KQXboxMessage::IsImportant() const {
    const KindInfo* info = FindKind(GetType());
    return info && info->important;
}

std::uint16_t KQXboxMessage::GetDefaultExpireMinutes() const {
    const KindInfo* info = FindKind(GetType());
    return info ? info->expireMinutes : 0;
}

// "unknown" is also the table's own name for kImportantMessage, so the returned text cannot be
// used to detect a missing kind.
const char* KQXboxMessage::GetKindName(std::uint8_t kind) {
    const KindInfo* info = FindKind(kind);
    return info ? info->name : "unknown";
}

KQUnicodeString KQXboxMessage::GetTitleName() const {
    const IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get();
    KQASSERT_TEXT(online && online->FriendsListIsReady(), "IKQXboxOnlineMgr::Get()->FriendsListIsReady()");
    char16_t name[40] = {};
    if (plat::OnlineFriendsGetTitleName(GetTitleID(), kLanguage, 40, name) < 0) return KQUnicodeString();
    // Forces an end on the last of the 40 characters, so that the string built from the buffer
    // cannot run past it.
    name[39] = 0;
    return KQUnicodeString(name);
}

// The flag is what makes CreateHandle send the text, so text and flag are always set together here
// and dropped together in ClearText.
void KQXboxMessage::SetText(const KQUnicodeString& text) {
    KQASSERT_TEXT(text.LengthGreaterThanZero(), "text.LengthGreaterThanZero()");
    mText = text;
    mMsgSummary.dwMessageFlags |= kFlag_HasText;
}

void KQXboxMessage::ClearText() {
    KQASSERT_TEXT(mText.LengthGreaterThanZero(), "mText.LengthGreaterThanZero()");
    mText.Clear();
    mMsgSummary.dwMessageFlags &= ~kFlag_HasText;
}

void KQXboxMessage::SetVoiceClip(const VoiceClip& clip) {
    KQASSERT_TEXT(!mVoiceClip, "NULL == mVoiceClip");
    if (mVoiceClip) return;
    // The message owns this heap copy and the caller keeps its clip. If the allocation fails the
    // voice flag stays clear, and the message goes on without voice.
    mVoiceClip = new (std::nothrow) VoiceClip(clip);
    if (mVoiceClip) mMsgSummary.dwMessageFlags |= kFlag_HasVoice;
}

void KQXboxMessage::ClearVoiceClip() {
    KQASSERT_TEXT(mVoiceClip, "NULL != mVoiceClip");
    delete mVoiceClip;
    mVoiceClip = nullptr;
    mMsgSummary.dwMessageFlags &= ~kFlag_HasVoice;
}

// Team and competition share mSendContext, so a message can carry only one of them. Just the user
// id is kept, which is why GetTeamXUID rebuilds the XUID with flags 0.
void KQXboxMessage::SetTeamXUID(const plat::XUID& team) {
    KQASSERT_TEXT(!HasCompetitionID(), "! HasCompetitionID()");
    KQASSERT_TEXT(GetType() == kTeamRecruit, "GetType() == kTeamRecruit");
    mMsgSummary.dwMessageFlags |= kFlag_TeamContext;
    mSendContext = team.qwUserID;
}

void KQXboxMessage::SetCompetitionID(std::uint64_t id) {
    KQASSERT_TEXT(!HasTeamXUID(), "! HasTeamXUID()");
    KQASSERT_TEXT(GetType() == kCompetitionInfo, "GetType() == kCompetitionInfo");
    mMsgSummary.dwMessageFlags |= kFlag_CompetitionContext;
    mSendContext = id;
}

// Works once per message: while a handle is held a further call asserts and returns null.
// Properties are counted first because the platform wants their number at creation, two for text
// (text and language) and three for voice (data, duration, codec), so a message with both
// announces 5.
plat::OnlineMessageHandle KQXboxMessage::CreateHandle(std::uint32_t* numProperties) {
    KQASSERT_TEXT(!mMessageHandle, "NULL == mMessageHandle");
    if (mMessageHandle) return nullptr;
    std::uint32_t count = 0;
    if (HasText()) {
        KQASSERT_TEXT(mText.LengthGreaterThanZero(), "mText.LengthGreaterThanZero()");
        count += 2;
    }
    if (HasVoice()) {
        KQASSERT_TEXT(mVoiceClip, "NULL != mVoiceClip");
        count += 3;
    }
    // Written before anything is allocated, so the caller has the count even if creation then
    // fails.
    if (numProperties) *numProperties = count;
    mMessageHandle = new (std::nothrow) plat::OnlineMessageHandle(nullptr);
    if (!mMessageHandle) return nullptr;
    const std::int32_t result = plat::OnlineMessageCreate(mMsgSummary.bMsgType, count, 0, mSendContext,
                                                          mMsgSummary.dwMessageFlags, GetDefaultExpireMinutes(),
                                                          mMessageHandle);
    if (result < 0) {
        KQASSERT_TEXT(false, "SUCCEEDED(result)");
        // Dropping the cell makes HasHandle false again, so a later call may try anew.
        delete mMessageHandle;
        mMessageHandle = nullptr;
        return nullptr;
    }
    plat::OnlineMessageHandle handle = *mMessageHandle;
    bool ok = true;
    if (HasText() && mText.LengthGreaterThanZero()) {
        // The size is in bytes and includes the closing zero: five characters give (5 + 1) * 2 =
        // 12.
        const auto bytes = static_cast<std::uint32_t>((mText.Length() + 1) * sizeof(char16_t));
        ok = plat::OnlineMessageSetProperty(handle, plat::XONLINE_MSG_PROP_TEXT, bytes, mText.CStr(), 0) >= 0;
        const std::uint32_t language = kLanguage;
        ok = ok && plat::OnlineMessageSetProperty(handle, plat::XONLINE_MSG_PROP_TEXT_LANGUAGE, 4, &language, 0) >= 0;
        KQASSERT_TEXT(ok, "SUCCEEDED(result)");
    }
    // Voice is attempted only if the text properties were accepted, and the chain below stops at
    // the first property that fails.
    if (ok && HasVoice() && mVoiceClip) {
        KQASSERT_TEXT(mVoiceClip->HasValidVoiceData(), "mVoiceClip->HasValidVoiceData()");
        KQASSERT_TEXT(mVoiceClip->GetDuration() > 0 && mVoiceClip->GetDataLength() > 0,
                      "mVoiceClip->GetDuration() > 0 && mVoiceClip->GetDataLength() > 0");
        // The platform call takes an address and a byte size, so the values are put into locals of
        // exactly 4 and 2 bytes.
        const std::uint32_t duration = mVoiceClip->GetDuration();
        const std::uint16_t codec = mVoiceClip->GetCodec();
        ok = plat::OnlineMessageSetProperty(handle, plat::XONLINE_MSG_PROP_VOICE_DATA, mVoiceClip->GetDataLength(),
                                            mVoiceClip->GetData(), 0) >= 0 &&
             plat::OnlineMessageSetProperty(handle, plat::XONLINE_MSG_PROP_VOICE_DATA_DURATION, 4, &duration, 0) >= 0 &&
             plat::OnlineMessageSetProperty(handle, plat::XONLINE_MSG_PROP_VOICE_DATA_CODEC, 2, &codec, 0) >= 0;
        KQASSERT_TEXT(ok, "SUCCEEDED(result)");
    }
    return handle;
}

void KQXboxMessage::Dump() const {
    // Only a probe: null means channel 0 is not being written, which saves the formatting and the
    // title lookup. It is closed at once because KQChannelPrintf does the real write.
    KQDebugger* probe = KQDebugger::BeginWrite(0);
    if (!probe) return;
    KQDebugger::EndWrite(0);
    char sent[64], expires[64];
    FormatTime(mMsgSummary.ftSentTime, sent, sizeof sent);
    FormatTime(mExpirationTime, expires, sizeof expires);
    // Names are held as wide strings, while the %s fields take narrow ones.
    KQString sender;
    sender.Set(mSenderName.CStr());
    KQString title;
    const std::uint8_t kind = GetType();
    title.Set(GetTitleName().CStr());
    KQChannelPrintf(0, "KQXboxMessage from: %s Sent: %s Expires: (%u minutes) %s Type: %u%s%s\n", sender.CStr(), sent,
                    static_cast<unsigned>(mMsgSummary.wExpireMinutes), expires, static_cast<unsigned>(kind),
                    kind == kGameInvite ? "Invitation to: " : "Sent from: ", title.CStr());
}
