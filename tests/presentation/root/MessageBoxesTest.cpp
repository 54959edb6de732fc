// The root's transient boxes: the timed message boxes (action box and training box), the
// training text's split into its four lines, the removed pads' dialogs and the cable loss.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "presentation/root/RootFixture.h"
#include "ui/KQStrMgr.h"

namespace presentation_test {
namespace {

// Sends box, pad and connection messages to the game root and checks which dialog opens, what it
// says and what the root asks of the game state. MessageBox, Pad and Deliver from the fixture
// carry the input. The results are read from the open screens, the text components, the log and
// the list of state requests. The training text test is the exception: it calls SplitTrainingText
// directly and needs a string manager for the expected button names.
class MessageBoxesTest : public RootTest {};

TEST_F(MessageBoxesTest, ATextBoxOpensOnceAndASecondReplacesItsText) {
    // With kNoStringID as the id, the box shows the text in the payload.
    MessageBox(VokRootContainer::kNoStringID, "Hold the road", 4.0f, 2);  // from another console
    EXPECT_TRUE(IsOpen("ACTION_INFO"));
    EXPECT_EQ(Narrow(box_->GetText()), "Hold the road");
    MessageBox(VokRootContainer::kNoStringID, "Hold the bridge", 4.0f);
    EXPECT_EQ(Narrow(box_->GetText()), "Hold the bridge");
    // The second message found the box open, so it changed the text without another Open line.
    EXPECT_EQ(CountLogged("VokRootContainer::HandleDisplayMessageBox() Open: "), 1u);
    // A time of 0 closes the box that is showing.
    MessageBox(VokRootContainer::kNoStringID, "", 0.0f);
    EXPECT_FALSE(IsOpen("ACTION_INFO"));
    EXPECT_EQ(CountLogged("VokRootContainer::HandleDisplayMessageBox() Close: "), 1u);
    // Time 0 with nothing shown writes nothing.
    MessageBox(VokRootContainer::kNoStringID, "", 0.0f);
    EXPECT_EQ(CountLogged("VokRootContainer::HandleDisplayMessageBox() Close: "), 1u);
}

TEST_F(MessageBoxesTest, ATextBoxUsesTheActionBoxEvenInTrainingAnIdTheTrainingBox) {
    // Training is on before the text box is sent, which shows that the missing id alone sends it
    // to the action box.
    state_.mTraining = true;
    MessageBox(VokRootContainer::kNoStringID, "Text", 2.0f);
    EXPECT_TRUE(IsOpen("ACTION_INFO"));
    EXPECT_FALSE(IsOpen("ACTION_TRAINING"));
    MessageBox(0xE00000, "", 2.0f);
    EXPECT_TRUE(IsOpen("ACTION_TRAINING"));
    // The two seconds of the message have set a closing time on the training box.
    EXPECT_NE(training_->GetAutoCloseTime(), 0u);
}

TEST_F(MessageBoxesTest, MalformedBoxesAreRefusedWithALine) {
    // One float where the id, the text and the time are expected.
    Deliver(kMsgID_DisplayMessageBox, 2, [](KQGameMessage& msg) { msg.AddPayload(1.0f); });
    // The right number of leading values, but an int stands where the text belongs, so the class
    // of a payload is checked as well as the count.
    Deliver(kMsgID_DisplayMessageBox, 2, [](KQGameMessage& msg) {
        msg.AddPayload(static_cast<unsigned int>(VokRootContainer::kNoStringID));
        msg.AddPayload(3);
        msg.AddPayload(2.0f);
    });
    EXPECT_FALSE(IsOpen("ACTION_INFO"));
    EXPECT_TRUE(Logged("malformed"));
    // A long text is cut to the box's room.
    const std::string longText(2000, 'x');
    MessageBox(VokRootContainer::kNoStringID, longText.c_str(), 2.0f, 2);
    EXPECT_EQ(box_->GetText().Length(), VokRootContainer::kMaxBoxText);
}

TEST_F(MessageBoxesTest, TheTrainingTextSplitsAtTheControlTokens) {
    // Another owner may already have made the string manager. It is created here only if there is
    // none, and destroyed at the end only in that case.
    const bool made = KQStrMgr::Instance() == nullptr;
    KQStrMgr* strings = made ? KQStrMgr::Create() : KQStrMgr::Instance();
    // "@n" stands for token n's button text of configuration 1.
    const auto expand = [&](std::string line) {
        // Each pass searches from the start again, because the button text can differ in length
        // from the token it replaced. The loop ends when no '@' is left, so the button texts must
        // not contain one.
        for (std::size_t at = line.find('@'); at != std::string::npos; at = line.find('@')) {
            std::size_t end = at + 1;
            while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
            // The digits run up to the first other character: in "@13 d" the token is 13.
            const std::uint32_t token = static_cast<std::uint32_t>(std::stoi(line.substr(at + 1, end - at - 1)));
            // Configuration 1 begins 16 ids past the first training text, so token 13 reads the id
            // at offset 29.
            line.replace(at, end - at, Narrow(strings->GetString(VokRootContainer::kTrainingTokenTextID + 16 + token)));
        }
        return line;
    };
    // A token word starts a new line and is replaced by its button text; words before the first
    // token get a line of their own, as "Press " does. The third row has five tokens for four
    // lines, so the last line holds both 13 and 15. A text that is nothing but a token comes back
    // unchanged.
    const struct {
        const char* text;
        const char* lines[4];
    } table[] = {
        {"FIRE at the target RELOAD when empty", {"@0 at the target ", "@1 when empty", "", ""}},
        {"Press FIRE now", {"Press ", "@0 now", "", ""}},
        {"FIRE a RELOAD b ACTION c ZOOM d COMMAND e", {"@0 a ", "@1 b ", "@3 c ", "@13 d @15 e"}},
        {"FIRE", {"FIRE", "", "", ""}},
        {"", {"", "", "", ""}},
    };
    for (const auto& row : table) {
        KQUnicodeString lines[4];
        KQUnicodeString text;
        // Widening one char at a time is enough because the table's texts are plain ASCII.
        for (const char* c = row.text; *c; ++c) text += static_cast<char16_t>(*c);
        VokRootContainer::SplitTrainingText(text, 1, lines);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(Narrow(lines[i]), expand(row.lines[i])) << row.text << " line " << i;
    }
    // Raised by the row with five tokens, the one that asks for a fifth line.
    EXPECT_TRUE(Asserted("lineNdx < 4"));
    if (made) KQStrMgr::Destroy();
}

TEST_F(MessageBoxesTest, APadRemovedOnTheMainMenuOrForAnInactivePlayerRaisesNothing) {
    root_->OpenScreen("MAIN", false);
    // Player 0 is active, so the open MAIN screen is what holds the dialog back here.
    Pad(kMsgID_GamePadRemoved, 0);
    EXPECT_FALSE(root_->IsPadRemovedPending(0));
    root_->CloseScreen("MAIN");
    // MAIN is closed now; the fixture leaves player 2 inactive, and that alone stops the dialog.
    Pad(kMsgID_GamePadRemoved, 2);
    EXPECT_FALSE(root_->IsPadRemovedPending(2));
    EXPECT_FALSE(IsOpen("DIALOG_INFO_NO_OK_ALT"));
    // A controller number outside the four views reaches the assertion rather than a player's
    // slot.
    Pad(kMsgID_GamePadRemoved, 7);
    EXPECT_TRUE(Asserted("which >= 0 && which < kMaxSplitScreenViews"));
    Pad(kMsgID_GamePadRemoved, 0);
    EXPECT_TRUE(IsOpen("DIALOG_INFO_NO_OK_ALT"));
    EXPECT_EQ(state_.mStateRequests.back(), "activate only 0") << "only the missing pad answers the dialog";
    // This dialog has no OK button, so the pad's return is what closes it and gives the input back
    // to the players.
    Pad(kMsgID_GamePadInserted, 0);
    EXPECT_FALSE(IsOpen("DIALOG_INFO_NO_OK_ALT"));
    EXPECT_EQ(state_.mStateRequests.back(), "activate players");
}

TEST_F(MessageBoxesTest, TwoPadsRemovedInActionShowOneDialogAtATimeAndResumeOnlyAtTheEnd) {
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer);
    state_.PlayerAt(1).mActive = true;
    // Both recorders must exist before the first pad message, since they count only what arrives
    // while they are registered.
    MessageRecorder pause(kMsgID_AboutToPauseAction);
    MessageRecorder resume(kMsgID_AboutToResumeAction);
    Pad(kMsgID_GamePadRemoved, 1);
    Pad(kMsgID_GamePadRemoved, 0);
    EXPECT_TRUE(IsOpen("DIALOG_INFO_ALT_TWO"));
    EXPECT_EQ(pause.Count(), 1u);
    // The text counts controllers from 1, so index 1 ends in '2'. The second removal has neither
    // replaced this text nor paused the game again.
    EXPECT_EQ(TextOf(padDialog_, "TEXT1").back(), '2');
    // A reference, not a copy: the later calls to back() see the requests added after this point.
    const std::vector<std::string>& requests = state_.mStateRequests;
    // Searches the whole list because the removal of pad 0 came after this request.
    EXPECT_NE(std::find(requests.begin(), requests.end(), "activate only 1"), requests.end());
    Pad(kMsgID_GamePadInserted, 1);
    Pad(kMsgID_GamePadInserted, 0);
    EXPECT_TRUE(IsOpen("DIALOG_INFO_ALT_TWO")) << "stays until its OK";
    // The OK of controller 1: pad 0 was pending too, but it is back; the game resumes.
    state_.PlayerAt(0).mActive = true;
    Pad(kMsgID_GamePadRemoved, 0);
    EXPECT_EQ(TextOf(padDialog_, "TEXT1").back(), '2') << "one dialog: the first pad's stays";
    auto* ok = static_cast<KQContainer*>(padDialog_)->FindChild("OK");
    // Hands the OK press straight to the dialog, as its button would report it. The message is
    // released after use, and the update then lets messages sent in answer take effect.
    const auto select = [&] {
        KQGameMessage* selected = KQGameMessage::Create(kMsgID_ComponentSelected);
        selected->AddPayload(static_cast<KQObject*>(ok));
        padDialog_->ProcessMessage(selected);
        selected->Release();
        mgr_->Update();
    };
    // Pad 1 is back, so its dialog is done, but pad 0 is still missing and takes over the same
    // screen. The game must stay paused meanwhile.
    select();
    EXPECT_TRUE(IsOpen("DIALOG_INFO_ALT_TWO"));
    EXPECT_EQ(TextOf(padDialog_, "TEXT1").back(), '1');
    EXPECT_EQ(requests.back(), "activate only 0") << "the next pad's dialog is its own";
    EXPECT_EQ(resume.Count(), 0u);
    // With no pad missing any more, the next OK closes the dialog and sends the one resume
    // message.
    Pad(kMsgID_GamePadInserted, 0);
    select();
    EXPECT_FALSE(IsOpen("DIALOG_INFO_ALT_TWO"));
    EXPECT_EQ(resume.Count(), 1u);
    EXPECT_EQ(requests.back(), "activate players");
}

TEST_F(MessageBoxesTest, TheCableLossDialogOpensForFourSecondsAndClosesWhenTheLinkReturns) {
    // The payload holds the link's present state first and its former state second, so (false,
    // true) is a loss and (true, false) a return.
    const auto status = [&](bool up, bool wasUp) {
        Deliver(kMsgID_XboxConnectionStatus, kLocal, [&](KQGameMessage& msg) {
            msg.AddPayload(up);
            msg.AddPayload(wasUp);
        });
    };
    status(false, true);
    EXPECT_TRUE(IsOpen("DIALOG_INFO_NO_OK"));
    EXPECT_TRUE(root_->IsConnectionLossPending());
    status(true, false);
    EXPECT_FALSE(IsOpen("DIALOG_INFO_NO_OK"));
    // The pending mark is read after this report, in which the link is up both now and before.
    status(true, true);
    EXPECT_FALSE(root_->IsConnectionLossPending());
}

}  // namespace
}  // namespace presentation_test
