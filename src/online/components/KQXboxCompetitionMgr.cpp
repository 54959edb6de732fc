/*
 * Creates Live competitions and reads them back through three queries, with console commands that
 * drive both. A request checks the asking player, registers this manager as the callback handler
 * and starts a wrapper; Update pumps the wrappers, and the callbacks do no more than log the
 * outcome. Results stay in the query wrapper until a getter copies them into CompetitionInfo, so a
 * getter belongs after its query reports IsDone. The console commands are split the same way: one
 * command starts a query and a later one prints what it brought.
 */
#include "online/components/KQXboxCompetitionMgr.h"

#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/console/KQConsole.h"
#include "core/containers/KQArray.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "online/components/CompetitionInfo.h"
#include "online/components/IKQXboxOnlineTeams.h"
#include "online/components/KQXboxConsoleText.h"
#include "online/time/FileTime.h"
#include "state/player/KQXbOnlineUserInfo.h"
#include "state/statemgr/VokStateMgr.h"

using TavrinUtility::Compare;
using TavrinUtility::Day;
using TavrinUtility::FileTimeToULL;
using TavrinUtility::Second;
using TavrinUtility::ULLToFileTime;

namespace {

// The attributes a result item is read by.
constexpr std::uint32_t kAttr_CompetitionID = 0x80000000;
constexpr std::uint32_t kAttr_OwnerID = 0x80000001;
constexpr std::uint32_t kAttr_OwnerName = 0x81100001;
constexpr std::uint32_t kAttr_Name = 0x8011000E;
constexpr std::uint32_t kAttr_CreatorID = 0x00010001;
constexpr std::uint32_t kAttr_CreatorName = 0x00110002;
constexpr std::uint32_t kAttr_Time = 0x80010003;
constexpr std::uint32_t kAttr_Value14 = 0x80010014;
constexpr std::uint32_t kAttr_Value12 = 0x80010012;
// The details query carries this value under another attribute than the list does:
// GetCompetitionDetails reads 0x80010018 into mSystemValue12, while GetAllCompetitions fills the
// same field from 0x80010012.
constexpr std::uint32_t kAttr_Value12Details = 0x80010018;
constexpr std::uint32_t kAttr_Value11 = 0x80010011;
constexpr std::uint32_t kAttr_Value07 = 0x80010007;

// The powers of two from 8 to 128, so 12 and 256 are both refused. IsValid puts the minimum and
// the maximum through this test.
bool IsEntrantCount(std::uint32_t n) { return n == 8 || n == 16 || n == 32 || n == 64 || n == 128; }

// Writes the low byte first whatever the byte order of the host, so 128 lands as 80 00 00 00. The
// caller must have four bytes free at `at`.
void Put32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
// Takes eight bytes, the low half first, so the next field of a record starts eight further on.
void PutTime(std::uint8_t* at, const plat::FileTime& time) {
    Put32(at, time.dwLowDateTime);
    Put32(at + 4, time.dwHighDateTime);
}

KQUnicodeString Wide(const std::u16string& text) {
    KQUnicodeString out;
    out.Set(text.c_str());
    return out;
}

// The code is unsigned so that failure values from 0x80000000 up can stand in the braces without a
// narrowing error.
struct StatusName {
    std::uint32_t code;
    const char* name;
};
// Searched from the top. A scored event has two rows because its success form 0x00156209 and its
// failure form 0x80156209 are different codes.
constexpr StatusName kStatusNames[] = {
    {0x00156209, "XONLINE_S_COMP_EVENT_SCORED"},        {0x80156101, "XONLINE_E_QUERY_QUOTA_FULL"},
    {0x80156102, "XONLINE_E_QUERY_ENTITY_NOT_FOUND"},   {0x80156103, "XONLINE_E_QUERY_PERMISSION_DENIED"},
    {0x80156104, "XONLINE_E_QUERY_ATTRIBUTE_TOO_LONG"}, {0x80156105, "XONLINE_E_QUERY_UNEXPECTED_ATTRIBUTE"},
    {0x80156107, "XONLINE_E_QUERY_INVALID_ACTION"},     {0x80156108, "XONLINE_E_QUERY_SPEC_COUNT_MISMATCH"},
    {0x80156109, "XONLINE_E_QUERY_DATASET_NOT_FOUND"},  {0x8015610A, "XONLINE_E_QUERY_PROCEDURE_NOT_FOUND"},
    {0x8015610B, "XONLINE_E_QUERY_DUPLICATE_ENTRY"},    {0x8015610C, "XONLINE_E_QUERY_RETRY"},
    {0x80156202, "XONLINE_E_COMP_ACCESS_DENIED"},       {0x80156203, "XONLINE_E_COMP_REGISTRATION_CLOSED"},
    {0x80156204, "XONLINE_E_COMP_FULL"},                {0x80156205, "XONLINE_E_COMP_NOT_REGISTERED"},
    {0x80156206, "XONLINE_E_COMP_CANCELLED"},           {0x80156207, "XONLINE_E_COMP_CHECKIN_TIME_INVALID"},
    {0x80156208, "XONLINE_E_COMP_CHECKIN_BAD_EVENT"},   {0x80156209, "XONLINE_E_COMP_EVENT_SCORED"},
    {0x80156210, "XONLINE_E_COMP_UNEXPECTED"},          {0x80156216, "XONLINE_E_COMP_TOPOLOGY_ERROR"},
    {0x80156217, "XONLINE_E_COMP_TOPOLOGY_PENDING"},    {0x80156218, "XONLINE_E_COMP_CHECKIN_TOO_EARLY"},
    {0x80156219, "XONLINE_E_COMP_ALREADY_REGISTERED"},  {0x8015621A, "XONLINE_E_COMP_INVALID_ENTRANT_TYPE"},
    {0x8015621B, "XONLINE_E_COMP_TOO_LATE"},            {0x8015621C, "XONLINE_E_COMP_TOO_EARLY"},
    {0x8015621D, "XONLINE_E_COMP_NO_BYES_AVAILABLE"},   {0x8015621E, "XONLINE_E_COMP_SERVICE_OUTAGE"},
};

// The code's name, or its signed decimal value.
std::string StatusText(std::int32_t hr) {
    // A code outside the table is printed signed: 0x80004005 reads as -2147467259.
    const char* name = CompetitionStatusName(hr);
    return name ? std::string(name) : std::to_string(hr);
}

}  // namespace

