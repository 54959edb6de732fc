#include "behaviors/CaptiveBehaviors.h"

#include "unitai/HumanAI.h"
#include "unitai/HumanAIText.h"

void CaptiveBehavior::OnTouchedBy(HumanAI& held, const HumanAI& toucher) {
    if (mRescuerID != -1) return;
    mRescuerID = static_cast<std::int32_t>(toucher.GetControllerID());
    humanai_text::Line(held.GetName().CStr(), held.GetControllerID(), ": captive reached by ", toucher.GetName().CStr());
}

void CaptiveBehavior::Reset() {
    mCapturerID = -1;
    mRescuerID = -1;
    Behavior::Reset();
}

void HostageBehavior::OnTouchedBy(HumanAI& held, const HumanAI& toucher) {
    if (mLeaderID != -1) return;
    mLeaderID = static_cast<std::int32_t>(toucher.GetControllerID());
    humanai_text::Line(held.GetName().CStr(), held.GetControllerID(), ": hostage follows ", toucher.GetName().CStr());
}

void HostageBehavior::Reset() {
    mLeaderID = -1;
    Behavior::Reset();
}
