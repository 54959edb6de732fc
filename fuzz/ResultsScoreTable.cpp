// Reads arbitrary bytes as the host's score table and builds the multiplayer results pages from
// it as a console without the round's objects does (a solo, a team and a co-op game, each page,
// the rows stepped through): no row past the sixteenth, no read outside the table.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "screens/MPAfterAction.h"
#include "state/records/VokGameInfo.h"
#include "state/records/VokShooterTable.h"
#include "ui/text/KQTextComponent.h"

namespace {

// Stands in for a console that holds no companies, soldiers or live records, so the score rows can
// only come from TableEntry. It keeps a plain pointer to the table and never releases it.
class TableResults : public MPAfterAction {
public:
    // Must be set before the screen is shown, because TableEntry dereferences it without a check.
    VokShooterTable* table = nullptr;
    VokGameInfo game;

    // Hands the message straight to ProcessMessage instead of queueing it, so the step has been
    // handled when this returns. The Release pairs with the Create.
    void StepDown() {
        KQGameMessage* down = KQGameMessage::Create(kMsgID_UIMessage);
        down->AddPayload(1);
        down->AddPayload(3);
        ProcessMessage(down);
        down->Release();
    }

protected:
    const VokGameInfo* Description() const override { return &game; }
    float NowSeconds() const override { return 0.0f; }
    std::uint32_t CompanyCount() const override { return 0; }
    const Company* CompanyAt(std::uint32_t) const override { return nullptr; }
    bool FindSoldier(std::int32_t, Soldier&) const override { return false; }
    const ShooterData* LiveRecord(std::int32_t) const override { return nullptr; }
    // The indices pass through unchanged, so a row the page asks for outside the table reaches At
    // as it is.
    const ShooterData& TableEntry(std::uint32_t squad, std::uint32_t entry) const override {
        return table->At(squad, entry);
    }
    // Sets the out value as well as returning null, so a caller that reads company finds -1 rather
    // than something stale.
    const Platoon* PlayersPlatoon(std::int32_t& company) const override {
        company = -1;
        return nullptr;
    }
    bool MissionWon() const override { return false; }
    bool InCampaign() const override { return false; }
    bool IsHost() const override { return false; }
    bool IsNetworkMaster() const override { return false; }
    bool IsWaiting() const override { return true; }
};

template <typename T>
T* Child(KQContainer* parent, const std::string& name) {
    auto* child = new T();
    child->SetName(KQString(name.c_str()));
    parent->AddChild(child);
    return child;
}

// Gives the screen the named children a layout would hold. Numbered names count from zero, so the
// sixteen rows run from ROW0 to ROW15.
void BuildLayout(TableResults& screen) {
    auto* score = Child<KQContainer>(&screen, "SCORE_VIEW");
    for (const char* name : {"DETAIL_BAR0", "DETAIL_BAR1", "TITLES0", "TITLES1", "SOLO_TITLE", "SQUAD_TITLES0", "SQUAD_TITLES1"})
        Child<KQTextComponent>(score, name);
    for (const char* part : {"ROW", "LOCAL_PLAYER_ICON", "HOST_ICON", "GUEST_ICON", "ALIVE"})
        for (int i = 0; i < 16; ++i) Child<KQComponent>(score, part + std::to_string(i));
    for (const char* part : {"PLAYER", "SOLO_RANK", "GUEST", "SCORE_OR_KILLS", "DEATHS"})
        for (int i = 0; i < 16; ++i) Child<KQTextComponent>(score, part + std::to_string(i));
    auto* stat = Child<KQContainer>(&screen, "STAT_VIEW");
    for (int i = 0; i < 13; ++i) Child<KQTextComponent>(stat, "FIELD" + std::to_string(i));
    auto* coop = Child<KQContainer>(&screen, "COOP_VIEW");
    for (const char* name : {"MISSION_INFO", "MISSION_WON", "TOTAL_VALUE"}) Child<KQTextComponent>(coop, name);
    for (int i = 0; i < 6; ++i) Child<KQTextComponent>(coop, "SCORE_VALUES" + std::to_string(i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    VokShooterTable* table = VokShooterTable::Create();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    if (!table->ReadChecked(in)) {
        table->Release();
        return 0;
    }
    {
        // The inner block destroys the screen before the table is released below, since the screen
        // still points at it.
        TableResults screen;
        screen.table = table;
        BuildLayout(screen);
        screen.Finish();
        // One screen serves all three lobby kinds, so whatever a pass leaves behind is carried
        // into the next.
        for (std::int32_t lobby : {MPAfterAction::kLobbySolo, MPAfterAction::kLobbyTeam, MPAfterAction::kLobbyCoop}) {
            screen.game.SetLobbyConfig(lobby);
            screen.game.SetRespawnType(lobby == MPAfterAction::kLobbyTeam ? 1 : 0);
            screen.Show(true);
            if (screen.GetNumPlayersDisplayed() > MPAfterAction::kMaxPlayersDisplayed) __builtin_trap();
            // Eighteen steps are two more than the sixteen rows, so stepping is also tried beyond
            // a full page.
            for (int i = 0; i < 18; ++i) screen.StepDown();
            screen.OnDelete();
            // Steps once more in the state OnDelete leaves, while the screen is still shown.
            screen.StepDown();
            screen.Show(false);
        }
        // Runs while the screen still exists, so no registered handler is left pointing at a
        // destroyed object.
        screen.UnregisterHandlers();
    }
    table->Release();
    return 0;
}