// Compares bit patterns, since the statuses arrive signed: -2146082558 is 0x80156102 and gives
// XONLINE_E_QUERY_ENTITY_NOT_FOUND. The result points to a literal and is not to be freed.
const char* CompetitionStatusName(std::int32_t hr) {
    for (const StatusName& entry : kStatusNames)
        if (entry.code == static_cast<std::uint32_t>(hr)) return entry.name;
    return nullptr;
}

// The gate CreateCompetition puts a description through before anything is sent. The first failing
// test ends it, and the caller is not told which field was at fault.
bool CompetitionDescription::IsValid() const {
    if (mName.IsEmpty()) return false;
    plat::FileTime now;
    plat::OnlineGetSystemTimeAsFileTime(&now);
    if (Compare(now, mStartTime) <= 0) return false;
    // Both counts must be allowed sizes before their order matters: 8 to 128 passes, 10 to 16
    // fails on size and 16 to 8 fails on order. Equal counts pass, for a competition of one fixed
    // size.
    if (!IsEntrantCount(mMinEntrants) || !IsEntrantCount(mMaxEntrants)) return false;
    if (mMinEntrants > mMaxEntrants) return false;
    if (mRoundSetting < 1 || mRoundSetting > 4) return false;
    // Seven day bits with at least one set. Both halves are needed: 0 has no day, while 129 has a
    // day bit but also bit 7, which only the second half catches.
    if ((mMatchDays & 0x7F) == 0 || (mMatchDays & ~0x7Fu) != 0) return false;
    return mSettings.IsLocalOrigin();
}

// Copies member by member, with mSettings going through its own Copy. A field added to
// CompetitionInfo has to be added here too, or assignment silently leaves it behind.
CompetitionInfo& CompetitionInfo::operator=(const CompetitionInfo& other) {
    if (this == &other) return *this;
    mCompetitionID = other.mCompetitionID;
    mName = other.mName;
    mOwnerXUID = other.mOwnerXUID;
    mOwnerName = other.mOwnerName;
    mCreatorXUID = other.mCreatorXUID;
    mCreatorName = other.mCreatorName;
    mTime = other.mTime;
    mSystemValue14 = other.mSystemValue14;
    mSystemValue12 = other.mSystemValue12;
    mSystemValue11 = other.mSystemValue11;
    mSystemValue07 = other.mSystemValue07;
    mSettings.Copy(other.mSettings);
    return *this;
}

