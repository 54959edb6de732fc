// SimHumanFrameRecord: what the soldier's frame update keeps between frames: life-cycle
// timers, the turning and riding bookkeeping, the body fit, the camera and the chosen action.
#pragma once

#include <cfloat>
#include <cstdint>

#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"
#include "human/filters/ValueFilter3.h"
#include "human/state/SimHumanState.h"

class SimHuman;
class KQGameMessage;

struct SimHumanFrameRecord {
    // No object in a 32-bit game-object id.
    static constexpr std::uint32_t kNoObject = 0xFFFFFFFFu;

    // --- Frame bookkeeping
    std::uint16_t roundsThisFrame = 0;
    float variationTime = 0.0f;
    std::int32_t collisionBudget = 0;
    float timeAlive = 0.0f;
    bool previousZoomed = false;
    bool firstFrame = true;
    bool moved = false;
    bool lowDetail = false;
    bool riding = false;

    // --- Life cycle
    float invulnerabilityTick = 0.0f;
    float deathTime = 0.0f;
    float unseenTime = 0.0f;
    float deletionTime = 0.0f;
    std::uint8_t minRespawnLeft = 0;
    std::uint8_t maxRespawnLeft = 0;
    float respawnTick = -FLT_MAX;
    bool cachePending = false;
    bool cacheDropped = false;
    bool hitDirection = false;
    bool respawnBlocked = false;

    // --- Last values told to the debugging tool
    float debugX = FLT_MAX;
    float debugY = FLT_MAX;
    float debugFacing = FLT_MAX;
    std::int32_t debugMoveMode = -2;
    std::int32_t debugWeaponState = -2;
    std::int32_t debugControl[2] = {-1, -1};

    // --- Turning and movement
    bool turningDisabled = false;
    bool turnLeftInPlace = false;
    bool turnRightInPlace = false;
    bool turnedInPlace = false;
    float motionTurnInput = 0.0f;
    float motionLookPitch = 0.0f;
    float extrapolationDeadline = FLT_MAX;
    bool extrapolationEnded = false;
    bool wounded = false;
    bool stanceRestricted = false;
    bool proneForbidden = false;
    KQQuat seatOrientation;
    // Where the vehicle last put his seat: his shots and throws start there while he rides.
    KQVector3 seatPoint{0.0f, 0.0f, 0.0f};
    KQVector3 lastVehicleFacing{1.0f, 0.0f, 0.0f};
    // The state as the last broadcast carried it.
    SimHumanState broadcastState;

    // --- Body fit
    KQQuat smoothedTilt;
    std::uint8_t foliage = 0;

    // --- Sound
    // The foot that last came down (0 left, 1 right, -1 none yet) and when, in game seconds.
    std::int8_t lastFoot = -1;
    float lastFootTime = 0.0f;

    // --- Camera
    KQVector3 cameraLookDirection{1.0f, 0.0f, 0.0f};
    ValueFilter3 cameraFilter;
    float screenSize = FLT_MIN;

    // --- Actions
    bool reloadRequested = false;
    KQVector3 clamberPoint{0.0f, 0.0f, 0.0f};
    float clamberHeight = 0.0f;
    // The motion controller was in its clamber state at the last actions stage (the log marks
    // the start and the end of a clamber).
    bool clambering = false;
    std::uint32_t actionPanelItem = 0;
    bool actionPanelShown = false;
    std::uint32_t actionPanelKind = 0;
    float actionPanelProgress = 0.0f;
    // The trigger's four handlers: on press, while held, on release, while idle.
    using TriggerHandler = void (SimHuman::*)();
    TriggerHandler trigger[4] = {nullptr, nullptr, nullptr, nullptr};
    bool gunTriggers = false;
};
