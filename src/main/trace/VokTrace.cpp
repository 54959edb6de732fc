#include "main/trace/VokTrace.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <type_traits>

#include "ai/CompanyAI.h"
#include "ai/FireTeamAI.h"
#include "ai/IHumanAI.h"
#include "ai/PlatoonAI.h"
#include "ai/VokAIMgr.h"
#include "core/object/KQObject.h"
#include "core/object/KQPrimitives.h"
#include "effects/VokEffectsMgr.h"
#include "effects/kinds/BillboardEffect.h"
#include "effects/kinds/ColorRemapEffect.h"
#include "effects/kinds/ComboEffect.h"
#include "effects/kinds/LightEffect.h"
#include "effects/kinds/ParticleEffect.h"
#include "effects/kinds/ProjectileEffect.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "simulation/controller/VokSimController.h"
#include "frame/messages/KQMessageNames.h"
#include "human/motion/HumanMotion.h"
#include "human/soldier/SimHuman.h"
#include "objects/vehicles/SimVehicle.h"
#include "scene/node/KQNode.h"
#include "screens/ScreenTrace.h"
#include "sound/SoundTrace.h"
#include "state/records/ShooterData.h"
#include "state/rules/VokRulesMgr.h"
#include "unitai/VehicleAI.h"
#include "sim/IVokSimulationMgr.h"
#include "sim/objects/ISimHuman.h"
#include "sim/objects/IVokSimController.h"
#include "simulation/VokSimulationMgr.h"

namespace {

// Below every processor the game registers (their priorities run from 100 to -100).
constexpr std::int32_t kTracePriority = -0x7FFFFFFF;
// The longest stream form of a record written whole, and the longest line.
constexpr std::size_t kMaxPayloadBytes = 4096;
constexpr std::size_t kMaxLineLength = 64 * 1024;
// A soldier and vehicle line every this many frames: once a second at 60 frames a second.
constexpr std::uint32_t kObjectLineFrames = 60;

class Trace {
public:
    bool Open(const char* hostPath, int* systemError) {
        if (systemError) *systemError = 0;
        if (mFile || !hostPath || !*hostPath) return false;
        errno = 0;
        mFile = std::fopen(hostPath, "w");
        if (!mFile) {
            if (systemError) *systemError = errno;
            return false;
        }
        // Each line reaches the file as it is finished, so a run that crashes leaves its
        // trace up to the crash.
        std::setvbuf(mFile, nullptr, _IOLBF, 1 << 16);
        mLine.reserve(kMaxLineLength + 256);
        SetSoundTraceWriter(&WriteFields);
        SetScreenTraceWriter(&WriteFields);
        return true;
    }
    bool IsOpen() const { return mFile != nullptr; }

    void Attach() {
        IKQGameMessageMgr* bus = IKQGameMessageMgr::Get();
        if (!mFile || !bus || mBus == bus) return;
        mBus = bus;
        const std::uint32_t last = bus->GetMaxMessageID();
        for (std::uint32_t id = 1; id <= last; ++id)
            KQGameMessageHandler<Trace>::Register(this, static_cast<std::uint16_t>(id), &Trace::OnMessage,
                                                  KQSenderRights::Anyone(), kTracePriority);
    }

    void BeginFrame(std::uint32_t frame) { mFrame = frame; }

