// The responses that put mission text in front of the players (a message line or a message box, to
// all, to one player or to one company), make an actor speak, run a console command, check a script
// assertion and write a debug line.
#include <cstring>

#include "core/console/KQConsole.h"
#include "core/debug/KQDebugger.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "script/VokScriptMgr.h"
#include "script/VokScriptResponses.h"
#include "sim/IVokObjectMgr.h"
#include "sim/objects/IVokSimController.h"
#include "state/IVokSoundMgr.h"
#include "state/records/VokForce.h"
#include "state/rules/VokRulesMgr.h"

namespace {

constexpr std::uint32_t kNoObject = 0xFFFFFFFFu;
// The console's command-line buffer holds 80 characters with its terminator.
constexpr std::size_t kLongestCommand = 79;

// Who a message goes to.
enum class To { kAll, kPlayer, kCompany };

struct MessageForm {
    const char* response;  // its name, for the unknown actor or company line
    bool box;              // kMsgID_DisplayMessageBox, else kMsgID_DisplayMessage
    To to;
};

KQString PopText(VokScriptMgr& s) {
    KQString text;
    s.GetScriptString(s.PopInt(), text);
    return text;
}

// The message with its text pair (and a box's seconds and two false flags) handed to the route,
// with the destination mask when one is given; nothing is sent when the text has nothing to show.
void Send(const VokScriptMgr& s, const MessageForm& form, std::uint32_t stringID, float seconds, KQMessageRoute route,
          const KQSystemIDSet* systems) {
    KQGameMessage* msg = KQGameMessage::Create(form.box ? kMsgID_DisplayMessageBox : kMsgID_DisplayMessage);
    if (!msg) return;
    if (s.AddTextPayloads(msg, stringID)) {
        if (form.box) {
            msg->AddPayload(seconds);
            msg->AddPayload(false);
            msg->AddPayload(false);
        }
        if (systems) msg->SetDestinationByMask(*systems);
        route.Deliver(msg);
    }
    msg->Release();
}

bool DisplayMessage(VokScriptMgr& s, const MessageForm& form) {
    std::int32_t target = 0;
    if (form.to != To::kAll) target = s.PopInt();
    const float seconds = form.box ? s.PopFloat() : 0.0f;
    const std::uint32_t stringID = static_cast<std::uint32_t>(s.PopInt());

    if (form.to == To::kAll) {
        Send(s, form, stringID, seconds, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), nullptr);
        return true;
    }
    if (form.to == To::kPlayer) {
        std::uint32_t object = 0;
        if (!s.LookupObject(target, object)) {
            KQChannelLine(0, "Scripting response ", form.response, " was called for an unknown actor");
            return true;
        }
        // A computer-controlled actor, or one whose game object is gone, has no player to tell.
        const IVokObjectMgr* objects = IVokObjectMgr::Get();
        const IVokSimController* controller = objects ? objects->GetVokSimController(object) : nullptr;
        if (!controller || controller->IsAIControlled()) return true;
        const KQSystemIDSet owner =
            KQSystemID::GetSetWithID(kSystemIDSet_Empty, static_cast<KQSystemIDValue>(controller->GetOwner()));
        Send(s, form, stringID, seconds, KQMessageRoute::MasterSend(kSystemChannel_Sim), &owner);
        return true;
    }
    std::uint32_t unit = 0;
    const VokRulesMgr* rules = VokRulesMgr::Get();
    const Company* record = nullptr;
    if (s.LookupUnit(target, unit) && rules && ScriptCompanyOf(unit) < rules->GetNumberOfCompanies())
        record = rules->GetCompany(ScriptCompanyOf(unit));
    if (!record) {
        KQChannelLine(0, "Scripting response ", form.response, " was called for an unknown company");
        return true;
    }
    KQChannelLine(0, form.box ? "Script Trace: Displaying message box to company " : "Script Trace: Displaying message to company ",
                  record->GetName());
    const KQSystemIDSet systems = ScriptCompanySystems(ScriptCompanyOf(unit));
    Send(s, form, stringID, seconds, KQMessageRoute::MasterSend(kSystemChannel_Sim), &systems);
    return true;
}

// The text is the command line itself, handed to the console as the argument of "%s" so that
// nothing in it is taken as a format. Mission scripts may come from downloaded content, so the
// command runs with the console's access check on and every access flag restricting: a command
// or variable restricted for the player ("playinputscript" opens a file by name) stays so.
bool ConsoleCommand(VokScriptMgr& s) {
    const KQString text = PopText(s);
    if (text.Length() > kLongestCommand) {
        KQChannelLine(0, "Scripting response ConsoleCommand refused a command of ", text.Length(), " characters (at most ",
                      kLongestCommand, ")");
        return true;
    }
    KQConsole* console = KQConsole::GetInstancePointer();
    if (!console) return true;
    const std::uint32_t restriction = console->GetRestrictionMask();
    console->SetRestrictionMask(~0u);
    console->DisableHistory();
    console->Execute(true, "%s", text.CStr());
    console->EnableHistory();
    console->SetRestrictionMask(restriction);
    return true;
}

bool ActorSpeak(VokScriptMgr& s) {
    const KQString speech = PopText(s);
    std::uint32_t object = kNoObject;
    if (!s.LookupObject(s.PopInt(), object)) object = kNoObject;
    if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->Speak(static_cast<std::int32_t>(object), speech);
    return true;
}

bool ScriptAssert(VokScriptMgr& s) {
    const KQString text = PopText(s);
    if (!s.PopBool()) KQChannelLine(0, "Scripting assertion failed: ", text);
    return true;
}

bool DebugOutput(VokScriptMgr& s) {
    KQChannelLine(0, "Script Debug Output: ", PopText(s));
    return true;
}

}  // namespace

VokScriptResponseFn FindMessageResponse(std::int32_t id) {
    switch (id) {
    case 17: return [](VokScriptMgr& s) { return DisplayMessage(s, {"DisplayMessage", false, To::kAll}); };
    case 18: return [](VokScriptMgr& s) { return DisplayMessage(s, {"DisplayMessagePlayer", false, To::kPlayer}); };
    case 19: return [](VokScriptMgr& s) { return DisplayMessage(s, {"DisplayMessageCompany", false, To::kCompany}); };
    case 31: return [](VokScriptMgr& s) { return DisplayMessage(s, {"DisplayMessageBox", true, To::kAll}); };
    case 32: return [](VokScriptMgr& s) { return DisplayMessage(s, {"DisplayMessageBoxPlayer", true, To::kPlayer}); };
    case 33: return [](VokScriptMgr& s) { return DisplayMessage(s, {"DisplayMessageBoxCompany", true, To::kCompany}); };
    case 41: return &ScriptAssert;
    case 117: return &ConsoleCommand;
    case 225: return &DebugOutput;
    case 226: return &ActorSpeak;
    default: return nullptr;
    }
}