// Fills a fixed 72-byte layout of 32-bit numbers and 64-bit times, low byte first. The clock
// reading comes from the caller and every date is counted from it, so the same inputs give the
// same record.
void BuildCompetitionRecord(const CompetitionDescription& desc, const plat::FileTime& now, std::uint8_t record[72]) {
    // Bytes 0 to 3 and 52 to 55 are written by no field below and go out as the zeros set here.
    std::memset(record, 0, 72);
    Put32(record + 4, desc.mMaxEntrants);
    Put32(record + 8, desc.mMinEntrants);
    // One running time is moved on between the writes, so each date depends on the steps before
    // it. With `now` at Monday 12:00, registration closes on Tuesday 12:00, the competition starts
    // on Wednesday 12:00 and the first round runs from Thursday 12:00 to Friday 11:59:59.
    plat::FileTime time = now;
    PutTime(record + 12, time);  // registration opens
    time = time + Day(1);
    PutTime(record + 20, time);  // registration closes
    time = time + Day(1);
    PutTime(record + 28, time);  // the competition starts
    time = time + Day(1);
    PutTime(record + 36, time);  // the first round starts
    time = time + (Day(1) - Second(1));
    PutTime(record + 44, time);  // the first round ends
    // The values at 56 and 64 are the same for every competition; those at 60 and 68 come from the
    // description.
    Put32(record + 56, 4);
    Put32(record + 60, desc.mMatchDays);
    Put32(record + 64, 1);
    Put32(record + 68, desc.mRoundSetting);
}

// States the requirements as asserts and returns nothing, so a caller that needs the managers has
// to test them itself, as CreateCompetition does. The console commands have already passed the
// same two checks in Requester.
void KQXboxCompetitionMgr::CheckRequester(std::uint8_t port) const {
    VokStateMgr* state = VokStateMgr::Get();
    IKQXboxOnlineMgr* live = IKQXboxOnlineMgr::Get();
    IKQXboxOnlineTeams* teams = live ? live->Teams() : nullptr;
    // The port is tested first, so the player lookup is not made with a number past the four local
    // players.
    KQASSERT_TEXT(port < 4 && state && state->GetLocalPlayerInfo(port).IsLoggedInToLive(),
                  "IVokStateMgr::Get()->GetLocalPlayerInfo( port )->IsLoggedInToLive()");
    KQASSERT_TEXT(teams && teams->IsATeamMember(port), "IKQXboxOnlineMgr::Get()->Teams().IsATeamMember( port )");
}

// The request methods only start work and it is pumped here, so this has to keep running while a
// create or a query is under way.
void KQXboxCompetitionMgr::Update() {
    mCreateCompetition.Update();
    mAllCompetitions.Update();
    mCompetitionDetails.Update();
    mSearchCompetitionsByName.Update();
}

