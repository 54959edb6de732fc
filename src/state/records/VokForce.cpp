/*
 * Models a force as companies that own platoons, which own fire teams, whose rows name soldiers by
 * object id; a company also lists vehicles. Changes enter at the company, which finds the platoon
 * and fire team by index and keeps its count of active players in step. Each platoon has a player
 * set per channel, and the company combines these when asked for all its platoons. Nearest-object
 * searches pass one best distance down through the levels. Reading fills a temporary object and
 * swaps it in on success, so a failed read leaves the target unchanged.
 */
#include "state/records/VokForce.h"

#include <utility>

#include "core/debug/KQAssert.h"
#include "core/math/KQVector.h"
#include "state/IVokRulesMgr.h"
#include "sim/IVokObjectMgr.h"
#include "frame/messages/VokStreamReader.h"

namespace {

// The largest finite float: every real distance beats it.
constexpr float kFarAway = 3.40282e+38f;

// Returns the result as well as asserting it, so callers can skip an index that has no channel
// set.
bool IsChannel(std::uint8_t channel) {
    const bool ok = channel < kPlatoonChannelCount;
    KQASSERT(ok);
    return ok;
}

// The squared distance from position to the object, when the object exists.
bool DistanceSquaredTo(std::int32_t id, const KQVector3& position, float& distance) {
    // On failure distance is not written, so callers must test the result before using it.
    const IVokObjectMgr* objects = IVokObjectMgr::Get();
    KQVector3 where(0.0f, 0.0f, 0.0f);
    if (!objects || !objects->GetObjectPosition(id, where)) return false;
    const KQVector3 d(where.x - position.x, where.y - position.y, where.z - position.z);
    // Squared distances order the same way as real ones and need no square root. An offset of 3,
    // 4, 0 gives 25, so limits compared with this must be squared too.
    distance = d.LengthSquared();
    return true;
}

}  // namespace

// --- FireTeam.

void FireTeam::AddMember(std::uint32_t teamMemberIndex, std::int32_t id) {
    // The index is a check that sender and receiver agree on the order; the row itself goes to the
    // end of the list.
    KQASSERT(mTeamMemberList.Size() == teamMemberIndex);
    // A new row starts active and not routed.
    mTeamMemberList.Add(Member{id, 1, 0});
}

bool FireTeam::SetMember(std::uint32_t index, std::int32_t id) {
    if (!KQVERIFY(index < mTeamMemberList.Size())) return false;
    // The whole row is replaced, so the new soldier does not inherit the flags of the one before.
    mTeamMemberList[index] = Member{id, 1, 0};
    return true;
}

// True means the flag really changed. An index past the end, another soldier's id or a state
// already set answers false, and Company::HandleHumanDamaged relies on that to ignore repeated
// reports.
bool FireTeam::SetMemberActive(std::uint32_t index, std::int32_t id, bool active) {
    if (index >= mTeamMemberList.Size()) return false;
    Member& member = mTeamMemberList[index];
    if (member.mGameObjectID != id || (member.mActive != 0) == active) return false;
    member.mActive = active ? 1 : 0;
    return true;
}

bool FireTeam::SetMemberRouted(std::uint32_t index, std::int32_t id, bool routed) {
    if (index >= mTeamMemberList.Size()) return false;
    Member& member = mTeamMemberList[index];
    KQASSERT(member.mGameObjectID == id);
    // As with the active flag, a repeated state answers false, so true marks a real change.
    if (member.mGameObjectID != id || (member.mRouted != 0) == routed) return false;
    member.mRouted = routed ? 1 : 0;
    return true;
}

// Not found is answered with the list size, not -1: in a team of three a missing id gives 3.
// Callers compare the result with the member count.
std::uint32_t FireTeam::FindMember(std::int32_t id) const {
    for (std::uint32_t i = 0; i < mTeamMemberList.Size(); ++i)
        if (mTeamMemberList[i].mGameObjectID == id) return i;
    return mTeamMemberList.Size();
}

void FireTeam::RemoveMember(std::uint32_t index) {
    // The size that FindMember gives for a missing id falls outside this test, so passing it on
    // removes nothing.
    if (index < mTeamMemberList.Size()) mTeamMemberList.RemoveAt(index);
}