    void EndFrame(std::uint32_t frame) {
        if (!mFile || frame % kObjectLineFrames != 0) return;
        IVokSimulationMgr* sim = IVokSimulationMgr::Get();
        if (!sim) return;
        IVokSimController* end = sim->GetControllerListEnd();
        IVokSimController* head = sim->GetControllerListHead();
        for (IVokSimController* c = head ? head->GetNextController() : nullptr; c && c != end;
             c = c->GetNextController()) {
            const bool human = c->IsSimHuman();
            const VokSimController* object = c->GetVokSimControllerConst();
            const bool explosive = !human && object && object->IsSimExplosive();
            const bool rigid = !human && object && object->IsSimRigidBody();
            if (!human && !explosive && !rigid && !c->IsSimVehicle()) continue;
            StartLine();
            mLine += human       ? ",\"obj\":\"human\""
                     : explosive ? ",\"obj\":\"explosive\""
                     : rigid     ? ",\"obj\":\"rigidbody\""
                                 : ",\"obj\":\"vehicle\"";
            Append(",\"id\":%u,\"name\":", c->GetGameObjectID());
            AppendText(c->GetActorName().CStr());
            const KQVector3 at = c->GetWorldPosition();
            mLine += ",\"pos\":";
            AppendVector(at);
            mLine += c->IsDead() ? ",\"dead\":true" : ",\"dead\":false";
            // Shown: the body's node is drawn (a hidden corpse's node is switched off).
            const KQNode* node = c->GetNode();
            mLine += node && !node->GetStateFlag() ? ",\"shown\":true" : ",\"shown\":false";
            // Disabled (hidden by the script, out of the drawn scene): only when it is.
            if (object && object->IsDisabled()) mLine += ",\"disabled\":true";
            if (const ISimHuman* soldier = human ? c->GetSimHumanInterfaceConst() : nullptr) {
                Append(",\"health\":%d,\"stance\":%d", static_cast<int>(soldier->GetHealthStatus()),
                       static_cast<int>(soldier->GetStance()));
                mLine += soldier->IsZoomed() ? ",\"zoomed\":true" : ",\"zoomed\":false";
                // The body's motion state (11 a glance over the shoulder, 0 idle or walking).
                const auto* body = dynamic_cast<const SimHuman*>(c);
                if (const HumanMotion* motion = body ? body->GetHumanMotion() : nullptr)
                    Append(",\"motion\":%d", static_cast<int>(motion->GetCurrentStateID()));
                // Where his head is: a soldier who falls (as a ragdoll, say) has it near the ground.
                const KQVector3 head = soldier->GetHeadPosition(1);
                mLine += ",\"head\":";
                AppendVector(head);
                // How far he stands in shadow (0 in the light, 1 shaded from it).
                if (body) Append(",\"shade\":%.2f", static_cast<double>(body->GetShadowLevel()));
                // Where his state puts him: his movement's place, which the body follows (a
                // rider's is where his seat put him).
                mLine += ",\"loc\":";
                AppendVector(soldier->GetLocation());
                // His combat record, when his company keeps one: the score (his kills) as the
                // after-action screens show it.
                VokRulesMgr* rules = VokRulesMgr::Get();
                if (const ShooterData* record =
                        rules ? rules->FindShooterRecord(static_cast<std::int32_t>(c->GetGameObjectID())) : nullptr)
                    Append(",\"score\":%u", record->GetScore());
            }
            if (!human && !explosive && !rigid) AppendVehicleAI(c);
            EndLine();
        }
        // The train cars, local objects of the simulation: where each is.
        if (const VokSimulationMgr* manager = VokSimulationMgr::Get()) {
            for (std::uint32_t i = 0; i < manager->GetNumTrainCars(); ++i) {
                const VokSimulationMgr::TrainCar* car = manager->GetTrainCar(i);
                StartLine();
                mLine += ",\"obj\":\"train\",\"name\":";
                AppendText(car->GetName().CStr());
                mLine += ",\"pos\":";
                AppendVector(car->GetPosition());
                EndLine();
            }
        }
        AppendTeams();
        // The world effects of every kind: how many live, and how many were made so far.
        StartLine();
        mLine += ",\"obj\":\"effects\"";
        AppendEffects<ComboEffect>("combos");
        AppendEffects<BillboardEffect>("billboards");
        AppendEffects<ParticleEffect>("particles");
        AppendEffects<LightEffect>("lights");
        AppendEffects<ProjectileEffect>("tracers");
        AppendEffects<ColorRemapEffect>("triggers");
        if (const VokEffectsMgr* manager = VokEffectsMgr::Get()) {
            const MuzzleFlashEffect& flashes = manager->GetMuzzleFlashes();
            Append(",\"flashes\":{\"live\":%u,\"made\":%u,\"drawn\":%u}", flashes.GetNumActive(),
                   flashes.GetAddedCount(), flashes.GetDrawnCount());
            const BulletholeEffect& holes = manager->GetBulletholes();
            Append(",\"holes\":{\"live\":%u,\"made\":%u,\"drawn\":%u}", holes.GetNumLive(), holes.GetAddedCount(),
                   holes.GetDrawnCount());
        }
        EndLine();
    }

