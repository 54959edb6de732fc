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

// An interface whose slot holds a stand-in of its own while nothing is installed.
class IClock : public KQServiceSlot<IClock> {
public:
    virtual ~IClock() = default;
    virtual int Now() const = 0;
    static constexpr IClock* ServiceStandIn();
};

class StoppedClock : public IClock {
public:
    constexpr StoppedClock() = default;
    int Now() const override { return 0; }
};
constinit StoppedClock gStoppedClock;
constexpr IClock* IClock::ServiceStandIn() { return &gStoppedClock; }

class RunningClock : public IClock {
public:
    static RunningClock* Create() {
        return Fill<RunningClock>([] { return new RunningClock(); });
    }
    ~RunningClock() override { Vacate(this); }
    int Now() const override { return 5; }
};

TEST(ServiceSlotTest, GetAnswersTheStandInWheneverNothingIsInstalled) {
    // The stand-in is what Get answers, but never counts as installed.
    EXPECT_EQ(IClock::Get(), &gStoppedClock);
    EXPECT_EQ(IClock::InstalledAs<IClock>(), nullptr);
    EXPECT_EQ(IClock::InstalledAs<StoppedClock>(), nullptr);

    RunningClock* running = RunningClock::Create();
    EXPECT_EQ(IClock::Get(), running);
    EXPECT_EQ(IClock::InstalledAs<RunningClock>(), running);
    delete running;
    EXPECT_EQ(IClock::Get(), &gStoppedClock) << "a vacated slot holds the stand-in again";

    RunningClock other;
    EXPECT_EQ(IClock::Set(&other), nullptr) << "the stand-in is not answered as the one installed before";
    EXPECT_EQ(IClock::Set(nullptr), &other);
    EXPECT_EQ(IClock::Get(), &gStoppedClock) << "removing the service brings back the stand-in";
    EXPECT_EQ(IClock::Set(nullptr), nullptr);
    IClock::Vacate(&gStoppedClock);
    EXPECT_EQ(IClock::Get(), &gStoppedClock);
    EXPECT_EQ(IClock::Get()->Now(), 0);
}

}  // namespace
