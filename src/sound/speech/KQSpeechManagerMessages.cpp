// The speech manager's message handlers (orders, damage, healing, the AI's voice clips and
// the host's relayed enemy lines) and the mission scripts' named cues and spot callouts.
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQRandom.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "sim/IVokObjectMgr.h"
#include "sim/IVokSimulationMgr.h"
#include "sim/objects/ISimHuman.h"
#include "sim/objects/IVokSimController.h"
#include "sound/SpeechDistances.h"
#include "sound/VokSoundMgr.h"
#include "sound/controllers/KQAudioController.h"
#include "sound/controllers/KorrinIncapEvent.h"
#include "sound/emitters/SpeechEmitter.h"
#include "sound/speech/KQSpeechManager.h"
#include "state/IVokStateMgr.h"

namespace {

using Handler = KQGameMessageHandler<KQSpeechManager>;

// One table serves both registering and unregistering, so a handler added to it is also removed
// again.
struct Subscription {
    std::uint16_t mID;
    void (KQSpeechManager::*mMethod)(KQGameMessage*);
};
// In the order they are registered.
constexpr Subscription kSubscriptions[] = {
    {kMsgID_PlayVoiceClip, &KQSpeechManager::HandlePlayVoiceClip},
    {kMsgID_HumanDamaged, &KQSpeechManager::HandleHumanDamaged},
    {kMsgID_SetMovementROE, &KQSpeechManager::HandleSquadOrder},
    {kMsgID_HumanHealed, &KQSpeechManager::HandleHumanHealed},
    {kMsgID_PlayVoiceCue, &KQSpeechManager::HandlePlayVoiceCue},
    {kMsgID_OrderSquadSuppress, &KQSpeechManager::HandleSquadOrder},
    {kMsgID_OrderFlank, &KQSpeechManager::HandleSquadOrder},
    {kMsgID_OrderUseObject, &KQSpeechManager::HandleSquadOrder},
    {kMsgID_OrderProtectFriendly, &KQSpeechManager::HandleSquadOrder},
    {kMsgID_OrderAttackVehicle, &KQSpeechManager::HandleSquadOrder},
    {kMsgID_OrderRegroup, &KQSpeechManager::HandleSquadOrder},
    {kMsgID_OrderEscortHuman, &KQSpeechManager::HandleSquadOrder},
    {kMsgID_OrderSendMedic, &KQSpeechManager::HandleSquadOrder},
    {kMsgID_OrderLaze, &KQSpeechManager::HandleSquadOrder},
    {kMsgID_OrderPlantDemoCharge, &KQSpeechManager::HandleSquadOrder},
    {kMsgID_OrderAdvance, &KQSpeechManager::HandleSquadOrder},
};

// kMsgID_HumanDamaged's flags and the bone of a soldier's own kill.
constexpr std::uint8_t kDamage_Killed = 0x01;
// Chooses between two enemy lines: 12 instead of 11 on a kill, 10 instead of 8 on a wound. Squad
// soldiers' cries do not depend on it.
constexpr std::uint8_t kDamage_Explosion = 0x04;
// Read only when the killed bit is clear, so a message with both bits counts as a death.
constexpr std::uint8_t kDamage_Incapacitated = 0x40;
constexpr std::uint8_t kHeadBone = 17;
constexpr std::uint8_t kEnemyCompany = 1;
// The square of 50, compared with a squared length so that no root is needed.
constexpr float kEnemyRelayRangeSquared = 2500.0f;
// As a signed id this is -1. Handlers test for it before they cast, or pass -1 on where the callee
// expects that.
constexpr std::uint32_t kNoSpeaker = 0xFFFFFFFFu;

bool InSinglePlayer() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    return state && state->InSinglePlayerMode();
}

// False when there is no state manager, so the handlers that ask this stay silent then.
bool InAction() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    return state && IVokStateMgr::IsGameStatePhase(state->GetGameState(), kGameStatePhase_Action);
}

bool ObjectUpdatesActive() {
    const IVokSimulationMgr* sim = IVokSimulationMgr::Get();
    return sim && sim->AreObjectUpdatesActive();
}