    void Close() {
        if (!mFile) return;
        SetSoundTraceWriter(nullptr);
        SetScreenTraceWriter(nullptr);
        // The processors stay with the bus (which deletes them) and write nothing more.
        std::fclose(mFile);
        mFile = nullptr;
        mBus = nullptr;
    }

private:
    // Each platoon's danger areas ([position, level]), and each fire team's leader (the
    // soldier's id, -1 none), alert state and formation.
    void AppendTeams() {
        const VokAIMgr* ai = VokAIMgr::Get();
        for (std::uint32_t c = 0; ai && c < ai->GetNumCompanyAIs(); ++c) {
            const CompanyAI* company = ai->GetCompanyAI(static_cast<std::int32_t>(c));
            for (std::uint32_t p = 0; company && p < company->GetNumPlatoonAIs(); ++p) {
                const PlatoonAI* platoon = company->GetPlatoonAI(p);
                StartLine();
                Append(",\"obj\":\"platoon\",\"company\":%u,\"platoon\":%u,\"dangers\":[", c, p);
                for (std::uint32_t d = 0; d < platoon->GetNumDangerAreas(); ++d) {
                    const DangerArea& area = platoon->GetDangerArea(d);
                    mLine += d ? ",[" : "[";
                    AppendFloats(&area.mPosition.x, 3);
                    mLine += ',';
                    AppendFloat(area.mLevel);
                    mLine += ']';
                }
                mLine += ']';
                EndLine();
                for (std::uint32_t t = 0; t < platoon->GetNumberOfFireTeams(); ++t) AppendTeam(c, p, t, *platoon->GetFireTeamAI(t));
            }
        }
    }
    void AppendTeam(std::uint32_t company, std::uint32_t platoon, std::uint32_t index, const FireTeamAI& team) {
        StartLine();
        Append(",\"obj\":\"fireteam\",\"company\":%u,\"platoon\":%u,\"team\":%u,\"label\":", company, platoon, index);
        AppendText(team.GetName().CStr());
        Append(",\"leader\":%d,\"alert\":%d,\"formation\":%d,\"members\":%u,\"spots\":[",
               team.GetFormationLeader() ? static_cast<int>(team.GetFormationLeader()->GetControllerID()) : -1,
               static_cast<int>(team.GetAlertState()),
               static_cast<int>(team.GetFormation()), team.GetNumMembers());
        for (std::uint32_t k = 0; k < FireTeamAI::kNumFormationSpots; ++k) {
            if (k) mLine += ',';
            AppendVector(team.GetFormationSpot(k));
        }
        mLine += "],\"facing\":";
        AppendVector(team.GetFormationFacing());
        EndLine();
    }

    template <typename Kind>
    void AppendEffects(const char* name) {
        Append(",\"%s\":{\"live\":%d,\"made\":%u}", name, static_cast<int>(Kind::Kind().GetLiveCount()),
               static_cast<unsigned>(Kind::Kind().GetTakenCount()));
    }

    // A line of the sound's (a voice started, a listener) or a screen's (its rows filled):
    // its fields after frame and time.
    void OnFields(const char* fields) {
        if (!mFile || !fields) return;
        StartLine();
        mLine += ',';
        mLine += fields;
        EndLine();
    }
    static void WriteFields(const char* fields);

    void OnMessage(KQGameMessage* msg) {
        if (!mFile || !msg) return;
        StartLine();
        mLine += ',';
        AppendMessage(*msg, 0);
        EndLine();
    }

    void StartLine() {
        mLine.clear();
        Append("{\"f\":%u,\"t\":%.3f", mFrame, static_cast<double>(KQClockMgr::GameTime()));
    }
    void EndLine() {
        mLine += "}\n";
        std::fwrite(mLine.data(), 1, mLine.size(), mFile);
    }

    // "msg":…,"id":…,"from":…,"p":[…] of a message (inside braces the caller writes).
    void AppendMessage(const KQGameMessage& msg, std::uint32_t depth) {
        const std::uint16_t id = msg.GetMessageID();
        mLine += "\"msg\":";
        if (mNames.IsNamed(id)) {
            AppendText(mNames.GetMessageName(id));
        } else {
            Append("%u", static_cast<unsigned>(id));
        }
        Append(",\"id\":%u,\"from\":%d,\"p\":[", static_cast<unsigned>(id), static_cast<int>(msg.GetSender()));
        const std::uint32_t count = msg.GetPayloadCount();
        for (std::uint32_t i = 0; i < count; ++i) {
            if (mLine.size() > kMaxLineLength) {
                Append("],\"more\":%u", count - i);
                return;
            }
            if (i > 0) mLine += ',';
            AppendPayload(msg.GetPayload(i), depth);
        }
        mLine += ']';
    }