// best is both input and output: members must beat the squared distance already in it, and it is
// lowered when one does. The answer is kForceNoObject when nobody here is nearer, even if the team
// has active members.
std::int32_t FireTeam::FindNearestActiveMember(const KQVector3& position, float& best) const {
    std::int32_t nearest = kForceNoObject;
    for (const Member& member : mTeamMemberList) {
        float distance = 0.0f;
        // Inactive members and objects without a known position are passed over.
        if (!member.mActive || !DistanceSquaredTo(member.mGameObjectID, position, distance)) continue;
        // Strictly nearer, so on a tie the one found first stays.
        if (distance < best) {
            best = distance;
            nearest = member.mGameObjectID;
        }
    }
    return nearest;
}

// Rows are compared by position, so the same soldiers in another order count as different.
bool FireTeam::SameMembers(const FireTeam& other) const {
    if (mTeamMemberList.Size() != other.mTeamMemberList.Size()) return false;
    for (std::uint32_t i = 0; i < mTeamMemberList.Size(); ++i)
        if (!(mTeamMemberList[i] == other.mTeamMemberList[i])) return false;
    return true;
}

void FireTeam::Write(std::ostream& out) const {
    KQString::WriteBinary(out, mName);
    // The count travels in 16 bits. Capping it, and writing exactly that many rows, keeps the
    // number and the rows in agreement: 70000 members would go out as 65535.
    const std::uint32_t count = mTeamMemberList.Size() < 0xFFFF ? mTeamMemberList.Size() : 0xFFFF;
    VokPut<std::uint16_t>(out, static_cast<std::uint16_t>(count));
    for (std::uint32_t i = 0; i < count; ++i) {
        VokPut<std::int32_t>(out, mTeamMemberList[i].mGameObjectID);
        VokPut<std::uint8_t>(out, mTeamMemberList[i].mActive);
        VokPut<std::uint8_t>(out, mTeamMemberList[i].mRouted);
    }
}

void FireTeam::Read(VokStreamReader& in) {
    const KQString name = in.Text();
    const std::uint32_t count = in.Count<std::uint16_t>(kFireTeamMemberBytes, 0xFFFF, "fire team member count");
    KQArray<Member> members{2};
    // Testing the reader on each pass ends the loop at the first failure, whatever count was
    // announced.
    for (std::uint32_t i = 0; i < count && in.Ok(); ++i) {
        Member member;
        member.mGameObjectID = in.Get<std::int32_t>();
        member.mActive = in.Get<std::uint8_t>();
        member.mRouted = in.Get<std::uint8_t>();
        members.Add(member);
    }
    // Name and members are assigned together after this test, so a failure cannot leave a new name
    // with old members.
    if (!in.Ok()) return;
    mName = name;
    mTeamMemberList = members;
}

// --- Platoon.

Platoon::~Platoon() {
    // The platoon owns its fire teams through raw pointers; two platoons must not hold the same
    // list.
    for (FireTeam* team : mFireTeamList) delete team;
}

FireTeam* Platoon::AddFireTeam(std::uint32_t fireTeamIndex, const KQString& name) {
    // Teams must be added in index order, since the index is the position in the list. A mismatch
    // creates nothing.
    if (!KQVERIFY(fireTeamIndex == mFireTeamList.Size())) return nullptr;
    auto* team = new FireTeam(name);
    mFireTeamList.Add(team);
    // The pointer is for use, not ownership: the platoon deletes the team.
    return team;
}

void Platoon::AddPlayerToChannel(KQPlayerID player, std::uint8_t channel) {
    if (IsChannel(channel)) mChannelSets[channel].AddPlayer(player);
}

void Platoon::RemovePlayerFromChannel(KQPlayerID player, std::uint8_t channel) {
    // The set is tested for the player first, so removing someone who is not on the channel
    // changes nothing.
    if (IsChannel(channel) && mChannelSets[channel].IncludesPlayer(player)) mChannelSets[channel].RemovePlayer(player);
}

void Platoon::RemovePlayerFromAllChannels(KQPlayerID player) {
    // Covers all the channel sets, whichever ones the player had joined.
    for (std::uint8_t channel = 0; channel < kPlatoonChannelCount; ++channel) RemovePlayerFromChannel(player, channel);
}

void Platoon::MergeChannelSet(const KQPlayerIDSet& set, std::uint8_t channel) {
    if (IsChannel(channel)) mChannelSets[channel] = KQPlayerIDSet::Union(mChannelSets[channel], set);
}