// An object without a human interface counts as not an enemy. HandleHumanDamaged calls this only
// after IsSimHuman has held.
bool IsEnemySoldier(const IVokSimController& object) {
    const ISimHuman* human = object.GetSimHumanInterfaceConst();
    return human && human->GetCompanyAllegiance() == kEnemyCompany;
}

}  // namespace

void KQSpeechManager::RegisterMessageHandlers() {
    // A second call registers nothing, so no message is handled twice.
    if (mHandlersRegistered) return;
    mHandlersRegistered = true;
    // The game's events come from the simulation's master (the host's relay of enemy lines
    // among them); on a console of its own they are local.
    for (const Subscription& s : kSubscriptions) Handler::Register(this, s.mID, s.mMethod, KQSenderRights::Host());
}

void KQSpeechManager::UnregisterMessageHandlers() {
    if (!mHandlersRegistered) return;
    // Cleared before the message manager is looked up, so a later registration works even if there
    // was no manager left to unregister from.
    mHandlersRegistered = false;
    IKQGameMessageMgr* messages = IKQGameMessageMgr::Get();
    if (!messages) return;
    for (const Subscription& s : kSubscriptions) messages->UnregisterProcessor(s.mID, this);
    // Checks for registrations of this object under any id. One made outside kSubscriptions would
    // trip it.
    KQASSERT(!messages->IsProcessorRegistered(this));
}

// Maps an order to a cue type of the command voice, 18 or higher. toLeft counts for the flank
// order only. kMsgID_SetMovementROE has no entry, so HandleSquadOrder must drop it earlier or it
// would end in the assertion.
std::int32_t KQSpeechManager::OrderCommandCue(std::uint16_t id, bool toLeft) {
    switch (id) {
        case kMsgID_OrderFlank: return toLeft ? 20 : 21;
        case kMsgID_OrderRegroup: return 30;
        case kMsgID_OrderAdvance: return 27;
        case kMsgID_OrderPlantDemoCharge: return 28;
        case kMsgID_OrderSquadSuppress: return 31;
        case kMsgID_OrderSendMedic: return 22;
        case kMsgID_OrderAttackVehicle: return 18;
        case kMsgID_OrderUseObject: return 32;
        case kMsgID_OrderEscortHuman: return 19;
        case kMsgID_OrderLaze: return 26;
        case kMsgID_OrderProtectFriendly: return 29;
        default: return -1;
    }
}

void KQSpeechManager::HandleSquadOrder(KQGameMessage* msg) {
    static constexpr const char* kWho = "KQSpeechManager::HandleSquadOrder";
    if (!msg || !ObjectUpdatesActive() || !InSinglePlayer()) return;
    // The squad list is built on first need, so the first order to arrive may be the one that
    // fills it.
    if (mSquadObjects.Size() == 0) BuildSquadList();
    if (!mCommandController) {
        KQASSERT(false);
        return;
    }
    if (!mCommandController->CanSpeak(3)) return;
    const std::uint16_t id = msg->GetMessageID();
    // A change of the squad's movement rule of engagement is not an order the voice repeats.
    if (id == kMsgID_SetMovementROE) return;
    bool toLeft = false;
    if (id == kMsgID_OrderFlank) {
        // Only the flank order has its payloads read, so only it is checked. The check must come
        // before GetPayloadBool.
        if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQFloat3, kClassID_KQBool}, kWho)) return;
        toLeft = msg->GetPayloadBool(2);
    }
    const std::int32_t cueType = OrderCommandCue(id, toLeft);
    if (cueType < 0) {
        KQASSERT(false);
        return;
    }
    const SpeechCue cue = GetSquadCue(kCommandVoiceSet, cueType);
    if (cue.mSoundID != -1)
        PlayCueOnController(mCommandController, cue.mSoundID, cue.mPriority, cue.mChannel, 0.0f);
    // The answer does not depend on whether the order itself had a sound. Its delay of 0.75 to
    // 1.25 makes it follow the command line, which starts at 0.
    if (KQAudioController* responder = ChooseSpeaker(nullptr, 3))
        SpeakSquadCue(responder, kCue_Acknowledge, mRandom.FloatRange(0.75f, 1.25f));
}