    void AppendPayload(const KQObject* load, std::uint32_t depth) {
        if (!load) {
            mLine += "null";
            return;
        }
        switch (load->GetClassID()) {
            case kClassID_KQBool: mLine += load->GetBool() ? "true" : "false"; return;
            case kClassID_KQChar: Append("%d", static_cast<int>(load->GetChar())); return;
            case kClassID_KQUChar: Append("%u", static_cast<unsigned>(load->GetUChar())); return;
            case kClassID_KQShort: Append("%d", static_cast<int>(load->GetShort())); return;
            case kClassID_KQUShort: Append("%u", static_cast<unsigned>(load->GetUShort())); return;
            case kClassID_KQInt: Append("%d", static_cast<int>(load->GetInt())); return;
            case kClassID_KQUInt: Append("%u", static_cast<unsigned>(load->GetUInt())); return;
            case kClassID_KQLong: Append("%d", static_cast<int>(load->GetLong())); return;
            case kClassID_KQULong: Append("%u", static_cast<unsigned>(load->GetULong())); return;
            case kClassID_KQInt64: Append("%lld", static_cast<long long>(load->GetInt64())); return;
            case kClassID_KQFloat: AppendFloat(load->GetFloat()); return;
            case kClassID_KQDouble: AppendFloat(load->GetDouble()); return;
            case kClassID_KQFloat2: AppendFloats(&load->GetFloat2()->x, 2); return;
            case kClassID_KQFloat3: AppendFloats(&load->GetFloat3()->x, 3); return;
            case kClassID_KQFloat4: AppendFloats(&load->GetFloat4()->x, 4); return;
            case kClassID_KQStr: AppendPayloadText(load->GetStr()); return;
            case kClassID_KQUIStr: AppendPayloadText(load->GetUIStr()); return;
            case kClassID_KQVoidPtr: mLine += "\"ptr\""; return;
            case kClassID_KQGameMessage:
                if (depth + 1 < kMaxNestedMessageDepth) {
                    mLine += '{';
                    AppendMessage(static_cast<const KQGameMessage&>(*load), depth + 1);
                    mLine += '}';
                } else {
                    mLine += "{\"msg\":\"nested too deep\"}";
                }
                return;
            default: AppendRecord(*load); return;
        }
    }

    // A record as its stream form, in hexadecimal, cut at 4 KiB.
    void AppendRecord(const KQObject& record) {
        mBytes.str(std::string());
        mBytes.clear();
        record.Write(mBytes);
        const std::string bytes = mBytes.str();
        Append("{\"class\":%u,\"len\":%zu,\"hex\":\"", static_cast<unsigned>(record.GetClassID()), bytes.size());
        static constexpr char kDigits[] = "0123456789abcdef";
        const std::size_t shown = bytes.size() < kMaxPayloadBytes ? bytes.size() : kMaxPayloadBytes;
        for (std::size_t i = 0; i < shown; ++i) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            mLine += kDigits[byte >> 4];
            mLine += kDigits[byte & 15];
        }
        mLine += shown < bytes.size() ? "\",\"cut\":true}" : "\"}";
    }

