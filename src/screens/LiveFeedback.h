// LiveFeedback: the screen "LIVE_FEEDBACK", where the player files a complaint about the sender
// of a Live message (or the team of a team message) named by kMsgID_SetLiveMessageContext.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "online/messages/KQXboxMessage.h"
#include "presentation/shell/VokSceneContainer.h"

class BarrelList;

class LiveFeedback : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 71;
    static constexpr std::int32_t kInvalidContext = -1;
    static constexpr std::uint32_t kNumOfFeedbackOptions = 6;
    // The options' list labels by code; codes 0-2 are about the team, 3-5 about the sender.
    static constexpr std::uint32_t kOptionText[kNumOfFeedbackOptions] = {0xE00523, 0xE00524, 0xE00525,
                                                                         0xE00526, 0xE00527, 0xE00528};
    static constexpr std::uint32_t kConfirmText = 0xE00529;
    static constexpr std::uint32_t kUnknownMessageText = 0xE004FA;
    static constexpr std::uint32_t kLookupFailedText = 0xE004F8;

    ~LiveFeedback() override;
    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Initialize() override;
    void Finish() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void RegisterHandlers() override;
    void UnregisterHandlers() override;
    void Show(bool visible) override;

    void HandleSetContext(KQGameMessage* msg);

    // The option codes offered for a message kind, in list order.
    static void OptionsFor(std::uint8_t kind, KQArray16<std::uint32_t>& out);

    std::int32_t GetCurrentContext() const { return mCurrentContext; }
    const KQArray16<std::uint32_t>& GetOptions() const { return mOptions; }
    std::uint32_t GetSelectedOption() const { return mSelectedOption; }

private:
    void BuildOptions();
    void SendFeedback();

    BarrelList* mList = nullptr;
    KQArray16<std::uint32_t> mOptions;
    std::uint32_t mSelectedOption = 0;
    std::int32_t mCurrentContext = kInvalidContext;
    KQXboxMessage mMessage;
    std::int32_t mErrorCode = 0;
    std::uint8_t mActiveController = 0;
};
