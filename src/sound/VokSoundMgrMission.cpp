// The sound manager's part of a mission's map: the sound file's zones sorted by kind (wind,
// rain, reverb environments, the type-32 area, trigger and stop zones) and an emitter for
// every placed sound, made when the listener first moves in the mission.
#include <new>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "data/map/SoundFileReader.h"
#include "data/mission/SetupFileMapEntries.h"
#include "data/mission/SetupFileZoneEntry.h"
#include "frame/input/IVoiceManager.h"
#include "sound/SoundTrace.h"
#include "sound/VokSoundMgr.h"
#include "sound/controllers/PeriodicCombatController.h"
#include "sound/emitters/EmitterParams.h"
#include "sound/emitters/LineEmitter2D.h"
#include "sound/emitters/PeriodicEmitter.h"
#include "state/IVokStateMgr.h"

namespace {

constexpr std::int32_t kPeriodicCombatID = 59;
constexpr std::int32_t kThunderIDs[] = {60, 61};
constexpr std::int32_t kDefaultEnvironment = 19;
// The range includes both ends: 666 and 749 are streamed, 665 and 750 are not.
constexpr std::int32_t kFirstStreamedID = 666;
constexpr std::int32_t kLastStreamedID = 749;
constexpr std::int32_t kZone32 = 32;
constexpr std::int32_t kTriggerZone = 47;
constexpr std::int32_t kStopZone = 46;
constexpr std::int32_t kFirstStopZone = 48;

bool IsThunder(std::int32_t id) { return id == kThunderIDs[0] || id == kThunderIDs[1]; }

}  // namespace

// Resets the sound state for a new mission, then builds the zone lists and the emitters from the
// file. The lists keep pointers to the file's zone entries, not copies, so the file has to stay in
// memory for as long as UpdateSoundZones may run on them.
void VokSoundMgr::LoadMissionSounds(const SoundFileReader* file) {
    SetEnvironment(kDefaultEnvironment);
    const IVokStateMgr* state = IVokStateMgr::Get();
    if (state && state->InSinglePlayerMode() && gVoiceManager) {
        gVoiceManager->Initialize();
        gVoiceManager->EnableSpeechRecognition(true);
    }
    mEnvironmentZones.Clear();
    mZone32List.Clear();
    mTriggerZones.clear();
    mStopZones.clear();
    // The lists are emptied before this test, so a mission without a file keeps no zone of the
    // mission before it. It stays in the default environment set above.
    if (!file) return;
    BuildZoneLists(*file);
    for (std::uint32_t i = 0; i < file->GetNumSounds(); ++i) CreateMissionSoundEmitter(&file->GetSound(i));
    mMissionSoundsLoaded = 1;
}

// Trigger and stop zones stay in their lists here. Dropping the flag is what makes
// UpdateSoundZones return before it reads them.
void VokSoundMgr::ClearMissionSounds() {
    mLineEmitters.clear();
    mMissionEmitters->ReleaseAll();
    mMissionSoundsLoaded = 0;
}

// Sorts each zone into one list by its type number: 25 goes to the wind, 32 to its own list, 35 to
// the rain, 47 to the triggers, and 46 or 50 to the stop zones.
void VokSoundMgr::BuildZoneLists(const SoundFileReader& file) {
    mEnvironmentZones.Clear();
    mZone32List.Clear();
    mTriggerZones.clear();
    mStopZones.clear();
    for (std::uint32_t i = 0; i < file.GetNumZones(); ++i) {
        const SetupFileZoneEntry* zone = &file.GetZone(i);
        const std::int32_t type = zone->mEnvTag;
        if (type >= 23 && type <= 30) {
            mWind.AddZone(zone);
        } else if (type == kZone32) {
            mZone32List.AddZone(zone);
        } else if (type >= 33 && type <= 37) {
            mRain.AddZone(zone);
        } else if (type == kTriggerZone) {
            mTriggerZones.push_back({zone, true});
        } else if (type == kStopZone || type >= kFirstStopZone) {
            mStopZones.push_back({zone, true});
        } else {
            // Whatever no branch above claims lands here, 31 and 38 to 45 included. KindAt later
            // draws the environment preset from this list.
            mEnvironmentZones.AddZone(zone);
        }
    }
    // The nested zones' order: the innermost first.
    mEnvironmentZones.Process();
    mZone32List.Process();
}

// Moves the map's sound state along with the listener. It does nothing outside the action phase or
// before LoadMissionSounds has set its flag.
void VokSoundMgr::UpdateSoundZones(const KQVector3& listener) {
    const IVokStateMgr* state = IVokStateMgr::Get();
    if (!mMissionSoundsLoaded || !state || !IVokStateMgr::IsGameStatePhase(state->GetGameState(), kGameStatePhase_Action)) {
        return;
    }
    std::uint32_t locals = 0;
    for (std::uint32_t i = 0; i < kMaxListeners; ++i) locals += state->IsPlayerActive(i) ? 1 : 0;
    // With two or more active players the environment, the zone flag, the triggers and the line
    // emitters all stay as they were last left.
    if (locals > 1) return;
    // A mission without a sound file has no zones to look in.
    if (!mEnvironmentZones.IsProcessed()) return;
    const std::int32_t preset = mEnvironmentZones.KindAt(listener);
    // A result of -1 keeps the last preset, so leaving a zone for open ground changes nothing. The
    // second test limits SetEnvironment and the trace to real changes, although this runs on every
    // update.
    if (preset != -1 && preset != mEnvironment) {
        SetEnvironment(preset);
        TraceSoundEnvironment(preset);
    }
    mListenerInZone32 = mZone32List.IsInside(listener) ? 1 : 0;
    ApplyStopZones(listener);
    for (const auto& line : mLineEmitters) line->Update(listener);
}