KQSystemIDSet Platoon::GetChannelSystemMask(std::uint8_t channel) const {
    // A channel out of range answers the empty mask, which adds nothing when the company combines
    // masks.
    return IsChannel(channel) ? mChannelSets[channel].GetSystemIDSet() : kSystemIDSet_Empty;
}

KQPlayerIDSet Platoon::GetChannelSet(std::uint8_t channel) const {
    return IsChannel(channel) ? mChannelSets[channel] : KQPlayerIDSet();
}

std::uint32_t Platoon::GetNumberOfMembers() const {
    std::uint32_t count = 0;
    for (const FireTeam* team : mFireTeamList) count += team->GetNumberOfMembers();
    return count;
}

// n counts through the teams as if they were one list. With teams of 4 and 3, n = 5 skips the
// first team, becomes 1 and picks the second member of the second team. An n beyond the last
// member asserts and answers 0.
std::int32_t Platoon::GetMemberID(std::uint32_t n) const {
    for (const FireTeam* team : mFireTeamList) {
        if (n < team->GetNumberOfMembers()) return team->GetMemberID(n);
        n -= team->GetNumberOfMembers();
    }
    KQASSERT(false);
    return 0;
}

// The reverse of GetMemberID: the sizes of the teams passed are added to the position found, so
// row 1 of the second team after a team of 4 gives 5. The id must be in the platoon, because 0,
// the answer for a missing one, is also the first member's index.
std::uint32_t Platoon::GetMemberIndex(std::int32_t id) const {
    std::uint32_t base = 0;
    for (const FireTeam* team : mFireTeamList) {
        const std::uint32_t at = team->FindMember(id);
        if (at < team->GetNumberOfMembers()) return base + at;
        base += team->GetNumberOfMembers();
    }
    KQASSERT(false);
    return 0;
}

bool Platoon::SwapMembers(std::uint32_t teamA, std::uint32_t teamB, std::int32_t idA, std::int32_t idB) {
    FireTeam* a = GetFireTeam(teamA);
    FireTeam* b = GetFireTeam(teamB);
    if (!KQVERIFY(a && b)) return false;
    const std::uint32_t memberA = a->FindMember(idA);
    const std::uint32_t teamSizeA = a->GetNumberOfMembers();
    const std::uint32_t memberB = b->FindMember(idB);
    const std::uint32_t teamSizeB = b->GetNumberOfMembers();
    // Both soldiers must be found before anything is exchanged; a position equal to the team size
    // means not found.
    if (!KQVERIFY(memberA != teamSizeA) || !KQVERIFY(memberB != teamSizeB)) return false;
    // Whole rows change places, so the active and routed flags travel with their soldiers and both
    // teams keep their sizes.
    std::swap(a->GetMember(memberA), b->GetMember(memberB));
    return true;
}

bool Platoon::MoveMember(std::uint32_t fromTeam, std::uint32_t toTeam, std::int32_t id) {
    FireTeam* from = GetFireTeam(fromTeam);
    FireTeam* to = GetFireTeam(toTeam);
    if (!KQVERIFY(from && to)) return false;
    const std::uint32_t member = from->FindMember(id);
    const std::uint32_t teamSize = from->GetNumberOfMembers();
    if (!KQVERIFY(member != teamSize)) return false;
    // A copy, not a reference: appending may move the list's storage when both indices name the
    // same team.
    const FireTeam::Member moved = from->GetMember(member);
    to->AppendMember(moved);
    // Removal follows the append, so the position found above still refers to the old row.
    from->RemoveMember(member);
    return true;
}

std::int32_t Platoon::FindNearestActiveMember(const KQVector3& position, float& best) const {
    std::int32_t nearest = kForceNoObject;
    for (const FireTeam* team : mFireTeamList) {
        const std::int32_t id = team->FindNearestActiveMember(position, best);
        // The shared best only falls, so an id returned by a later team is nearer than the one
        // held and may replace it without another comparison.
        if (id != kForceNoObject) nearest = id;
    }
    return nearest;
}

void Platoon::Write(std::ostream& out) const {
    KQString::WriteBinary(out, mName);
    VokPut<std::uint16_t>(out, static_cast<std::uint16_t>(mFireTeamList.Size()));
    for (const FireTeam* team : mFireTeamList) team->Write(out);
    // The number of channel sets goes ahead of them, and the reader checks it against its own
    // limit.
    VokPut<std::uint8_t>(out, kPlatoonChannelCount);
    for (const KQPlayerIDSet& set : mChannelSets) set.Write(out);
    VokPut<std::uint8_t>(out, mLeaderPlayer);
    VokPut<std::int32_t>(out, mLeaderMember);
    VokPut<std::uint8_t>(out, mHasPlayers);
}

