// IKQXboxCompetitionMgr: the Live competitions as the console commands reach them, through the
// Live manager: create one for the port's team, fetch all, search the open ones, one's details.
#pragma once

#include <cstdint>

class CompetitionDescription;
class CompetitionInfo;
template <typename T>
class KQArray;

class IKQXboxCompetitionMgr {
public:
    virtual ~IKQXboxCompetitionMgr() = default;
    virtual bool CreateCompetition(std::uint8_t port, const CompetitionDescription& desc) = 0;
    virtual bool RequestAllCompetitions(std::uint8_t port, std::uint32_t value) = 0;
    virtual bool RequestCompetitionDetails(std::uint8_t port, std::uint64_t competitionID) = 0;
    virtual bool SearchCompetitionsByName(std::uint8_t port) = 0;
    // The fetched lists (their total in `total`) and details; the number of items.
    virtual std::uint32_t GetAllCompetitions(KQArray<CompetitionInfo>& out, std::uint32_t& total) = 0;
    virtual void GetCompetitionDetails(CompetitionInfo& out) = 0;
    virtual std::uint32_t GetSearchResults(KQArray<CompetitionInfo>& out, std::uint32_t& total) = 0;
};
