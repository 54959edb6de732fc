// The UI manager's console commands: the game, frame and renderer counters, the gamma, the
// debug toggles of the rules (shadow and superman), the clock's time scale, quitting, the
// interface's switch and the free camera.
#include <cerrno>
#include <cmath>

#include "core/console/KQConsole.h"
#include "core/console/KQConsoleWords.h"
#include "core/debug/KQDebugger.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "hud/IVokDisplayMgr.h"
#include "state/IVokRulesMgr.h"
#include "state/statemgr/VokStateMgr.h"
#include "ui/component/KQRootContainer.h"

namespace {

// Hands back the live options held by the state manager, not a copy, so a command's write is what
// later readers such as OnSetDebugData see. Null while there is no state manager, and every caller
// must test for that.
PlatformOptions* Options() {
    VokStateMgr* state = VokStateMgr::Get();
    return state ? &state->GetPlatformOptions() : nullptr;
}

// One body serves every counter command: the option's field and the value to store are fixed at
// compile time. A negative kValue flips the option, so 0 becomes 1 and any nonzero value becomes
// 0; 0 or 1 is stored as given, so repeating such a command changes nothing further.
template <std::uint8_t PlatformOptionsFields::*kOption, int kValue>
void OptionCommand(KQConsoleVariable*, std::int32_t, char**) {
    PlatformOptions* options = Options();
    if (!options) return;
    std::uint8_t& option = options->*kOption;
    option = kValue < 0 ? static_cast<std::uint8_t>(option == 0) : static_cast<std::uint8_t>(kValue);
    // The frame counter is also held by the display, so this one option has to be pushed there as
    // well. The other options are only stored.
    if (kOption == &PlatformOptionsFields::mShowFrameRate) {
        if (IVokDisplayMgr* display = IVokDisplayMgr::Find()) display->SetShowFrameCounter(option != 0);
    }
}

// Two switches are worked here: the display's own frame rate display, flipped even when there are
// no options, and the stored option, which is flipped and then pushed to the frame counter.
// Without a display the option still flips.
void ToggleFrameRateCommand(KQConsoleVariable*, std::int32_t, char**) {
    IVokDisplayMgr* display = IVokDisplayMgr::Find();
    if (display) display->ToggleFrameRateDisplay();
    if (PlatformOptions* options = Options()) {
        options->mShowFrameRate = static_cast<std::uint8_t>(options->mShowFrameRate == 0);
        if (display) display->SetShowFrameCounter(options->mShowFrameRate != 0);
    }
}

// The gamma is a level from 0 to 1, as the options screen stores it; anything else is refused.
void GammaCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    float gamma = 0.0f;
    IVokDisplayMgr* display = IVokDisplayMgr::Find();
    // argv[0] is the command's own name, so a level needs an argc of at least 2. With no level or
    // no display the command ends silently, before the text is read.
    if (argc < 2 || !display) return;
    // Both ends are allowed: "0" and "1" pass, while "1.5", "-0.1" and text that is not wholly a
    // number reach the refusal and leave the display untouched.
    if (!KQConsoleReadWholeFiniteFloat(argv[1], gamma) || gamma < 0.0f || gamma > 1.0f) {
        if (KQConsole* console = KQConsole::GetInstancePointer())
            console->Print("SetGama takes a level from 0 to 1: the gamma is unchanged\n");
        return;
    }
    display->SetGamma(gamma);
}

// Sends the toggle message and then asks the rules for the resulting state. The message and the
// getter are separate template arguments, so each registration below must pair the two that belong
// together, or the console would report another switch.
template <std::uint16_t kMessage, std::uint8_t (IVokRulesMgr::*kState)() const>
void RulesToggleCommand(KQConsoleVariable*, std::int32_t, char** argv) {
    KQSendMessage(kMessage, KQMessageRoute::SendLocal());
    // Read after the send, so that the printed word reflects a toggle handled during it. With no
    // rules manager the answer is "Off".
    const IVokRulesMgr* rules = IVokRulesMgr::Get();
    const bool on = rules && (rules->*kState)() != 0;
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->Print("%s %s", argv[0], on ? "On" : "Off");
}