void Platoon::Read(VokStreamReader& in) {
    // The platoon is built apart from this one; if the read fails, its destructor frees the teams
    // made so far.
    Platoon read;
    read.mName = in.Text();
    const std::uint32_t teams = in.Count<std::uint16_t>(kFireTeamMinBytes, 0xFFFF, "fire team count");
    for (std::uint32_t i = 0; i < teams && in.Ok(); ++i) {
        auto* team = new FireTeam;
        // The team joins the list before it is read, so it has an owner even if its own read
        // fails.
        read.mFireTeamList.Add(team);
        team->Read(in);
    }
    // A platoon holds six sets: a stream that names more is not one of ours.
    const std::uint32_t channels = in.Count<std::uint8_t>(1, kPlatoonChannelCount, "platoon channel count");
    // A stream with fewer sets than this platoon has leaves the remaining ones as constructed.
    for (std::uint32_t c = 0; c < channels && in.Ok(); ++c) read.mChannelSets[c] = in.PlayerSet();
    read.mLeaderPlayer = in.Get<std::uint8_t>();
    read.mLeaderMember = in.Get<std::int32_t>();
    read.mHasPlayers = in.Get<std::uint8_t>();
    // After the swap the temporary holds the old teams and deletes them on return.
    if (in.Ok()) Swap(read);
}

bool Platoon::Read(std::istream& in) {
    VokStreamReader reader(in, "Platoon::Read");
    Read(reader);
    return reader.Ok();
}

bool Platoon::operator==(const Platoon& other) const {
    if (mName != other.mName || mFireTeamList.Size() != other.mFireTeamList.Size() ||
        mLeaderPlayer != other.mLeaderPlayer || mLeaderMember != other.mLeaderMember ||
        mHasPlayers != other.mHasPlayers)
        return false;
    // The lists hold pointers, so the teams themselves are compared; comparing pointers would make
    // two equal platoons differ. The sizes were matched above, which keeps the index valid for
    // both.
    for (std::uint32_t i = 0; i < mFireTeamList.Size(); ++i)
        if (!(*mFireTeamList[i] == *other.mFireTeamList[i])) return false;
    for (std::uint8_t c = 0; c < kPlatoonChannelCount; ++c)
        if (!(mChannelSets[c] == other.mChannelSets[c])) return false;
    return true;
}

// Exchanging the pointer lists leaves every team with one owner, where a plain copy would have
// both platoons delete the same teams. A new member must be added here, or Read would drop its
// value.
void Platoon::Swap(Platoon& other) {
    std::swap(mName, other.mName);
    std::swap(mFireTeamList, other.mFireTeamList);
    for (std::uint8_t c = 0; c < kPlatoonChannelCount; ++c) std::swap(mChannelSets[c], other.mChannelSets[c]);
    std::swap(mLeaderPlayer, other.mLeaderPlayer);
    std::swap(mLeaderMember, other.mLeaderMember);
    std::swap(mHasPlayers, other.mHasPlayers);
}

// --- Company.

Company::Company(const KQString& name, std::int32_t allegiance) : mName(name) {
    // One of the three flags is set for any allegiance, and values other than 0 and 1 are stored
    // as 2: an allegiance of 5 sets mOtherAllegiance and gives mAllegiance 2.
    mAllegiance0 = allegiance == 0 ? 1 : 0;
    mAllegiance1 = allegiance == 1 ? 1 : 0;
    mOtherAllegiance = allegiance != 0 && allegiance != 1 ? 1 : 0;
    mAllegiance = allegiance == 0 || allegiance == 1 ? allegiance : 2;
}

Company::~Company() {
    // Deleting a platoon deletes its fire teams in turn.
    for (Platoon* platoon : mPlatoonList) delete platoon;
}

Platoon* Company::AddPlatoon(std::uint32_t platoonIndex, const KQString& name) {
    // As with fire teams, the index must be the next position, and the company keeps ownership of
    // the platoon it returns.
    if (!KQVERIFY(platoonIndex == mPlatoonList.Size())) return nullptr;
    auto* platoon = new Platoon(name);
    mPlatoonList.Add(platoon);
    return platoon;
}

