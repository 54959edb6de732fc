// KQPerfLabel and KQPerfScope: a named profiling site ("GameMgr_GameMessageMgr") and the guard
// that times one pass through it. Without an installed label registry they cost nothing.
#pragma once

#include <cstdint>

#include "frame/manager/KQServiceSlot.h"

// The renderer's registry of performance labels as the profiling sites see it: labels by
// name with their ids, and the timing scopes opened and closed on them.
class IKQPerfLabels : public KQServiceSlot<IKQPerfLabels> {
public:
    virtual ~IKQPerfLabels() = default;

    // The id of the label of that name, added when it is new.
    virtual std::int32_t FindOrAddLabel(const char* name) = 0;
    virtual void OpenScope(std::int32_t id) = 0;
    virtual void CloseScope(std::int32_t id) = 0;
};

// The static label of one profiling site. The text must outlive the label (a literal).
// The id is looked up once, when a registry is first there to answer it.
class KQPerfLabel {
public:
    explicit KQPerfLabel(const char* text) : mText(text) { Resolve(); }

    const char* GetText() const { return mText; }
    // The label's id in the registry; -1 while no registry has answered.
    std::int32_t GetID() const { return mID; }

    // The registry to time this label with, after looking the id up if still needed;
    // null when no registry is installed.
    IKQPerfLabels* Resolve() {
        IKQPerfLabels* labels = IKQPerfLabels::Get();
        if (labels && (mID < 0 || labels != mRegistry)) {
            mID = labels->FindOrAddLabel(mText);
            mRegistry = labels;
        }
        return labels;
    }

private:
    const char* mText;
    std::int32_t mID = -1;
    IKQPerfLabels* mRegistry = nullptr;
};

// Times the enclosing block under a label.
class KQPerfScope {
public:
    explicit KQPerfScope(KQPerfLabel& label) : mLabels(label.Resolve()), mID(label.GetID()) {
        if (mLabels) mLabels->OpenScope(mID);
    }
    ~KQPerfScope() {
        if (mLabels) mLabels->CloseScope(mID);
    }
    KQPerfScope(const KQPerfScope&) = delete;
    KQPerfScope& operator=(const KQPerfScope&) = delete;

private:
    IKQPerfLabels* mLabels;
    std::int32_t mID;
};
