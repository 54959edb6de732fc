#include <gtest/gtest.h>

#include <sstream>

#include "core/object/KQObject.h"
#include "core/object/ObjectTestSupport.h"

namespace {

using tavrin::test::ObjectTest;

// A plain object whose disposal is counted instead of deleting it, so a test can look
// at it after its last reference.
class CountedObject : public KQObject {
public:
    std::uint16_t GetClassID() const override { return 200; }
    int mDestroyed = 0;
    int mPayload = 0;

protected:
    void Destroy() override { ++mDestroyed; }
};

// A plain object left to the default Destroy, which deletes it.
class DeletedObject : public KQObject {
public:
    explicit DeletedObject(bool* deleted) : mDeleted(deleted) {}
    ~DeletedObject() override { *mDeleted = true; }
    std::uint16_t GetClassID() const override { return 201; }

private:
    bool* mDeleted;
};

using KQObjectTest = ObjectTest;

TEST_F(KQObjectTest, LastReleaseDestroysAndNotBefore) {
    bool deleted = false;
    KQObject* object = new DeletedObject(&deleted);
    EXPECT_EQ(object->GetRefCount(), 1);
    object->AddRef();
    EXPECT_EQ(object->GetRefCount(), 2);
    object->Release();
    EXPECT_FALSE(deleted);
    EXPECT_EQ(object->GetRefCount(), 1);
    object->Release();
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(TakeAsserts().empty());
}

TEST_F(KQObjectTest, ReferenceThatWouldWrapIsRefusedAndObjectStaysAlive) {
    CountedObject object;
    for (int i = 1; i < 255; ++i) object.AddRef();
    EXPECT_EQ(object.GetRefCount(), 255);
    EXPECT_TRUE(TakeAsserts().empty());

    object.AddRef();  // the 256th reference would wrap the count to 0
    const auto reports = TakeAsserts();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].file, "KQObject.cpp");
    EXPECT_EQ(object.GetRefCount(), 255);
    EXPECT_TRUE(object.IsPinned());

    // However many releases follow, the object is never disposed of.
    for (int i = 0; i < 300; ++i) object.Release();
    EXPECT_EQ(object.mDestroyed, 0);
    EXPECT_EQ(object.GetRefCount(), 255);

    // A pooled object taken again starts afresh.
    object.InitRefCount();
    EXPECT_FALSE(object.IsPinned());
    object.Release();
    EXPECT_EQ(object.mDestroyed, 1);
}

TEST_F(KQObjectTest, ReleaseWithoutReferenceIsRefused) {
    CountedObject object;
    object.Release();
    EXPECT_EQ(object.mDestroyed, 1);
    EXPECT_TRUE(TakeAsserts().empty());
    object.Release();  // would wrap to 255 and leave a freed object "held"
    EXPECT_EQ(object.GetRefCount(), 0);
    EXPECT_EQ(object.mDestroyed, 1);
    EXPECT_EQ(TakeAsserts().size(), 1u);
}

TEST_F(KQObjectTest, CopiesKeepTheirOwnReferenceCounts) {
    CountedObject source;
    source.mPayload = 7;
    source.AddRef();
    source.AddRef();
    ASSERT_EQ(source.GetRefCount(), 3);

    CountedObject copy(source);
    EXPECT_EQ(copy.mPayload, 7);
    EXPECT_EQ(copy.GetRefCount(), 1);
    copy.Release();
    EXPECT_EQ(copy.mDestroyed, 1);

    CountedObject target;
    target.AddRef();
    target = source;
    EXPECT_EQ(target.mPayload, 7);
    EXPECT_EQ(target.GetRefCount(), 2);
    EXPECT_EQ(source.GetRefCount(), 3);

    // A pinned source does not pin its copy.
    for (int i = 0; i < 260; ++i) source.AddRef();
    ASSERT_TRUE(source.IsPinned());
    CountedObject fromPinned(source);
    EXPECT_FALSE(fromPinned.IsPinned());
    EXPECT_EQ(fromPinned.GetRefCount(), 1);
}

TEST_F(KQObjectTest, DefaultReadAndWriteAssertAndTransferNothing) {
    CountedObject object;
    std::ostringstream out;
    object.Write(out);
    EXPECT_TRUE(out.str().empty());
    std::istringstream in("xyz");
    object.Read(in);
    EXPECT_EQ(in.tellg(), 0);
    const auto reports = TakeAsserts();
    ASSERT_EQ(reports.size(), 2u);
    for (const auto& report : reports) {
        EXPECT_EQ(report.file, "KQObject.cpp");
        EXPECT_EQ(report.condition, "false");
    }
}

TEST_F(KQObjectTest, PrintWritesOneLine) {
    CountedObject object;
    std::ostringstream out;
    object.Print(out);
    EXPECT_EQ(out.str(), "KQStreamable\n");
    object.PrintDetails(3);  // an empty hook
}

// Each getter has its own once-only site: under the default policy it reports its
// first failure only, and another getter still reports its own. The reserved getters
// are used by this test alone, so their sites have not fired before.
TEST_F(KQObjectTest, EachGetterReportsOnceUnderTheOnceOnlyPolicy) {
    gAssertOnlyOnce = true;
    CountedObject object;
    EXPECT_EQ(object.GetReservedA(), 0xCDCDCDCDu);
    EXPECT_EQ(object.GetReservedA(), 0xCDCDCDCDu);
    EXPECT_EQ(TakeAsserts().size(), 1u);
    EXPECT_EQ(object.GetReservedB(), 0xCDCDCDCDu);
    const auto reports = TakeAsserts();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].file, "KQObject.cpp");
    EXPECT_EQ(reports[0].condition, "false");
}

}  // namespace
