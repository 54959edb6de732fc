/*
 * Ends a mission in play by sending its result, pushing the current game state and then sending a
 * changed state word. The push comes before the new word goes out. Without a state manager only
 * the result message is sent.
 */
#include "state/rules/VokEndOfGame.h"

#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "state/IVokStateMgr.h"

namespace {

// The multiplayer front end's after-action screen.
constexpr std::uint8_t kScreen_MultiplayerReview = 28;

}  // namespace

void VokEndGameForReview(std::int32_t result, std::int32_t winnerCompany, const KQString& winnerName, bool local) {
    const KQMessageRoute endRoute = local ? KQMessageRoute::SendLocal() : KQMessageRoute::MasterSendAll(kSystemChannel_Sim);
    KQSendMessage(kMsgID_EndGameAll, endRoute, [&](KQGameMessage* out) {
        out->AddPayload(static_cast<int>(result));
        out->AddPayload(static_cast<int>(winnerCompany));
        out->AddPayload(winnerName);
    });
    IVokStateMgr* states = IVokStateMgr::Get();
    if (!states) return;
    states->PushGameState();
    // The phase takes the top byte and the screen bits 8 to 15, while the rest is kept. In a
    // multiplayer mode 0x01020304 keeps its 02 and 04 and gets 0x1C, which is 28, in place of 03.
    std::uint32_t word = (states->GetGameState() & 0x00FFFFFFu) | std::uint32_t{kGameStatePhase_PostAction} << 24;
    if (IVokStateMgr::IsMultiplayerModeValue(IVokStateMgr::GetGameStateMode(word)))
        word = (word & 0xFFFF00FFu) | std::uint32_t{kScreen_MultiplayerReview} << 8;
    const KQMessageRoute stateRoute = local ? KQMessageRoute::SendLocal() : KQMessageRoute::MasterSendScope0(kSystemChannel_Sim);
    KQSendMessage(kMsgID_ChangeGameStates, stateRoute, [word](KQGameMessage* out) { out->AddPayloadULong(word); });
    states->SyncState(kSystemChannel_Sim, true, false, false, false);
}
