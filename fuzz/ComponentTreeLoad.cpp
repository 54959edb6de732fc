// Reads arbitrary bytes as a container's record with its tree of children; whatever loads
// is laid out, hit-tested, navigated and drawn into its quads: nothing may read outside a
// child list, and the tree written back reads again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "ui/component/KQContainer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream in(bytes);
    KQContainer root;
    root.Initialize();
    if (root.Load(in)) {
        std::ostringstream out;
        root.Save(out);
        std::istringstream again(out.str());
        KQContainer copy;
        std::ostringstream second;
        if (!copy.Load(again)) std::abort();
        copy.Save(second);
        if (second.str() != out.str()) std::abort();
        root.UpdatePosition();
        root.Finish();
        root.Show(true);
        root.ComponentAt(320, 240);
        for (int direction = 0; direction < 4; ++direction) {
            for (std::uint32_t target : {0xFFFFFFFFu, 0u, 3u, 254u}) {
                KQGameMessage* msg = KQGameMessage::Create();
                msg->SetMessageID(kMsgID_UIMessage);
                msg->AddPayload(static_cast<int>(kUIMessage_SetTabComponent));
                msg->AddPayload(static_cast<unsigned int>(target));
                msg->AddPayload(static_cast<unsigned int>(0));
                msg->AddPayload(direction);
                root.ProcessMessage(msg);
                msg->Release();
            }
            KQGameMessage* nav = KQGameMessage::Create();
            nav->SetMessageID(kMsgID_UIMessage);
            nav->AddPayload(static_cast<int>(kUIMessage_Navigate));
            nav->AddPayload(direction);
            root.ProcessMessage(nav);
            nav->Release();
        }
        root.AdvanceSlide(0.5f);
        root.Update();
    }
    return 0;
}
