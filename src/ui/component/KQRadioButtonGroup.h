// KQRadioButtonGroup: makes a set of buttons mutually exclusive: at most one member is the
// selected one. The root owns the groups, made while it reads the UI resource file; a button
// names its group by index and asks it to select it when pressed.
#pragma once

#include <cstdint>

class KQComponent;

class KQRadioButtonGroup {
public:
    explicit KQRadioButtonGroup(std::int32_t index) : mIndex(index) {}
    virtual ~KQRadioButtonGroup() = default;
    KQRadioButtonGroup(const KQRadioButtonGroup&) = delete;
    KQRadioButtonGroup& operator=(const KQRadioButtonGroup&) = delete;

    // The selected button hears kMsgID_UIMessage (3, false), then the new one (3, true),
    // both handed straight to them without a sender; selecting the selected one again
    // sends it both. Null leaves the group empty.
    void Select(KQComponent* button);
    // The selected button hears (3, false); nothing is selected afterwards.
    void Clear();
    // Selects the button in its own group, when it has one.
    static void SelectInGroup(KQComponent* button);

    KQComponent* GetSelected() const { return mSelected; }
    std::int32_t GetIndex() const { return mIndex; }
    // A member that goes away is no longer selected.
    void Forget(const KQComponent* button) {
        if (mSelected == button) mSelected = nullptr;
    }

private:
    KQComponent* mSelected = nullptr;
    std::int32_t mIndex;
};
