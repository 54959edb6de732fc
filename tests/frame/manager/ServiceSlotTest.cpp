#include <gtest/gtest.h>

#include "frame/manager/KQServiceSlot.h"

namespace {

class IGreeter : public KQServiceSlot<IGreeter> {
public:
    virtual ~IGreeter() = default;
    virtual int Greet() const = 0;
};

// The real service: fills the slot from Create, empties it when deleted.
class RealGreeter : public IGreeter {
public:
    static RealGreeter* Create() {
        return Fill<RealGreeter>([] {
            ++sMade;
            return new RealGreeter();
        });
    }
    ~RealGreeter() override { Vacate(this); }
    int Greet() const override { return 1; }
    static inline int sMade = 0;

private:
    RealGreeter() = default;
};

// A test's stand-in installed by hand.
class StandInGreeter : public IGreeter {
public:
    int Greet() const override { return 2; }
};

TEST(ServiceSlotTest, FillMakesOnceAndDeletingEmptiesTheSlot) {
    RealGreeter::sMade = 0;
    RealGreeter* first = RealGreeter::Create();
    EXPECT_EQ(RealGreeter::Create(), first) << "a second Create answers the one installed";
    EXPECT_EQ(RealGreeter::sMade, 1);
    EXPECT_EQ(IGreeter::Get(), first);
    EXPECT_EQ(IGreeter::InstalledAs<RealGreeter>(), first);
    delete first;
    EXPECT_EQ(IGreeter::Get(), nullptr);
    EXPECT_EQ(IGreeter::InstalledAs<RealGreeter>(), nullptr);
}

TEST(ServiceSlotTest, AStandInIsNotTakenForTheRealServiceNorEmptiedByIt) {
    StandInGreeter standIn;
    EXPECT_EQ(IGreeter::Set(&standIn), nullptr);
    EXPECT_EQ(IGreeter::InstalledAs<RealGreeter>(), nullptr) << "the stand-in is another implementation";
    EXPECT_EQ(IGreeter::InstalledAs<StandInGreeter>(), &standIn);

    // Create replaces the stand-in; the real one's deletion empties only its own slot.
    RealGreeter* real = RealGreeter::Create();
    EXPECT_EQ(IGreeter::Get(), real);
    IGreeter::Set(&standIn);
    delete real;
    EXPECT_EQ(IGreeter::Get(), &standIn) << "deleting a service that is not installed leaves the slot";
    IGreeter::Vacate(&standIn);
    EXPECT_EQ(IGreeter::Get(), nullptr);
    IGreeter::Vacate(nullptr);
    EXPECT_EQ(IGreeter::Get(), nullptr);
}

}  // namespace
