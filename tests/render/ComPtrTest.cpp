// KQComPtr: one reference of its own, assignment that adds before it releases, and the
// address for output arguments only while empty.
#include <gtest/gtest.h>

#include "render/KQComPtr.h"
#include "support/AssertRecorder.h"

namespace {

struct Counted {
    int references = 1;
    bool* destroyed = nullptr;
    void AddRef() { ++references; }
    void Release() {
        if (--references == 0) {
            if (destroyed) *destroyed = true;
            delete this;
        }
    }
};

TEST(ComPtr, HoldsOneReferenceOfItsOwn) {
    bool destroyed = false;
    auto* object = new Counted{1, &destroyed};
    {
        KQComPtr<Counted> a(object);
        EXPECT_EQ(object->references, 2);
        KQComPtr<Counted> b = a;
        EXPECT_EQ(object->references, 3);
        b = nullptr;
        EXPECT_EQ(object->references, 2);
        a = a;  // the reference is added before the old one goes
        EXPECT_EQ(object->references, 2);
        EXPECT_TRUE(a == object);
        b = object;  // from a raw pointer: one more
        EXPECT_EQ(object->references, 3);
    }
    EXPECT_EQ(object->references, 1);
    object->Release();
    EXPECT_TRUE(destroyed);
}

TEST(ComPtr, AddressIsForEmptyPointersAndArrowForFullOnes) {
    tavrin::test::AssertRecorder asserts;
    KQComPtr<Counted> empty;
    Counted** out = &empty;
    *out = new Counted{1, nullptr};  // as a creation call fills it: the pointer owns it
    EXPECT_TRUE(asserts.None());
    EXPECT_EQ(empty->references, 1);
    (void)&empty;
    EXPECT_EQ(asserts.Conditions(), std::vector<std::string>{"p==NULL"});
    KQComPtr<Counted> none;
    (void)none.operator->();
    EXPECT_TRUE(asserts.Fired("p!=NULL"));
}

}  // namespace
