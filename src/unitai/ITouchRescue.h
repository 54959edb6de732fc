// ITouchRescue: a behaviour of a held soldier (a hostage, a captive) that learns who of the
// other side walked up and touched him; the soldier AI's collision step tells it.
#pragma once

class HumanAI;

class ITouchRescue {
public:
    virtual ~ITouchRescue() = default;
    // The toucher reached the held soldier whose behaviour this is.
    virtual void OnTouchedBy(HumanAI& held, const HumanAI& toucher) = 0;
};