// Entering an armed trigger zone silences the mission emitters in a stop zone of the same name.
// Triggers and stops work once and are armed again only when BuildZoneLists refills the lists.
void VokSoundMgr::ApplyStopZones(const KQVector3& listener) {
    for (ArmedZone& trigger : mTriggerZones) {
        if (!trigger.mArmed || !trigger.mZone->Contains(listener)) continue;
        for (ArmedZone& stop : mStopZones) {
            if (!stop.mArmed || stop.mZone->mName != trigger.mZone->mName) continue;
            // Only the emitters held by mMissionEmitters are released. Line emitters sit in
            // mLineEmitters and play on.
            mMissionEmitters->ReleaseInZone(stop.mZone);
            stop.mArmed = false;
            // One trigger uses up one stop zone. If two triggers and two stops share a name, the
            // first trigger entered takes the first stop and the other trigger takes the second.
            break;
        }
        // The trigger is spent even when no armed stop zone matched its name.
        trigger.mArmed = false;
    }
}

// Chooses the emitter kind for one placed sound. The sound's id is tested before the entry's type,
// so id 59 always goes to the combat controller and 60 or 61 to a thunder emitter, whatever type
// or points the entry has.
void VokSoundMgr::CreateMissionSoundEmitter(const SetupFileSoundEntry* entry) {
    if (!entry) return;
    const std::int32_t id = FindSoundID(entry->mFile.CStr());
    if (id == -1) {
        KQASSERT(false);
        return;
    }
    if (entry->mVolume <= 0.01f) {
        KQASSERT(false);
        return;
    }
    // Volume is an attenuation from here on, with 0 as full level. Values of 1.0 and above are
    // held at 0.
    const std::int16_t volume = entry->mVolume >= 1.0f ? 0 : VolumeToAttenuation(entry->mVolume);
    if (id == kPeriodicCombatID) {
        if (PeriodicCombatController* combat = mAudioControllers.CreatePeriodicCombatController()) {
            combat->Configure(*entry, volume);
        }
        return;
    }
    if (IsThunder(id)) {
        Emitter* thunder = new (std::nothrow) ThunderEmitter(*entry, volume, id);
        if (!thunder) {
            KQASSERT(false);
            return;
        }
        // An emitter that Add refuses belongs to no list, so it is handed to RecycleEmitter here.
        if (!mMissionEmitters->Add(thunder)) RecycleEmitter(thunder);
        return;
    }
    const std::uint32_t points = entry->mPoints.Size();
    // A streamed sound plays from its bank file through a streaming emitter only: the line
    // and periodic kinds load theirs into the heap, which holds no streamed sound.
    const bool streamed = id >= kFirstStreamedID && id <= kLastStreamedID;
    if (streamed && (entry->mType == 1 || (entry->mType == 0 && points >= 2))) {
        KQChannelLine(0, "sound: the placed sound ", entry->mFile.CStr(), " is streamed and plays at one point only");
        return;
    }
    if (entry->mType == 1) {
        if (points > LineEmitter::kMaxPoints) KQASSERT(false);  // the line keeps its first 40 points
        // A line needs two ends, so an entry with one point or none makes no sound.
        if (points < 2) return;
        LineEmitter* line = entry->m3D ? new (std::nothrow) LineEmitter(*entry, volume, id)
                                       : new (std::nothrow) LineEmitter2D(*entry, volume, id);
        if (!line) {
            KQASSERT(false);
            return;
        }
        mLineEmitters.emplace_back(line);
        return;
    }
    // Type 0 with several points becomes a periodic emitter. With one point or none it falls
    // through to the single emitter below.
    if (entry->mType == 0 && points >= 2) {
        Emitter* periodic = new (std::nothrow) PeriodicEmitter(*entry, volume, id);
        if (!periodic) {
            KQASSERT(false);
            return;
        }
        if (!mMissionEmitters->Add(periodic)) RecycleEmitter(periodic);
        return;
    }
    // The streamed ids take a streaming emitter, the others one of the "Emitters" pool.
    Emitter* emitter = TakeEmitter(*mMissionEmitters, id);
    if (!emitter) return;
    emitter->Setup(EmitterParams(id, !entry->m3D));
    emitter->SetPosition(entry->GetPosition());
    emitter->SetVolume(volume, false);
    // Equal periods, such as 0 and 0, count as no period, and the sound starts at once.
    if (entry->mMinPeriod >= entry->mMaxPeriod) {
        emitter->Play(true, 0.0f);
    } else {
        // A single placed sound with a period: set up at its place, its periods told to it.
        emitter->OnNotify(static_cast<std::int32_t>(entry->mMinPeriod * 1000.0f),
                          static_cast<std::int32_t>(entry->mMaxPeriod * 1000.0f));
    }
}
