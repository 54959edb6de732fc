/*
 * Holds back a soldier's strafing for a while through a time kept in mMoves, tells whether he is
 * seated or in a requested motion, and sends the message that takes him out of his vehicle.
 */
#include "unitai/HumanAIMoves.h"

#include "ai/FireTeamAI.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "human/soldier/SimHuman.h"
#include "unitai/HumanAI.h"

void HumanAI::DisableWaypointStrafe() { mMoves.mWaypointStrafeOffUntil = Now() + HumanAIMoves::kWaypointStrafeHoldOff; }

// The stored time starts at -1, so he may strafe until the first hold; a hold set at 30 ends at
// 40, and a new one restarts the ten seconds.
bool HumanAI::CanStrafeToWaypoint() const { return Now() >= mMoves.mWaypointStrafeOffUntil; }

bool HumanAI::IsSeatedOrInRequestedMotion() const {
    if (!mSimHuman) return false;
    return mSimHuman->GetStance() == static_cast<std::int32_t>(SimHuman::kRidingStanceType) ||
           mSimHuman->IsPlayingRequestedMotion();
}

void HumanAI::ExitVehicle() {
    const std::int32_t vehicle = mSimHuman ? mSimHuman->GetRiddenVehicleID() : -1;
    // A soldier without a body or a ridden vehicle sends nothing, and his team's engagement
    // setting stays as it was.
    if (vehicle < 0) return;
    const auto object = static_cast<unsigned int>(vehicle);
    const auto soldier = static_cast<unsigned int>(mControllerID);
    KQSendMessage(kMsgID_ExitVehicle, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [=](KQGameMessage* msg) {
        msg->AddPayload(object);
        msg->AddPayload(soldier);
    });
    if (mFireTeamAI) mFireTeamAI->SetEngagementAllowed(true);
}
