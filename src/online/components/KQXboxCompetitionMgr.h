// KQXboxCompetitionMgr: the Live competitions, created and searched from the debug console for
// the player on port 0: one create and three queries pumped once a frame, their outcome logged
// on debugging channel 0.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "online/competitions/CompetitionWrapper.h"
#include "online/components/IKQXboxCompetitionMgr.h"

// The default-attribute record of a create: the entrant counts, registration from `now` to a
// day later, the start two days after it, the first round on the third day, the match days
// and the round setting.
void BuildCompetitionRecord(const CompetitionDescription& desc, const plat::FileTime& now,
                            std::uint8_t record[72]);
// The name of a competition or query status, or null for a code not in the table.
const char* CompetitionStatusName(std::int32_t hr);

class KQXboxCompetitionMgr : public IKQXboxCompetitionMgr,
                             public ICompetitionWrapperCallback,
                             public ICompetitionQueryWrapperCallback {
public:
    std::int32_t Initialize() { return 0; }
    std::int32_t RegisterMessageHandlers() { return 0; }
    // Pumps the create, then all competitions, the details and the search.
    void Update();

    bool CreateCompetition(std::uint8_t port, const CompetitionDescription& desc) override;
    bool RequestAllCompetitions(std::uint8_t port, std::uint32_t value) override;
    bool RequestCompetitionDetails(std::uint8_t port, std::uint64_t competitionID) override;
    bool SearchCompetitionsByName(std::uint8_t port) override;
    std::uint32_t GetAllCompetitions(KQArray<CompetitionInfo>& out, std::uint32_t& total) override;
    void GetCompetitionDetails(CompetitionInfo& out) override;
    std::uint32_t GetSearchResults(KQArray<CompetitionInfo>& out, std::uint32_t& total) override;

    void OnOperationComplete() override;
    void OnOperationFailed(std::int32_t hr) override;
    void OnQueryComplete() override;
    void OnQueryFailed(std::int32_t hr) override;

    // The web address sent with a created competition (empty unless set).
    void SetWebAddress(const KQUnicodeString& address) { mWebAddress = address; }
    const KQUnicodeString& GetWebAddress() const { return mWebAddress; }

    using AllQuery = CompetitionQueryWrapper<CTeamCompetitionsCompetitionsAllCompetitionsQuery,
                                             ICompetitionQueryWrapperCallback>;
    using SearchQuery = CompetitionQueryWrapper<CTeamCompetitionsCompetitionsAvailableCompetitionsByNameQuery,
                                                ICompetitionQueryWrapperCallback>;
    using DetailsQuery = CompetitionQueryWrapper<CTeamCompetitionsCompetitionsCompetitionDetailsQuery,
                                                 ICompetitionQueryWrapperCallback>;
    const CompetitionWrapper& GetCreate() const { return mCreateCompetition; }
    const AllQuery& GetAllQuery() const { return mAllCompetitions; }
    const SearchQuery& GetSearchQuery() const { return mSearchCompetitionsByName; }
    const DetailsQuery& GetDetailsQuery() const { return mCompetitionDetails; }

private:
    void CheckRequester(std::uint8_t port) const;

    CompetitionWrapper mCreateCompetition;
    AllQuery mAllCompetitions;
    SearchQuery mSearchCompetitionsByName;
    DetailsQuery mCompetitionDetails;
    KQUnicodeString mWebAddress;
};