bool Company::AddHumanToFireTeam(const VokAddHumanData& data) {
    Platoon* platoon = GetPlatoon(data.mPlatoonIndex);
    if (!KQVERIFY(platoon != NULL)) return false;
    if (data.mLeader) platoon->SetLeaderPlayer(data.mPlayer);
    FireTeam* fireTeam = platoon->GetFireTeam(data.mFireTeamIndex);
    if (!KQVERIFY(fireTeam != NULL)) return false;
    if (data.mReplace) {
        // Replacing needs a row that already exists; its flags start afresh.
        if (!fireTeam->SetMember(data.mMemberIndex, data.mGameObjectID)) return false;
    } else {
        // Adding needs the next free position. In a team of three that is index 3; a repeated
        // message with index 2 is refused before it can add the soldier again.
        if (data.mMemberIndex != fireTeam->GetNumberOfMembers()) return false;
        fireTeam->AddMember(data.mMemberIndex, data.mGameObjectID);
    }
    // Reached once the soldier has a row, so a refused request neither joins channels nor raises
    // the player count. Soldiers not marked as a player's skip this step.
    if (data.mPlayerSoldier) {
        platoon->AddPlayerToChannel(data.mPlayer, kSystemChannel_Sim);
        platoon->AddPlayerToChannel(data.mPlayer, kSystemChannel_Chat);
        platoon->MarkHasPlayers();
        ++mNumActivePlayers;
    }
    return true;
}

bool Company::HandleHumanDamaged(std::uint32_t platoonIndex, std::uint32_t fireTeamIndex, std::uint32_t memberIndex,
                                 std::int32_t id, bool active, bool isPlayer) {
    Platoon* platoon = GetPlatoon(platoonIndex);
    if (!KQVERIFY(platoon != NULL)) return false;
    FireTeam* fireTeam = platoon->GetFireTeam(fireTeamIndex);
    if (!KQVERIFY(fireTeam != NULL)) return false;
    // Only a real change from active to inactive takes a player away: a repeated or
    // mismatched report must not count the same soldier twice.
    const bool wasActive = fireTeam->GetMemberID(memberIndex) == id && fireTeam->IsMemberActive(memberIndex);
    // The earlier state is taken before this call because the call overwrites the flag. False also
    // covers a report that changes nothing, which ends here.
    if (!fireTeam->SetMemberActive(memberIndex, id, active)) return false;
    // With two active players, the first report that a player's soldier is down leaves 1; the same
    // report again has already returned above. The test against 0 keeps the count from going
    // negative.
    if (isPlayer && wasActive && !active && mNumActivePlayers > 0) --mNumActivePlayers;
    KQASSERT(mNumActivePlayers >= 0);
    return true;
}

void Company::AddVehicle(std::uint32_t vehicleIndex, std::int32_t id) {
    KQASSERT(mVehicleList.Size() == vehicleIndex);
    mVehicleList.Add(Vehicle{id, 1});
    // New vehicles start active, so the count rises with the list.
    ++mActiveVehicles;
}

bool Company::SetVehicleActive(std::uint32_t vehicleIndex, std::int32_t id, bool active) {
    if (vehicleIndex >= mVehicleList.Size()) return false;
    Vehicle& vehicle = mVehicleList[vehicleIndex];
    KQASSERT(vehicle.mGameObjectID == id);
    if (vehicle.mGameObjectID != id || (vehicle.mActive != 0) == active) return false;
    vehicle.mActive = active ? 1 : 0;
    --mActiveVehicles;
    return true;
}

KQSystemIDSet Company::GetChannelSystemMask(std::uint8_t channel) const {
    KQSystemIDSet mask = kSystemIDSet_Empty;
    // Each bit stands for a system, so a system with players in several platoons appears once.
    for (const Platoon* platoon : mPlatoonList) mask |= platoon->GetChannelSystemMask(channel);
    return mask;
}

KQPlayerIDSet Company::GetChannelSet(std::uint8_t channel) const {
    // A union that keeps every platoon's players of a system (not only the last's).
    KQPlayerIDSet set;
    for (const Platoon* platoon : mPlatoonList) {
        const KQPlayerIDSet part = platoon->GetChannelSet(channel);
        for (KQSystemIDValue s = 0; s < kPlayerIDSetSystemCount; ++s) {
            // Systems absent from this platoon's set are skipped, so they are not entered in the
            // result with no players.
            if (!KQSystemID::SetIncludesID(part.GetSystemIDSet(), s)) continue;
            // Player bits are combined within a system: 0001 from one platoon and 0100 from
            // another give 0101.
            set.SetSystemPlayers(s, static_cast<std::uint8_t>(set.GetSystemPlayers(s) | part.GetSystemPlayers(s)));
        }
    }
    return set;
}

