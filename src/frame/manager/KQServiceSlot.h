// KQServiceSlot: the one slot through which an interface's service is reached. An interface
// derives from KQServiceSlot<itself>: Get answers the installed service (null before one is
// installed), Set installs one (null removes it) and answers the one installed before.
// A manager fills the slot with Fill from its Create, reaches itself through InstalledAs and
// empties the slot with Vacate from its destructor; it keeps no pointer of its own.
// An interface with a stand-in (a static constexpr ServiceStandIn answering a service never
// destroyed) keeps it in the slot while nothing is installed: Get answers it in one load.
#pragma once

#include <type_traits>

template <typename Interface>
class KQServiceSlot {
public:
    // The installed service, or the stand-in while none is.
    static Interface* Get() { return Slot(); }
    static Interface* Set(Interface* service) {
        Interface* previous = Installed();
        Slot() = service ? service : StandIn();
        return previous;
    }

    // The installed service as the implementation Concrete, or null when the slot is empty
    // or holds another implementation (a test's stand-in).
    template <typename Concrete>
    static Concrete* InstalledAs() {
        if constexpr (std::is_same_v<Concrete, Interface>) {
            return Installed();
        } else {
            return dynamic_cast<Concrete*>(Installed());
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
        if (service && Slot() == service) Slot() = StandIn();
    }

protected:
    // What is installed; null while the slot holds the stand-in or nothing.
    static Interface* Installed() {
        Interface* service = Slot();
        if constexpr (HasStandIn()) {
            if (service == StandIn()) return nullptr;
        }
        return service;
    }

private:
    // Asked only from member functions, so once the interface is complete.
    static constexpr bool HasStandIn() { return requires { Interface::ServiceStandIn(); }; }
    static constexpr Interface* StandIn() {
        if constexpr (HasStandIn()) {
            return Interface::ServiceStandIn();
        } else {
            return nullptr;
        }
    }
    // Holds the stand-in (or null) from before the program runs whenever nothing is installed.
    static Interface*& Slot() {
        static constinit Interface* slot = StandIn();
        return slot;
    }
};
