/*
 * Checks the ordered map and set, both built on a red-black tree, for their results and for the
 * shape of the tree beneath. CheckTree walks the nodes from the root and names the first broken
 * rule, so tests can call it after any series of insertions and removals. The largest test runs
 * the same random operations on a KQMap and a std::map and requires equal answers throughout.
 * Others cover refused duplicates, absent keys, the end position and iterators held across
 * removals.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/containers/KQMap.h"
#include "core/containers/KQSet.h"
#include "support/AssertRecorder.h"

namespace {

// The recorder is in place before each test body starts, so tests of correct use can require that
// nothing asserted, and tests of misuse can list the exact conditions.
class MapTest : public testing::Test {
protected:
    tavrin::test::AssertRecorder asserts_;
};

// Checks the red-black rules, the order and the parent links below node; answers the
// black height, or -1 after recording a failure.
template <typename Tree>
int CheckSubtree(const typename Tree::Node* node, const typename Tree::Node* z, const typename Tree::Node* parent,
                 std::string& error) {
    // The sentinel stands in for every missing child and counts as one black node. It ends the
    // recursion, so the code below can read both children without a null check.
    if (node == z) {
        return 1;
    }
    if (node->mpParent != parent) {
        error = "wrong parent link";
        return -1;
    }
    // Reading the colour of a missing child is fine here, because the sentinel is a real node that
    // CheckTree has already found to be black.
    if (node->mIsRed && (node->mpLeft->mIsRed || node->mpRight->mIsRed)) {
        error = "red node with a red child";
        return -1;
    }
    // Only direct children are compared, so a key misplaced further down would pass. The random
    // test closes that gap by comparing the full iteration order with std::map.
    if (node->mpLeft != z && !(node->mpLeft->Key() < node->Key())) {
        error = "left child not below its parent";
        return -1;
    }
    if (node->mpRight != z && !(node->Key() < node->mpRight->Key())) {
        error = "right child not above its parent";
        return -1;
    }
    const int left = CheckSubtree<Tree>(node->mpLeft, z, node, error);
    const int right = CheckSubtree<Tree>(node->mpRight, z, node, error);
    // A negative height means that the error text is already set. Leaving here keeps the unequal
    // heights check from overwriting it.
    if (left < 0 || right < 0) {
        return -1;
    }
    if (left != right) {
        error = "black heights differ";
        return -1;
    }
    // Red nodes add nothing to the height. A black root with two red leaves gets 1 from each leaf
    // and answers 2.
    return left + (node->mIsRed ? 0 : 1);
}

// Answers an empty string for a sound tree, otherwise a description of the fault, so a failed
// comparison prints the reason. It works for maps and sets alike.
template <typename Tree>
std::string CheckTree(const Tree& tree) {
    std::string error;
    const auto* root = tree.GetRoot();
    const auto* z = tree.GetSentinel();
    if (root->mIsRed) return "red root";
    if (z->mIsRed) return "red sentinel";
    if (z->mpParent != nullptr) return "sentinel has a parent";
    if (root != z) {
        // The root is given its own parent as the expected one, so that link is not really tested
        // until the next line. The height can be ignored because each failure also fills in the
        // error text.
        CheckSubtree<Tree>(root, z, root->mpParent, error);
        // The head node above the root is recognised by being its own parent.
        if (error.empty() && root->mpParent->mpParent != root->mpParent) return "root's parent is not the head";
    }
    return error;
}

TEST_F(MapTest, RandomSequencesMatchStdMapAndKeepTheRules) {
    // Fixed seeds give the same sequence on each run, so the seed and step in a failure message
    // are enough to reach it again.
    for (unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 rng(seed);
        KQMap<int, int> map;
        std::map<int, int> reference;
        const int keyRange = seed == 1 ? 64 : 2000;  // a small range makes many duplicates and misses
        for (int step = 0; step < 20000; ++step) {
            const int key = static_cast<int>(rng() % keyRange);
            // Two of the three outcomes insert and one removes, so the tree keeps filling up while
            // removals are mixed in throughout.
            const int op = static_cast<int>(rng() % 3);
            if (op < 2) {
                // emplace leaves an existing element alone, as Insert must. Both maps therefore
                // keep the step number of the first insertion, and the value comparison further
                // down would reveal an overwrite.
                const bool fresh = reference.emplace(key, step).second;
                auto it = map.Insert(key, step);
                ASSERT_EQ(it != map.End(), fresh) << "seed " << seed << " step " << step;
                if (fresh) {
                    ASSERT_EQ(it.GetKey(), key);
                }
            } else {
                ASSERT_EQ(map.Remove(key), reference.erase(key) == 1) << "seed " << seed << " step " << step;
            }
            // The check visits the whole tree, so it runs at intervals and once more after the
            // loop.
            if (step % 97 == 0) {
                ASSERT_EQ(CheckTree(map), "") << "seed " << seed << " step " << step;
            }
        }
        ASSERT_EQ(CheckTree(map), "");
        ASSERT_EQ(map.GetCount(), static_cast<std::int32_t>(reference.size()));
        auto ref = reference.begin();
        for (auto it = map.Begin(); it != map.End(); ++it, ++ref) {
            ASSERT_NE(ref, reference.end());
            EXPECT_EQ(it.GetKey(), ref->first);
            EXPECT_EQ(it.GetValue(), ref->second);
        }
        EXPECT_EQ(ref, reference.end());
        // Keys run from 0 to keyRange - 1, so both ends of this loop ask for a key that was never
        // inserted.
        for (int key = -1; key <= keyRange; ++key) {
            // Stored values are step numbers and never negative, so a -7 left after the call
            // proves that a failed Lookup does not write to its output.
            int value = -7;
            const auto found = reference.find(key);
            EXPECT_EQ(map.Lookup(key, value), found != reference.end());
            EXPECT_EQ(value, found != reference.end() ? found->second : -7);
        }
        // Removing everything, half from each end, keeps the rules to the last element.
        while (!reference.empty()) {
            // An odd size removes the smallest key and an even size the largest, so both edges of
            // the tree are rebalanced in turn.
            const int key = (reference.size() % 2) ? reference.begin()->first : reference.rbegin()->first;
            reference.erase(key);
            ASSERT_TRUE(map.Remove(key));
            ASSERT_EQ(CheckTree(map), "");
        }
        EXPECT_EQ(map.GetCount(), 0);
        EXPECT_EQ(map.Begin(), map.End());
    }
    EXPECT_TRUE(asserts_.None());
}

TEST_F(MapTest, AscendingInsertionsStayBalanced) {
    KQMap<int, int> map;
    // For 16384 keys the depth can be at most about 28, where a tree without rebalancing would
    // become a chain of 16384 nodes.
    const int n = 1 << 14;
    for (int i = 0; i < n; ++i) map.Insert(i, i);
    ASSERT_EQ(CheckTree(map), "");  // equal black heights bound the depth by 2 log2(n + 1)
    // Removing the even keys takes out every second element in order, which leaves 8192 and forces
    // repairs all over the tree.
    for (int i = 0; i < n; i += 2) map.Remove(i);
    ASSERT_EQ(CheckTree(map), "");
    EXPECT_EQ(map.GetCount(), n / 2);
}

TEST_F(MapTest, EmptyTree) {
    KQMap<int, int> map;
    EXPECT_EQ(map.Begin(), map.End());
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(map.Find(5), map.End());
    EXPECT_FALSE(map.Remove(5));
    // An empty tree has the sentinel as its root, so code that walks down from the root needs no
    // special case.
    EXPECT_EQ(map.GetRoot(), map.GetSentinel());
    EXPECT_TRUE(asserts_.None());
}

TEST_F(MapTest, InsertingOneTwoThreePutsTwoAtTheRoot) {
    KQMap<int, int> map;
    map.Insert(1, 10);
    map.Insert(2, 20);
    map.Insert(3, 30);
    // Without a rotation, 1 would stay at the root with 2 and 3 in a chain to its right. The third
    // insertion must lift 2 above both.
    const auto* root = map.GetRoot();
    EXPECT_EQ(root->Key(), 2);
    EXPECT_EQ(root->mpLeft->Key(), 1);
    EXPECT_EQ(root->mpRight->Key(), 3);
    std::vector<int> keys;
    for (auto it = map.Begin(); it != map.End(); it++) keys.push_back(it.GetKey());
    EXPECT_EQ(keys, (std::vector<int>{1, 2, 3}));
}

TEST_F(MapTest, DuplicateInsertLeavesTheElement) {
    KQMap<int, int> map;
    EXPECT_NE(map.Insert(4, 40), map.End());
    // A refused insertion is reported by the end position, not by the element already there, and
    // the old value 40 stays.
    EXPECT_EQ(map.Insert(4, 99), map.End());
    EXPECT_EQ(map.GetCount(), 1);
    EXPECT_EQ(map.Get(4), 40);

    // A duplicate below a node with two red children: the tree keeps its shape and its
    // colours, not only its elements.
    map.Insert(2, 20);
    map.Insert(6, 60);
    const auto* root = map.GetRoot();
    // Makes sure of the starting colours, since the test would prove nothing without two red
    // children under the root.
    ASSERT_TRUE(root->mpLeft->mIsRed && root->mpRight->mIsRed);
    // An insertion that recolours on its way down would turn 2 and 6 black before it met the equal
    // key. The duplicate must be found before anything is changed.
    EXPECT_EQ(map.Insert(6, 0), map.End());
    EXPECT_EQ(CheckTree(map), "");
    EXPECT_EQ(map.GetCount(), 3);
    EXPECT_EQ(map.GetRoot(), root);
    EXPECT_TRUE(root->mpLeft->mIsRed && root->mpRight->mIsRed) << "a refused insertion recoloured the tree";
}

TEST_F(MapTest, IterationEndsExactlyAfterTheLargestKey) {
    KQMap<int, int> map;
    for (int key : {50, 20, 80, 10, 30, 70, 90, 60}) map.Insert(key, -key);
    auto it = map.Begin();
    std::vector<int> keys;
    for (; it != map.End(); ++it) keys.push_back(it.GetKey());
    EXPECT_EQ(keys, (std::vector<int>{10, 20, 30, 50, 60, 70, 80, 90}));
    ++it;  // stepping past the end stays at the end
    EXPECT_EQ(it, map.End());
}

TEST_F(MapTest, ClearThenInsertStartsAgain) {
    KQMap<int, std::vector<int>> map;  // values with heap storage: the sanitizer sees any leak
    for (int i = 0; i < 100; ++i) map.Insert(i, std::vector<int>(8, i));
    map.Clear();
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(map.Begin(), map.End());
    // Clear has to leave a usable empty tree, with no link to a deleted node, or this insertion
    // would follow it.
    map.Insert(7, std::vector<int>{1});
    EXPECT_EQ(map.GetCount(), 1);
    EXPECT_EQ(map.Begin().GetKey(), 7);
    EXPECT_EQ(CheckTree(map), "");
}

TEST_F(MapTest, GetOfAnAbsentKeyAssertsAndCorruptsNothing) {
    KQMap<int, int> map;
    map.Insert(1, 10);
    // Get answers a reference even when the key is absent, so it has to refer to some default
    // value that belongs to no element.
    int& missing = map.Get(2);
    ASSERT_EQ(asserts_.Conditions(), (std::vector<std::string>{"pCur != mpZ"}));
    EXPECT_EQ(missing, 0);
    missing = 1234;  // a careless caller writes through the result

    EXPECT_EQ(map.Find(2), map.End());
    // Find and Lookup treat an absent key as an ordinary result and do not assert, unlike Get.
    int value = -1;
    EXPECT_FALSE(map.Lookup(2, value));
    EXPECT_EQ(map.Get(3), 0) << "a later miss must not see the earlier write";
    // The const form of Get is called separately so that its handling of a missing key is covered
    // as well.
    const KQMap<int, int>& constMap = map;
    EXPECT_EQ(constMap.Get(4), 0);
    EXPECT_EQ(map.GetSentinel()->mValue.mValue, 0) << "the sentinel's value must stay untouched";
    EXPECT_EQ(map.Get(1), 10);
    EXPECT_EQ(map.GetCount(), 1);
    EXPECT_EQ(asserts_.Count(), 3u);
}

TEST_F(MapTest, EndIteratorAccessAssertsAndYieldsDefaults) {
    KQMap<int, int> map;
    auto end = map.End();
    EXPECT_EQ(end.GetKey(), 0);
    // The write must not survive, so the next read gives 0 again. Dereferencing the iterator is
    // held to the same rule below.
    end.GetValue() = 55;
    EXPECT_EQ(end.GetValue(), 0);
    (*end).mValue = 66;
    EXPECT_EQ((*end).mValue, 0);
    EXPECT_EQ(end.GetNode(), nullptr);
    // The five reads of a key, a value or an element each fail with the condition false, in call
    // order. GetNode comes last and has its own condition.
    EXPECT_EQ(asserts_.Conditions(), (std::vector<std::string>{"false", "false", "false", "false", "false", "mNode"}));
}

TEST_F(MapTest, IteratorsSurviveRemovalOfOtherElements) {
    KQMap<int, int> map;
    for (int i = 0; i < 64; ++i) map.Insert(i, i * 10);
    // Iterators to the 32 odd keys are held while all the even keys go. They stay valid only if
    // removal relinks nodes and does not copy one element into the node of another.
    std::vector<KQMapIterator<int, int>> kept;
    for (int i = 1; i < 64; i += 2) kept.push_back(map.Find(i));
    // Remove the even keys, among them nodes with two children whose successors move up.
    for (int i = 0; i < 64; i += 2) ASSERT_TRUE(map.Remove(i));
    // Position n holds the iterator for key 2n + 1, so the key and the index advance together.
    for (int i = 1, n = 0; i < 64; i += 2, ++n) {
        EXPECT_EQ(kept[n].GetKey(), i);
        EXPECT_EQ(kept[n].GetValue(), i * 10);
        EXPECT_EQ(map.Find(i), kept[n]);
    }
    EXPECT_EQ(CheckTree(map), "");
}

// A small comparable key type: ordered by major, then minor.
struct GridKey {
    int major = 0;
    int minor = 0;
    // The minor part matters only when the major parts are equal: (1, 9) comes before (2, 0), and
    // (2, 0) before (2, 1).
    bool operator<(const GridKey& o) const { return major != o.major ? major < o.major : minor < o.minor; }
    bool operator==(const GridKey& o) const { return major == o.major && minor == o.minor; }
};

TEST_F(MapTest, SetOfStructKeys) {
    KQSet<GridKey> set;
    // Two pairs share a major part and arrive in descending order, so the set must use the minor
    // part to sort them.
    const GridKey keys[] = {{2, 1}, {1, 9}, {2, 0}, {1, 0}, {3, 3}};
    for (const GridKey& key : keys) EXPECT_NE(set.Insert(key), set.End());
    EXPECT_EQ(set.Insert(GridKey{2, 0}), set.End());
    EXPECT_EQ(set.GetCount(), 5);
    std::vector<std::pair<int, int>> order;
    // Both ways of reaching the key, the arrow and the star, are used in one pass.
    for (auto it = set.Begin(); it != set.End(); ++it) order.emplace_back(it->major, (*it).minor);
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{1, 0}, {1, 9}, {2, 0}, {2, 1}, {3, 3}}));
    EXPECT_TRUE(set.Remove(GridKey{1, 9}));
    // The second removal finds nothing and answers false, leaving the other four keys in place.
    EXPECT_FALSE(set.Remove(GridKey{1, 9}));
    EXPECT_EQ(set.Find(GridKey{1, 9}), set.End());
    EXPECT_NE(set.Find(GridKey{3, 3}), set.End());
    EXPECT_EQ(CheckTree(set), "");
}

}  // namespace