void KQSpeechManager::HandleHumanDamaged(KQGameMessage* msg) {
    static constexpr const char* kWho = "KQSpeechManager::HandleHumanDamaged";
    // Soldiers killed while the mission is set up (before the first camera places the
    // listener: a reserve held dead out of the map) say nothing.
    if (!msg || !InAction() || !mSound || !mSound->IsSoundActive()) return;
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQUChar, kClassID_KQUChar}, kWho)) return;
    // Not limited to single player, unlike the other places that build the list.
    if (mSquadObjects.Size() == 0) BuildSquadList();
    const std::uint32_t objectID = msg->GetPayloadUInt(0);
    if (objectID == kNoSpeaker) return;
    const auto id = static_cast<std::int32_t>(objectID);
    // A soldier without an audio controller is skipped altogether, including his incapacitation
    // events.
    KQAudioController* controller = Find(id);
    if (!controller) return;
    IVokSimController* object = controller->GetAttachedObject();
    if (!object || !object->IsSimHuman()) {
        KQASSERT(false);
        return;
    }
    const std::uint8_t bone = msg->GetPayloadUChar(1);
    const std::uint8_t flags = msg->GetPayloadUChar(2);
    const bool enemy = IsEnemySoldier(*object);
    const std::int32_t voice = controller->GetVoiceSet();
    SpeechCue cue;
    if (flags & kDamage_Killed) {
        if (!enemy) {
            // Comes before the CanSpeak test, so the event learns of the death even if no cry can
            // be played. The loop ends at the first event that answers for this soldier.
            for (std::uint32_t i = 0; i < mIncapEvents.Size(); ++i)
                if (mIncapEvents[i]->OnDied(id)) break;
        }
        // Has to precede CanSpeak below, which would otherwise judge the controller while the
        // stopped line was still going.
        if (bone == kHeadBone) controller->StopSpeaking(1);
        if (!controller->CanSpeak(6)) return;
        if (enemy) {
            cue = GetEnemyCue((flags & kDamage_Explosion) ? 12 : 11);
        } else {
            cue = GetSquadCue(voice, kCue_Death);
            // The priority is forced to the 6 that CanSpeak was asked with, whatever the cell
            // holds; the pain cry does the same with 4. The enemy rows used here already carry
            // these figures: 6 for 11 and 12, 4 for 8 and 10.
            cue.mPriority = 6;
        }
    } else {
        if (!enemy && (flags & kDamage_Incapacitated)) {
            // Started before the CanSpeak test for the same reason as the death notice: a soldier
            // who cannot cry out now is still incapacitated.
            for (std::uint32_t i = 0; i < mIncapEvents.Size(); ++i) {
                if (mIncapEvents[i]->IsFor(id)) {
                    mIncapEvents[i]->Start();
                    break;
                }
            }
        }
        if (!controller->CanSpeak(4)) return;
        if (enemy) {
            cue = GetEnemyCue((flags & kDamage_Explosion) ? 10 : 8);
        } else {
            cue = GetSquadCue(voice, kCue_Pain);
            cue.mPriority = 4;
        }
    }
    if (cue.mSoundID == -1) return;
    // A cue on the command channel is not tied to the wounded soldier's controller and starts at
    // once. Other cries wait 0.4 to 0.7 after the hit.
    if (cue.mChannel == kSpeechChannel_Command) PlayCommandCue(cue.mSoundID, 0.0f);
    else PlayCueOnController(controller, cue.mSoundID, cue.mPriority, cue.mChannel, mRandom.FloatRange(0.4f, 0.7f));
}

