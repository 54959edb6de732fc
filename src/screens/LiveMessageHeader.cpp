/*
 * Fills the summary line of a Live message: dates, the other party's name and the icons. Finish
 * binds the components once, and any that the layout lacks stay null and are skipped later. For
 * each message Clear comes first, then SetReceived, which uses the OFF icons, or SetOutgoing,
 * which uses the ON icons. SetHighlight afterwards swaps the two looks and recolours the fields,
 * relying on the icons already shown and on the expiry state that SetDates stored.
 */
#include "screens/LiveMessageHeader.h"

#include <cstdio>

#include "online/messages/KQXboxMessage.h"
#include "online/time/FileTime.h"
#include "screens/LiveMessageText.h"
#include "ui/KQStrMgr.h"
#include "ui/component/KQContainer.h"
#include "ui/text/KQTextComponent.h"

namespace {

// Both name tables follow the order of the Pair enum, since one index picks the names and the
// slots in mOn and mOff.
constexpr const char* kOnNames[LiveMessageHeader::kPairs] = {
    "VOICE_RECVD_ICON_ON",      "FRIEND_REQUEST_RECVD_ICON_ON", "GAME_INVITE_RECVD_ICON_ON",
    "TEAM_RECRUIT_RECVD_ICON_ON", "RECVD_FROM_TEAM_ICON_ON",     "RECVD_FROM_FRIEND_ICON_ON",
};
constexpr const char* kOffNames[LiveMessageHeader::kPairs] = {
    "VOICE_RECVD_ICON_OFF",      "FRIEND_REQUEST_RECVD_ICON_OFF", "GAME_INVITE_RECVD_ICON_OFF",
    "TEAM_RECRUIT_RECVD_ICON_OFF", "RECVD_FROM_TEAM_ICON_OFF",     "RECVD_FROM_FRIEND_ICON_OFF",
};

void ShowIf(KQComponent* component, bool visible) {
    if (component) component->Show(visible);
}

bool Shown(const KQComponent* component) { return component && component->IsVisible(); }

void SetField(KQTextComponent* field, const KQUnicodeString& text) {
    if (!field) return;
    field->SetStringID(-1);
    field->SetText(text);
}

KQUnicodeString Formatted(std::uint32_t id, const char16_t* a0, const char16_t* a1 = nullptr,
                          const char16_t* a2 = nullptr) {
    const KQStrMgr* strings = KQStrMgr::Instance();
    return strings ? strings->GetString(id, a0, a1, a2) : KQUnicodeString();
}

}  // namespace

void LiveMessageHeader::Finish(KQComponent* header) {
    *this = LiveMessageHeader();
    auto* container = dynamic_cast<KQContainer*>(header);
    // The members were reset just before, so a header that is not a container leaves every pointer
    // null instead of keeping bindings to an earlier layout.
    if (!container) return;
    auto text = [&](const char* name) { return dynamic_cast<KQTextComponent*>(container->FindChild(name)); };
    mSentField = text("MSG_FIELDS0");
    mExpiryField = text("MSG_FIELDS1");
    mNameField = text("MSG_FIELDS2");
    for (std::uint32_t i = 0; i < kPairs; ++i) {
        mOn[i] = container->FindChild(kOnNames[i]);
        mOff[i] = container->FindChild(kOffNames[i]);
    }
    mFriendRequestSent = container->FindChild("FRIEND_REQUEST_SENT_ICON_ON");
    mTeamRecruitSent = container->FindChild("TEAM_RECRUIT_SENT_ICON_ON");
    mImportantIcon = container->FindChild("IMPORTANT_MESSAGE_ICON");
}

void LiveMessageHeader::SetFieldColor(KQTextComponent* field, std::int32_t color) {
    if (!field) return;
    field->SetColorID(color);
    static_cast<KQComponent*>(field)->SetColorID(color);
    field->SetIndexedValue(0, static_cast<std::uint32_t>(color));
}

