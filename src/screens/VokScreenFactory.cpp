/*
 * Turns a numeric class code from the UI resource file into a new interface object. A name table
 * decides the route: a code with a name is built here by the switch and given that name, while a
 * code without one goes to the presentation's factory, or yields null when it is above the last
 * class code. The singleton at the end only makes this routing reachable through the shared
 * component factory slot. Install must therefore have run before code that creates components
 * through that slot can get these screens.
 */
#include "screens/VokScreenFactory.h"

#include "presentation/shell/VokShellClassFactory.h"
#include "screens/ActionMenu.h"
#include "screens/AfterAction.h"
#include "screens/Credits.h"
#include "screens/EquipmentSetup.h"
#include "screens/LiveFeedback.h"
#include "screens/Loading.h"
#include "screens/MPAfterAction.h"
#include "screens/MPCampaign.h"
#include "screens/MPClientJoin.h"
#include "screens/MPGameList.h"
#include "screens/MPGameLobby.h"
#include "screens/MPGameModeSelection.h"
#include "screens/MPLeaderboardDisplay.h"
#include "screens/MPLeaderboardFilter.h"
#include "screens/MPLiveFeatures.h"
#include "screens/MPLiveInBox.h"
#include "screens/MPLiveMessageDisplay.h"
#include "screens/MPLiveSearch.h"
#include "screens/MPLiveSelect.h"
#include "screens/MPLiveCompetitions.h"
#include "screens/MPLiveTeamCreate.h"
#include "screens/MPLiveTeamList.h"
#include "screens/MPLiveTeamMOTD.h"
#include "screens/MPMultiPlayer.h"
#include "screens/MPProfileSelection.h"
#include "screens/MPServerManagement.h"
#include "screens/MPServerScreen.h"
#include "screens/MPUIXBackDrop.h"
#include "screens/MPWaitingLobby.h"
#include "screens/MPWaitingMap.h"
#include "screens/MainScreen.h"
#include "screens/Options.h"
#include "screens/ProfileEdit.h"
#include "screens/ProfileSelection.h"
#include "screens/SPNewCampaign.h"
#include "screens/SPQuickMission.h"
#include "screens/ScoreBoard.h"
#include "screens/ShellMenu.h"
#include "screens/SPSinglePlayer.h"
#include "screens/SaveLoadScreen.h"
#include "screens/VokScreenStandIn.h"

namespace {

// Index 0 of the name table stands for this code, so code minus 30 is the index: MAIN sits at
// index 6 and belongs to code 36.
constexpr std::uint32_t kFirstScreen = 30;
// The names of codes 30-73; null for the codes the presentation creates (31, 38, 42).
constexpr const char* kScreenNames[] = {
    "LOADING",           nullptr,           "AFTER_ACTION",    "OPTIONS",          "ACTION_MENU",
    "SHELL_MENU_NEW",    "MAIN",            "SAVE_LOAD",       nullptr,            "CREDITS",
    "NEW_CAMPAIGN",      "QUICK_MISSION",   nullptr,           "SCOREBOARD",       "SINGLE_PLAYER",
    "MULTI_PLAYER",      "SELECT_PROFILE",  "EDIT_PROFILE",    "EQUIP_SETUP",      "CLIENT_JOIN",
    "MPAFTER_ACTION",    "LIVE_FEATURES",   "MODE_SELECTION",  "PROFILE_SELECTION", "GAME_LIST",
    "SERVER_SCREEN",     "GAME_LOBBY",      "LIVE_SELECT",     "LIVE_SEARCH",      "WAITING_LOBBY",
    "WAITING_MAP",       "MP_CAMPAIGN",     "MANAGE_SERVER",   "UIX_BKGRND",       "LEADERBOARD_FILTER",
    "LEADERBOARD_DISPLAY", "TEAM_LIST",     "CREATE_TEAM",     "TEAM_MOTD",        "LIVE_INBOX",
    "LIVE_MESSAGE",      "LIVE_FEEDBACK",   "COMPETITION_LIST", "CREATE_COMPETITION",
};
// Ties the table's length to the last class code: codes 30 to 73 need 73 - 30 + 1 = 44 entries,
// null ones included. It checks the count only, so two swapped names would still compile and give
// both screens the wrong name.
static_assert(sizeof kScreenNames / sizeof kScreenNames[0] == IKQComponentFactory::kLastClassID - kFirstScreen + 1);


}  // namespace

// Null has two meanings here: the code lies outside the table, or it lies inside but belongs to
// the presentation. CreateComponentByType tells the two apart by testing the code again.
const char* VokScreenName(std::uint32_t code) {
    // The lower bound has to be tested before the subtraction below. The code is unsigned, so 29 -
    // 30 would wrap to a huge index instead of going negative.
    if (code < kFirstScreen || code > IKQComponentFactory::kLastClassID) return nullptr;
    return kScreenNames[code - kFirstScreen];
}