void KQSpeechManager::HandleHumanHealed(KQGameMessage* msg) {
    static constexpr const char* kWho = "KQSpeechManager::HandleHumanHealed";
    if (!msg || !ObjectUpdatesActive() || !InSinglePlayer()) return;
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQUInt}, kWho)) return;
    const auto healed = static_cast<std::int32_t>(msg->GetPayloadUInt(0));
    const std::uint32_t healer = msg->GetPayloadUInt(1);
    // Only a healer found in the squad list says the line. The loop over the incapacitation events
    // runs in either case, as the revival does not depend on who did it.
    if (healer != kNoSpeaker) {
        for (std::uint32_t i = 0; i < mSquadControllers.Size(); ++i) {
            if (mSquadControllers[i]->GetGameObjectID() == static_cast<std::int32_t>(healer)) {
                SpeakSquadCue(mSquadControllers[i], kCue_Heal, 0.0f);
                break;
            }
        }
    }
    for (std::uint32_t i = 0; i < mIncapEvents.Size(); ++i)
        if (mIncapEvents[i]->OnRevived(healed)) break;
}

void KQSpeechManager::HandlePlayVoiceClip(KQGameMessage* msg) {
    static constexpr const char* kWho = "KQSpeechManager::HandlePlayVoiceClip";
    if (!msg || !InAction()) return;
    if (!KQHasPayloads(msg, {kClassID_KQBool, kClassID_KQUInt, kClassID_KQInt, kClassID_KQFloat}, kWho)) return;
    const bool friendly = msg->GetPayloadBool(0);
    const std::uint32_t speakerID = msg->GetPayloadUInt(1);
    const std::int32_t cueType = msg->GetPayloadInt(2);
    float delay = msg->GetPayloadFloat(3);
    // Written as a negated range so that NaN, which fails both comparisons, also becomes 0.
    if (!(delay >= 0.0f && delay <= 60.0f)) delay = 0.0f;
    if (!friendly) {
        PlayEnemyCue(speakerID == kNoSpeaker ? -1 : static_cast<std::int32_t>(speakerID), cueType, delay);
        return;
    }
    // Enemy clips have already left above, so this silences only the friendly ones outside single
    // player.
    if (!InSinglePlayer()) return;
    if (mSquadObjects.Size() == 0) BuildSquadList();
    // The command line needs no speaker, so it is handled before one is searched for and works
    // with any speaker id.
    if (cueType == kCue_CommandLine) {
        PlayCommandCue(kCommandLineSound, delay);
        return;
    }
    KQAudioController* speaker =
        speakerID == kNoSpeaker ? ChooseSpeaker(nullptr, 2) : Find(static_cast<std::int32_t>(speakerID));
    if (!speaker) return;
    // Only these three squad cues may be asked for this way; another type raises the assertion and
    // plays nothing.
    if (cueType != 2 && cueType != 9 && cueType != kCue_Acknowledge) {
        KQASSERT(false);
        return;
    }
    SpeakCue(speaker, GetSquadCue(speaker->GetVoiceSet(), cueType), 0.0f);
}

void KQSpeechManager::PlayEnemyCue(std::int32_t speakerID, std::int32_t cueType, float delay) {
    if (speakerID < 0) {
        KQASSERT(false);
        return;
    }
    // Tested here as well as in GetEnemyCue, so that a bad number in a message is logged and does
    // not reach the assertion there.
    if (cueType < 0 || cueType >= kEnemyCueTypes) {
        KQChannelLine(0, "^^SPEECH MGR: ENEMY CUE OUT OF RANGE: ", cueType);
        return;
    }
    // Picked before the speaker is looked up because CanSpeak needs the cue's priority. The voice
    // set rotation therefore advances even when the line is dropped.
    const SpeechCue cue = GetEnemyCue(cueType);
    if (cue.mSoundID == -1) return;
    KQAudioController* controller = Find(speakerID);
    if (!controller || !controller->CanSpeak(cue.mPriority)) return;
    if (!InSinglePlayer()) {
        const IVokSimController* object = controller->GetAttachedObject();
        if (!object || !mSound) return;
        const KQVector3 at = object->GetViewPosition();
        KQVector3 ear;
        if (!mSound->GetNearestListenerPosition(at, ear)) return;
        // Beyond 50 units from the nearest listener the line is neither sent nor played here.
        if ((at - ear).LengthSquared() > kEnemyRelayRangeSquared) return;
        const auto soundID = cue.mSoundID;
        // Receivers wait half as long as this machine: with a delay of 1.0 the message carries
        // 0.5, while the local call below keeps 1.0.
        const float half = delay * 0.5f;
        KQSendMessage(kMsgID_PlayVoiceCue, KQMessageRoute::MasterSendScope3(kSystemChannel_Sim), [&](KQGameMessage* m) {
            // The order and types of the four payloads must match the check in HandlePlayVoiceCue,
            // or the receiver refuses the message. It checks the type of this first one but does
            // not read its value.
            m->AddPayload(true);
            m->AddPayload(static_cast<unsigned int>(speakerID));
            m->AddPayload(static_cast<int>(soundID));
            m->AddPayload(half);
        });
    }
    PlayVoiceCueOn(controller, cue.mSoundID, delay, cue.mPriority);
}