// Without an argument this only prints the current scale. A refused value such as "-1" prints the
// refusal and then the scale still in force.
void TimeFactorCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    KQClockMgr* clock = KQClockMgr::Get();
    if (!clock) return;
    float scale = 0.0f;
    if (argc > 1) {
        // A scale of 0 is accepted; only negative or unreadable values are refused.
        if (KQConsoleReadWholeFiniteFloat(argv[1], scale) && scale >= 0.0f) {
            KQChannelLine(0, " >>> setting time scale to ", scale);
            clock->SetTimeScale(scale);
        } else if (KQConsole* console = KQConsole::GetInstancePointer()) {
            console->Print("timeFactor takes a scale of 0 or more: the scale is unchanged\n");
        }
    }
    // The scale is read back from the clock rather than echoed from the argument, so the line
    // shows what the clock holds in all three cases: set, refused or merely asked.
    if (KQConsole* console = KQConsole::GetInstancePointer())
        console->Print("%s %f", argv[0], static_cast<double>(clock->GetTimeScale()));
}

// The session-closed message goes out ahead of the quit message, so its handlers are addressed
// first. The quit message carries one bool payload, true.
void QuitCommand(KQConsoleVariable*, std::int32_t, char**) {
    KQSendMessage(kMsgID_MultiplayerSessionClosed, KQMessageRoute::SendLocal());
    KQSendMessage(kMsgID_Quit, KQMessageRoute::SendLocal(), [](KQGameMessage* msg) { msg->AddPayload(true); });
}

// Flips the enabled bit of the root container, which holds the interface's screens, so a second
// call restores it. Nothing happens before the root container exists.
void ToggleUICommand(KQConsoleVariable*, std::int32_t, char**) {
    if (KQRootContainer* root = KQRootContainer::Get())
        root->SetStateBits(kState_Enabled, !root->HasStateBits(kState_Enabled));
}

void NoClipCommand(KQConsoleVariable*, std::int32_t, char**) {
    KQSendMessage(kMsgID_ToggleKorrinCamera, KQMessageRoute::SendLocal());
}

using Fields = PlatformOptionsFields;
// These objects are constructed during static initialisation, and each ties a console name to its
// handler. This one passes -1, so entering ShowGameCounters twice turns the counters off again,
// whereas HideGameCounters stores 0 however often it is run.
KQConsoleFunction gShowGameCounters("ShowGameCounters", OptionCommand<&Fields::mShowGameCounters, -1>, 0, false);
KQConsoleFunction gHideGameCounters("HideGameCounters", OptionCommand<&Fields::mShowGameCounters, 0>, 0, false);
KQConsoleFunction gShowFrameCounter("ShowFrameCounter", OptionCommand<&Fields::mShowFrameRate, 1>, 0, false);
KQConsoleFunction gHideFrameCounter("HideFrameCounter", OptionCommand<&Fields::mShowFrameRate, 0>, 0, false);
KQConsoleFunction gShowRendererCounters("ShowRendererCounters", OptionCommand<&Fields::mShowRendererCounters, 1>, 0,
                                        false);
KQConsoleFunction gHideRendererCounters("HideRendererCounters", OptionCommand<&Fields::mShowRendererCounters, 0>, 0,
                                        false);
// Unlike ShowFrameCounter and HideFrameCounter, which store a fixed value, this flips the same
// option and also flips the display's frame rate display.
KQConsoleFunction gToggleShowFrameRate("ToggleShowFrameRate", ToggleFrameRateCommand, 0, false);
KQConsoleFunction gSetGama("SetGama", GammaCommand, 0, false);
KQConsoleFunction gShadow("shadow", RulesToggleCommand<kMsgID_ToggleShadow, &IVokRulesMgr::IsShadowOn>, 0, false);
KQConsoleFunction gTeamShadow("teamshadow", RulesToggleCommand<kMsgID_ToggleTeamShadow, &IVokRulesMgr::IsTeamShadowOn>,
                              0, false);
KQConsoleFunction gSuperman("superman", RulesToggleCommand<kMsgID_ToggleSuperman, &IVokRulesMgr::IsSupermanOn>, 0,
                            false);
KQConsoleFunction gTeamSuperman("teamsuperman",
                                RulesToggleCommand<kMsgID_ToggleTeamSuperman, &IVokRulesMgr::IsTeamSupermanOn>, 0,
                                false);
KQConsoleFunction gAllSuperman("allsuperman",
                               RulesToggleCommand<kMsgID_ToggleAllSuperman, &IVokRulesMgr::IsAllSupermanOn>, 0, false);
KQConsoleFunction gTimeFactor("timeFactor", TimeFactorCommand, 0, false);
KQConsoleFunction gQuit("Quit", QuitCommand, 0, false);
KQConsoleFunction gToggleUI("ToggleUI", ToggleUICommand, 0, false);
KQConsoleFunction gNoClip("noclip", NoClipCommand, 0, false);

}  // namespace
