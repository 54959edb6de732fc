/*
 * Checks the linked list through its iterators, its node links and its binary form. The list ends
 * in a sentinel node, and a position on that sentinel is the end, which is also how a failed
 * search or insertion is reported. Removed nodes are kept for later additions, so some tests
 * compare node addresses as well as values. Misuse is caught by an AssertRecorder and must leave
 * the elements unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "core/containers/KQList.h"
#include "core/streams/KQStreamIO.h"
#include "support/AssertRecorder.h"
#include "support/TestBytes.h"

namespace {

using tavrin::test::AssertRecorder;
using tavrin::test::Bytes;

// Copies the elements in list order by walking until the end position, so a test can compare the
// whole contents at once. An empty list gives an empty vector, because Begin is then already at
// the end.
std::vector<std::int32_t> Values(const KQList<std::int32_t>& list) {
    std::vector<std::int32_t> values;
    for (KQListIter<std::int32_t> it = list.Begin(); !it.AtEnd(); ++it) values.push_back(*it);
    return values;
}

TEST(KQList, AddFindRemoveAndTheSentinel) {
    KQList<std::int32_t> list;
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_TRUE(list.Begin().AtEnd());
    EXPECT_EQ(list.First(), list.Begin().GetNode()) << "an empty list's first node is the sentinel";

    for (std::int32_t v : {1, 2, 3, 2}) list.AddTail(v);
    EXPECT_EQ(Values(list), (std::vector<std::int32_t>{1, 2, 3, 2}));
    EXPECT_EQ(list.GetCount(), 4);

    // The value 2 was added second and fourth. The node check shows that the search stops at the
    // earlier one.
    KQListIter<std::int32_t> two = list.Find(2);
    ASSERT_FALSE(two.AtEnd());
    EXPECT_EQ(two.GetNode(), list.First()->mNext) << "the first equal element";
    EXPECT_TRUE(list.Find(9).AtEnd());

    // Remove changes the iterator it is given. That makes the repeated call below harmless: it
    // sees the end position and answers false.
    EXPECT_TRUE(list.Remove(two));
    EXPECT_TRUE(two.AtEnd()) << "a removed position becomes the end";
    EXPECT_FALSE(list.Remove(two));
    ++two;
    EXPECT_TRUE(two.AtEnd()) << "the end position stays at the end";
    EXPECT_EQ(Values(list), (std::vector<std::int32_t>{1, 3, 2}));

    // Insert between the first and second elements.
    KQListIter<std::int32_t> added = list.InsertBetween(7, list.First(), list.First()->mNext);
    // InsertBetween takes the two neighbouring nodes and answers the position of the new element
    // between them.
    EXPECT_EQ(*added, 7);
    EXPECT_EQ(Values(list), (std::vector<std::int32_t>{1, 7, 3, 2}));

    EXPECT_TRUE(list.RemoveHead());
    EXPECT_EQ(Values(list), (std::vector<std::int32_t>{7, 3, 2}));
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_FALSE(list.RemoveHead());
    EXPECT_EQ(list.GetCount(), 0);
    // On an emptied list First is the sentinel again, so this asks for the removal of the sentinel
    // itself.
    EXPECT_FALSE(list.RemoveNode(list.First())) << "the sentinel is never removed";
}

TEST(KQList, ElementsWithHeapMembersAreOwnedByTheNodes) {
    KQList<std::string> list;
    // Forty characters are more than common string types hold inline, so each element owns heap
    // memory. The letters repeat after 26 elements, which makes duplicates part of the list.
    for (int i = 0; i < 50; ++i) list.AddTail(std::string(40, static_cast<char>('a' + i % 26)));
    EXPECT_EQ(*list.Find(std::string(40, 'c')), std::string(40, 'c'));
    while (list.GetCount() > 10) list.RemoveHead();
    EXPECT_EQ(list.GetCount(), 10);
}  // the destructor deletes the rest; the sanitiser checks nothing leaks

TEST(KQList, NodesTakenOffAreUsedAgain) {
    KQList<std::string> list;
    for (const char* text : {"first of the old elements, long enough to own heap memory", "second", "third"}) {
        list.AddTail(text);
    }
    // The addresses are only compared later, never followed, since RemoveAll takes the elements
    // away from these nodes.
    std::vector<const void*> nodes;
    for (KQListIter<std::string> it = list.Begin(); !it.AtEnd(); ++it) nodes.push_back(it.GetNode());
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());

    // The new elements take the nodes the old ones left, in the list's order and count.
    for (const char* text : {"one", "two", "three", "four"}) list.AddTail(text);
    EXPECT_EQ(list.GetCount(), 4);
    std::vector<std::string> values;
    for (KQListIter<std::string> it = list.Begin(); !it.AtEnd(); ++it) {
        values.push_back(*it);
        // Three nodes were left behind, so the first three new elements must sit in them, in
        // whatever order. The fourth may get a node of its own.
        if (values.size() <= nodes.size()) {
            EXPECT_NE(std::find(nodes.begin(), nodes.end(), it.GetNode()), nodes.end()) << *it;
        }
    }
    EXPECT_EQ(values, (std::vector<std::string>{"one", "two", "three", "four"}));
}

TEST(KQList, MisuseAssertsWithoutTouchingMemory) {
    AssertRecorder asserts;
    KQList<std::int32_t> list;
    list.AddTail(1);

    KQListIter<std::int32_t> end = list.Find(5);
    *end = 9;  // the end position has no element: a scratch value takes the write
    EXPECT_TRUE(asserts.Fired("mNode && mNode != mHead"));
    EXPECT_EQ(Values(list), (std::vector<std::int32_t>{1}));

    // A default iterator has no node at all, which differs from the end position, where the node
    // is the sentinel. Advancing it therefore asserts, while advancing the end is allowed.
    KQListIter<std::int32_t> none;
    ++none;
    EXPECT_TRUE(asserts.Fired("mNode"));

    // A null neighbour is refused with the end position. The final count of 1 shows that no
    // element was linked in.
    EXPECT_TRUE(list.InsertBetween(2, nullptr, list.First()).AtEnd());
    EXPECT_TRUE(asserts.Fired("previous"));
    EXPECT_FALSE(list.RemoveNode(nullptr));
    EXPECT_TRUE(asserts.Fired("node"));
    EXPECT_EQ(list.GetCount(), 1);
}

TEST(KQList, IntegerListBinaryForm) {
    tavrin::test::FatalErrorRecorder fatal;
    AssertRecorder asserts;

    KQList<std::int32_t> list;
    for (std::int32_t v : {1, -2, 0x01020304}) list.AddTail(v);
    std::ostringstream out;
    WriteBinary(out, list);
    // A signed 32-bit count comes first, then the values, lowest byte first: -2 is 0xFFFFFFFE and
    // is written as FE FF FF FF.
    const std::string expected = Bytes({3, 0, 0, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1});
    EXPECT_EQ(out.str(), expected);

    KQList<std::int32_t> read;
    read.AddTail(99);  // reading empties the list first
    std::istringstream in(expected);
    ReadBinary(in, read);
    EXPECT_EQ(Values(read), Values(list));
    EXPECT_TRUE(fatal.None());

    // A count beyond the data keeps the values read before the failed read.
    std::istringstream truncated(Bytes({5, 0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0, 9, 0}));
    ReadBinary(truncated, read);
    // The count says 5, but the third value has only 2 of its 4 bytes. Unlike the array, which
    // ends up empty after such a failure, the list keeps the 7 and 8 already added.
    EXPECT_EQ(Values(read), (std::vector<std::int32_t>{7, 8}));
    EXPECT_EQ(fatal.Codes(), std::vector<int>({kFatalError_File}));

    // These four bytes are -1 as a signed count. The list still held 7 and 8 from the previous
    // read, so the last check shows that it is emptied in this case too.
    std::istringstream negative(Bytes({0xFF, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0}));
    ReadBinary(negative, read);
    EXPECT_TRUE(asserts.Fired("size >= 0"));
    EXPECT_TRUE(read.IsEmpty());
}

}  // namespace
