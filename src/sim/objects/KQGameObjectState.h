// KQGameObjectState: the base of every replicated state snapshot: the values of one game
// object that travel in its update message, and the comparison that decides whether one goes.
#pragma once

#include <cstdint>

#include "core/object/KQObject.h"

class KQGameMessage;

class KQGameObjectState : public KQObject {
public:
    static constexpr std::uint16_t kNoDestination = 0xFFFF;
    static constexpr std::uint16_t kOnlyIfChangedUnset = 0xFFFF;

    KQGameObjectState() = default;
    ~KQGameObjectState() override = default;

    // On the snapshot of what was last sent: false, and nothing stamped, when current is
    // null or of another class (asserts); otherwise CopyIfChanged's answer, with the time
    // stamped whatever it is.
    virtual bool UpdateFrom(const KQGameObjectState* current);
    // Stamps the time; a concrete class reads its payloads from 1 on.
    virtual void ReadFromMessage(KQGameMessage* msg) {
        (void)msg;
        StampTime();
    }
    virtual bool IsValid(KQGameMessage* msg) const {
        (void)msg;
        return true;
    }
    // A concrete class sets its update message id and appends its payloads from 1 on.
    virtual void WriteToMessage(KQGameMessage* msg) const { (void)msg; }
    // The id WriteToMessage gives the update message; the object manager takes a message
    // of this id for the object only from its owner or the simulation's master. 0: none.
    virtual std::uint16_t GetUpdateMessageID() const { return 0; }
    virtual void SetIsSnapshot(std::uint16_t value) { mIsSnapshot = value; }
    virtual void SetDestinationIndex(std::uint16_t index) { mDestinationIndex = index; }
    // 0 while the periodic broadcast is due (sent whatever changed), 1 between due times.
    virtual void SetOnlyIfChanged(std::uint16_t value) { mOnlyIfChanged = value; }
    // this is the snapshot, current the live state of the same class: a concrete class
    // decides whether to send, copies current's values when it does, and answers.
    virtual bool CopyIfChanged(const KQGameObjectState* current) {
        (void)current;
        return false;
    }

    // The update message of the object with that id: a new message (one reference, the
    // caller's) with the id as payload 0, then what WriteToMessage writes.
    KQGameMessage* BuildUpdateMessage(std::uint32_t gameObjectID) const;

    std::uint16_t GetIsSnapshot() const { return mIsSnapshot; }
    std::uint16_t GetDestinationIndex() const { return mDestinationIndex; }
    std::uint16_t GetOnlyIfChanged() const { return mOnlyIfChanged; }
    float GetTimeStamp() const { return mTimeStamp; }
    void SetTimeStamp(float time) { mTimeStamp = time; }
    // The time stamp becomes the current main-clock time.
    void StampTime();

private:
    std::uint16_t mIsSnapshot = 0;
    std::uint16_t mDestinationIndex = kNoDestination;
    std::uint16_t mOnlyIfChanged = kOnlyIfChangedUnset;
    float mTimeStamp = 0.0f;
};
