/*
 * Appends at the tail and removes at the head without allocating list nodes, since the links live
 * in each message's mQueue and mQueueNext.
 */
#include "frame/messages/KQGameMessageQueue.h"

#include "core/debug/KQAssert.h"
#include "frame/messages/KQGameMessage.h"

KQGameMessageQueue::~KQGameMessageQueue() {
    while (Pop()) {
    }
}

bool KQGameMessageQueue::Push(KQGameMessage* msg) {
    if (!msg) return false;
    if (!KQVERIFY(msg->mQueue == NULL)) return false;
    msg->AddRef();
    msg->mQueue = this;
    msg->mQueueNext = nullptr;
    if (mLast) {
        mLast->mQueueNext = msg;
    } else {
        mFirst = msg;
    }
    mLast = msg;
    ++mCount;
    return true;
}

KQGameMessage* KQGameMessageQueue::Pop() {
    if (mCount <= 0 || !mFirst) return nullptr;
    KQGameMessage* msg = mFirst;
    mFirst = msg->mQueueNext;
    msg->mQueueNext = nullptr;
    msg->mQueue = nullptr;
    if (--mCount <= 0 || !mFirst) {
        mFirst = nullptr;
        mLast = nullptr;
        mCount = 0;
    }
    // Released only after the links are cleared: this may drop the last reference, and the message
    // must not be touched afterwards.
    msg->Release();
    return msg;
}
