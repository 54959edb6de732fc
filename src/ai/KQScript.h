// KQScript: a stack of behaviours that its owner runs head first; every AI holds one, and so
// does every behaviour (its head is its current sub-behaviour). Behavior: one entry of it.
#pragma once

#include <cstdint>

class Behavior;

class KQScript {
public:
    KQScript() = default;
    // Releases what the script still holds.
    virtual ~KQScript();
    KQScript(const KQScript&) = delete;
    KQScript& operator=(const KQScript&) = delete;

    // True when the head behaviour has that type.
    bool IsTopBehavior(std::int32_t type) const;
    Behavior* TopBehavior() const { return mHead; }
    Behavior* GetCurrentBehavior() const { return mHead; }
    bool IsScriptEmpty() const { return mHead == nullptr; }
    std::uint32_t GetNumBehaviors() const;
    // Releases every behaviour, head first.
    void Clear();
    // The behaviour becomes the head (null is ignored).
    void PushFront(Behavior* behavior);
    // Releases the head; the one under it becomes the head.
    void PopFront();

private:
    Behavior* mHead = nullptr;
};

class Behavior : public KQScript {
public:
    enum State : std::int32_t { kUninitialized = 0, kRunning, kDone };
    // The behaviour types the scripts test a head for.
    enum Type : std::int32_t {
        kType_TeamStateChange = 3,
        kType_Hostage = 11,
        kType_Captive = 12,
        kType_PlatoonAssault = 40,
        kType_PlatoonCharge,
        kType_PlatoonDefend,
        kType_PlatoonPatrol,
        kType_PlatoonSeek,
    };

    virtual std::int32_t GetType() const = 0;
    // Hands the behaviour back to the pool it came from; a behaviour of no pool (a local
    // object) only lets go of its own script.
    virtual void Release() { Clear(); }
    // Platoon behaviours: the order they carry out is done.
    virtual bool IsOrderCompleted() const { return false; }
    State GetState() const { return mState; }

    // How many behaviours are out of their pools.
    static std::int32_t mInUse;

protected:
    State mState = kUninitialized;

private:
    friend class KQScript;
    Behavior* mNextInScript = nullptr;
};
