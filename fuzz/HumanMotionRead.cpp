// Reads arbitrary bytes as a soldier's motion controller in its stream form, its 25 states
// included, then runs its state machine: whatever was read, the running state is one of the
// machine's, the machine steps without fault, and a clean read writes back the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "human/motion/FakeHandsOwner.h"
#include "human/motion/FakeMotionOwner.h"
#include "human/motion/HumanMotion.h"
#include "human/motion/RecordingMotionManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    FakeMotionOwner owner;
    // The weapon-handling states change the soldier through it as they step.
    FakeHandsOwner hands;
    owner.hands = &hands;
    owner.localPlayer = true;
    RecordingMotionManager manager;
    HumanMotion motion(owner, manager);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    motion.Read(in);
    if (motion.GetCurrentStateID() < 0 || motion.GetCurrentStateID() >= HumanMotion::kNumStates) std::abort();
    if (motion.GetRequestedStates() >> HumanMotion::kNumStates) std::abort();
    const bool clean = tavrin::fuzz::FatalErrorCount() == 0;
    std::ostringstream out;
    motion.Write(out);
    if (clean) {
        RecordingMotionManager otherManager;
        HumanMotion other(owner, otherManager);
        std::istringstream back(out.str());
        other.Read(back);
        std::ostringstream twice;
        other.Write(twice);
        if (twice.str() != out.str()) std::abort();
    }
    for (int frame = 0; frame < 4; ++frame) {
        owner.now += 1.0f / 30.0f;
        motion.Update();
        motion.UpdateAfterMovement();
        if (motion.GetCurrentStateID() < 0 || motion.GetCurrentStateID() >= HumanMotion::kNumStates) std::abort();
    }
    return 0;
}