void LiveMessageHeader::Clear() {
    SetHighlight(false);
    for (KQTextComponent* field : {mSentField, mExpiryField, mNameField}) SetField(field, KQUnicodeString());
    for (std::uint32_t i = 0; i < kPairs; ++i) {
        ShowIf(mOn[i], false);
        ShowIf(mOff[i], false);
    }
    ShowIf(mImportantIcon, false);
    ShowIf(mTeamRecruitSent, false);
    ShowIf(mFriendRequestSent, false);
    mExpiresSoon = false;
}

void LiveMessageHeader::CalendarDate(std::uint64_t fileTime, std::uint32_t& month, std::uint32_t& day,
                                     std::uint64_t& year) {
    // Days since 1 March of year 0 of the proleptic Gregorian calendar: 1 January 1601 is
    // day 584694 of that count.
    const std::uint64_t days = fileTime / TavrinUtility::Day(1) + 584694u;
    // An era is 400 years or 146097 days. File time 0 gives day 584694, so era 4 and day 306 of
    // that era.
    const std::uint64_t era = days / 146097u;
    const std::uint64_t dayOfEra = days - era * 146097u;
    // Takes the leap days out before dividing by 365. On the era's last day, 146096, this is
    // (146096 - 100 + 4 - 1) / 365 = 399; a plain division would give 400.
    const std::uint64_t yearOfEra = (dayOfEra - dayOfEra / 1460u + dayOfEra / 36524u - dayOfEra / 146096u) / 365u;
    const std::uint64_t dayOfYear = dayOfEra - (365u * yearOfEra + yearOfEra / 4u - yearOfEra / 100u);
    // Years start in March here, which puts the leap day last and lets one formula fit every
    // month: five months from March span 153 days. Day 306 gives 1532 / 153 = 10, which is
    // January, and the day below becomes 306 - 306 + 1 = 1.
    const std::uint64_t shiftedMonth = (5u * dayOfYear + 2u) / 153u;
    day = static_cast<std::uint32_t>(dayOfYear - (153u * shiftedMonth + 2u) / 5u + 1u);
    month = static_cast<std::uint32_t>(shiftedMonth < 10u ? shiftedMonth + 3u : shiftedMonth - 9u);
    // January and February belong to the March year that began before them, so they need one more:
    // 0 + 1600 + 1 = 1601 for file time 0.
    year = yearOfEra + era * 400u + (month <= 2u ? 1u : 0u);
}

KQUnicodeString LiveMessageHeader::FormatDate(const plat::FileTime& time) {
    std::uint32_t month = 0, day = 0;
    std::uint64_t year = 0;
    CalendarDate(TavrinUtility::FileTimeToULL(time), month, day, year);
    char parts[3][8];
    std::snprintf(parts[0], sizeof parts[0], "%02u", month);
    std::snprintf(parts[1], sizeof parts[1], "%02u", day);
    // The year keeps two digits with a leading zero, so 2004 reads "04".
    std::snprintf(parts[2], sizeof parts[2], "%02u", static_cast<unsigned>(year % 100u));
    KQUnicodeString wide[3];
    for (int i = 0; i < 3; ++i) wide[i].Set(parts[i]);
    return Formatted(kDateText, wide[0].CStr(), wide[1].CStr(), wide[2].CStr());
}

bool LiveMessageHeader::ExpiresSoon(const plat::FileTime& sent, const plat::FileTime& expiry, std::uint64_t now) {
    const std::uint64_t sentTicks = TavrinUtility::FileTimeToULL(sent);
    const std::uint64_t expiryTicks = TavrinUtility::FileTimeToULL(expiry);
    // The dates come from the sender: impossible ones count as expired.
    if (sentTicks > kMaxFileTime || expiryTicks > kMaxFileTime || sentTicks > expiryTicks) return true;
    // The day is added to now and not subtracted from the expiry, because the unsigned difference
    // would wrap once the message has expired. Exactly 24 hours left counts as soon.
    return now + TavrinUtility::Day(1) >= expiryTicks;
}