KQSystemIDSet Company::GetPlatoonChannelSystemMask(std::uint32_t platoonIndex, std::uint8_t channel) const {
    // An unknown platoon answers the empty mask, so a caller cannot tell it from a platoon with
    // nobody on the channel.
    if (!KQVERIFY(platoonIndex < mPlatoonList.Size())) return kSystemIDSet_Empty;
    return mPlatoonList[platoonIndex]->GetChannelSystemMask(channel);
}

KQPlayerIDSet Company::GetPlatoonChannelSet(std::uint32_t platoonIndex, std::uint8_t channel) const {
    if (!KQVERIFY(platoonIndex < mPlatoonList.Size())) return KQPlayerIDSet();
    return mPlatoonList[platoonIndex]->GetChannelSet(channel);
}

void Company::AddPlayerToPlatoonChannel(KQPlayerID player, std::uint32_t platoonIndex, std::uint8_t channel) {
    if (KQVERIFY(platoonIndex < mPlatoonList.Size())) mPlatoonList[platoonIndex]->AddPlayerToChannel(player, channel);
}

void Company::RemovePlayerFromPlatoonChannel(KQPlayerID player, std::uint32_t platoonIndex, std::uint8_t channel) {
    if (KQVERIFY(platoonIndex < mPlatoonList.Size()))
        mPlatoonList[platoonIndex]->RemovePlayerFromChannel(player, channel);
}

void Company::AddPlayerToAllPlatoons(KQPlayerID player, std::uint8_t channel) {
    // Channel sets belong to platoons, so joining a channel for the whole company means joining it
    // in each platoon.
    for (Platoon* platoon : mPlatoonList) platoon->AddPlayerToChannel(player, channel);
}

void Company::RemovePlayerFromAllPlatoons(KQPlayerID player, std::uint8_t channel) {
    for (Platoon* platoon : mPlatoonList) platoon->RemovePlayerFromChannel(player, channel);
}

void Company::RemovePlayerFromAllChannels(KQPlayerID player) {
    // Clears the player from the channel sets alone; leader, member rows and the active-player
    // count stay as they are.
    for (Platoon* platoon : mPlatoonList) platoon->RemovePlayerFromAllChannels(player);
}

bool Company::HasPlatoonWithPlayers() const {
    for (const Platoon* platoon : mPlatoonList)
        if (platoon->HasPlayers()) return true;
    return false;
}

std::int32_t Company::FindNearestActive(const KQVector3& position, bool includeVehicles) const {
    // Starts at the largest finite value, so the first active object at an ordinary distance
    // becomes the nearest.
    float best = kFarAway;
    std::int32_t nearest = kForceNoObject;
    for (const Platoon* platoon : mPlatoonList) {
        const std::int32_t id = platoon->FindNearestActiveMember(position, best);
        if (id != kForceNoObject) nearest = id;
    }
    // Vehicles compete with the best soldier found so far: against a soldier 10 units away (100),
    // a vehicle at 8 (64) wins. A soldier at the same distance keeps the place, since vehicles
    // must be strictly nearer.
    if (includeVehicles) {
        for (const Vehicle& vehicle : mVehicleList) {
            float distance = 0.0f;
            if (!vehicle.mActive || !DistanceSquaredTo(vehicle.mGameObjectID, position, distance)) continue;
            if (distance < best) {
                best = distance;
                nearest = vehicle.mGameObjectID;
            }
        }
    }
    return nearest;
}

// The order here is the stream layout and must match Read. The flag for other allegiances goes
// between those for 0 and 1, unlike in the constructor.
void Company::Write(std::ostream& out) const {
    KQString::WriteBinary(out, mName);
    VokPut<std::uint8_t>(out, mAllegiance0);
    VokPut<std::uint8_t>(out, mOtherAllegiance);
    VokPut<std::uint8_t>(out, mAllegiance1);
    VokPut<std::int32_t>(out, mAllegiance);
    VokPut<std::int32_t>(out, mActiveVehicles);
    VokPut<std::uint16_t>(out, static_cast<std::uint16_t>(mPlatoonList.Size()));
    for (const Platoon* platoon : mPlatoonList) platoon->Write(out);
    VokPut<std::uint16_t>(out, static_cast<std::uint16_t>(mVehicleList.Size()));
    for (const Vehicle& vehicle : mVehicleList) {
        VokPut<std::int32_t>(out, vehicle.mGameObjectID);
        VokPut<std::uint8_t>(out, vehicle.mActive);
    }
    VokPut<std::int32_t>(out, mScore);
    VokPut<std::int32_t>(out, mSquad);
    VokPut<std::int32_t>(out, mNumActivePlayers);
}