void KQSpeechManager::HandlePlayVoiceCue(KQGameMessage* msg) {
    static constexpr const char* kWho = "KQSpeechManager::HandlePlayVoiceCue";
    if (!msg || !InAction()) return;
    if (!KQHasPayloads(msg, {kClassID_KQBool, kClassID_KQUInt, kClassID_KQInt, kClassID_KQFloat}, kWho)) return;
    const std::uint32_t speakerID = msg->GetPayloadUInt(1);
    const std::int32_t soundID = msg->GetPayloadInt(2);
    const float delay = msg->GetPayloadFloat(3);
    // A delay out of range refuses the whole cue, where HandlePlayVoiceClip would replace it with
    // 0. The negated form catches NaN too.
    if (soundID < 0 || soundID > kLastSoundID || !(delay >= 0.0f && delay <= 60.0f)) {
        KQChannelLine(0, "^^SPEECH MGR: VOICE CUE REFUSED: ", soundID);
        return;
    }
    const IVokObjectMgr* objects = IVokObjectMgr::Get();
    if (speakerID == kNoSpeaker || !objects || !objects->GetVokSimController(speakerID)) return;
    KQAudioController* controller = Find(static_cast<std::int32_t>(speakerID));
    if (!controller) return;
    // The message carries no priority, so a relayed line gets 3 whatever the enemy table gave it
    // at the sender.
    PlayVoiceCueOn(controller, soundID, delay, 3);
}

// --- Named cues and spot callouts

void KQSpeechManager::SpeakNamedCue(std::int32_t speakerID, KQString name) {
    // Logged before the name is upper-cased, so the line shows the script's own spelling.
    KQChannelLine(0, "^^^ACTOR SPEAKS: ", name.CStr());
    name.ToUpper();
    if (name.Contains(KQString("_SPOT_"))) {
        // The speaker id is not used for spots: SpeakSpotCue chooses the soldiers itself. Outside
        // single player the callout ends here without a log line.
        if (InSinglePlayer()) SpeakSpotCue(name);
        return;
    }
    // Looked up before the speaker is checked, so an unknown name is logged even if its speaker
    // does not exist.
    const std::int32_t sound = FindNamedCue(name);
    if (sound == -1) {
        KQChannelLine(0, "^^SPEECH MGR: UNABLE TO FIND CUE: ", name.CStr());
        return;
    }
    // -1 stands for the command voice; other negative ids are dropped below.
    if (speakerID == -1) {
        PlayCommandCue(sound, 0.0f);
        return;
    }
    const IVokObjectMgr* objects = IVokObjectMgr::Get();
    if (speakerID < 0 || !objects || !objects->GetVokSimController(static_cast<std::uint32_t>(speakerID))) return;
    if (KQAudioController* controller = Find(speakerID))
        PlayCueOnController(controller, sound, 3, kSpeechChannel_Radio, 0.0f);
}

