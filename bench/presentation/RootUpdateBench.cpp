// The game root's frame beside the base root's of the same tree: the phase screens, an open
// message box in its hold and the five legend buttons drawn; the base root updates the same
// children without the legend and the boxes' rules. The ratio of the two is the game root's
// cost per frame.
#include <benchmark/benchmark.h>

#include "presentation/root/VokRootContainer.h"
#include "presentation/shell/VokActionBox.h"
#include "presentation/shell/VokDialog.h"
#include "ui/text/KQTextComponent.h"
#include "ui/widgets/KQButton.h"

namespace {

template <typename T>
T* Child(KQComponent* parent, const char* name) {
    auto* child = new T();
    child->SetName(KQString(name));
    parent->AddChild(child);
    return child;
}

// The tree under the root: screens, the action box, two dialogs, the legend.
void Fill(KQRootContainer* root) {
    for (const char* name : {"MAIN", "LOADING", "AFTER_ACTION", "SHELL_MENU_NEW", "SCOREBOARD", "ACTION_MENU"})
        Child<KQContainer>(root, name)->SetStateBits(kState_Visible, false);
    auto* box = Child<VokActionBox>(root, "ACTION_INFO");
    box->GetTextureRects().SetSize(5);
    box->SetIndexedValue(0, 84);
    box->SetSize(320, 80);
    Child<KQTextComponent>(box, "TEXT");
    box->SetStateBits(kState_Visible, false);
    for (const char* name : {"DIALOG_INFO_ALT_TWO", "DIALOG_YESNO"}) {
        auto* dialog = Child<VokDialog>(root, name);
        Child<KQTextComponent>(dialog, "TEXT1");
        dialog->SetStateBits(kState_Visible, false);
    }
    for (const char* name : {"BTN_A", "BTN_B", "BTN_Y", "BTN_X", "BTN_START"}) {
        auto* button = Child<KQButton>(root, name);
        button->SetLabel(KQUnicodeString(u"Select"));
    }
    root->UpdatePosition();
    root->Finish();
    root->Initialize();
    root->OpenScreen("MAIN", false);
    root->OpenScreen("ACTION_INFO", false);
}

void BM_GameRootUpdate(benchmark::State& state) {
    VokRootContainer* root = VokRootContainer::Create();
    Fill(root);
    root->ShowButtonLegend(true);
    root->SetLegendButtons(true, true, true, true, true);
    auto* box = static_cast<VokActionBox*>(root->FindChild("ACTION_INFO"));
    box->SetDisplayTime(1000.0f);
    box->SetText(KQUnicodeString(u"Hold the pumphouse road"));
    for (auto _ : state) root->Update();
    delete root;
}
BENCHMARK(BM_GameRootUpdate)->Unit(benchmark::kMicrosecond);

void BM_BaseRootUpdate(benchmark::State& state) {
    auto* root = new KQRootContainer();
    KQRootContainer::SetRoot(root);
    Fill(root);
    // The base root draws the legend buttons as any visible children.
    for (auto _ : state) root->Update();
    delete root;
}
BENCHMARK(BM_BaseRootUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