void Company::Read(VokStreamReader& in) {
    Company read;
    read.mName = in.Text();
    read.mAllegiance0 = in.Get<std::uint8_t>();
    read.mOtherAllegiance = in.Get<std::uint8_t>();
    read.mAllegiance1 = in.Get<std::uint8_t>();
    read.mAllegiance = in.Get<std::int32_t>();
    read.mActiveVehicles = in.Get<std::int32_t>();
    const std::uint32_t platoons = in.Count<std::uint16_t>(kPlatoonMinBytes, 0xFFFF, "platoon count");
    for (std::uint32_t i = 0; i < platoons && in.Ok(); ++i) {
        auto* platoon = new Platoon;
        // Added before it is read, so the temporary company frees it if the stream fails.
        read.mPlatoonList.Add(platoon);
        platoon->Read(in);
    }
    const std::uint32_t vehicles = in.Count<std::uint16_t>(kVehicleBytes, 0xFFFF, "vehicle count");
    for (std::uint32_t i = 0; i < vehicles && in.Ok(); ++i) {
        Vehicle vehicle;
        vehicle.mGameObjectID = in.Get<std::int32_t>();
        vehicle.mActive = in.Get<std::uint8_t>();
        read.mVehicleList.Add(vehicle);
    }
    read.mScore = in.Get<std::int32_t>();
    read.mSquad = in.Get<std::int32_t>();
    const auto players = in.Get<std::int32_t>();
    // The active-player count is never negative.
    if (in.Ok() && players < 0) in.Fail("active player count", static_cast<std::uint32_t>(players));
    read.mNumActivePlayers = players;
    // A negative player count has failed the reader by now, so such a record is dropped whole like
    // a short one.
    if (in.Ok()) Swap(read);
}

bool Company::Read(std::istream& in) {
    VokStreamReader reader(in, "Company::Read");
    Read(reader);
    return reader.Ok();
}

bool Company::operator==(const Company& o) const {
    if (mName != o.mName || mAllegiance0 != o.mAllegiance0 || mAllegiance1 != o.mAllegiance1 ||
        mOtherAllegiance != o.mOtherAllegiance || mAllegiance != o.mAllegiance || mActiveVehicles != o.mActiveVehicles ||
        mNumActivePlayers != o.mNumActivePlayers || mScore != o.mScore || mSquad != o.mSquad ||
        mPlatoonList.Size() != o.mPlatoonList.Size() || mVehicleList.Size() != o.mVehicleList.Size())
        return false;
    // Compares the platoons behind the pointers, in list order; the sizes were found equal above.
    for (std::uint32_t i = 0; i < mPlatoonList.Size(); ++i)
        if (!(*mPlatoonList[i] == *o.mPlatoonList[i])) return false;
    for (std::uint32_t i = 0; i < mVehicleList.Size(); ++i)
        if (!(mVehicleList[i] == o.mVehicleList[i])) return false;
    return true;
}

// Moves ownership of the platoons along with the lists, so after Read the temporary deletes the
// old ones. A member left out here would keep its old value after a successful read.
void Company::Swap(Company& o) {
    std::swap(mName, o.mName);
    std::swap(mAllegiance0, o.mAllegiance0);
    std::swap(mAllegiance1, o.mAllegiance1);
    std::swap(mOtherAllegiance, o.mOtherAllegiance);
    std::swap(mAllegiance, o.mAllegiance);
    std::swap(mPlatoonList, o.mPlatoonList);
    std::swap(mVehicleList, o.mVehicleList);
    std::swap(mActiveVehicles, o.mActiveVehicles);
    std::swap(mNumActivePlayers, o.mNumActivePlayers);
    std::swap(mRespawnsUsed, o.mRespawnsUsed);
    std::swap(mScore, o.mScore);
    std::swap(mSquad, o.mSquad);
}
