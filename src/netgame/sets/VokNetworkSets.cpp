/*
 * Fills the transition tables that tell the base set which end point to create for a given mode
 * and screen, and which message to post when the switch succeeds or fails. A screen without a row
 * keeps the current end point.
 */
#include "netgame/sets/VokNetworkSets.h"

#include <new>

#include "frame/messages/KQMessageIDs.h"
#include "netgame/endpoints/VokGameEndpoints.h"
#include "state/IVokStateMgr.h"

namespace {

constexpr std::uint8_t kScreen_LinkPlayerSetup = 25;
constexpr std::uint8_t kScreen_SplitScreenSetup = 27;
constexpr std::uint8_t kScreen_Review = 28;

}  // namespace

void VokClientSet::RegisterTransitions() {
    AddTransition(kGameStateMode_MultiplayerClient, kScreen_LinkPlayerSetup, &VokSetupClient::Create,
                  kMsgID_SetupClientSuccess, kMsgID_SetupClientFailure);
    AddTransition(kGameStateMode_MultiplayerClient, kGameStateScreen_ActionMenu, &VokActionClient::Create,
                  kMsgID_ActionClientSuccess, kMsgID_ActionClientFailure);
}

// Returns null when memory runs out instead of throwing, so the result needs a check before use.
KQGENetworkSet* VokClientSet::Create(std::int32_t) { return new (std::nothrow) VokClientSet(); }

void VokServerSet::RegisterTransitions() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    // The flag is read once, while the table is being filled; setting it later adds no row.
    // Without a state manager the row is left out too.
    if (state && state->IsLaunchFlagSet(kLaunchFlag_AutoServe))
        AddTransition(kGameStateMode_MultiplayerServer, kGameStateScreen_MPJoin, &VokSetupServer::Create,
                      kMsgID_SetupServerSuccess, kMsgID_SetupServerFailure);
    // Split-screen and link setup post the same two messages, so a receiver cannot tell from the
    // ID which end point was started.
    AddTransition(kGameStateMode_MultiplayerServer, kScreen_SplitScreenSetup, &LocalSplitScreen::Create,
                  kMsgID_SetupServerSuccess, kMsgID_SetupServerFailure);
    AddTransition(kGameStateMode_MultiplayerServer, kScreen_LinkPlayerSetup, &VokSetupServer::Create,
                  kMsgID_SetupServerSuccess, kMsgID_SetupServerFailure);
    AddTransition(kGameStateMode_MultiplayerServer, kGameStateScreen_ActionMenu, &VokActionServer::Create,
                  kMsgID_ActionServerSuccess, kMsgID_ActionServerFailure);
    AddTransition(kGameStateMode_MultiplayerServer, kScreen_Review, &VokReviewServer::Create,
                  kMsgID_ReviewServerSuccess, kMsgID_ReviewServerFailure);
}

KQGENetworkSet* VokServerSet::Create(std::int32_t) { return new (std::nothrow) VokServerSet(); }