// True means that the operation started, not that the competition exists: that is told later by
// OnOperationComplete or OnOperationFailed.
bool KQXboxCompetitionMgr::CreateCompetition(std::uint8_t port, const CompetitionDescription& desc) {
    CheckRequester(port);
    // Fetched again because CheckRequester hands nothing back; the user and team lookups below go
    // through these pointers.
    VokStateMgr* state = VokStateMgr::Get();
    IKQXboxOnlineMgr* live = IKQXboxOnlineMgr::Get();
    IKQXboxOnlineTeams* teams = live ? live->Teams() : nullptr;
    if (port >= 4 || !state || !teams) return false;
    const KQXbOnlineUserInfo& user = state->GetLocalPlayerInfo(port).GetOnlineUserInfo();
    KQASSERT_TEXT(!user.IsOnlineGuest(),
                  "! IVokStateMgr::Get()->GetLocalPlayerInfo( port )->GetOnlineUserInfo().IsOnlineGuest()");
    // Evaluated once for both the assert and the return, because IsValid reads the clock and a
    // second call would see a later time.
    const bool valid = desc.IsValid();
    KQASSERT_TEXT(valid, "desc.IsValid()");
    // The service would refuse it as well.
    if (!valid) return false;

    // One reading serves the whole record, which keeps its five dates at exact distances from each
    // other.
    plat::FileTime now;
    plat::OnlineGetSystemTimeAsFileTime(&now);
    std::uint8_t record[72];
    BuildCompetitionRecord(desc, now, record);
    std::uint8_t blob[64] = {};
    KQUnicodeString kitRestriction;
    kitRestriction.Set(desc.mSettings.GetKitRestriction().CStr());
    // Zeroed first, so the id sent is 0 and not an undefined value when the lookup writes nothing.
    plat::XUID team{0, 0};
    teams->GetTeamXUID(port, team);

    // The handler goes in before the start, so an early outcome still finds it. A failed start
    // takes it out again and leaves the return value to report the failure.
    mCreateCompetition.SetCallbackHandler(this);
    // The team's id goes in ahead of the player's own. Both are the same integer type, so swapping
    // them would still compile.
    const std::int32_t hr = mCreateCompetition.Operation().Create(
        0, record, desc.mName.CStr(), u"No desc.", mWebAddress.CStr(), team.qwUserID, user.GetOnlineUserId().qwUserID,
        user.GetGamertag().CStr(), 0, 0, u"MapName", kitRestriction.CStr(), sizeof blob, blob);
    if (hr < 0) mCreateCompetition.ClearCallbackHandler();
    return hr >= 0;
}

// Passes `value` to the query untouched. The list is read with GetAllCompetitions once
// GetAllQuery().IsDone() holds.
bool KQXboxCompetitionMgr::RequestAllCompetitions(std::uint8_t port, std::uint32_t value) {
    CheckRequester(port);
    // The query has one wrapper and so one set of results; a new request belongs after the running
    // one has ended.
    KQASSERT_TEXT(!mAllCompetitions.IsRunning(), "! mAllCompetitions.IsRunning()");
    mAllCompetitions.SetCallbackHandler(this);
    const std::int32_t hr = mAllCompetitions.Start(value);
    if (hr < 0) mAllCompetitions.ClearCallbackHandler();
    return hr >= 0;
}

bool KQXboxCompetitionMgr::RequestCompetitionDetails(std::uint8_t port, std::uint64_t competitionID) {
    CheckRequester(port);
    KQASSERT_TEXT(!mCompetitionDetails.IsRunning(), "! mCompetitionDetails.IsRunning()");
    mCompetitionDetails.SetCallbackHandler(this);
    const std::int32_t hr = mCompetitionDetails.Start(competitionID);
    if (hr < 0) mCompetitionDetails.ClearCallbackHandler();
    return hr >= 0;
}

// Takes no search text from the caller: the texts are built here, so two calls differ only in the
// time they send.
bool KQXboxCompetitionMgr::SearchCompetitionsByName(std::uint8_t port) {
    CheckRequester(port);
    KQASSERT_TEXT(!mSearchCompetitionsByName.IsRunning(), "! mSearchCompetitionsByName.IsRunning()");
    plat::FileTime now;
    plat::OnlineGetSystemTimeAsFileTime(&now);
    const std::u16string names(38, u'Z');
    const std::u16string gamertags(15, u'Z');
    mSearchCompetitionsByName.SetCallbackHandler(this);
    const std::int32_t hr =
        mSearchCompetitionsByName.Start(FileTimeToULL(now), u"", names.c_str(), u"", gamertags.c_str(), 0);
    if (hr < 0) mSearchCompetitionsByName.ClearCallbackHandler();
    return hr >= 0;
}