    // A computer-driven vehicle's orders, as the mission's script and plans leave them: its
    // target object and organisation (-1 none), the point it fires on (null none), free
    // engagement and its range, hunt mode, the path network, how it drives and where it aims,
    // its turrets switched off (a bit each), the steps of its behaviour script and the point
    // it is sent to (null none).
    void AppendVehicleAI(const IVokSimController* c) {
        const VokAIMgr* mgr = VokAIMgr::Get();
        const VehicleAI* ai = mgr ? VehicleAI::Of(mgr->GetVehicleAIByID(c->GetGameObjectID())) : nullptr;
        if (!ai) return;
        Append(",\"ai\":{\"target\":%d,\"unit\":%d,\"loc\":", ai->GetTargetObject(), ai->GetTargetUnit());
        if (ai->HasTargetLocation()) AppendVector(ai->GetTargetLocation());
        else mLine += "null";
        Append(",\"free\":%s,\"range\":%.2f,\"hunt\":%s,\"nav\":%d", ai->GetAllowFreeEngagement() ? "true" : "false",
               static_cast<double>(ai->GetFreeEngagementRange()), ai->GetHuntMode() ? "true" : "false",
               ai->GetNavigationSet());
        Append(",\"fwd\":%.2f,\"rev\":%.2f,\"turn\":%.2f,\"speed\":%.2f,\"autoRev\":%s",
               static_cast<double>(ai->GetForwardMovementAngle()), static_cast<double>(ai->GetReverseMovementAngle()),
               static_cast<double>(ai->GetTurnAnticipationTime()), static_cast<double>(ai->GetDefaultAutoNavSpeed()),
               ai->GetAllowAutoNavReverse() ? "true" : "false");
        mLine += ",\"aim\":";
        AppendVector(ai->GetTargetAimingOffset());
        std::uint32_t held = 0;
        if (const SimVehicle* vehicle = ai->GetSimVehicle())
            for (std::uint32_t i = 0; i < vehicle->GetNumTurrets() && i < 32; ++i)
                held |= vehicle->IsTurretDisabled(i) ? 1u << i : 0u;
        Append(",\"turretsOff\":%u,\"steps\":%u,\"move\":", held, ai->GetNumBehaviors());
        if (ai->HasMoveTarget()) AppendVector(ai->GetMoveTarget());
        else mLine += "null";
        mLine += '}';
    }
    void AppendVector(const KQVector3& v) { AppendFloats(&v.x, 3); }
    void AppendFloats(const float* values, int count) {
        mLine += '[';
        for (int i = 0; i < count; ++i) {
            if (i > 0) mLine += ',';
            AppendFloat(values[i]);
        }
        mLine += ']';
    }
    // JSON has no NaN or infinities: those are written as texts.
    void AppendFloat(double value) {
        if (std::isnan(value)) {
            mLine += "\"nan\"";
        } else if (std::isinf(value)) {
            mLine += value > 0 ? "\"inf\"" : "\"-inf\"";
        } else {
            Append("%.7g", value);
        }
    }

    // A payload's text: a JSON string, or past 4 KiB characters its first 4 KiB as
    // {"text":…,"len":characters,"cut":true}.
    template <typename Char>
    void AppendPayloadText(const Char* text) {
        std::size_t length = 0;
        if (text) {
            while (text[length]) ++length;
        }
        if (length <= kMaxPayloadBytes) {
            AppendText(text, length);
            return;
        }
        mLine += "{\"text\":";
        AppendText(text, kMaxPayloadBytes);
        Append(",\"len\":%zu,\"cut\":true}", length);
    }
    void AppendText(const char* text) { AppendText(text, text ? std::char_traits<char>::length(text) : 0); }
    // A text as a JSON string; units above 127 are written as the code points of the same
    // number, so that any text gives valid JSON.
    template <typename Char>
    void AppendText(const Char* text, std::size_t length) {
        mLine += '"';
        for (std::size_t i = 0; i < length; ++i)
            AppendCodeUnit(static_cast<unsigned>(static_cast<std::make_unsigned_t<Char>>(text[i])));
        mLine += '"';
    }
    void AppendCodeUnit(unsigned unit) {
        if (unit == '"' || unit == '\\') {
            mLine += '\\';
            mLine += static_cast<char>(unit);
        } else if (unit < 0x20 || unit > 0x7E) {
            Append("\\u%04x", unit);
        } else {
            mLine += static_cast<char>(unit);
        }
    }

    template <typename... Args>
    void Append(const char* format, Args... args) {
        char text[96];
        const int n = std::snprintf(text, sizeof text, format, args...);
        if (n > 0) mLine.append(text, static_cast<std::size_t>(n) < sizeof text ? static_cast<std::size_t>(n) : sizeof text - 1);
    }

    std::FILE* mFile = nullptr;
    const IKQGameMessageMgr* mBus = nullptr;  // the bus the processors are registered with
    std::uint32_t mFrame = 0;
    std::string mLine;
    std::ostringstream mBytes;
    KQMessageNames mNames;
};

Trace& TheTrace() {
    static Trace trace;
    return trace;
}

void Trace::WriteFields(const char* fields) { TheTrace().OnFields(fields); }

}  // namespace

bool VokTraceOpen(const char* hostPath, int* systemError) { return TheTrace().Open(hostPath, systemError); }
bool VokTraceIsOpen() { return TheTrace().IsOpen(); }
void VokTraceAttach() { TheTrace().Attach(); }
void VokTraceBeginFrame(std::uint32_t frame) { TheTrace().BeginFrame(frame); }
void VokTraceEndFrame(std::uint32_t frame) { TheTrace().EndFrame(frame); }
void VokTraceClose() { TheTrace().Close(); }
