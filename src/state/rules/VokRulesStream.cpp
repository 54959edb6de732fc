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

template <typename T>
void Put(std::ostream& out, T value) {
    VokPut<T>(out, value);
}

// Bytes of the records as the stream holds them.
constexpr std::uint32_t kHumanEntryBytes = 15;
constexpr std::uint32_t kObjectiveBytes = 8;
constexpr std::uint32_t kDecorationBytes = 8;

// Deletes the companies of a refused read.
void DeleteAll(KQArray<Company*>& companies) {
    for (Company* company : companies) delete company;
    companies.Clear();
}

}  // namespace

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
    Put<float>(out, (clock ? clock->GetCurrentTime() : 0.0f) - mMissionStartTime);
}

bool VokRulesMgr::ReadRules(std::istream& in) {
    VokStreamReader r(in, "VokRulesMgr::Read");
    if (!r.Ok()) return false;
    const auto timeLimitEnabled = r.Get<std::uint8_t>();
    const auto timeLimitSeconds = r.Get<std::uint32_t>();
    const auto timeLimitReached = r.Get<std::uint8_t>();
    KQArray<Company*> companies{2};
    const std::uint32_t companyCount = r.Count<std::uint32_t>(kCompanyMinBytes, 0xFFFFFFFFu, "company count");
    for (std::uint32_t i = 0; i < companyCount && r.Ok(); ++i) {
        auto* company = new Company;
        companies.Add(company);
        company->Read(r);
    }
    const auto endGameReceived = r.Get<std::uint8_t>();
    const auto endGameResult = r.Get<std::int32_t>();
    const auto endGameMovie = r.Get<std::int32_t>();
    std::uint8_t toggles[kToggleCount];
    for (std::uint8_t& toggle : toggles) toggle = r.Get<std::uint8_t>();
    const auto difficulty = r.Get<std::int32_t>();
    const auto humanCount = r.Get<std::uint8_t>();
    if (r.Ok() && (humanCount > kMaxHumanPlayers || std::uint64_t{humanCount} * kHumanEntryBytes > r.Left()))
        r.Fail("human-player count", humanCount);
    HumanEntry humans[kMaxHumanPlayers];
    for (std::uint32_t i = 0; i < humanCount && r.Ok(); ++i) {
        HumanEntry& entry = humans[i];
        entry.mCompany = r.Get<std::uint32_t>();
        entry.mPlatoon = r.Get<std::uint32_t>();
        entry.mFireTeam = r.Get<std::uint32_t>();
        entry.mOnThisConsole = r.Get<std::uint8_t>();
        entry.mSquad = r.Get<std::uint8_t>();
        entry.mPlayerID = r.Get<std::uint8_t>();
        entry.mUsed = 1;
    }
    KQArray<Objective> objectives{6};
    const std::uint32_t objectiveCount = r.Count<std::uint32_t>(kObjectiveBytes, 0xFFFFFFFFu, "objective count");
    for (std::uint32_t i = 0; i < objectiveCount && r.Ok(); ++i) {
        Objective objective;
        objective.mID = r.Get<std::uint32_t>();
        objective.mState = r.Get<std::int32_t>();
        objectives.Add(objective);
    }
    KQArray<Decoration> decorations{4};
    const std::uint32_t decorationCount = r.Count<std::uint32_t>(kDecorationBytes, 0xFFFFFFFFu, "decoration count");
    for (std::uint32_t i = 0; i < decorationCount && r.Ok(); ++i) {
        Decoration decoration;
        decoration.mPlayerValue = r.Get<std::uint32_t>();
        decoration.mDecorationID = r.Get<std::int32_t>();
        decorations.Add(decoration);
    }
    const KQString movieName = r.Text(kMaxStreamPathLength);
    const auto elapsed = r.Get<float>();
    if (r.Ok() && !std::isfinite(elapsed)) r.Fail("elapsed mission time (not finite), bits", std::bit_cast<std::uint32_t>(elapsed));
    if (!r.Ok()) {
        DeleteAll(companies);
        return false;
    }

    mTimeLimitEnabled = timeLimitEnabled;
    mTimeLimitSeconds = timeLimitSeconds;
    mTimeLimitReached = timeLimitReached;
    ClearCompanies();
    mCompanyList = companies;
    mEndGameReceived = endGameReceived;
    mEndGameResult = endGameResult;
    mEndGameMovie = endGameMovie;
    for (std::uint32_t i = 0; i < kToggleCount; ++i) mDebugToggles[i] = toggles[i];
    mDifficulty = difficulty;
    for (std::uint32_t i = 0; i < kMaxHumanPlayers; ++i) mHumanPlayers[i] = i < humanCount ? humans[i] : HumanEntry();
    mHumanPlayerCount = humanCount;
    mObjectives = objectives;
    mDecorations = decorations;
    mEndGameMovieName = movieName;
    mMissionElapsedAtSync = elapsed;
    IVokDisplayMgr::Get()->UpdateProgressSync();
    return true;
}
