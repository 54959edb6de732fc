/*
 * Exercises the registry that maps class ids to creator functions, and the stream form built on
 * it. The fixture makes and initialises a registry for each of its tests, which create objects by
 * id, swap registrations, ask which ids may go on the wire, and write and read objects as a
 * two-byte id followed by a body. Refusals show as a null result with captured log text or
 * recorded asserts, so the tests check both. The lifetime test stands apart from the fixture
 * because it deletes the registry itself.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/object/KQPrimitives.h"
#include "core/object/ObjectTestSupport.h"
#include "frame/classes/KQClassUtils.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::Bytes;
using tavrin::test::ChannelCapture;
using tavrin::test::Hex;
using tavrin::test::ObjectTest;

// A streamable that is not a KQObject, and a KQObject of a class the engine lacks.
class PlainStreamable : public KQStreamable {
public:
    // Absent from kTypedValueIDs, so registering a creator under 40 displaces no typed value.
    std::uint16_t GetClassID() const override { return 40; }
    void Read(std::istream&) override {}
    void Write(std::ostream&) const override {}
};

// Its body is one byte, so a whole record is three bytes. Id 255 is the highest the table takes,
// as 256 is refused.
class TestObject : public KQObject {
public:
    std::uint16_t GetClassID() const override { return 255; }
    void Read(std::istream& in) override { KQReadByte(in, &mValue); }
    void Write(std::ostream& out) const override { KQWriteByte(out, &mValue); }
    std::uint8_t mValue = 0;
};

// Each test gets a fresh, initialised registry.
class ClassUtilsTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        mRegistry = KQClassUtils::Create();
        EXPECT_EQ(mRegistry->Initialize(), 0);
    }
    void TearDown() override {
        // Create returns the live registry when there is one, so without this delete the next test
        // would be handed the same instance.
        delete mRegistry;
        ObjectTest::TearDown();
    }

    KQClassUtils* mRegistry = nullptr;
};

// The ids that Initialize fills. The gaps, such as 0, 2, 3 and 20 to 24, must stay without a
// creator, since tests use them as unknown ids.
const std::uint16_t kTypedValueIDs[] = {1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 25};

bool IsTypedValueID(std::uint32_t id) {
    for (std::uint16_t typed : kTypedValueIDs)
        if (typed == id) return true;
    return false;
}

TEST_F(ClassUtilsTest, IsOneRegistryReachedThroughItsInterface) {
    EXPECT_EQ(KQClassUtils::Create(), mRegistry);
    EXPECT_EQ(IKQClassUtils::Get(), mRegistry);
    EXPECT_TRUE(mRegistry->QueryReady(0));
}

// Every id from 0 to 300: the typed values come back as new objects of their class
// with one reference; every other id is refused with a log line.
TEST_F(ClassUtilsTest, CreatesEveryTypedValueAndRefusesEveryOtherID) {
    ChannelCapture log(0);
    for (std::uint32_t id = 0; id <= 300; ++id) {
        SCOPED_TRACE(id);
        // Without this the check for an empty log would fail at id 1, on the line left by the
        // refusal of id 0.
        log.Clear();
        KQStreamable* created = mRegistry->CreateObject(id);
        if (IsTypedValueID(id)) {
            ASSERT_NE(created, nullptr);
            EXPECT_EQ(created->GetClassID(), id);
            // CreateObject returns the streamable base, so the cast both proves the class is a
            // KQObject and gives access to its reference count.
            KQObject* object = dynamic_cast<KQObject*>(created);
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(object->GetRefCount(), 1);
            object->Release();
            EXPECT_TRUE(log.Text().empty());
        } else {
            EXPECT_EQ(created, nullptr);
            const std::string expected = "KQClassUtils: Could not create object for class id " + std::to_string(id);
            EXPECT_NE(log.Text().find(expected), std::string::npos) << log.Text();
        }
    }
    EXPECT_EQ(mRegistry->CreateObject(0xFFFFFFFFu), nullptr);
    // 65548 cut to 16 bits is 12, a typed value, so an object here would mean the id was narrowed
    // before the lookup.
    EXPECT_EQ(mRegistry->CreateObject(65536 + 12), nullptr);
    EXPECT_TRUE(TakeAsserts().empty());
}

TEST_F(ClassUtilsTest, RegistrationsOutsideTheTableChangeNothing) {
    const KQClassCreator test = []() -> KQStreamable* { return new TestObject; };
    mRegistry->RegisterClass(0, test);
    mRegistry->RegisterClass(256, test);
    mRegistry->RegisterClass(300, test);
    EXPECT_EQ(mRegistry->CreateObject(0), nullptr);
    EXPECT_EQ(mRegistry->CreateObject(256), nullptr);
    EXPECT_EQ(mRegistry->CreateObject(300), nullptr);
    // 300 - 256 is 44, the slot an index cut to eight bits would have filled.
    EXPECT_EQ(mRegistry->CreateObject(300 - 256), nullptr);  // no wrapped index either

    // A later registration replaces the earlier one; Initialize starts afresh.
    mRegistry->RegisterClass(kClassID_KQFloat, test);
    KQStreamable* replaced = mRegistry->CreateObject(kClassID_KQFloat);
    EXPECT_EQ(replaced->GetClassID(), 255);
    // The test creator used plain new, so the object is deleted directly; typed values are handed
    // back with Release instead.
    delete replaced;
    mRegistry->RegisterClass(255, test);
    mRegistry->Initialize();
    EXPECT_EQ(mRegistry->CreateObject(255), nullptr);
    KQObject* value = dynamic_cast<KQObject*>(mRegistry->CreateObject(kClassID_KQFloat));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetClassID(), kClassID_KQFloat);
    value->Release();
}

TEST_F(ClassUtilsTest, OnlyClassesRegisteredForTheWireMayTravel) {
    // The typed values but the pointer.
    for (std::uint32_t id = 0; id < kMaxClassIDs + 10; ++id)
        EXPECT_EQ(mRegistry->IsWireClass(id), IsTypedValueID(id) && id != kClassID_KQVoidPtr) << id;
    const KQClassCreator test = []() -> KQStreamable* { return new TestObject; };
    mRegistry->RegisterClass(255, test);
    EXPECT_FALSE(mRegistry->IsWireClass(255)) << "a plain registration stays off the wire";
    mRegistry->RegisterWireClass(255, test);
    EXPECT_TRUE(mRegistry->IsWireClass(255));
    KQStreamable* made = mRegistry->CreateObject(255);
    ASSERT_NE(made, nullptr);
    delete made;
    // Registered again without the wire, or with no creator, it leaves the wire.
    mRegistry->RegisterClass(255, test);
    EXPECT_FALSE(mRegistry->IsWireClass(255));
    mRegistry->RegisterWireClass(255, nullptr);
    EXPECT_FALSE(mRegistry->IsWireClass(255));
    mRegistry->RegisterWireClass(300, test);
    EXPECT_FALSE(mRegistry->IsWireClass(300));
    // Initialize starts afresh.
    mRegistry->RegisterWireClass(255, test);
    mRegistry->Initialize();
    EXPECT_FALSE(mRegistry->IsWireClass(255));
}

// Accepts a null object, which is written as id 0. The result may hold zero bytes, so compare it
// as a whole string and not as C text.
std::string WrittenBy(KQClassUtils& registry, const KQStreamable* object) {
    std::ostringstream out;
    registry.WriteStreamable(object, out);
    return out.str();
}

TEST_F(ClassUtilsTest, StreamFormIsTheClassIDThenTheObject) {
    KQInt* value = KQInt::Create(5);
    // Id 8, low byte first, then the value 5 in four bytes, also low byte first.
    EXPECT_EQ(Hex(WrittenBy(*mRegistry, value)), Hex(Bytes({0x08, 0x00, 0x05, 0x00, 0x00, 0x00})));
    value->Release();
    KQStr* text = KQStr::Create("abc");
    std::ostringstream out;
    mRegistry->WriteObject(text, out);
    // Id 17, a four-byte length of 3, then the characters without a terminator.
    EXPECT_EQ(Hex(out.str()), Hex(Bytes({0x11, 0x00, 0x03, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63})));
    text->Release();
    EXPECT_EQ(Hex(WrittenBy(*mRegistry, nullptr)), Hex(Bytes({0x00, 0x00})));

    // Three records back to back: a null of 2 bytes, a 64-bit value of 10 and a string of 8, 20 in
    // all. The 64-bit value has its high half first, each half low byte first: 1 then 2 gives
    // 0x100000002.
    std::istringstream in(Bytes({0x00, 0x00, 0x12, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x11, 0x00,
                                 0x02, 0x00, 0x00, 0x00, 0x68, 0x69}));
    EXPECT_EQ(mRegistry->ReadStreamable(in), nullptr);
    EXPECT_EQ(in.tellg(), 2);
    KQObject* big = mRegistry->ReadObject(in);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->GetInt64(), 0x100000002ll);
    EXPECT_EQ(big->GetRefCount(), 1);
    big->Release();
    KQObject* hi = mRegistry->ReadObject(in);
    ASSERT_NE(hi, nullptr);
    EXPECT_STREQ(hi->GetStr(), "hi");
    hi->Release();
    EXPECT_EQ(in.tellg(), 20);
    EXPECT_TRUE(TakeAsserts().empty());
    EXPECT_TRUE(TakeFatalErrors().empty());
}

// An id nobody can create is refused after its two bytes; what follows stays unread.
TEST_F(ClassUtilsTest, UnknownIDsInAStreamAreRefusedAfterTheID) {
    ChannelCapture log(0);
    for (std::uint16_t id : {std::uint16_t{2}, std::uint16_t{300}, std::uint16_t{0xFFFF}}) {
        SCOPED_TRACE(id);
        log.Clear();
        std::string bytes(2, '\0');
        // Low byte first, as the registry writes ids: 300 is 0x012C and becomes 2C 01.
        bytes[0] = static_cast<char>(id & 0xFF);
        bytes[1] = static_cast<char>(id >> 8);
        std::istringstream in(bytes + "rest");
        EXPECT_EQ(mRegistry->ReadStreamable(in), nullptr);
        EXPECT_EQ(in.tellg(), 2);
        EXPECT_NE(log.Text().find("class id " + std::to_string(id)), std::string::npos) << log.Text();
    }
    EXPECT_TRUE(TakeAsserts().empty());

    // ReadObject asserts as well.
    std::istringstream in(Bytes({0x02, 0x00}));
    EXPECT_EQ(mRegistry->ReadObject(in), nullptr);
    const auto reports = TakeAsserts();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].condition, "(dynamic_cast< KQObject* > (rval))");
}

TEST_F(ClassUtilsTest, ReadObjectRefusesAStreamableThatIsNoObject) {
    mRegistry->RegisterClass(40, []() -> KQStreamable* { return new PlainStreamable; });
    std::istringstream in(Bytes({40, 0x00}));
    // The creator succeeds here; it is the cast to KQObject that fails, so the result is null and
    // an assert is recorded.
    EXPECT_EQ(mRegistry->ReadObject(in), nullptr);  // and not leaked
    const auto reports = TakeAsserts();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].file, "KQClassUtils.cpp");

    // Registered classes of other subsystems read through the same path.
    mRegistry->RegisterClass(255, []() -> KQStreamable* { return new TestObject; });
    std::istringstream own(Bytes({0xFF, 0x00, 0x2A}));
    KQObject* object = mRegistry->ReadObject(own);
    ASSERT_NE(object, nullptr);
    // The cast holds because the creator just registered for 255 makes nothing but TestObject.
    EXPECT_EQ(static_cast<TestObject*>(object)->mValue, 0x2A);
    object->Release();
}

// A pointer from another process must never come out of a stream: the wrapper is read
// as null (its pool object held a live pointer before) and no bytes are consumed.
TEST_F(ClassUtilsTest, VoidPtrFromAStreamIsNull) {
    int pointee = 0;
    // Leaves a used wrapper in the pool. With a fresh one, a null result could not show that
    // reading clears the old pointer.
    KQVoidPtr* previous = KQVoidPtr::Create(&pointee);
    previous->Release();

    // Id 19 followed by eight bytes shaped like a pointer, which must stay unread: the position
    // afterwards is 2.
    std::istringstream in(Bytes({0x13, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
    KQObject* read = mRegistry->ReadObject(in);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read, previous);  // the same pool object
    EXPECT_EQ(read->GetClassID(), kClassID_KQVoidPtr);
    EXPECT_EQ(read->GetVoidPtr(), nullptr);
    EXPECT_EQ(in.tellg(), 2);
    read->Release();
    const auto reports = TakeAsserts();
    ASSERT_EQ(reports.size(), 1u);
    // The assert comes from the wrapper's own code and not from the registry, which does create
    // this class.
    EXPECT_EQ(reports[0].file, "KQPrimitives.cpp");
}

// Uses no fixture, whose TearDown would delete the registry a second time.
TEST(ClassUtilsLifetime, DeletingTheRegistryEmptiesItsSlot) {
    KQClassUtils* registry = KQClassUtils::Create();
    ASSERT_EQ(IKQClassUtils::Get(), registry);
    delete registry;
    EXPECT_EQ(IKQClassUtils::Get(), nullptr);
}

}  // namespace
