/*
 * Pins down the growth, copying, bounds and binary-stream rules of the array containers and the
 * stack. The tests drive a container through its public calls and compare size, capacity and
 * storage address, since the exact growth amounts are part of what callers may rely on. Misuse is
 * observed through an AssertRecorder, which must exist before the bad call so that the failed
 * condition is stored in place of the default report. The binary tests use a fixture that records
 * fatal error codes, so a failed read can be examined after ReadBinary returns.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "core/containers/KQArray.h"
#include "core/containers/KQArray16.h"
#include "core/containers/KQStackArray.h"
#include "core/streams/KQStreamIO.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::AssertRecorder;

// An element of exactly N bytes, so a test can choose sizeof(T) freely and watch how the minimum
// step follows from it.
template <std::size_t N>
struct Bytes {
    std::uint8_t b[N];
};

TEST(KQArray, MinimumStepIsSixteenBytesOfElements) {
    // The minimum step is 16 divided by the element size, rounded down: 16/4 gives 4 and 16/9
    // gives 1. The step in use is the larger of this and the one asked for.
    EXPECT_EQ(KQArray<Bytes<1>>(1).GetAddSize(), 16u);
    EXPECT_EQ(KQArray<Bytes<2>>(1).GetAddSize(), 8u);
    EXPECT_EQ(KQArray<Bytes<4>>(1).GetAddSize(), 4u);
    EXPECT_EQ(KQArray<Bytes<8>>(1).GetAddSize(), 2u);
    EXPECT_EQ(KQArray<Bytes<9>>(1).GetAddSize(), 1u);
    EXPECT_EQ(KQArray<Bytes<16>>(1).GetAddSize(), 1u);
    // Above 16 bytes the division gives 0, so there is no minimum and the requested step stands
    // alone, 3 in the next check.
    EXPECT_EQ(KQArray<Bytes<17>>(1).kMinimumStep, 0u);
    EXPECT_EQ(KQArray<Bytes<17>>(3).GetAddSize(), 3u);
    EXPECT_EQ(KQArray<Bytes<4>>(10).GetAddSize(), 10u) << "a larger step than the minimum stands";
}

TEST(KQArray, ZeroAddSizeAssertsLogsAndTakesOne) {
    AssertRecorder asserts;
    tavrin::test::ChannelCapture channel0(0);
    KQArray<Bytes<32>> array(0);
    EXPECT_TRUE(asserts.Fired("addSizeValue>0"));
    EXPECT_EQ(channel0.Text(), "add size is zero!\n");
    // For 32-byte elements the minimum is 16/32 = 0, so this 1 can only come from the replacement
    // of the zero step, not from the minimum.
    EXPECT_EQ(array.GetAddSize(), 1u);
}

TEST(KQArray, AddGrowsByStepsAndSetCapacityNeverBelowMinimum) {
    KQArray<std::int32_t> array(1);
    array.Add(10);
    // The requested step of 1 is raised to 16/4 = 4, so the first Add already makes room for four
    // elements.
    EXPECT_EQ(array.Capacity(), 4u);
    for (int i = 1; i < 4; ++i) array.Add(10 + i);
    EXPECT_EQ(array.Capacity(), 4u);
    // Add answers the index of the new element. This fifth one finds the array full and takes the
    // capacity from 4 to 8.
    EXPECT_EQ(array.Add(14), 4u);
    EXPECT_EQ(array.Capacity(), 8u);
    EXPECT_EQ(array.Size(), 5u);
    for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(array[i], static_cast<std::int32_t>(10 + i));

    // Exact capacity, raised to the minimum step; shrinking cuts the size.
    array.SetCapacity(2);
    // The 2 asked for is below the minimum of 4, so 4 is used. The size drops from 5 to 4 with it,
    // and the last element, 14, is lost.
    EXPECT_EQ(array.Capacity(), 4u);
    EXPECT_EQ(array.Size(), 4u);
    EXPECT_EQ(array[3], 13);
    array.SetSize(6);
    // SetSize grows to exactly 6 here, not to the next multiple of the step, which would be 8.
    EXPECT_EQ(array.Capacity(), 6u);
    EXPECT_EQ(array.Size(), 6u);
    EXPECT_EQ(array[0], 10);
    array.SetCapacity(0);
    // Zero is the exception to the minimum: it gives the storage up altogether and leaves a null
    // pointer.
    EXPECT_EQ(array.Capacity(), 0u);
    EXPECT_EQ(array.Ptr(), nullptr);
}

// A run of appends doubles the storage, in whole steps: a long run moves its elements a
// handful of times, not once a step.
TEST(KQArray, LongRunsOfAddsDoubleTheStorageInWholeSteps) {
    for (const std::uint32_t step : {1u, 10u}) {
        KQArray<std::int32_t> array(step);
        // Repeats the container's own rule for 4-byte elements: a step of 1 becomes 4, while 10
        // stays 10.
        const std::uint32_t minimum = step > 4u ? step : 4u;
        std::uint32_t moves = 0;
        const std::int32_t* storage = nullptr;
        for (std::int32_t i = 0; i < 5000; ++i) {
            ASSERT_EQ(array.Add(i), static_cast<std::uint32_t>(i));
            // Growth shows as a changed storage address. The first allocation counts too, because
            // the comparison starts from null.
            if (array.Ptr() != storage) ++moves;
            storage = array.Ptr();
            EXPECT_EQ(array.Capacity() % minimum, 0u) << "step " << step;
        }
        // Doubling from 4 passes through 8, 16 and so on to 8192, which is 12 allocations. From 10
        // it reaches 5120 after 10. Growing by one step at a time would need 1250 and 500.
        EXPECT_LE(moves, 12u) << "step " << step;
        // Doubling may overshoot, but to less than twice the elements plus one step: 8192 is below
        // 10004, and 5120 is below 10010.
        EXPECT_LT(array.Capacity(), 2u * 5000u + minimum) << "step " << step;
        for (std::int32_t i = 0; i < 5000; ++i) ASSERT_EQ(array[static_cast<std::uint32_t>(i)], i);
    }
}

TEST(KQArray, ResizeRoundsUpToStepsAndNeverShrinksStorage) {
    KQArray<std::int32_t> array(5);
    array.Resize(0);
    EXPECT_EQ(array.Capacity(), 5u) << "one step for a size of 0";
    array.Resize(11);
    // Eleven elements need three steps of 5, hence 15. Unlike SetSize, Resize rounds up to whole
    // steps.
    EXPECT_EQ(array.Capacity(), 15u);
    // Ten elements would fit in two steps, yet the 15 places stay, as the last check of this test
    // confirms after the size has gone to 0 as well.
    array.Resize(10);
    for (std::uint32_t i = 0; i < 10; ++i) array[i] = static_cast<std::int32_t>(i);
    array.Resize(0);
    EXPECT_EQ(array.Size(), 0u);
    EXPECT_EQ(array.Capacity(), 15u);
}

TEST(KQArray, InsertAtFullArrayGrowsByExactlyOne) {
    KQArray<std::int32_t> array(4);
    for (int i = 1; i <= 4; ++i) array.Add(i);
    ASSERT_EQ(array.Capacity(), 4u);
    EXPECT_EQ(array.InsertAt(0, 99), 0u);
    // Inserting into a full array adds a single place, where Add would have gone from 4 to 8. Code
    // that inserts repeatedly therefore can't count on spare room afterwards.
    EXPECT_EQ(array.Capacity(), 5u);
    EXPECT_EQ(std::vector<std::int32_t>(array.begin(), array.end()), (std::vector<std::int32_t>{99, 1, 2, 3, 4}));

    // With room, the elements from the index up move one place higher.
    array.SetCapacity(8);
    // The array goes from 99, 1, 2, 3, 4 to 99, 1, 7, 2, 3, 4. Its size is then 6, which makes 6
    // the append position for the next call.
    EXPECT_EQ(array.InsertAt(2, 7), 2u);
    EXPECT_EQ(array.InsertAt(6, 8), 6u) << "inserting at the size appends";
    // This is the eighth element and fills the capacity of 8 exactly, so none of the three
    // insertions had to grow the storage.
    EXPECT_EQ(array.AddFirst(0), 0u);
    EXPECT_EQ(std::vector<std::int32_t>(array.begin(), array.end()), (std::vector<std::int32_t>{0, 99, 1, 7, 2, 3, 4, 8}));
    EXPECT_EQ(array.Capacity(), 8u);
}

TEST(KQArray, BadIndexesAssertAndStayInsideTheArray) {
    AssertRecorder asserts;
    KQArray<std::int32_t> array(1);
    array.Add(1);
    array.Add(2);

    // With two elements the valid insert positions are 0 to 2. Position 3 is refused with the
    // invalid index, and nothing is added.
    EXPECT_EQ(array.InsertAt(3, 9), kKQInvalidIndex);
    EXPECT_TRUE(asserts.Fired("index>=0 && index<=mSize"));
    EXPECT_EQ(array.Size(), 2u);

    asserts.Clear();
    array[2] = 77;  // past the size: lands on a scratch element, not behind the storage
    array[1000] = 78;
    EXPECT_TRUE(asserts.Fired("index < mSize"));
    // This read follows the two stray writes, so neither 77 nor 78 may show through from the
    // scratch element.
    EXPECT_EQ(array.Get(5), 0) << "a read past the end gives a default value";
    EXPECT_EQ(array[0], 1);
    EXPECT_EQ(array[1], 2);

    KQArray<std::int32_t> empty;
    empty[0] = 5;  // no storage at all
    EXPECT_EQ(empty.Size(), 0u);
}

TEST(KQArray, RemoveAtFindAndRemoveAll) {
    KQArray<int> array(4);
    for (int v : {5, 6, 7, 6}) array.Add(v);
    // The value 6 stands at 1 and 3, and the lowest index wins. The result is signed, so that -1
    // can mean no match.
    EXPECT_EQ(array.Find(6), 1);
    EXPECT_EQ(array.Find(9), -1);
    array.RemoveAt(1);  // later elements move down
    ASSERT_EQ(array.Size(), 3u);
    EXPECT_EQ(array[0], 5);
    EXPECT_EQ(array[1], 7);
    EXPECT_EQ(array[2], 6);
    array.RemoveAt(3);  // at or past the end: nothing
    EXPECT_EQ(array.Size(), 3u);
    array.RemoveAt(2);
    EXPECT_EQ(array.Size(), 2u);
    const std::uint32_t capacity = array.Capacity();
    array.RemoveAll();  // keeps the storage
    EXPECT_EQ(array.Size(), 0u);
    EXPECT_EQ(array.Capacity(), capacity);
    EXPECT_EQ(array.Find(5), -1);
}

TEST(KQArray, CopiesAndAssignmentCopyElementsByAssignment) {
    KQArray<std::string> source(2);
    // Strings of this length keep their text on the heap, so copying their raw bytes would leave
    // two owners for one buffer. Only element-by-element assignment passes this test.
    for (const char* text : {"alpha", "bravo", "charlie"}) source.Add(std::string(text) + " with a long enough tail to live on the heap");

    KQArray<std::string> copy(source);
    EXPECT_EQ(copy.Size(), 3u);
    // A copy takes over the capacity and the step as well as the elements, so it grows later just
    // as its source would.
    EXPECT_EQ(copy.Capacity(), source.Capacity());
    EXPECT_EQ(copy.GetAddSize(), source.GetAddSize());
    copy[0] = "changed";
    EXPECT_NE(source[0], "changed");

    KQArray<std::string> small(1);
    small.Add("x");
    small = source;  // smaller storage is replaced
    EXPECT_EQ(small.Size(), 3u);
    EXPECT_EQ(small[2], source[2]);

    KQArray<std::string> big(1);
    big.SetCapacity(10);
    big = source;  // larger storage is reused
    EXPECT_EQ(big.Size(), 3u);
    EXPECT_EQ(big[1], source[1]);

    // Self-assignment must not release or clear the storage it is about to read from.
    big = big;
    EXPECT_EQ(big.Size(), 3u);

    // Reused storage keeps its capacity: adds after the assignment go into it.
    KQArray<std::string> none(1);
    // The address is kept to prove that neither the assignment from an empty array nor the ten
    // adds after it allocate anew.
    const std::string* const storage = big.Ptr();
    big = none;
    EXPECT_EQ(big.Size(), 0u);
    EXPECT_EQ(big.Capacity(), 10u);
    for (int i = 0; i < 10; ++i) big.Add("again");
    EXPECT_EQ(big.Ptr(), storage);
    EXPECT_EQ(big.Capacity(), 10u);
    big.Add("past the room");
    EXPECT_EQ(big.Size(), 11u);
    EXPECT_EQ(big.Capacity(), 20u);  // a full array doubles, in the assigned steps of 1

    KQArray<std::string> empty(1);
    KQArray<std::string> emptyCopy(empty);
    // Copying an array that has no storage allocates nothing, not even one step.
    EXPECT_EQ(emptyCopy.Capacity(), 0u);
}

// Three floats and a 32-bit colour make 16 bytes without padding, so each byte of an element has a
// known value in the expected stream.
struct Vertex {
    float x, y, z;
    std::uint32_t color;
};

// Each test gets its own recorder, so the codes it sees come from its own reads. Successful reads
// must leave the recorder empty.
class KQArrayBinary : public testing::Test {
protected:
    tavrin::test::FatalErrorRecorder fatal_;
};

// Builds the string from a list of bytes because the data holds zeros, and a plain string literal
// would be cut off at the first one.
std::string Raw(std::initializer_list<unsigned char> bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST_F(KQArrayBinary, RoundTripsByteForByte) {
    KQArray<Vertex> vertices(1);
    vertices.Add({1.0f, 0.0f, -2.0f, 0xFF00FF00u});
    vertices.Add({0.5f, 2.0f, 0.0f, 0x01020304u});
    std::ostringstream out;
    WriteBinary(out, vertices);
    // The form is a 32-bit count followed by the elements, lowest byte first. For example, 1.0f is
    // 0x3F800000 and appears as 00 00 80 3F, and the colour 0xFF00FF00 appears as 00 FF 00 FF.
    const std::string expected =
        Raw({2, 0, 0, 0}) +
        Raw({0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0x00, 0xFF, 0x00, 0xFF}) +
        Raw({0, 0, 0, 0x3F, 0, 0, 0, 0x40, 0, 0, 0, 0, 0x04, 0x03, 0x02, 0x01});
    EXPECT_EQ(out.str(), expected);

    std::istringstream in(out.str());
    KQArray<Vertex> read(1);
    ReadBinary(in, read);
    ASSERT_EQ(read.Size(), 2u);
    // Vertex has no equality operator, so the elements read are compared by writing them out
    // again.
    std::ostringstream again;
    WriteBinary(again, read);
    EXPECT_EQ(again.str(), expected);
    EXPECT_TRUE(fatal_.None());

    std::ostringstream emptyOut;
    WriteBinary(emptyOut, KQArray<Vertex>(1));
    EXPECT_EQ(emptyOut.str(), Raw({0, 0, 0, 0})) << "an empty array is its count alone";
}

TEST_F(KQArrayBinary, ZeroCountEmptiesButKeepsStorage) {
    KQArray<std::uint16_t> array(1);
    for (std::uint16_t i = 0; i < 20; ++i) array.Add(i);
    const std::uint32_t capacity = array.Capacity();
    std::istringstream in(Raw({0, 0, 0, 0}));
    ReadBinary(in, array);
    EXPECT_EQ(array.Size(), 0u);
    EXPECT_EQ(array.Capacity(), capacity);
    EXPECT_TRUE(fatal_.None());
}

TEST_F(KQArrayBinary, CountBeyondTheStreamIsAReadFailureWithoutAllocation) {
    tavrin::test::ChannelCapture channel0(0);
    // The first count is 4294967295 with only 8 bytes behind it. The second asks for 3 elements of
    // 4 bytes, 12 in all, where 11 follow.
    struct Case {
        std::string bytes;
        const char* what;
    } cases[] = {
        {Raw({0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8}), "a count of four billion"},
        {Raw({3, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6}), "one element short by a byte"},
    };
    for (const Case& c : cases) {
        // The recorder outlives the loop pass, and each case expects exactly one code, so earlier
        // ones have to go first.
        fatal_.Clear();
        KQArray<std::uint32_t> array(1);
        // One old element shows that a failed read empties the array. It also sets the capacity to
        // 4, the value that must be unchanged afterwards.
        array.Add(42);
        std::istringstream in(c.bytes);
        ReadBinary(in, array);
        EXPECT_EQ(fatal_.Codes(), std::vector<int>({kFatalError_File})) << c.what;
        EXPECT_EQ(array.Size(), 0u) << c.what;
        EXPECT_EQ(array.Capacity(), 4u) << c.what << ": nothing was allocated for the count";
        EXPECT_TRUE(in.fail()) << c.what;
    }
    EXPECT_NE(channel0.Text().find("KQArray::ReadBinary"), std::string::npos);
}

// A stream that cannot seek, so it cannot tell how much it holds.
class ForwardOnlyBuffer : public std::streambuf {
public:
    // Only the read area is set up and no seek function is overridden, so the default ones report
    // failure. The pointers refer to the member, not the parameter, which has been moved from by
    // then.
    explicit ForwardOnlyBuffer(std::string bytes) : mBytes(std::move(bytes)) {
        setg(mBytes.data(), mBytes.data(), mBytes.data() + mBytes.size());
    }

private:
    std::string mBytes;
};

TEST_F(KQArrayBinary, StreamsThatCannotSeekAreReadInBoundedChunks) {
    std::string bytes = Raw({0x10, 0x27, 0, 0});  // 10000 elements
    for (std::uint32_t i = 0; i < 10000; ++i) bytes.append(reinterpret_cast<const char*>(&i), 4);
    ForwardOnlyBuffer goodBuffer(bytes);
    std::istream good(&goodBuffer);
    std::uint64_t left = 0;
    // Checks the premise of the test: with the remaining length unknown, ReadBinary can't reject a
    // bad count before it starts reading.
    ASSERT_FALSE(KQStreamBytesLeft(good, left));
    KQArray<std::uint32_t> array(1);
    ReadBinary(good, array);
    ASSERT_EQ(array.Size(), 10000u);
    EXPECT_EQ(array[0], 0u);
    EXPECT_EQ(array[9999], 9999u);
    EXPECT_TRUE(fatal_.None());

    // The count claims 2147483647 elements, but only one follows. The read must fail once the data
    // runs out, and must not reserve room for the claim beforehand.
    ForwardOnlyBuffer lyingBuffer(Raw({0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0}));
    std::istream lying(&lyingBuffer);
    KQArray<std::uint32_t> lied(1);
    ReadBinary(lying, lied);
    EXPECT_EQ(lied.Size(), 0u);
    EXPECT_EQ(fatal_.Codes(), std::vector<int>({kFatalError_File}));
    EXPECT_LE(lied.Capacity(), 1024u) << "storage stays near what the stream delivered";
}

TEST(KQArray16, GrowsToExactlyTheSizeAskedFor) {
    // The first argument is the capacity and the second the size, so both elements exist at once
    // and can be written without an Add.
    KQArray16<std::int16_t> array(4, 2);
    EXPECT_EQ(array.Capacity(), 4u);
    EXPECT_EQ(array.Size(), 2u);
    array[0] = 7;
    array[1] = 8;
    array.SetSize(3);
    EXPECT_EQ(array.Capacity(), 4u);
    array.SetSize(9);
    // Growth is exact, with no step and no doubling: 9 asked for gives 9. The earlier SetSize(3)
    // still fitted in 4 and left the storage alone.
    EXPECT_EQ(array.Capacity(), 9u);
    EXPECT_EQ(array[1], 8);
    array.SetCapacity(1);
    EXPECT_EQ(array.Capacity(), 1u);
    // Cutting the capacity below the size cuts the size too, and the elements that still fit keep
    // their values.
    EXPECT_EQ(array.Size(), 1u);
    EXPECT_EQ(array[0], 7);
    array.SetCapacity(0);
    EXPECT_EQ(array.Capacity(), 0u);
    EXPECT_EQ(array.Size(), 0u);
}

TEST(KQArray16, SizeAboveStorageAndBadIndexesStayInside) {
    AssertRecorder asserts;
    KQArray16<std::int32_t> array(1, 3);
    EXPECT_TRUE(asserts.Fired("initialSize <= initialAllocatedSize"));
    EXPECT_EQ(array.Capacity(), 3u) << "the storage backs every element of the size";
    array[2] = 1;
    // Index 3 is one past the size. The write must go elsewhere, which the last check proves by
    // finding element 2 unchanged.
    array[3] = 2;
    EXPECT_TRUE(asserts.Fired("i < mSize"));
    EXPECT_EQ(array[2], 1);
}

TEST(KQArray16, ArraysOfArraysGrowAndSwapWithoutCopying) {
    KQArray16<KQArray16<std::int32_t>> groups;
    groups.SetSize(1);
    groups[0].SetSize(2);
    groups[0][1] = 5;
    // The address of an inner element tells a move from a copy, since a copied inner array would
    // have storage of its own.
    const std::int32_t* storage = &groups[0][0];
    groups.SetSize(3);  // the inner arrays move to the new storage
    EXPECT_EQ(&groups[0][0], storage) << "the inner storage moves along, it is not copied";
    EXPECT_EQ(groups[0][1], 5);
    EXPECT_EQ(groups[2].Size(), 0u);

    KQArray16<KQArray16<std::int32_t>> taken;
    taken.Swap(groups);
    // Swap hands over the storage, so the source ends up with what the target had before, which
    // was nothing.
    EXPECT_EQ(groups.Size(), 0u);
    EXPECT_EQ(groups.Capacity(), 0u);
    ASSERT_EQ(taken.Size(), 3u);
    std::int32_t sum = 0;
    for (const KQArray16<std::int32_t>& group : taken) sum += group.Size();
    // Only the first group has elements, so the sizes add up to 2 + 0 + 0. The loop also exercises
    // iteration over a const inner array.
    EXPECT_EQ(sum, 2);
}

TEST(KQStackArray, PushPopTopAndEmptyPop) {
    AssertRecorder asserts;
    KQStackArray<std::int32_t> stack;
    stack.Push(1);
    stack.Push(2);
    EXPECT_EQ(stack.Top(), 2);
    std::int32_t value = 0;
    EXPECT_TRUE(stack.Pop(value));
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(stack.Pop(value));
    EXPECT_EQ(value, 1);
    EXPECT_EQ(stack.Size(), 0u);
    // Correct use down to the empty stack must stay silent, so the conditions found below come
    // from the misuse alone.
    EXPECT_TRUE(asserts.None());

    value = 33;
    // Popping an empty stack would make the size -1. The call asserts, answers false, and leaves
    // both the size and the caller's variable as they were.
    EXPECT_FALSE(stack.Pop(value));
    EXPECT_TRUE(asserts.Fired("newSize >= 0"));
    EXPECT_EQ(value, 33);
    EXPECT_EQ(stack.Size(), 0u);
    stack.Top() = 5;  // a scratch element, not memory before the storage
    EXPECT_TRUE(asserts.Fired("mStackArray.Size() > 0"));
}

}  // namespace