void KQSpeechManager::SpeakSpotCue(const KQString& name) {
    if (mSquadObjects.Size() == 0) BuildSquadList();
    const std::int32_t spotType = FindSpotType(name);
    if (spotType == -1) {
        KQChannelLine(0, "^^SPEECH MGR: UNABLE TO FIND SPOT: ", name.CStr());
        return;
    }
    const bool generic = spotType < kGenericSpotTypes;
    const std::int32_t wanted = mRandom.IntRange(1, 2);
    // The first three soldiers of the squad; missing ones cannot speak.
    bool able[3] = {};
    std::int32_t count = 0;
    std::int32_t first = -1;
    for (std::uint32_t i = 0; i < 3; ++i) {
        KQAudioController* controller = GetSquadController(i);
        able[i] = controller && controller->CanSpeak(1);
        if (!able[i]) continue;
        ++count;
        if (first < 0) first = static_cast<std::int32_t>(i);
    }
    if (count == 0) {
        KQChannelLine(0, "SPEECH MGR: No Korrin can speak.  Cue: ", name.CStr());
        return;
    }
    // Never more turns than soldiers able to speak, so each pass of the loop below finds someone.
    std::int32_t speakers = count < wanted ? count : wanted;
    float lastSpoke[3] = {};
    for (std::uint32_t i = 0; i < 3; ++i) {
        KQAudioController* controller = GetSquadController(i);
        // The 0.0f of a missing soldier is never compared, because able is false for him.
        lastSpoke[i] = controller ? controller->GetLastSpeechTime() : 0.0f;
    }
    std::int32_t start = mRandom.IntRange(0, 2);
    // Moves a random start that cannot speak to the first soldier who can.
    if (!able[start]) start = first;
    float delay = 0.0f;
    while (speakers > 0) {
        std::int32_t best = -1;
        for (std::int32_t k = 0; k < 3; ++k) {
            const std::int32_t i = (start + k) % 3;
            // Takes the soldier silent the longest. The strict comparison leaves a tie to the
            // first one met from start: with times 5, 2, 2 and start 2 the order is 2, 0, 1, so
            // soldier 2 speaks first and soldier 1 next.
            if (able[i] && (best < 0 || lastSpoke[i] < lastSpoke[best])) best = i;
        }
        if (best < 0) return;
        // Each soldier is taken once per callout, whether or not he turns out to have a line.
        able[best] = false;
        KQAudioController* controller = GetSquadController(static_cast<std::uint32_t>(best));
        const std::int32_t row = GetVoiceRow(controller->GetVoiceSet());
        // A voice without spot lines uses up a turn and nobody replaces him, so fewer soldiers
        // than planned may speak.
        if (row >= kSpotVoiceRows) {
            --speakers;
            continue;
        }
        std::int32_t sound = -1;
        if (generic) {
            // The variant is added only to a valid first id; adding it to -1 would turn a missing
            // line into a real sound number.
            const std::int32_t k = mRandom.IntRange(0, SpotVariants(spotType) - 1);
            sound = GenericSpotSound(row, spotType);
            if (sound != -1) sound += k;
        } else {
            KQASSERT(spotType - kGenericSpotTypes >= 0);
            sound = MissionSpotSound(row, spotType - kGenericSpotTypes);
        }
        if (sound == -1) {
            --speakers;
            continue;
        }
        SpeechEmitter* emitter = NewSpeechEmitter();
        if (!emitter) return;
        EmitterParams params(sound, false);
        params.mWantsWaveData = 1;
        emitter->Setup(params, &kRadioDistances);
        emitter->SetCueKind(1);
        emitter->SetRadio(true);
        emitter->SetOwnerObjectID(controller->GetGameObjectID());
        controller->Speak(emitter, delay);
        KQChannelLine(0, "^^^ADDING CHAT...DELAY: ", delay);
        const float length = mSound ? mSound->GetSoundDuration(sound) : 0.0f;
        // The timer is set for nine tenths of the line, counted from the same moment as the delay.
        // A line of 2.0 at delay 0 gives 1.8.
        AddRadioTimer(length * 0.9f + delay);
        // Puts the next soldier after this one's full line and a gap of 0.2 to 0.4: after a line
        // of 2.0 he starts between 2.2 and 2.4. Without a sound manager the length is 0 and only
        // the gap parts them.
        delay += length + mRandom.FloatRange(0.2f, 0.4f);
        --speakers;
    }
}
