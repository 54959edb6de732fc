/*
 * Binds an edit field and nine text rows from the layout and drives them from key codes and
 * navigate messages. Input moves one of two indexes, mScroll into the engine console's output or
 * mRecallIndex into the typed lines; RefreshLines or ShowRecalled then clamps that index and
 * rewrites the text. A submitted line and the wish to show or hide both leave as messages, so
 * Toggle does not change the visibility itself. Finish must run first to bind the components.
 */
#include "ui/widgets/Console.h"

#include "core/console/KQConsole.h"
#include "core/object/KQPrimitives.h"
#include "frame/input/KQInputImplx.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "render/KQRenderer.h"
#include "ui/component/KQUIArrays.h"
#include "ui/text/KQEditTextComponent.h"
#include "ui/text/KQTextComponent.h"

void Console::Finish() {
    // The container's Finish makes the screen's backdrop, without which the rows would stand
    // on the scene.
    KQContainer::Finish();
    mEdit = dynamic_cast<KQEditTextComponent*>(FindChild("EDIT"));
    const std::int32_t first = FindChildIndex("LINE0");
    // The rows are the nine children from LINE0 on, taken by position, not by name; a child of
    // another type leaves its row null.
    for (std::uint32_t row = 0; row < kRows; ++row)
        mRows[row] = first < 0 ? nullptr : dynamic_cast<KQTextComponent*>(GetChild(static_cast<std::uint32_t>(first) + row));
    if (mEdit) mEdit->SetEditing(true);
}

void Console::Show(bool visible) {
    KQContainer::Show(visible);
    if (!visible) return;
    if (const KQRenderer* renderer = KQRenderer::Get(); renderer && renderer->GetScreenWidth() > 0)
        mWidth = static_cast<std::int16_t>(renderer->GetScreenWidth());
    RefreshLines();
}

void Console::HandleKeyboard() {
    const char code = KQInputImplx::Instance().ReadKeystroke();
    // Through uint8 a code above 127 stays positive where char is signed.
    if (code != 0) HandleKeyCode(static_cast<std::uint8_t>(code));
}

void Console::HandleKeyCode(std::int32_t code) {
    if (code == 0) return;
    const bool toggle = code == kKey_Escape || code == kKey_Grave || code == kKey_Tilde;
    // A hidden console keeps no keys but the two that open it: the keys of a window play the
    // game, and its Escape is the Start button's quit menu.
    if (!IsVisible() && (!toggle || code == kKey_Escape)) return;
    switch (code) {
        case kKey_Tab: return;
        case kKey_LineFeed:
        case kKey_Return: Submit(); return;
        case kKey_PageUp:
            // RefreshLines clamps the result, so paging past either end stops there.
            mScroll += kPage;
            RefreshLines();
            return;
        case kKey_PageDown:
            mScroll -= kPage;
            RefreshLines();
            return;
        case kKey_Up:
            ++mRecallIndex;
            ShowRecalled();
            return;
        case kKey_Down:
            --mRecallIndex;
            ShowRecalled();
            return;
        default: break;
    }
    if (toggle) {
        Toggle();
        return;
    }
    if (mEdit) mEdit->HandleKey(static_cast<std::uint32_t>(code));
}

void Console::Toggle() {
    KQSendMessage(kMsgID_ToggleConsoleDisplay, KQMessageRoute::SendLocal(), [](KQGameMessage* msg) {
        msg->SetSenderPlayerNdx(0);
        msg->AddPayload(false);
    });
}

void Console::Submit() {
    if (!mEdit || mEdit->GetText().IsEmpty()) return;
    // A copy, since the field is emptied next and the line is still needed for the history and the
    // message.
    const KQUnicodeString line = mEdit->GetText();
    mEdit->SetText(KQUnicodeString());
    mRecallIndex = 0;
    // Tested before the append, so the history can reach 26 lines; the next submit empties it and
    // becomes the sole entry.
    if (mHistory.Size() > kMaxHistory) {
        mScroll = 0;
        mHistory.SetSize(0);
        if (KQConsole* console = KQConsole::GetInstancePointer()) console->Print("Command History Reset");
    }
    KQAppend(mHistory, line);
    KQSendMessage(kMsgID_ConsoleCommand, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
        msg->SetSenderPlayerNdx(0);
        msg->AddPayload(line.CStr());
    });
    RefreshLines();
}

void Console::RefreshLines() {
    const KQConsole* console = KQConsole::GetInstancePointer();
    const std::int32_t n = console ? static_cast<std::int32_t>(console->GetHistorySize()) : 0;
    // The upper bound goes first: with no lines it gives -1, which the lower bound lifts to 0.
    if (mScroll > n - 1) mScroll = n - 1;
    if (mScroll < 0) mScroll = 0;
    std::int32_t i = mScroll;
    for (std::int32_t row = kRows - 1; row >= 0; --row) {
        KQTextComponent* text = mRows[row];
        KQUnicodeString shown(u"> ");
        if (i < n) {
            // An output line keeps its line end, which a row would draw as a glyph.
            if (const char* line = console->GetHistoryLine(static_cast<std::uint32_t>(i)))
                for (const char* c = line; *c && *c != '\n' && *c != '\r'; ++c)
                    shown.Append(static_cast<char16_t>(static_cast<std::uint8_t>(*c)));
            ++i;
        }
        if (text) text->SetText(shown);
    }
}

void Console::ShowRecalled() {
    const std::int32_t n = mHistory.Size();
    if (mRecallIndex < 0) mRecallIndex = 0;
    if (mRecallIndex > n) mRecallIndex = n;
    if (!mEdit) return;
    // Index 1 is the latest command and n the oldest: of three, index 3 reads entry 0.
    mEdit->SetText(mRecallIndex == 0 ? KQUnicodeString() : mHistory[static_cast<std::uint16_t>(n - mRecallIndex)]);
}

void Console::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    switch (msg->GetMessageID()) {
        // Selections and key presses end here and do not reach the container.
        case kMsgID_ComponentSelected: return;
        case kMsgID_KeyPressed: return;
        case kMsgID_UIMessage:
            if (msg->GetPayloadChecked(0, kClassID_KQInt) && msg->GetPayloadInt(0) == kUIMessage_Navigate &&
                msg->GetPayloadChecked(1, kClassID_KQInt)) {
                // 2 and 3 page the output to older and newer lines, 1 and 0 recall a newer or an
                // older command. The message then goes on to the container as well.
                switch (msg->GetPayloadInt(1)) {
                    case 2:
                        mScroll += kPage;
                        RefreshLines();
                        break;
                    case 3:
                        mScroll -= kPage;
                        RefreshLines();
                        break;
                    case 1:
                        --mRecallIndex;
                        ShowRecalled();
                        break;
                    case 0:
                        ++mRecallIndex;
                        ShowRecalled();
                        break;
                    default: break;
                }
            }
            KQContainer::ProcessMessage(msg);
            return;
        default: KQContainer::ProcessMessage(msg); return;
    }
}