// The caller receives a raw pointer to a fresh object and no record of it is kept here, so asking
// twice for one code gives two separate screens.
KQComponent* CreateComponentByType(std::uint32_t code) {
    const char* name = VokScreenName(code);
    // Codes 0 to 29 and the gaps 31, 38 and 42 go to the presentation's factory; 74 and above give
    // null without asking it.
    if (!name) return code <= IKQComponentFactory::kLastClassID ? VokShellClassFactory::Instance().CreateComponentByType(code) : nullptr;
    KQContainer* made = nullptr;
    // The labels are compile-time constants, so two classes sharing a code would not compile, and
    // the order of the cases has no effect. A new screen class needs its case here as well as its
    // name in the table.
    switch (code) {
        case Loading::kUIClassID: made = new Loading(); break;
        case AfterAction::kUIClassID: made = new AfterAction(); break;
        case Options::kUIClassID: made = new Options(); break;
        case MainScreen::kUIClassID: made = new MainScreen(); break;
        case Credits::kUIClassID: made = new Credits(); break;
        case SPNewCampaign::kUIClassID: made = new SPNewCampaign(); break;
        case SPSinglePlayer::kUIClassID: made = new SPSinglePlayer(); break;
        case MPMultiPlayer::kUIClassID: made = new MPMultiPlayer(); break;
        case ProfileSelection::kUIClassID: made = new ProfileSelection(); break;
        case MPGameModeSelection::kUIClassID: made = new MPGameModeSelection(); break;
        case MPProfileSelection::kUIClassID: made = new MPProfileSelection(); break;
        case MPGameList::kUIClassID: made = new MPGameList(); break;
        case MPServerScreen::kUIClassID: made = new MPServerScreen(); break;
        case MPLiveFeatures::kUIClassID: made = new MPLiveFeatures(); break;
        case MPLiveSelect::kUIClassID: made = new MPLiveSelect(); break;
        case MPLiveSearch::kUIClassID: made = new MPLiveSearch(); break;
        case MPUIXBackDrop::kUIClassID: made = new MPUIXBackDrop(); break;
        case MPLeaderboardFilter::kUIClassID: made = new MPLeaderboardFilter(); break;
        case MPLeaderboardDisplay::kUIClassID: made = new MPLeaderboardDisplay(); break;
        case SPQuickMission::kUIClassID: made = new SPQuickMission(); break;
        case ProfileEdit::kUIClassID: made = new ProfileEdit(); break;
        case EquipmentSetup::kUIClassID: made = new EquipmentSetup(); break;
        case ScoreBoard::kUIClassID: made = new ScoreBoard(); break;
        case MPGameLobby::kUIClassID: made = new MPGameLobby(); break;
        case MPClientJoin::kUIClassID: made = new MPClientJoin(); break;
        case MPWaitingMap::kUIClassID: made = new MPWaitingMap(); break;
        case MPWaitingLobby::kUIClassID: made = new MPWaitingLobby(); break;
        case LiveFeedback::kUIClassID: made = new LiveFeedback(); break;
        case MPLiveInBox::kUIClassID: made = new MPLiveInBox(); break;
        case MPLiveMessageDisplay::kUIClassID: made = new MPLiveMessageDisplay(); break;
        case MPLiveTeamList::kUIClassID: made = new MPLiveTeamList(); break;
        case MPLiveTeamCreate::kUIClassID: made = new MPLiveTeamCreate(); break;
        case MPLiveTeamMOTD::kUIClassID: made = new MPLiveTeamMOTD(); break;
        case MPLiveCompetitionList::kUIClassID: made = new MPLiveCompetitionList(); break;
        case MPLiveCreateCompetition::kUIClassID: made = new MPLiveCreateCompetition(); break;
        case ActionMenu::kUIClassID: made = new ActionMenu(); break;
        case SaveLoadScreen::kUIClassID: made = new SaveLoadScreen(); break;
        case MPAfterAction::kUIClassID: made = new MPAfterAction(); break;
        case MPCampaign::kUIClassID: made = new MPCampaign(); break;
        case MPServerManagement::kUIClassID: made = new MPServerManagement(); break;
        case ShellMenu::kUIClassID: made = new ShellMenu(); break;
        // A code that has a name but no case still gets an object, which reports the requested
        // code as its class ID. The narrowing cast loses nothing, because codes reaching this
        // point are at most 73.
        default: made = new VokScreenStandIn(static_cast<std::uint8_t>(code)); break;
    }
    // The resource file's record names it again; a screen is known by this name.
    made->SetName(KQString(name));
    return made;
}

// The object is built on the first call and keeps one address for the rest of the run, which the
// pointer comparison in Install relies on.
VokScreenFactory& VokScreenFactory::Instance() {
    static VokScreenFactory factory;
    return factory;
}

// Replaces whatever other factory holds the slot; a repeated call finds this one already there and
// changes nothing.
void VokScreenFactory::Install() {
    if (IKQComponentFactory::Get() != &Instance()) IKQComponentFactory::Set(&Instance());
}

// Passing its own address lets the slot be emptied for this factory alone. The static object
// itself stays alive, so a later Install can put it back.
void VokScreenFactory::Uninstall() { IKQComponentFactory::Vacate(&Instance()); }
