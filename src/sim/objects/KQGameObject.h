// KQGameObject: the base of every networked game object: its game object id, the system
// that owns it, its name, the schedule of its state broadcasts and its per-object handlers.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/object/KQObject.h"
#include "core/text/KQString.h"
#include "frame/manager/KQRunnable.h"

class IVokSimController;
class KQGameMessage;
class KQGameObjectState;

class KQGameObject : public KQObject, public KQRunnable {
public:
    static constexpr std::uint8_t kNoOwner = 255;
    static constexpr float kDefaultBroadcastInterval = 2.0f;

    KQGameObject() : mName("AI") {}
    ~KQGameObject() override = default;

    // The stream form is the id alone, 32 raw bits. A stream that ends early fails with a
    // line and leaves the id as it was.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;

    // initData is the object the create message carried for the class (may be null).
    virtual void Initialize(KQObject* initData) = 0;
    virtual std::uint32_t GetGameObjectID() const { return mGameObjectID; }
    // The runnable's name is the object's own.
    const char* GetName() const override { return mName.CStr(); }
    virtual void SetName(const KQString& name) { mName = name; }
    virtual std::uint8_t GetOwner() const { return mOwnerSystemID; }
    // An AI-controlled object takes its default name again.
    virtual void SetOwner(std::uint8_t system);
    virtual bool IsOwnedBy(std::uint8_t system) const { return system == mOwnerSystemID; }
    // Owned by this console, and no replay journal playing back.
    virtual bool IsLocalOwner() const;
    // Owned by another system, or by none.
    virtual bool IsOwnedRemotely() const;
    virtual bool IsLocalPlayerControlled() const { return false; }
    virtual bool IsAIControlled() const { return true; }
    virtual bool IsPlayerControlled() const { return false; }
    virtual bool IsPlayerAlly() const { return false; }
    virtual bool IsNonAllyAI() const { return true; }
    virtual bool IsOwnerUpdatePending() const { return mOwnerUpdatePending; }
    // The object as a simulated object; null for a game object that is none. A cast cannot
    // find it where a class reaches the interface along two paths, as the soldier does.
    virtual IVokSimController* GetSimControllerInterface() { return nullptr; }
    // The current replicated state, which the object owns; null: the object never broadcasts.
    virtual KQGameObjectState* GetGameObjectState() { return nullptr; }
    virtual void HandleMessage(KQGameMessage* msg) { (void)msg; }
    // After a resynchronisation re-applied the owner.
    virtual void ResetGameObjectState() {}
    virtual void SetBroadcastInterval(float seconds) { mStateBroadcastInterval = seconds; }
    virtual float GetBroadcastInterval() const { return mStateBroadcastInterval; }
    // The next periodic broadcast is due one interval from now (asserts a positive interval).
    virtual void ScheduleNextBroadcast();
    // Due at once.
    virtual void BroadcastNow();
    virtual bool IsBroadcastDue(float time) const { return time >= mNextBroadcastTime; }
    // Setting the flag makes the object due at once; an unchanged flag changes nothing.
    virtual void SetOwnerUpdatePending(bool pending);
    // kMsgID_SetHumanControlled: the object takes the name of the player whose it now is.
    // Only the simulation's master or the object's owner may send it; one that names
    // another object is ignored.
    virtual void HandleSetHumanControlled(KQGameMessage* msg);
    virtual void RegisterMessageHandlers();
    virtual void UnregisterMessageHandlers();
    virtual void SetGameObjectID(std::uint32_t id) { mGameObjectID = id; }
    // "AI_" and the id in decimal.
    virtual void SetDefaultName();

    float GetNextBroadcastTime() const { return mNextBroadcastTime; }
    // False once Initialize found that the object cannot be made here (the physics world
    // has no room for its bodies): the object manager takes it out again at once.
    bool IsMade() const { return !mRefused; }

protected:
    // For a class's own schedule (a soldier spreads its broadcasts).
    void SetNextBroadcastTime(float time) { mNextBroadcastTime = time; }
    // Called by Initialize: the object is not made, and is released with what it holds.
    void RefuseCreation() { mRefused = true; }

private:
    std::uint32_t mGameObjectID = 0;
    float mNextBroadcastTime = 0.0f;
    float mStateBroadcastInterval = kDefaultBroadcastInterval;
    bool mOwnerUpdatePending = false;
    bool mRefused = false;
    std::uint8_t mOwnerSystemID = kNoOwner;
    KQString mName;
};
