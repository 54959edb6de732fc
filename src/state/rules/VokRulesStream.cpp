// The rules manager's streamed form: the mission's limits, force, results, toggles,
// objectives and decorations as the host sends them to a console that joins.
#include <bit>
#include <cmath>
#include <string>

#include "core/debug/KQDebugger.h"
#include "core/streams/KQStreamIO.h"
#include "frame/clock/KQClockMgr.h"
#include "hud/IVokDisplayMgr.h"
#include "frame/messages/VokStreamReader.h"
#include "state/rules/VokRulesMgr.h"

namespace {

// The longest end-of-game movie path read from a stream.
constexpr std::uint32_t kMaxStreamPathLength = 1024;

// Each call names T outright, so the width on the stream does not follow the member's own type. It
// has to equal the width of the matching Get in ParseRules.
template <typename T>
void Put(std::ostream& out, T value) {
    VokPut<T>(out, value);
}

// Bytes of the records as the stream holds them.
constexpr std::uint32_t kHumanEntryBytes = 15;
constexpr std::uint32_t kObjectiveBytes = 8;
constexpr std::uint32_t kDecorationBytes = 8;

}  // namespace

// The fields go out with no tags or lengths between them, so their order is the format. A field
// added, moved or resized here needs the same change in ParseRules, or everything after it is read
// from the wrong bytes.
void VokRulesMgr::Write(std::ostream& out) const {
    Put<std::uint8_t>(out, mTimeLimitEnabled);
    Put<std::uint32_t>(out, mTimeLimitSeconds);
    Put<std::uint8_t>(out, mTimeLimitReached);
    Put<std::uint32_t>(out, mCompanyList.Size());
    for (const Company* company : mCompanyList) company->Write(out);
    Put<std::uint8_t>(out, mEndGameReceived);
    Put<std::int32_t>(out, mEndGameResult);
    Put<std::int32_t>(out, mEndGameMovie);
    for (std::uint8_t toggle : mDebugToggles) Put<std::uint8_t>(out, toggle);
    Put<std::int32_t>(out, mDifficulty);
    Put<std::uint8_t>(out, mHumanPlayerCount);
    for (std::uint32_t i = 0; i < mHumanPlayerCount && i < kMaxHumanPlayers; ++i) {
        const HumanEntry& entry = mHumanPlayers[i];
        Put<std::uint32_t>(out, entry.mCompany);
        Put<std::uint32_t>(out, entry.mPlatoon);
        Put<std::uint32_t>(out, entry.mFireTeam);
        Put<std::uint8_t>(out, entry.mOnThisConsole);
        Put<std::uint8_t>(out, static_cast<std::uint8_t>(entry.mSquad));
        Put<std::uint8_t>(out, entry.mPlayerID);
    }
    Put<std::uint32_t>(out, mObjectives.Size());
    for (const Objective& objective : mObjectives) {
        Put<std::uint32_t>(out, objective.mID);
        Put<std::int32_t>(out, objective.mState);
    }
    Put<std::uint32_t>(out, mDecorations.Size());
    for (const Decoration& decoration : mDecorations) {
        Put<std::uint32_t>(out, decoration.mPlayerValue);
        Put<std::int32_t>(out, decoration.mDecorationID);
    }
    KQString::WriteBinary(out, mEndGameMovieName);
    const KQClockMgr* clock = KQClockMgr::Get();
    // The two consoles' clocks need not agree, so a duration is sent and not a start time. With
    // the clock at 130 and a start at 100, the stream holds 30.
    Put<float>(out, (clock ? clock->GetCurrentTime() : 0.0f) - mMissionStartTime);
}

// The stream is parsed into a local record first, so one that is cut short or malformed leaves the
// manager's rules as they were.
bool VokRulesMgr::ReadRules(std::istream& in) {
    StreamedRules rules;
    if (!ParseRules(in, rules)) return false;
    TakeRules(rules);
    return true;
}

// Parses now and applies later, in ApplySaved. An earlier saved record is dropped before the
// parse, so a failed read leaves nothing to apply.
bool VokRulesMgr::ReadSaved(std::istream& in) {
    mSavedRules.reset();
    auto rules = std::make_unique<StreamedRules>();
    if (!ParseRules(in, *rules)) {
        // A value can be refused although its bytes were read without error, so the stream is
        // marked as failed for whoever goes on reading it.
        in.setstate(std::ios::failbit);
        return false;
    }
    mSavedRules = std::move(rules);
    return true;
}

void VokRulesMgr::ApplySaved() {
    if (!mSavedRules) return;
    // The record is moved out before it is applied, so mSavedRules is already empty when TakeRules
    // calls the display manager, and a second ApplySaved does nothing.
    const std::unique_ptr<StreamedRules> rules = std::move(mSavedRules);
    TakeRules(*rules);
}

void VokRulesMgr::DropSaved() { mSavedRules.reset(); }

