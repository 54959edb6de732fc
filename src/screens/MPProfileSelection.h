// MPProfileSelection: the multiplayer profile screen "PROFILE_SELECTION": one pane per
// controller in which a player joins and picks a saved profile; when every joined player has
// one, those controllers become the local players and the road goes on by network kind.
#pragma once

#include <cstdint>

#include "core/containers/KQArray16.h"
#include "core/text/KQString.h"
#include "effects/ui/UIHuman.h"
#include "presentation/shell/VokSceneContainer.h"

class ActorData;
class BarrelList;
class KQTextComponent;

class MPProfileSelection : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 53;
    static constexpr std::uint32_t kPanes = 4;
    // Pane states.
    static constexpr std::int32_t kAbsent = 0;
    static constexpr std::int32_t kWaiting = 1;
    static constexpr std::int32_t kChoosing = 2;
    static constexpr std::int32_t kChosen = 3;
    static constexpr std::int32_t kSignedInMark = 2;
    static constexpr std::uint32_t kNoControllerText = 0xE004BC;
    static constexpr std::uint32_t kPressAText = 0xE004BD;
    static constexpr std::uint32_t kReadyText = 0xE004BE;

    MPProfileSelection() = default;
    ~MPProfileSelection() override;
    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Finish() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void UnregisterHandlers() override;
    void Show(bool visible) override;
    void OnBack() override;

    void HandleGamePad(KQGameMessage* msg);

    std::int32_t GetPaneState(std::uint32_t pane) const { return pane < kPanes ? mPaneStates[pane] : kAbsent; }
    std::int32_t GetSignedInMark(std::uint32_t pane) const { return pane < kPanes ? mSignedIn[pane] : 0; }
    const KQArray16<KQUnicodeString>& GetProfileNames() const { return mProfileNames; }
    BarrelList* GetProfileList(std::uint32_t pane) const { return pane < kPanes ? mPane[pane].mList : nullptr; }
    KQTextComponent* GetUserMessage(std::uint32_t pane) const { return pane < kPanes ? mPane[pane].mMessage : nullptr; }
    KQTextComponent* GetPlayerLabel(std::uint32_t pane) const { return pane < kPanes ? mPane[pane].mLabel : nullptr; }
    // The character pane i's preview soldier was last given (empty: none).
    const UICharacter& GetPreviewCharacter(std::uint32_t pane) const { return mPreviewCharacters[pane < kPanes ? pane : 0]; }

    // Whether every joined controller has chosen, and the network kind lets the game start
    // with that many (split screen wants two players).
    static bool IsReadyToProceed(const std::int32_t states[kPanes], std::int32_t networkKind);

protected:
    // The local player of the controller is signed in to the online service.
    virtual bool IsPlayerSignedIn(std::uint32_t controller) const;
    // Which controllers are plugged in.
    virtual void GetConnectedControllers(bool present[kPanes]) const;

private:
    struct Pane {
        KQContainer* mPane = nullptr;
        KQTextComponent* mMessage = nullptr;
        KQTextComponent* mLabel = nullptr;
        BarrelList* mList = nullptr;
        KQComponent* mJoin = nullptr;
    };

    void FillProfileNames();
    void ScanControllers();
    void RefreshPanes();
    void ApplyChoice(std::uint32_t pane);
    // Pane i's soldier in the chosen profile's body, shown and animated.
    void ShowPreview(std::uint32_t pane);
    // Pane i's soldier hidden; released (its actor data given back) when leaving the screen.
    void HidePreview(std::uint32_t pane, bool release);
    void Proceed();

    KQArray16<KQUnicodeString> mProfileNames;
    KQArray16<std::int32_t> mProfileIndices;
    Pane mPane[kPanes];
    std::int32_t mPaneStates[kPanes] = {};
    std::int32_t mSignedIn[kPanes] = {};
    ActorData* mPreviewActors[kPanes] = {};
    UICharacter mPreviewCharacters[kPanes];
};
