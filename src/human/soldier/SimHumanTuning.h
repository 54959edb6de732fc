// SimHumanTuning: the console tuning values every soldier shares (the console commands and
// variables of soldier/SimHumanTuningCommands.cpp change them): the first-person shot offset,
// the turn and speed filters' times, the speed filter switch, the control-settings switch,
// gravity, the gunshot drawing and the soldier's debug drawings.
#pragma once

#include "core/math/KQVector.h"

struct SimHumanTuning {
    // Where a first-person player's shot starts, from his eye.
    KQVector3 mShootOffset{0.0f, -0.1f, 0.15f};
    // The turn filter of each soldier built afterwards.
    float mTurnRiseTime = 0.25f;
    float mTurnFallTime = 0.075f;
    // The speed filters: on, and their rise and fall time (at construction and each movement-
    // speed update).
    bool mForwardSpeedFilter = true;
    float mForwardSpeedTime = 0.25f;
    bool mNewControlSettings = false;
    // The soldier's fall, metres per second squared.
    float mGravity = 9.8f;
    bool mDrawGunshot = false;
    // The debug drawings: each soldier's collision cylinder, and the prone soldier's ground probes.
    bool mCollisionCylinderDraw = false;
    bool mDrawPronePoints = false;
    // Values the console keeps that nothing reads: a turn filter switch, the model-update
    // triple and the character filter speed.
    bool mTurnFilter = false;
    float mModelUpdate[3] = {-100.0f, 0.1f, 0.2f};
    float mCharacterFilterSpeed = 0.0f;
};
extern SimHumanTuning gSimHumanTuning;