// Fills only the given record, in the order of Write. On false the record may be partly filled and
// must not reach TakeRules.
bool VokRulesMgr::ParseRules(std::istream& in, StreamedRules& out) {
    VokStreamReader r(in, "VokRulesMgr::Read");
    if (!r.Ok()) return false;
    out.timeLimitEnabled = r.Get<std::uint8_t>();
    out.timeLimitSeconds = r.Get<std::uint32_t>();
    out.timeLimitReached = r.Get<std::uint8_t>();
    const std::uint32_t companyCount = r.Count<std::uint32_t>(kCompanyMinBytes, 0xFFFFFFFFu, "company count");
    // Ok is tested on each pass, so a large count stops at the first failed read and does not go
    // on allocating companies.
    for (std::uint32_t i = 0; i < companyCount && r.Ok(); ++i) {
        auto* company = new Company;
        // The company is in the list before it is read, so a Read that fails halfway does not
        // leave it without a holder.
        out.companies.Add(company);
        company->Read(r);
    }
    out.endGameReceived = r.Get<std::uint8_t>();
    out.endGameResult = r.Get<std::int32_t>();
    out.endGameMovie = r.Get<std::int32_t>();
    for (std::uint8_t& toggle : out.toggles) toggle = r.Get<std::uint8_t>();
    out.difficulty = r.Get<std::int32_t>();
    out.humanCount = r.Get<std::uint8_t>();
    // The first limit guards the fixed array humans, the second the stream: an entry is three
    // 32-bit values and three bytes, 15 in all, so 4 players need 60 bytes left.
    if (r.Ok() && (out.humanCount > kMaxHumanPlayers || std::uint64_t{out.humanCount} * kHumanEntryBytes > r.Left()))
        r.Fail("human-player count", out.humanCount);
    for (std::uint32_t i = 0; i < out.humanCount && r.Ok(); ++i) {
        HumanEntry& entry = out.humans[i];
        entry.mCompany = r.Get<std::uint32_t>();
        entry.mPlatoon = r.Get<std::uint32_t>();
        entry.mFireTeam = r.Get<std::uint32_t>();
        entry.mOnThisConsole = r.Get<std::uint8_t>();
        entry.mSquad = r.Get<std::uint8_t>();
        entry.mPlayerID = r.Get<std::uint8_t>();
        // Not in the stream: an entry that was sent is by that fact in use.
        entry.mUsed = 1;
    }
    const std::uint32_t objectiveCount = r.Count<std::uint32_t>(kObjectiveBytes, 0xFFFFFFFFu, "objective count");
    for (std::uint32_t i = 0; i < objectiveCount && r.Ok(); ++i) {
        Objective objective;
        objective.mID = r.Get<std::uint32_t>();
        objective.mState = r.Get<std::int32_t>();
        out.objectives.Add(objective);
    }
    const std::uint32_t decorationCount = r.Count<std::uint32_t>(kDecorationBytes, 0xFFFFFFFFu, "decoration count");
    for (std::uint32_t i = 0; i < decorationCount && r.Ok(); ++i) {
        Decoration decoration;
        decoration.mPlayerValue = r.Get<std::uint32_t>();
        decoration.mDecorationID = r.Get<std::int32_t>();
        out.decorations.Add(decoration);
    }
    out.movieName = r.Text(kMaxStreamPathLength);
    out.elapsed = r.Get<float>();
    // A NaN or an infinity would spread into any time computed from it. The error line takes an
    // integer, hence the raw bits.
    if (r.Ok() && !std::isfinite(out.elapsed))
        r.Fail("elapsed mission time (not finite), bits", std::bit_cast<std::uint32_t>(out.elapsed));
    return r.Ok();
}

// Expects a record that ParseRules accepted and checks nothing itself. The record gives up its
// companies, so it can be taken only once.
void VokRulesMgr::TakeRules(StreamedRules& rules) {
    mTimeLimitEnabled = rules.timeLimitEnabled;
    mTimeLimitSeconds = rules.timeLimitSeconds;
    mTimeLimitReached = rules.timeLimitReached;
    // The old companies go before the assignment below overwrites the pointers to them.
    ClearCompanies();
    mCompanyList = rules.companies;
    rules.companies.Clear();  // the list owns them now
    mEndGameReceived = rules.endGameReceived;
    mEndGameResult = rules.endGameResult;
    mEndGameMovie = rules.endGameMovie;
    for (std::uint32_t i = 0; i < kToggleCount; ++i) mDebugToggles[i] = rules.toggles[i];
    mDifficulty = rules.difficulty;
    // All slots are written, so no player of the earlier rules lingers: with a count of 2, slots 0
    // and 1 are copied and the rest become blank entries.
    for (std::uint32_t i = 0; i < kMaxHumanPlayers; ++i)
        mHumanPlayers[i] = i < rules.humanCount ? rules.humans[i] : HumanEntry();
    mHumanPlayerCount = rules.humanCount;
    mObjectives = rules.objectives;
    mDecorations = rules.decorations;
    mEndGameMovieName = rules.movieName;
    mMissionElapsedAtSync = rules.elapsed;
    // Comes last, when the members above already hold the new rules. The display manager must
    // exist by now.
    IVokDisplayMgr::Get()->UpdateProgressSync();
}
