// KQServiceSlot: the one slot through which an interface's service is reached. An interface
// derives from KQServiceSlot<itself>: Get answers the installed service (null before one is
// installed), Set installs one (null removes it) and answers the one installed before.
// A manager fills the slot with Fill from its Create, reaches itself through InstalledAs and
// empties the slot with Vacate from its destructor; it keeps no pointer of its own.
#pragma once

#include <type_traits>

template <typename Interface>
class KQServiceSlot {
public:
    static Interface* Get() { return Installed(); }
    static Interface* Set(Interface* service) {
        Interface* previous = Slot();
        Slot() = service;
        return previous;
    }

    // The installed service as the implementation Concrete, or null when the slot is empty
    // or holds another implementation (a test's stand-in).
    template <typename Concrete>
    static Concrete* InstalledAs() {
        if constexpr (std::is_same_v<Concrete, Interface>) {
            return Slot();
        } else {
            return dynamic_cast<Concrete*>(Slot());
        }
    }

    // The installed Concrete, or else the one make() answers, installed; make is called only
    // when needed (a lambda of Concrete's own, so that its constructor may stay private).
    template <typename Concrete, typename Make>
    static Concrete* Fill(Make make) {
        if (Concrete* installed = InstalledAs<Concrete>()) return installed;
        Concrete* made = make();
        Slot() = made;
        return made;
    }

    // Empties the slot if service is what it holds (a service's destructor calls it).
    static void Vacate(const Interface* service) {
        if (service && Slot() == service) Slot() = nullptr;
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
