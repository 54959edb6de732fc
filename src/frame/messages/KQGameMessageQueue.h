// KQGameMessageQueue: a first-in first-out queue of game messages linked through the
// messages themselves; a message is in one queue at most. The queue holds a reference on each.
#pragma once

#include <cstdint>

#include "core/object/KQObject.h"

class KQGameMessage;

inline constexpr std::uint16_t kClassID_KQGameMessageQueue = 181;

class KQGameMessageQueue : public KQObject {
public:
    KQGameMessageQueue() = default;
    // Pops until empty, releasing the queue's references.
    ~KQGameMessageQueue() override;
    KQGameMessageQueue(const KQGameMessageQueue&) = delete;
    KQGameMessageQueue& operator=(const KQGameMessageQueue&) = delete;

    // Takes a reference and appends. Null is ignored; a message that is already in a
    // queue is refused with an assertion (its one link cannot join two lists). True
    // when the message was appended.
    bool Push(KQGameMessage* msg);
    // The first message, unlinked, after releasing the queue's reference on it: the
    // caller must hold a reference of its own. Null when the queue is empty.
    KQGameMessage* Pop();

    std::int32_t GetCount() const { return mCount; }
    bool IsEmpty() const { return mCount <= 0; }

    std::uint16_t GetClassID() const override { return kClassID_KQGameMessageQueue; }
    // A queue has no binary form of its own: nothing is read or written.
    void Read(std::istream&) override {}
    void Write(std::ostream&) const override {}

private:
    KQGameMessage* mFirst = nullptr;
    KQGameMessage* mLast = nullptr;
    std::int32_t mCount = 0;
};