void LiveMessageHeader::SetDates(const KQXboxMessage& message) {
    // The temporary date string lives until the end of the full expression, so its character
    // pointer stays valid during the formatting.
    SetField(mSentField, Formatted(kSentText, FormatDate(message.GetSentTime()).CStr()));
    SetField(mExpiryField, Formatted(kExpiresText, FormatDate(message.GetExpirationTime()).CStr()));
    plat::FileTime now{};
    plat::OnlineGetSystemTimeAsFileTime(&now);
    mExpiresSoon = ExpiresSoon(message.GetSentTime(), message.GetExpirationTime(), TavrinUtility::FileTimeToULL(now));
    SetFieldColor(mExpiryField, mExpiresSoon ? kExpiresSoonColor : kNormalColor);
}

// Needs a Clear before it: the team and friend icons are only ever turned on here, so those of a
// previous message would stay, as would any ON icons.
void LiveMessageHeader::SetReceived(const KQXboxMessage& message) {
    SetDates(message);
    const KQUnicodeString sender = LiveMessageText::Printable(message.GetSenderName(), LiveMessageText::kMaxNameLength);
    SetField(mNameField, Formatted(kFromText, sender.CStr()));
    const std::uint8_t type = message.GetType();
    ShowIf(mOff[kVoice], message.HasVoice());
    ShowIf(mOff[kFriendRequest], type == KQXboxMessage::kFriendRequest);
    ShowIf(mOff[kGameInvite], type == KQXboxMessage::kGameInvite);
    ShowIf(mOff[kTeamRecruit], type == KQXboxMessage::kTeamRecruit);
    // A team member who is also a friend shows as the team's.
    if (message.IsFromTeamMember()) ShowIf(mOff[kFromTeam], true);
    else if (message.IsFromFriend()) ShowIf(mOff[kFromFriend], true);
    ShowIf(mImportantIcon, message.IsImportant());
}

void LiveMessageHeader::SetOutgoing(const KQXboxMessage& message, const KQUnicodeString& recipientName,
                                    std::int32_t relation) {
    SetDates(message);
    const KQUnicodeString recipient = LiveMessageText::Printable(recipientName, LiveMessageText::kMaxNameLength);
    SetField(mNameField, Formatted(kToText, recipient.CStr()));
    const std::uint8_t type = message.GetType();
    ShowIf(mOn[kVoice], message.GetVoiceClip() != nullptr || message.HasVoice());
    ShowIf(mFriendRequestSent, type == KQXboxMessage::kFriendRequest);
    ShowIf(mTeamRecruitSent, type == KQXboxMessage::kTeamRecruit);
    // With an unknown relation the message type decides: a friend request shows the kFromTeam
    // icon, a team recruit the kFromFriend icon, and other types neither.
    if (relation == kRecipientUnknown) {
        ShowIf(mOn[kFromTeam], type == KQXboxMessage::kFriendRequest);
        ShowIf(mOn[kFromFriend], type == KQXboxMessage::kTeamRecruit);
    } else {
        ShowIf(mOn[kFromTeam], relation == kRecipientTeamMember);
        ShowIf(mOn[kFromFriend], relation == kRecipientFriend);
    }
}

void LiveMessageHeader::SetHighlight(bool on) {
    const std::int32_t color = on ? kHighlightColor : kNormalColor;
    SetFieldColor(mSentField, color);
    SetFieldColor(mNameField, color);
    // The warning colour of an expiring message wins over both the normal and the highlight
    // colour.
    SetFieldColor(mExpiryField, mExpiresSoon ? kExpiresSoonColor : color);
    for (std::uint32_t i = 0; i < kPairs; ++i) {
        // Either look counts as present, so repeated calls keep the icon, and one hidden in both
        // looks stays hidden. The sent and important icons have a single look and are left alone.
        const bool present = Shown(mOn[i]) || Shown(mOff[i]);
        ShowIf(mOn[i], on && present);
        ShowIf(mOff[i], !on && present);
    }
}
