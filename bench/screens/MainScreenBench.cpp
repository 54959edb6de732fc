// One frame of the main menu shown (the screen's per-frame hook, the barrel list turning
// and the legend) beside one frame of the same root with no screen open; the live heap
// blocks before and after the timed frames are counted (the steady state makes none).
#include <benchmark/benchmark.h>

#include "BenchHeap.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "presentation/root/VokRootContainer.h"
#include "render/font/FontTestFile.h"
#include "render/font/KQFontMgr.h"
#include "screens/MainScreen.h"
#include "ui/widgets/BarrelList.h"
#include "ui/widgets/KQButton.h"

namespace {

template <typename T>
T* Child(KQComponent* parent, const char* name) {
    auto* child = new T();
    child->SetName(KQString(name));
    parent->AddChild(child);
    return child;
}

// The fonts the labels are measured and queued in (the tests' font file).
void MakeFonts() {
    if (KQFontMgr::Get()) return;
    const std::vector<std::uint8_t> bytes = tavrin::test::MakeFontBytes();
    KQFontMgr::Create()->LoadFromBytes(bytes.data(), bytes.size(), "bench.res");
}

VokRootContainer* MakeRoot() {
    MakeFonts();
    VokRootContainer* root = VokRootContainer::Create();
    auto* main = Child<MainScreen>(root, "MAIN");
    main->SetStateBits(kState_Visible, false);
    auto* list = Child<BarrelList>(main, "MAIN_BOX");
    for (const char* name : {"BTN_OPTIONS", "BTN_SINGLE", "BTN_MULTI", "BTN_ONLINE", "BTN_PROFILES"})
        Child<KQButton>(list, name)->SetLabel(KQUnicodeString(u"Entry"));
    for (const char* name : {"PREV", "NEXT", "STATIC"}) Child<KQComponent>(list, name);
    list->SetValue(5);
    for (const char* name : {"BTN_A", "BTN_B", "BTN_Y", "BTN_X", "BTN_START"})
        Child<KQButton>(root, name)->SetLabel(KQUnicodeString(u"Select"));
    root->UpdatePosition();
    root->Finish();
    return root;
}

void Run(benchmark::State& state, bool shown) {
    VokRootContainer* root = MakeRoot();
    auto* main = static_cast<MainScreen*>(root->FindChild("MAIN"));
    if (shown) {
        KQGameMessage* open = KQGameMessage::Create(kMsgID_OpenScreen);
        open->AddPayload("");
        open->AddPayload("MAIN");
        open->AddPayload(false);
        root->ProcessMessage(open);
        open->Release();
    }
    KQGameMessage* down = KQGameMessage::Create(kMsgID_UIMessage);
    down->AddPayload(static_cast<int>(kUIMessage_Navigate));
    down->AddPayload(3);
    for (int i = 0; i < 8; ++i) root->Update();
    const std::uint32_t before = LiveHeapBlocks();
    std::uint32_t frame = 0;
    for (auto _ : state) {
        // A turn now and then, so that the barrel's animation is in the measured frames.
        if (shown && ++frame % 16 == 0) main->ProcessMessage(down);
        root->Update();
        KQFontMgr::Get()->Reset();
    }
    state.counters["heapBlocksMade"] = static_cast<double>(LiveHeapBlocks() - before);
    state.counters["mainShown"] = main->IsVisible() ? 1 : 0;
    down->Release();
    delete root;
}

void BM_MainMenuFrame(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMicrosecond);

void BM_BareRootFrame(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_BareRootFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
