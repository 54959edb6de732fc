/*
 * Two ring-buffer queues are driven through growth, wrap-around, copying and misuse, with slot
 * numbers checked as well as values. In both, equal head and tail slots mean empty, so a queue
 * grows before its last slot is used up. The plain queue holds its elements without gaps, while
 * the indexed one can drop an element in the middle by key and leaves a hole that the head later
 * skips. Records take part in key lookup and clean-up through two free functions defined next to
 * them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/containers/KQIndexedQueue.h"
#include "core/containers/KQPoolQueue.h"
#include "support/AssertRecorder.h"

namespace {

using tavrin::test::AssertRecorder;

// Works on the caller's queue and leaves it empty. To look at a queue and go on using it, drain a
// copy.
std::vector<int> Drain(KQPoolQueue<int>& queue) {
    std::vector<int> values;
    while (!queue.IsEmpty()) values.push_back(queue.Pop());
    return values;
}

TEST(KQPoolQueue, GrowsTheMomentItWouldBeFull) {
    KQPoolQueue<int> queue(2);
    queue.AddTail(1);
    EXPECT_EQ(queue.GetAllocatedSize(), 2u);
    // A second element in two slots would bring the tail round to the head, which reads as empty.
    // The queue therefore doubles to 4, and the tail slot names the next free place, not the last
    // element.
    queue.AddTail(2);
    EXPECT_EQ(queue.GetAllocatedSize(), 4u);
    EXPECT_EQ(queue.GetHeadSlot(), 0u);
    EXPECT_EQ(queue.GetTailSlot(), 2u) << "the two elements sit in slots 0 and 1";
    EXPECT_EQ(queue.Pop(), 1);
    EXPECT_EQ(queue.Pop(), 2);
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(KQPoolQueue, KeepsOrderAcrossWrapAndGrowth) {
    KQPoolQueue<int> queue(4);
    for (int i = 0; i < 3; ++i) queue.AddTail(i);
    queue.RemoveHead();
    queue.RemoveHead();
    // The head is at slot 2 and the tail at 3. Value 3 fills slot 3, 4 wraps to slot 0, and 5 in
    // slot 1 would bring the tail to the head, so the queue grows to 8 and moves its elements to
    // start at slot 0.
    for (int i = 3; i < 6; ++i) queue.AddTail(i);  // wraps past the end, then grows
    EXPECT_EQ(queue.GetAllocatedSize(), 8u);
    EXPECT_EQ(queue.GetHeadSlot(), 0u);
    EXPECT_EQ(queue.GetCount(), 4u);

    // Draining the copy must leave the source alone; the source still holds its four values for
    // the RemoveTail that follows.
    KQPoolQueue<int> copy(queue);
    EXPECT_EQ(copy.GetHeadSlot(), 0u);
    EXPECT_EQ(Drain(copy), (std::vector<int>{2, 3, 4, 5}));

    queue.RemoveTail();
    EXPECT_EQ(queue.GetHead(), 2);
    EXPECT_EQ(Drain(queue), (std::vector<int>{2, 3, 4}));

    // The tail moves back from slot 0 to the last slot.
    KQPoolQueue<int> wrapped(3);
    // One add and one remove push the head to slot 1. The next two values fill slots 1 and 2, and
    // the tail wraps to 0.
    wrapped.AddTail(1);
    wrapped.RemoveHead();
    wrapped.AddTail(2);
    wrapped.AddTail(3);
    EXPECT_EQ(wrapped.GetTailSlot(), 0u);
    wrapped.RemoveTail();
    EXPECT_EQ(wrapped.GetTailSlot(), 2u);
    EXPECT_EQ(Drain(wrapped), (std::vector<int>{2}));
}

TEST(KQPoolQueue, EmptyQueueMisuseLeavesItEmpty) {
    AssertRecorder asserts;
    KQPoolQueue<int> queue(4);
    queue.RemoveHead();
    // Stepping the tail back without a check would part it from the head, and in this ring of four
    // slots the queue would seem to hold three elements.
    queue.RemoveTail();
    EXPECT_TRUE(asserts.Fired("mQueueHead != mQueueTail"));
    EXPECT_TRUE(queue.IsEmpty()) << "an empty queue must not turn into a full one";
    queue.AddTail(5);
    EXPECT_EQ(Drain(queue), (std::vector<int>{5}));

    // A queue made with no slots still works.
    KQPoolQueue<int> none(0);
    // Doubling alone never leaves zero slots, so the first AddTail has to get its storage some
    // other way.
    none.AddTail(1);
    none.AddTail(2);
    EXPECT_EQ(Drain(none), (std::vector<int>{1, 2}));
}

// Queue records as the network layer keeps them: matched by id, reset when dropped.
struct Entry {
    int id = 0;
    std::string payload;
};
// Counts the calls to KQQueueReset, so that a test can tell one reset for each dropped element
// from none or several.
int gResets = 0;
// The queue template finds this function and the next through the namespace of Entry, so they must
// stay in the same namespace as the type.
bool KQQueueMatches(const Entry& entry, const int& id) { return entry.id == id; }
void KQQueueReset(Entry& entry) {
    ++gResets;
    // Assigning a fresh record releases the payload text at once, not when the slot is next
    // written.
    entry = Entry();
}

TEST(KQIndexedQueue, RemoveByKeyAndHeadSkipsDroppedSlots) {
    gResets = 0;
    KQIndexedQueue<Entry> queue(8);
    for (int id : {1, 2, 3}) queue.AddTail({id, "payload " + std::to_string(id)});

    // Removing from the middle leaves the head alone: slot 1 becomes a hole and the used size
    // falls to 2. A second try with the same key finds nothing.
    EXPECT_TRUE(queue.Remove(2));
    EXPECT_EQ(gResets, 1);
    EXPECT_EQ(queue.GetHead().id, 1);
    EXPECT_EQ(queue.GetUsedSize(), 2u);
    EXPECT_FALSE(queue.Remove(2));

    EXPECT_TRUE(queue.Remove(1));
    EXPECT_EQ(queue.GetHeadSlot(), 2u) << "the head moves straight to C";
    EXPECT_EQ(queue.GetHead().id, 3);

    Entry found;
    EXPECT_TRUE(queue.Find(3, &found));
    EXPECT_EQ(found.payload, "payload 3");
    EXPECT_FALSE(queue.Find(1, nullptr));

    queue.RemoveHead();
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.GetUsedSize(), 0u);
    // PeekHead reports an empty queue through its result, so a loop can use it as its end
    // condition.
    EXPECT_FALSE(queue.PeekHead(&found));
    EXPECT_EQ(gResets, 3);
}

TEST(KQIndexedQueue, GrowthAndCopyKeepValidityAndOrder) {
    KQIndexedQueue<int> queue(4);
    queue.AddTail(10);
    queue.AddTail(11);
    queue.AddTail(12);
    queue.Remove(11);  // a hole in the middle
    // Only two elements are valid, but three slots lie between head and tail. Fullness goes by
    // slots, holes included, so 4 becomes 8. Growth keeps the hole, which puts the tail at 4 with
    // 3 elements in use.
    queue.AddTail(13);  // would fill the queue: grows first
    EXPECT_EQ(queue.GetAllocatedSize(), 8u);
    EXPECT_EQ(queue.GetHeadSlot(), 0u);
    EXPECT_EQ(queue.GetTailSlot(), 4u);
    EXPECT_EQ(queue.GetUsedSize(), 3u);
    EXPECT_FALSE(queue.Find(11, nullptr)) << "the hole stays invalid after growth";

    KQIndexedQueue<int> copy(queue);
    EXPECT_EQ(copy.GetTailSlot(), 3u) << "the copy packs the valid elements";
    std::vector<int> order;
    int head = 0;
    while (copy.PeekHead(&head)) {
        order.push_back(head);
        copy.RemoveHead();
    }
    EXPECT_EQ(order, (std::vector<int>{10, 12, 13}));

    queue.Clear();
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.GetUsedSize(), 0u);
    queue.AddTail(20);
    EXPECT_EQ(queue.GetHead(), 20);
}

// Without the empty check, the used size would be counted down from zero and no longer agree with
// the equal head and tail slots.
TEST(KQIndexedQueue, EmptyQueueMisuseLeavesItEmpty) {
    AssertRecorder asserts;
    KQIndexedQueue<int> queue(0);
    queue.RemoveHead();
    EXPECT_TRUE(asserts.Fired("mQueueHead != mQueueTail"));
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.GetUsedSize(), 0u);
    EXPECT_FALSE(asserts.Fired("((mQueueHead == mQueueTail) && (mUsedSize == 0)) || (mUsedSize > 0)"));
    queue.AddTail(1);
    queue.AddTail(2);
    EXPECT_EQ(queue.GetHead(), 1);
    EXPECT_EQ(queue.GetUsedSize(), 2u);
}

}  // namespace
