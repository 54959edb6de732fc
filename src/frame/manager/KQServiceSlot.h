// KQServiceSlot: the one slot through which an interface's service is reached. An interface
// derives from KQServiceSlot<itself>: Get answers the installed service (null before one is
// installed), Set installs one (null removes it) and answers the one installed before.
#pragma once

template <typename Interface>
class KQServiceSlot {
public:
    static Interface* Get() { return Installed(); }
    static Interface* Set(Interface* service) {
        Interface* previous = Slot();
        Slot() = service;
        return previous;
    }

protected:
    // What is installed, for an interface whose own Get falls back to a stand-in.
    static Interface* Installed() { return Slot(); }

private:
    static Interface*& Slot() {
        static Interface* slot = nullptr;
        return slot;
    }
};