// Copies the finished page into `out` and returns its size, while `total` is the service's count
// for the whole result. Three items returned out of 40 give three entries, a return of 3 and a
// total of 40.
std::uint32_t KQXboxCompetitionMgr::GetAllCompetitions(KQArray<CompetitionInfo>& out, std::uint32_t& total) {
    KQASSERT_TEXT(mAllCompetitions.IsDone(), "mAllCompetitions.IsDone()");
    const AllQuery& query = mAllCompetitions;
    total = query.dwTotalItemsInResult;
    // A count above the page size is taken as 0 and not cut down, so no item past the page is
    // read.
    const std::uint32_t count = query.dwItemsReturned <= kCompetitionPageItems ? query.dwItemsReturned : 0;
    // If the array cannot be sized the caller gets 0 items, although `total` is already set.
    if (!out.Resize(count)) return 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        CompetitionInfo& info = out[i];
        info.mCompetitionID = query.ItemInteger(i, kAttr_CompetitionID);
        info.mName = Wide(query.ItemText(i, kAttr_Name));
        info.mOwnerXUID = plat::XUID{query.ItemInteger(i, kAttr_OwnerID), 0};
        info.mOwnerName = Wide(query.ItemText(i, kAttr_OwnerName));
        info.mCreatorXUID = plat::XUID{query.ItemInteger(i, kAttr_CreatorID), 0};
        info.mCreatorName = Wide(query.ItemText(i, kAttr_CreatorName));
        // The time travels as one 64-bit number and is split back here, the reverse of what
        // SearchCompetitionsByName does with `now`.
        info.mTime = ULLToFileTime(query.ItemInteger(i, kAttr_Time));
        // Item integers are read as 64 bits; this field and the three after it keep the low 32.
        info.mSystemValue14 = static_cast<std::uint32_t>(query.ItemInteger(i, kAttr_Value14));
        info.mSystemValue12 = static_cast<std::uint32_t>(query.ItemInteger(i, kAttr_Value12));
        info.mSystemValue11 = static_cast<std::uint32_t>(query.ItemInteger(i, kAttr_Value11));
        info.mSystemValue07 = static_cast<std::uint32_t>(query.ItemInteger(i, kAttr_Value07));
    }
    return out.Size();
}

// Writes the owner, the time and three of the system values. The id, the name, the creator and
// mSystemValue14 keep what the caller had in `out`, and a refused result leaves all of `out`
// untouched.
void KQXboxCompetitionMgr::GetCompetitionDetails(CompetitionInfo& out) {
    const DetailsQuery& query = mCompetitionDetails;
    KQASSERT_TEXT(query.IsDone(), "mCompetitionDetails.IsDone()");
    KQASSERT_TEXT(1 == query.dwItemsReturned, "1 == mCompetitionDetails.dwItemsReturned");
    KQASSERT_TEXT(1 == query.dwTotalItemsInResult, "1 == mCompetitionDetails.dwTotalItemsInResult");
    KQASSERT_TEXT(1 == query.Results.GetSize(), "1 == mCompetitionDetails.Results.GetSize()");
    // Details of anything but one competition are refused.
    if (!query.IsDone() || query.dwItemsReturned != 1 || query.Results.GetSize() != 1) return;
    out.mOwnerXUID.qwUserID = query.ItemInteger(0, kAttr_OwnerID);
    // The owner is expected to be a team, told by the top byte of the id: 0xFE00000000000001 >> 56
    // is 0xFE.
    KQASSERT_TEXT((out.mOwnerXUID.qwUserID >> 56) == 0xFE, "XOnlineXUIDIsTeam( &desc.ownerXUID )");
    out.mOwnerName = Wide(query.ItemText(0, kAttr_OwnerName));
    out.mTime = ULLToFileTime(query.ItemInteger(0, kAttr_Time));
    out.mSystemValue07 = static_cast<std::uint32_t>(query.ItemInteger(0, kAttr_Value07));
    out.mSystemValue11 = static_cast<std::uint32_t>(query.ItemInteger(0, kAttr_Value11));
    out.mSystemValue12 = static_cast<std::uint32_t>(query.ItemInteger(0, kAttr_Value12Details));
}

// Follows the page rules of GetAllCompetitions, but takes only the id from each item. The name is
// a fixed text, so results are told apart by mCompetitionID.
std::uint32_t KQXboxCompetitionMgr::GetSearchResults(KQArray<CompetitionInfo>& out, std::uint32_t& total) {
    KQASSERT_TEXT(mSearchCompetitionsByName.IsDone(), "mSearchCompetitionsByName.IsDone()");
    const SearchQuery& query = mSearchCompetitionsByName;
    total = query.dwTotalItemsInResult;
    const std::uint32_t count = query.dwItemsReturned <= kCompetitionPageItems ? query.dwItemsReturned : 0;
    if (!out.Resize(count)) return 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        out[i].mCompetitionID = query.ItemInteger(i, kAttr_CompetitionID);
        out[i].mName.Set(u"Not downloaded yet!");
    }
    return out.Size();
}

