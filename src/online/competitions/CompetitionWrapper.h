// CompetitionWrapper: the competition queries and the create operation pumped once a frame,
// each reporting the end of its request once to the callback set for it; a finished request
// clears its callback, so the next request sets its own.
#pragma once

#include <cstdint>

#include "core/debug/KQAssertText.h"
#include "online/competitions/CompetitionQueries.h"

// The hr handed to OnQueryFailed is the negative value Process returned; zero and positive results
// go to OnQueryComplete instead.
class ICompetitionQueryWrapperCallback {
public:
    virtual ~ICompetitionQueryWrapperCallback() = default;
    virtual void OnQueryComplete() = 0;
    virtual void OnQueryFailed(std::int32_t hr) = 0;
};

class ICompetitionWrapperCallback {
public:
    virtual ~ICompetitionWrapperCallback() = default;
    virtual void OnOperationComplete() = 0;
    virtual void OnOperationFailed(std::int32_t hr) = 0;
};

// Query must supply Process, kRunning and an m_taskState this class can reach; Callback needs only
// OnQueryComplete and OnQueryFailed. The handler is a borrowed pointer that is never deleted here,
// so it must outlive the request or be cleared first.
template <typename Query, typename Callback>
class CompetitionQueryWrapper : public Query {
public:
    void SetCallbackHandler(Callback* callbackHandler) {
        // One handler at a time: replacing one that is still set trips the assertion, so clear it
        // or let its request end first.
        KQASSERT_TEXT(nullptr == m_callbackHandler, "NULL == m_callbackHandler");
        KQASSERT_TEXT(nullptr != callbackHandler, "NULL != callbackHandler");
        m_callbackHandler = callbackHandler;
    }
    void ClearCallbackHandler() {
        KQASSERT_TEXT(nullptr != m_callbackHandler, "NULL != m_callbackHandler");
        m_callbackHandler = nullptr;
    }
    Callback* GetCallbackHandler() const { return m_callbackHandler; }
    // Pumps once; a request that just ended is reported. False when the pump failed.
    bool Update() {
        // The state is sampled before the pump because only the step out of kRunning counts as an
        // end. An idle pump, or one that leaves the query running, returns here without touching
        // the handler. The this-> is needed to find members of a base that depends on a template
        // parameter.
        const std::uint32_t before = this->m_taskState;
        const std::int32_t rc = this->Process();
        if (this->m_taskState == before || before != Query::kRunning) return rc >= 0;
        Callback* handler = m_callbackHandler;
        // Detached before the call, so the handler may set a callback for a follow-up request from
        // inside its own notification without tripping the assertion in SetCallbackHandler or
        // having it wiped afterwards.
        m_callbackHandler = nullptr;
        KQASSERT_TEXT(nullptr != handler, "NULL != m_callbackHandler");
        if (handler) {
            // A running query that ends with rc 0 gives OnQueryComplete and true; one that ends
            // with -5 gives OnQueryFailed(-5) and false.
            if (rc < 0) handler->OnQueryFailed(rc);
            else handler->OnQueryComplete();
        }
        return rc >= 0;
    }

private:
    Callback* m_callbackHandler = nullptr;
};

class CompetitionWrapper {
public:
    void SetCallbackHandler(ICompetitionWrapperCallback* callbackHandler) {
        KQASSERT_TEXT(nullptr == m_callbackHandler, "NULL == m_callbackHandler");
        KQASSERT_TEXT(nullptr != callbackHandler, "NULL != callbackHandler");
        m_callbackHandler = callbackHandler;
    }
    void ClearCallbackHandler() {
        KQASSERT_TEXT(nullptr != m_callbackHandler, "NULL != m_callbackHandler");
        m_callbackHandler = nullptr;
    }
    ICompetitionWrapperCallback* GetCallbackHandler() const { return m_callbackHandler; }
    bool Update() {
        const std::uint32_t before = mOperation.m_operationState;
        const std::int32_t rc = mOperation.Process();
        // Same edge test as the query wrapper, with kCreating as the running state: only a pump
        // that leaves kCreating reports.
        if (mOperation.m_operationState == before || before != CompetitionCreateOperation::kCreating) return rc >= 0;
        ICompetitionWrapperCallback* handler = m_callbackHandler;
        m_callbackHandler = nullptr;
        KQASSERT_TEXT(nullptr != handler, "NULL != m_callbackHandler");
        if (handler) {
            if (rc < 0) handler->OnOperationFailed(rc);
            else handler->OnOperationComplete();
        }
        return rc >= 0;
    }
    CompetitionCreateOperation& Operation() { return mOperation; }
    const CompetitionCreateOperation& Operation() const { return mOperation; }

private:
    CompetitionCreateOperation mOperation;
    ICompetitionWrapperCallback* m_callbackHandler = nullptr;
};
