// MPLiveTeamCreate: the Live team creation screen "CREATE_TEAM": the player types the team's
// name, then its tag, and the teams service creates the team with the default motto behind a
// wait box; on success the new team's roster "TEAM_LIST" opens.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "presentation/shell/VokSceneContainer.h"

// Held by pointer here, so the full type is needed just in the source file.
class TextInputCircle;

class MPLiveTeamCreate : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 67;
    // Both limits apply twice: ShowStep sets them on the text entry, and Confirmed cuts the text
    // again before storing it.
    static constexpr std::uint16_t kMaxNameLength = 15;
    static constexpr std::uint16_t kMaxTagLength = 5;
    // The step selects the title, the length limit and which stored text the entry shows.
    enum Step : std::int32_t { kStepName = 0, kStepTag = 1 };

    // Name and tag defaults prefill the entry at each opening; the motto is not shown for editing
    // but goes straight into the creation request.
    static constexpr std::uint32_t kDefaultName = 0xE004C0;
    static constexpr std::uint32_t kDefaultTag = 0xE004C1;
    static constexpr std::uint32_t kDefaultMotto = 0xE004C2;
    static constexpr std::uint32_t kCreatingText = 0xE004C3;
    static constexpr std::uint32_t kNameTitle = 0xE004C4;
    static constexpr std::uint32_t kTagTitle = 0xE004C5;
    static constexpr std::uint32_t kEmptyEntryText = 0xE0051E;
    static constexpr std::uint32_t kNameRefusedText = 0xE004CB;
    static constexpr std::uint32_t kTagRefusedText = 0xE004CC;
    static constexpr std::uint32_t kInTeamText = 0xE004CE;
    static constexpr std::uint32_t kNameTakenText = 0xE004CD;

    ~MPLiveTeamCreate() override;
    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Finish() override;
    void Update() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void Show(bool visible) override;
    void OnBack() override;
    void OnDelete() override;

    void HandleCreateTeamComplete(KQGameMessage* msg);

    std::int32_t GetStep() const { return mStep; }
    const KQUnicodeString& GetName() const { return mName; }
    const KQUnicodeString& GetTag() const { return mTag; }
    TextInputCircle* GetTextEntry() const { return mTextEntry; }

private:
    void ShowStep();
    void Confirmed(std::uint8_t port);
    void ShowInfo(std::uint32_t text, bool okSelected);

    // Null when the layout has no such child; the methods check it before use.
    TextInputCircle* mTextEntry = nullptr;
    std::int32_t mStep = kStepName;
    KQUnicodeString mName;
    KQUnicodeString mTag;
    // Set by the completion handler and consumed by Update.
    bool mCreated = false;
    // Set along with each info box: true sends OK back to the tag step, false to the name step.
    bool mBackToTag = false;
};
