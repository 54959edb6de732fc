// ICompetitionQuery: one competition query of the service as the wrappers pump it: its task is
// pumped, closed and its results cleared through here; each query's own Start takes the
// arguments its service query needs.
#pragma once

#include <cstdint>

class ICompetitionQuery {
public:
    virtual ~ICompetitionQuery() = default;
    // Pumps the task once: 1 when idle or done, 0 while running, the results read's status when
    // it ends, a failure (negative) when it fails.
    virtual std::int32_t Process() = 0;
    // Closes the task and returns to idle; 1 (S_FALSE) when none was open.
    virtual std::int32_t Close() = 0;
    virtual void ClearResults() = 0;
    virtual bool IsDone() const = 0;
    virtual bool IsRunning() const = 0;
};