void KQXboxCompetitionMgr::OnOperationComplete() { KQChannelLine(0, "Create succeeded!"); }

// The second line gives the status by name where the table has one, for example
// XONLINE_E_COMP_FULL for 0x80156204.
void KQXboxCompetitionMgr::OnOperationFailed(std::int32_t hr) {
    KQChannelLine(0, "Create failed: ", hr);
    KQChannelLine(0, "Competition operation failed: ", StatusText(hr).c_str());
}

// The three queries share this handler and OnQueryFailed, and neither is told which query ended;
// the wrapper's own IsDone tells that.
void KQXboxCompetitionMgr::OnQueryComplete() { KQChannelLine(0, "Query succeeded!"); }

void KQXboxCompetitionMgr::OnQueryFailed(std::int32_t hr) {
    KQChannelLine(0, "Competition query failed: ", StatusText(hr).c_str());
}

// --- The console commands: each for the player on port 0, who must be signed in and a team
// member.

namespace {

constexpr std::uint8_t kPort = 0;

// Cast down to the concrete class because the commands read its query wrappers. The online manager
// must therefore hold a KQXboxCompetitionMgr.
KQXboxCompetitionMgr* Competitions() {
    IKQXboxOnlineMgr* live = IKQXboxOnlineMgr::Get();
    return live ? static_cast<KQXboxCompetitionMgr*>(live->Competitions()) : nullptr;
}

// The manager when the player may ask; otherwise says why.
KQXboxCompetitionMgr* Requester() {
    // Sign-in is tested first, so a signed-out player is told that and not the team reason. A
    // missing online manager is reported as not being a team member.
    VokStateMgr* state = VokStateMgr::Get();
    if (!state || !state->GetLocalPlayerInfo(kPort).IsLoggedInToLive()) {
        KQXboxConsolePrint("Not logged in to Live!\n");
        return nullptr;
    }
    IKQXboxOnlineMgr* live = IKQXboxOnlineMgr::Get();
    IKQXboxOnlineTeams* teams = live ? live->Teams() : nullptr;
    if (!teams || !teams->IsATeamMember(kPort)) {
        KQXboxConsolePrint("Not a team member!\n");
        return nullptr;
    }
    return Competitions();
}

void CreateCompetitionCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    KQXboxCompetitionMgr* competitions = Requester();
    if (!competitions) return;
    // argc counts the command word, so one name makes 2. A name with a space has to arrive as a
    // single argument.
    if (argc != 2) {
        KQXboxConsolePrint("Need a competition name\n");
        return;
    }
    CompetitionDescription desc;
    desc.mName.Set(argv[1]);
    // The settings not typed are fixed within what IsValid accepts: 127 sets all seven day bits, 8
    // and 128 are the widest entrant range and 4 is the highest round setting.
    desc.mMatchDays = 127;
    plat::OnlineGetSystemTimeAsFileTime(&desc.mStartTime);
    desc.mRoundSetting = 4;
    desc.mMinEntrants = 8;
    desc.mMaxEntrants = 128;
    competitions->CreateCompetition(kPort, desc);
}

// The file-time self test comes before the player check, so it runs even when no query can be
// started.
void GetAllCompetitionsCommand(KQConsoleVariable*, std::int32_t, char**) {
    TavrinUtility::FileTimeSelfTest();
    KQXboxCompetitionMgr* competitions = Requester();
    if (competitions) competitions->RequestAllCompetitions(kPort, 0);
}

// Prints what the last finished query holds and starts nothing. An unfinished query and an empty
// result give the same line.
void GetAllCompetitionsResultsCommand(KQConsoleVariable*, std::int32_t, char**) {
    KQXboxCompetitionMgr* competitions = Requester();
    if (!competitions) return;
    if (!competitions->GetAllQuery().IsDone()) {
        KQXboxConsolePrint("No competitions\n");
        return;
    }
    KQArray<CompetitionInfo> list;
    std::uint32_t total = 0;
    const std::uint32_t count = competitions->GetAllCompetitions(list, total);
    if (count == 0) KQXboxConsolePrint("No competitions\n");
    // Numbers each item against the whole result, so three items of 40 print as 1/40, 2/40 and
    // 3/40. The narrowed strings are temporaries that live until the print call ends.
    for (std::uint32_t i = 0; i < count; ++i)
        KQXboxConsolePrint("%d/%d %s (%" PRIu64 ") Creator %s Owner %s\n", static_cast<int>(i + 1),
                           static_cast<int>(total), KQXboxConsoleNarrow(list[i].mName).c_str(), list[i].mCompetitionID,
                           KQXboxConsoleNarrow(list[i].mCreatorName).c_str(),
                           KQXboxConsoleNarrow(list[i].mOwnerName).c_str());
}

void GetCompDetailsCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    KQXboxCompetitionMgr* competitions = Requester();
    if (!competitions) return;
    // An unsigned decimal: a word that is no number asks for nothing.
    char* end = nullptr;
    // strtoull reports overflow through errno but does not clear it, so an old ERANGE would refuse
    // a good id.
    errno = 0;
    // strtoull itself would skip blanks and accept a sign, turning "-1" into the largest value, so
    // the first character must be a digit. Otherwise `end` stays null and the next test refuses
    // the word.
    const unsigned long long id = argc >= 2 && argv[1][0] >= '0' && argv[1][0] <= '9' ? std::strtoull(argv[1], &end, 10) : 0;
    // "12" passes and "0" asks for id 0. "12x" stops at the x, and 99999999999999999999 overflows.
    if (argc < 2 || !end || end == argv[1] || *end != '\0' || errno == ERANGE) {
        KQXboxConsolePrint("No competition id supplied\n");
        return;
    }
    competitions->RequestCompetitionDetails(kPort, id);
}

void DumpCompDetailsCommand(KQConsoleVariable*, std::int32_t, char**) {
    KQXboxCompetitionMgr* competitions = Requester();
    if (!competitions) return;
    CompetitionInfo info;
    // Without a finished query `info` is printed as it was constructed.
    if (competitions->GetDetailsQuery().IsDone()) competitions->GetCompetitionDetails(info);
    KQXboxConsolePrint("   Competition ID: %" PRIu64 "\n", info.mCompetitionID);
    KQXboxConsolePrint("Competition Name : %s\n", KQXboxConsoleNarrow(info.mName).c_str());
    KQXboxConsolePrint("      Owner Name : %s\n", KQXboxConsoleNarrow(info.mOwnerName).c_str());
}

void SearchCompCommand(KQConsoleVariable*, std::int32_t, char**) {
    KQXboxCompetitionMgr* competitions = Requester();
    if (competitions) competitions->SearchCompetitionsByName(kPort);
}

void DumpSearchCompCommand(KQConsoleVariable*, std::int32_t, char**) {
    KQXboxCompetitionMgr* competitions = Requester();
    if (!competitions) return;
    if (!competitions->GetSearchQuery().IsDone()) {
        KQXboxConsolePrint("No competitions\n");
        return;
    }
    KQArray<CompetitionInfo> list;
    std::uint32_t total = 0;
    const std::uint32_t count = competitions->GetSearchResults(list, total);
    if (count == 0) KQXboxConsolePrint("No competitions\n");
    for (std::uint32_t i = 0; i < count; ++i)
        KQXboxConsolePrint("%d/%d %s (%" PRIu64 ")\n", static_cast<int>(i + 1), static_cast<int>(total),
                           KQXboxConsoleNarrow(list[i].mName).c_str(), list[i].mCompetitionID);
}

// Each global pairs a typed command name with its handler when it is constructed; nothing else
// here refers to these objects.
KQConsoleFunction gCreateCompetition("createCompetition", CreateCompetitionCommand, 0, false);
KQConsoleFunction gGetAllCompetitions("getAllCompetitions", GetAllCompetitionsCommand, 0, false);
KQConsoleFunction gGetAllCompetitionsResults("getAllCompetitionsResults", GetAllCompetitionsResultsCommand, 0, false);
KQConsoleFunction gGetCompDetails("getCompDetails", GetCompDetailsCommand, 0, false);
KQConsoleFunction gDumpCompDetails("dumpCompDetails", DumpCompDetailsCommand, 0, false);
KQConsoleFunction gSearchComp("searchComp", SearchCompCommand, 0, false);
KQConsoleFunction gDumpSearchComp("dumpSearchComp", DumpSearchCompCommand, 0, false);

}  // namespace
