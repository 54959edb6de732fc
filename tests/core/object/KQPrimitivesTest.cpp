/*
 * Checks the value wrappers derived from KQObject through three of their faces: the getters, the
 * per-class memory pools and the binary stream form. Tables of cases hold functions that make or
 * read an object, and the tests walk them, turning values and bytes into text so that one
 * comparison serves different types. An object comes from its class's pool with one reference and
 * goes back on its last Release, so a test that kept one would shift the pool counts and addresses
 * later tests expect. The fixture holds just the report recorders and resets no pool, so pool
 * state carries over between tests run in one process, and the initial block counts are checked
 * before the test that makes pools grow.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "core/object/KQPrimitives.h"
#include "core/object/ObjectTestSupport.h"

namespace {

using tavrin::test::Bytes;
using tavrin::test::Hex;
using tavrin::test::ObjectTest;

using KQPrimitivesTest = ObjectTest;

// The values index kGetterNames and kFillers and select the case in Answer, so a new getter needs
// an entry at the same place in both tables. kNumGetters must stay last, as it sizes the tables
// and ends the loop over the getters.
enum Getter {
    kVoidPtr, kBool, kChar, kUChar, kShort, kUShort, kInt, kUInt, kLong, kULong, kInt64,
    kFloat, kDouble, kReservedA, kReservedB, kStr, kUIStr, kFloat2, kFloat3, kFloat4, kNumGetters
};

// Names the getter in a failure's trace. A missing entry would not fail to compile but leave a
// null pointer at the end.
const char* const kGetterNames[kNumGetters] = {
    "GetVoidPtr", "GetBool", "GetChar", "GetUChar", "GetShort", "GetUShort", "GetInt",
    "GetUInt", "GetLong", "GetULong", "GetInt64", "GetFloat", "GetDouble", "GetReservedA",
    "GetReservedB", "GetStr", "GetUIStr", "GetFloat2", "GetFloat3", "GetFloat4"};

// What a getter answers when the class does not hold its type.
const char* const kFillers[kNumGetters] = {
    "null", "1", "0", "205", "0", "52685", "-842150451", "3452816845", "-842150451", "3452816845",
    "-3617008641903833651", "3452816896", "14829735431805718528", "3452816845", "3452816845",
    "\"\"", "\"\"", "0,0", "0,0,0", "0,0,0,0"};

// Reads count floats in a row from the first one, so callers passing the address of x rely on the
// vector's components lying next to each other in order. (1.5, -2, 3.25) gives "1.5,-2,3.25".
std::string Floats(const float* values, int count) {
    std::ostringstream text;
    for (int i = 0; i < count; ++i) text << (i ? "," : "") << values[i];
    return text.str();
}

// One getter's answer as text.
std::string Answer(const KQObject& object, int getter) {
    std::ostringstream text;
    // The default of 6 digits would print the float filler 3452816896 as 3.45282e+09. The double
    // filler has 20 digits, so 21 prints both in full, while 1.5 stays "1.5" because trailing
    // zeros are dropped.
    text << std::setprecision(21);
    switch (getter) {
        // An address differs from run to run, so just null or not null is compared.
        case kVoidPtr: text << (object.GetVoidPtr() ? "ptr" : "null"); break;
        case kBool: text << object.GetBool(); break;
        // Without the cast the stream would write a character; KQChar's -5 has to come out as
        // "-5".
        case kChar: text << static_cast<int>(object.GetChar()); break;
        case kUChar: text << static_cast<int>(object.GetUChar()); break;
        case kShort: text << object.GetShort(); break;
        case kUShort: text << object.GetUShort(); break;
        case kInt: text << object.GetInt(); break;
        case kUInt: text << object.GetUInt(); break;
        case kLong: text << object.GetLong(); break;
        case kULong: text << object.GetULong(); break;
        case kInt64: text << object.GetInt64(); break;
        case kFloat: text << object.GetFloat(); break;
        case kDouble: text << object.GetDouble(); break;
        case kReservedA: text << object.GetReservedA(); break;
        case kReservedB: text << object.GetReservedB(); break;
        // The quotes let an empty string show as "" instead of as no text at all.
        case kStr: text << '"' << object.GetStr() << '"'; break;
        case kUIStr: {
            text << '"';
            // Stops at the zero unit, so the getter has to answer a terminated string even as its
            // filler. Narrowing each unit is enough for the plain ASCII text in the tables.
            for (const char16_t* c = object.GetUIStr(); *c; ++c) text << static_cast<char>(*c);
            text << '"';
            break;
        }
        // The answer is dereferenced unchecked: the vector getters must point at readable floats
        // even when the class holds no vector, and those then read as "0,0".
        case kFloat2: text << Floats(&object.GetFloat2()->x, 2); break;
        case kFloat3: text << Floats(&object.GetFloat3()->x, 3); break;
        case kFloat4: text << Floats(&object.GetFloat4()->x, 4); break;
    }
    return text.str();
}

// A copy of one pool's figures that no longer depends on the class, so that a single table can
// describe the pools of different types.
struct PoolInfo {
    std::string name;
    std::int32_t blockSize;
    std::uint32_t blocks;
    std::int32_t grow;
};

// Each instantiation is an ordinary function that WrapperCases stores uncalled, so the figures are
// those of the moment when the test calls it. The braces fill PoolInfo by position, so its fields
// must keep this order.
template <typename T>
PoolInfo Info() {
    KQMemoryPool<T>& pool = T::GetPool();
    return {pool.GetName(), pool.GetBlockSize(), pool.GetNumberAllocatedBlocks(), pool.GetGrowBlockCount()};
}

// At namespace scope because the functions in WrapperCases capture nothing and pass the addresses
// later, when the table is already built.
const KQVector2 kVector2(1.5f, -2.0f);
const KQVector3 kVector3(1.5f, -2.0f, 3.25f);
const KQVector4 kVector4(1.5f, -2.0f, 3.25f, 4.0f);
// Its address is what KQVoidPtr holds in these tests; the number stored here plays no part.
int gPointee = 0;

// What is expected of one wrapper class: how to make one, its class id, its pool and the single
// getter that answers for it.
struct WrapperCase {
    const char* className;
    // Gives an object with one reference, which the test has to release.
    std::function<KQObject*()> make;
    std::uint16_t classID;
    std::function<PoolInfo()> pool;
    std::int32_t itemsPerBlock;
    // Blocks present before the pool has had to grow. Times itemsPerBlock this is the initial
    // capacity: 2 blocks of 128 make 256 for KQChar.
    std::uint32_t initialBlocks;
    int getter;
    // The value in the text form that Answer produces, hence the quotes around strings.
    std::string answer;
};

// One row for each getter except the two reserved ones, which no wrapper here answers; for those
// just the filler is checked.
std::vector<WrapperCase> WrapperCases() {
    return {
        {"KQBool", [] { return KQBool::Create(false); }, 1, Info<KQBool>, 16, 1, kBool, "0"},
        {"KQChar", [] { return KQChar::Create(-5); }, 4, Info<KQChar>, 128, 2, kChar, "-5"},
        {"KQUChar", [] { return KQUChar::Create(7); }, 5, Info<KQUChar>, 16, 1, kUChar, "7"},
        {"KQShort", [] { return KQShort::Create(-300); }, 6, Info<KQShort>, 16, 1, kShort, "-300"},
        {"KQUShort", [] { return KQUShort::Create(60000); }, 7, Info<KQUShort>, 64, 1, kUShort, "60000"},
        {"KQInt", [] { return KQInt::Create(-123456); }, 8, Info<KQInt>, 16, 2, kInt, "-123456"},
        {"KQUInt", [] { return KQUInt::Create(4000000000u); }, 9, Info<KQUInt>, 16, 1, kUInt, "4000000000"},
        {"KQLong", [] { return KQLong::Create(-7); }, 10, Info<KQLong>, 16, 1, kLong, "-7"},
        {"KQULong", [] { return KQULong::Create(7u); }, 11, Info<KQULong>, 16, 1, kULong, "7"},
        {"KQFloat", [] { return KQFloat::Create(1.5f); }, 12, Info<KQFloat>, 16, 1, kFloat, "1.5"},
        {"KQFloat2", [] { return KQFloat2::Create(&kVector2); }, 13, Info<KQFloat2>, 16, 1, kFloat2, "1.5,-2"},
        {"KQFloat3", [] { return KQFloat3::Create(&kVector3); }, 14, Info<KQFloat3>, 32, 1, kFloat3, "1.5,-2,3.25"},
        {"KQFloat4", [] { return KQFloat4::Create(&kVector4); }, 15, Info<KQFloat4>, 16, 1, kFloat4, "1.5,-2,3.25,4"},
        {"KQDouble", [] { KQDouble* d = KQDouble::Create(); d->SetValue(2.5); return d; }, 16, Info<KQDouble>, 16, 1, kDouble, "2.5"},
        {"KQStr", [] { return KQStr::Create("hi"); }, 17, Info<KQStr>, 32, 1, kStr, "\"hi\""},
        {"KQInt64", [] { return KQInt64::Create(-5000000000ll); }, 18, Info<KQInt64>, 16, 1, kInt64, "-5000000000"},
        {"KQVoidPtr", [] { return KQVoidPtr::Create(&gPointee); }, 19, Info<KQVoidPtr>, 16, 1, kVoidPtr, "ptr"},
        {"KQUIStr", [] { return KQUIStr::Create(u"wide"); }, 25, Info<KQUIStr>, 32, 4, kUIStr, "\"wide\""},
    };
}

// Class id, pool, and the answer of every getter: the wrapper's own getter gives its
// value without a report; each other getter reports "false" in KQObject and answers
// its filler.
TEST_F(KQPrimitivesTest, ClassIDsPoolsGettersAndFillers) {
    for (const WrapperCase& c : WrapperCases()) {
        SCOPED_TRACE(c.className);
        // Taken before make, so that the block count is not affected by the object under test.
        const PoolInfo pool = c.pool();
        EXPECT_EQ(pool.name, c.className);
        EXPECT_EQ(pool.blockSize, c.itemsPerBlock);
        EXPECT_EQ(pool.blocks, c.initialBlocks);
        EXPECT_EQ(pool.grow, 1);

        KQObject* object = c.make();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetClassID(), c.classID);
        EXPECT_EQ(object->GetRefCount(), 1);
        for (int g = 0; g < kNumGetters; ++g) {
            SCOPED_TRACE(kGetterNames[g]);
            // Drops reports left by earlier steps, so that the ones taken after Answer belong to
            // this getter alone.
            TakeAsserts();
            const std::string answer = Answer(*object, g);
            const auto reports = TakeAsserts();
            if (g == c.getter) {
                EXPECT_EQ(answer, c.answer);
                EXPECT_TRUE(reports.empty());
            } else {
                EXPECT_EQ(answer, kFillers[g]);
                // Stops the test on a wrong count, as reports[0] below must exist.
                ASSERT_EQ(reports.size(), 1u);
                EXPECT_EQ(reports[0].file, "KQObject.cpp");
                EXPECT_EQ(reports[0].condition, "false");
            }
        }
        object->Release();
    }
}

TEST_F(KQPrimitivesTest, ReleasedObjectsGoBackToTheirPoolLastInFirstOut) {
    KQBool* flag = KQBool::Create(true);
    flag->Release();
    // Reading a released object works here because the pool keeps its memory and leaves the
    // object's contents in place.
    EXPECT_EQ(flag->GetRefCount(), 0);
    KQBool* again = KQBool::Create();
    EXPECT_EQ(again, flag);
    EXPECT_EQ(again->GetRefCount(), 1);
    EXPECT_TRUE(again->GetBool());  // the previous value, until it is set
    again->Release();

    KQInt* first = KQInt::Create(1);
    KQInt* second = KQInt::Create(2);
    second->AddRef();
    second->Release();  // one holder left: stays out of the pool
    first->Release();
    second->Release();
    // second was released last, so it comes out first. The two results are not stored: being equal
    // to the old pointers, they are released through those below.
    EXPECT_EQ(KQInt::Create(), second);
    EXPECT_EQ(KQInt::Create(), first);
    first->Release();
    second->Release();

    // A string wrapper keeps its string in the pool until it is set again.
    KQStr* text = KQStr::Create("kept");
    text->Release();
    KQStr* reused = KQStr::Create();
    ASSERT_EQ(reused, text);
    EXPECT_STREQ(reused->GetStr(), "kept");
    reused->SetValue("new");
    EXPECT_STREQ(reused->GetStr(), "new");
    reused->Release();

    // A vector wrapper created from a null pointer keeps what the pool object held.
    KQFloat3* vector = KQFloat3::Create(&kVector3);
    vector->Release();
    // The cast gives the null pointer a type, so that the vector-pointer form of Create is the one
    // called.
    KQFloat3* fromNull = KQFloat3::Create(static_cast<const KQVector3*>(nullptr));
    ASSERT_EQ(fromNull, vector);
    EXPECT_EQ(Floats(&fromNull->GetFloat3()->x, 3), "1.5,-2,3.25");
    fromNull->Release();
    EXPECT_TRUE(TakeAsserts().empty());
}

// A pool hands out every item of its initial blocks, then grows by one block.
template <typename T>
void ExpectGrowth(std::uint32_t capacity) {
    // Needs a pool with all items free; one object still held elsewhere would bring the growth
    // forward by one Create.
    KQMemoryPool<T>& pool = T::GetPool();
    const std::uint32_t blocks = pool.GetNumberAllocatedBlocks();
    // Holds just while the pool has not grown, so a second run for the same grown pool would stop
    // here.
    ASSERT_EQ(blocks * static_cast<std::uint32_t>(pool.GetBlockSize()), capacity);
    std::vector<T*> objects;
    for (std::uint32_t i = 0; i < capacity; ++i) objects.push_back(T::Create());
    EXPECT_EQ(pool.GetNumberAllocatedBlocks(), blocks);
    // The first object beyond the capacity: for KQChar the 257th, which takes the pool from 2
    // blocks to 3.
    objects.push_back(T::Create());
    EXPECT_EQ(pool.GetNumberAllocatedBlocks(), blocks + 1);
    for (T* object : objects) object->Release();
}

// The capacities follow from the block sizes and counts in WrapperCases: 128 x 2, 16 x 2 and 32 x
// 4.
TEST_F(KQPrimitivesTest, PoolsGrowByOneBlockAfterTheirInitialItems) {
    ExpectGrowth<KQChar>(256);
    ExpectGrowth<KQInt>(32);
    ExpectGrowth<KQUIStr>(128);
}

std::string Written(const KQObject& object) {
    std::ostringstream out;
    object.Write(out);
    return out.str();
}

// A value, the bytes it must be written as, and a way to read them back. The same bytes serve both
// directions.
struct BinaryCase {
    const char* name;
    std::function<KQObject*()> make;
    std::function<KQObject*(std::istream&)> read;  // the stream form of Create, or Create() and Read
    std::string bytes;
};

// Serves the rows whose class is read in two steps. The pooled object may still hold an old value,
// which Read has to replace.
template <typename T>
KQObject* CreateAndRead(std::istream& in) {
    T* object = T::Create();
    object->Read(in);
    return object;
}

// Numbers are stored low byte first, so 0x1234 gives 34 12. KQInt64 is the exception in word
// order: its high 32 bits come before the low ones, so 2^32 is 01 00 00 00 and then four zeros.
// Strings start with a 4-byte count of units and have no terminator; KQUIStr then takes two bytes
// for each unit.
std::vector<BinaryCase> BinaryCases() {
    // These locals are gone when the table is used, so the functions capture copies of them.
    const KQVector2 two(1.0f, -2.0f);
    const KQVector3 three(1.0f, -2.0f, 0.5f);
    const KQVector4 four(1.0f, -2.0f, 0.5f, 0.0f);
    return {
        {"KQBool", [] { return KQBool::Create(true); }, [](std::istream& in) { return KQBool::Create(in); }, Bytes({0x01})},
        {"KQChar", [] { return KQChar::Create(-2); }, [](std::istream& in) { return KQChar::Create(in); }, Bytes({0xFE})},
        {"KQUChar", [] { return KQUChar::Create(0xAB); }, [](std::istream& in) { return KQUChar::Create(in); }, Bytes({0xAB})},
        {"KQShort", [] { return KQShort::Create(-2); }, [](std::istream& in) { return KQShort::Create(in); }, Bytes({0xFE, 0xFF})},
        {"KQUShort", [] { return KQUShort::Create(0x1234); }, [](std::istream& in) { return KQUShort::Create(in); }, Bytes({0x34, 0x12})},
        {"KQInt", [] { return KQInt::Create(-2); }, [](std::istream& in) { return KQInt::Create(in); }, Bytes({0xFE, 0xFF, 0xFF, 0xFF})},
        {"KQUInt", [] { return KQUInt::Create(0x12345678u); }, [](std::istream& in) { return KQUInt::Create(in); }, Bytes({0x78, 0x56, 0x34, 0x12})},
        {"KQLong", [] { return KQLong::Create(-16); }, [](std::istream& in) { return KQLong::Create(in); }, Bytes({0xF0, 0xFF, 0xFF, 0xFF})},
        {"KQULong", [] { return KQULong::Create(0x01020304u); }, [](std::istream& in) { return KQULong::Create(in); }, Bytes({0x04, 0x03, 0x02, 0x01})},
        {"KQFloat", [] { return KQFloat::Create(1.0f); }, [](std::istream& in) { return KQFloat::Create(in); }, Bytes({0x00, 0x00, 0x80, 0x3F})},
        {"KQFloat2", [two] { return KQFloat2::Create(&two); }, [](std::istream& in) { return KQFloat2::Create(in); },
         Bytes({0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0})},
        {"KQFloat3", [three] { return KQFloat3::Create(&three); }, [](std::istream& in) { return KQFloat3::Create(in); },
         Bytes({0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x3F})},
        {"KQFloat4", [four] { return KQFloat4::Create(&four); }, [](std::istream& in) { return KQFloat4::Create(in); },
         Bytes({0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x00})},
        {"KQDouble", [] { KQDouble* d = KQDouble::Create(); d->SetValue(1.0); return d; }, [](std::istream& in) { return KQDouble::Create(in); },
         Bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F})},
        {"KQStr", [] { return KQStr::Create("abc"); }, [](std::istream& in) { return KQStr::Create(in); },
         Bytes({0x03, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63})},
        {"KQStr empty", [] { return KQStr::Create(""); }, [](std::istream& in) { return KQStr::Create(in); }, Bytes({0x00, 0x00, 0x00, 0x00})},
        {"KQInt64 -1", [] { return KQInt64::Create(-1); }, CreateAndRead<KQInt64>, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"KQInt64 2^32", [] { return KQInt64::Create(0x100000000ll); }, CreateAndRead<KQInt64>,
         Bytes({0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})},
        {"KQInt64 words", [] { return KQInt64::Create(0x0102030405060708ll); }, CreateAndRead<KQInt64>,
         Bytes({0x04, 0x03, 0x02, 0x01, 0x08, 0x07, 0x06, 0x05})},
        {"KQUIStr", [] { return KQUIStr::Create(u"ab\u00e9"); }, CreateAndRead<KQUIStr>,
         Bytes({0x03, 0x00, 0x00, 0x00, 0x61, 0x00, 0x62, 0x00, 0xE9, 0x00})},
    };
}

// Each binary form byte for byte; read back, it consumes exactly those bytes and
// writes them again.
TEST_F(KQPrimitivesTest, BinaryFormsByteForByte) {
    for (const BinaryCase& c : BinaryCases()) {
        SCOPED_TRACE(c.name);
        KQObject* object = c.make();
        EXPECT_EQ(Hex(Written(*object)), Hex(c.bytes));
        object->Release();

        // The extra bytes make a read that goes too far show up in the stream position. The
        // position matters for another reason too: the object released above is the next one out
        // of the pool and still holds the same value, so writing it again would match even if
        // nothing had been read.
        std::istringstream in(c.bytes + "tail");
        KQObject* read = c.read(in);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetRefCount(), 1);
        EXPECT_EQ(in.tellg(), static_cast<std::streamoff>(c.bytes.size()));
        EXPECT_EQ(Hex(Written(*read)), Hex(c.bytes));
        read->Release();
    }
    EXPECT_TRUE(TakeFatalErrors().empty());
    EXPECT_TRUE(TakeAsserts().empty());
}

TEST_F(KQPrimitivesTest, ReadsThatRunShortAreFileErrors) {
    struct ShortCase {
        const char* name;
        std::function<KQObject*(std::istream&)> read;
        std::string bytes;
    };
    // Each input ends inside a value: 8 of KQFloat3's 12 bytes, 4 of KQInt64's 8, one character
    // where the count promises 5, and one byte of a two-byte unit.
    const ShortCase cases[] = {
        {"KQBool at the end", [](std::istream& in) { return KQBool::Create(in); }, ""},
        {"KQInt half", [](std::istream& in) { return KQInt::Create(in); }, Bytes({0x01, 0x02})},
        {"KQFloat3 two floats", [](std::istream& in) { return KQFloat3::Create(in); }, std::string(8, '\0')},
        {"KQInt64 high word only", CreateAndRead<KQInt64>, Bytes({0x01, 0x00, 0x00, 0x00})},
        {"KQStr short text", [](std::istream& in) { return KQStr::Create(in); }, Bytes({0x05, 0x00, 0x00, 0x00, 0x61})},
        {"KQUIStr odd byte", CreateAndRead<KQUIStr>, Bytes({0x01, 0x00, 0x00, 0x00, 0x61})},
    };
    for (const ShortCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.bytes);
        KQObject* object = c.read(in);
        // The recorder lets the read carry on after the error, so an object still comes back and
        // has to be released.
        ASSERT_NE(object, nullptr);
        const auto codes = TakeFatalErrors();
        ASSERT_FALSE(codes.empty());
        // One short read may report several times, so the number of codes is left open, but no
        // other kind may appear.
        for (int code : codes) EXPECT_EQ(code, kFatalError_File);
        object->Release();
    }
}

TEST_F(KQPrimitivesTest, BoolReadsAnyNonZeroByteAsTrue) {
    std::istringstream in(Bytes({0x02, 0x00}));
    KQBool* yes = KQBool::Create(in);
    // Reads on from the byte after the first flag, so the order of these two calls matters.
    KQBool* no = KQBool::Create(in);
    EXPECT_TRUE(yes->GetBool());
    EXPECT_FALSE(no->GetBool());
    // The byte read was 02; writing gives 01, so what is kept is the truth value and not the byte.
    EXPECT_EQ(Hex(Written(*yes)), Hex(Bytes({0x01})));
    yes->Release();
    no->Release();
}

// A pointer is meaningless in another process: it has no binary form, and reading one
// leaves it null whatever the pool object held before.
TEST_F(KQPrimitivesTest, VoidPtrHasNoBinaryFormAndReadsAsNull) {
    KQVoidPtr* pointer = KQVoidPtr::Create(&gPointee);
    EXPECT_EQ(pointer->GetVoidPtr(), &gPointee);
    EXPECT_EQ(Written(*pointer), "");
    pointer->Release();

    KQVoidPtr* stale = KQVoidPtr::Create();
    // Confirms that this is the pooled object which still holds &gPointee; otherwise the null
    // check after Read would prove nothing.
    ASSERT_EQ(stale, pointer);
    std::istringstream in(Bytes({0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
    stale->Read(in);
    EXPECT_EQ(stale->GetVoidPtr(), nullptr);
    // Eight bytes were on offer and none were taken.
    EXPECT_EQ(in.tellg(), 0);
    stale->Release();

    const auto reports = TakeAsserts();
    // One report comes from Write and one from Read.
    ASSERT_EQ(reports.size(), 2u);
    for (const auto& report : reports) {
        EXPECT_EQ(report.file, "KQPrimitives.cpp");
        EXPECT_EQ(report.condition, "false");
    }
}

}  // namespace
