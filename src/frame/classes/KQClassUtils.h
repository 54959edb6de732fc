// KQClassUtils: the class registry, a table of creators indexed by class id (1 to 255).
// One instance per program (Create); it registers the typed values when initialised.
#pragma once

#include "frame/classes/IKQClassUtils.h"

class KQClassUtils : public IKQClassUtils {
public:
    // The registry, made on the first call; later calls answer the same one.
    static KQClassUtils* Create();

    std::int32_t Initialize() override;
    KQStreamable* CreateObject(std::uint32_t id) override;
    KQObject* ReadObject(std::istream& in) override;
    void WriteObject(const KQObject* object, std::ostream& out) override;
    KQStreamable* ReadStreamable(std::istream& in) override;
    void WriteStreamable(const KQStreamable* object, std::ostream& out) override;
    void RegisterClass(std::uint32_t id, KQClassCreator creator) override;
    void RegisterWireClass(std::uint32_t id, KQClassCreator creator) override;
    bool IsWireClass(std::uint32_t id) const override;
    bool QueryReady(std::uint32_t argument) override;

    // Clears the registry's slot when it is this one.
    virtual ~KQClassUtils();
    // The typed value wrappers under their class ids; all but the pointer travel.
    virtual void RegisterCoreClasses();
    // Hooks for further registrations; Initialize calls the first two. Empty here.
    virtual void RegisterPlatformClasses() {}
    virtual void RegisterTitleClasses() {}
    virtual void ReservedHook() {}

protected:
    KQClassUtils();

private:
    KQClassCreator mCreators[kMaxClassIDs];
    bool mWire[kMaxClassIDs];
};
