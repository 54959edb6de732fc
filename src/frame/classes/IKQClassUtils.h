// IKQClassUtils: the class registry's interface, reached through Get() once
// KQClassUtils::Create has run. It turns 16-bit class ids from streams into objects.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "frame/manager/KQServiceSlot.h"

class KQStreamable;
class KQObject;

// Makes a new object of one class (a KQObject holds one reference to it).
using KQClassCreator = KQStreamable* (*)();

// Class ids the registry can hold: 1 to 255; 0 stands for a null object in a stream.
inline constexpr std::uint32_t kMaxClassIDs = 256;

// Get answers the registry, or null before it has been created.
class IKQClassUtils : public KQServiceSlot<IKQClassUtils> {
public:
    // Empties the table and registers the engine's classes; answers 0.
    virtual std::int32_t Initialize() = 0;
    // A new object of the class; null, with a log line, for an id outside 1 to 255
    // or one without a creator.
    virtual KQStreamable* CreateObject(std::uint32_t id) = 0;
    // ReadStreamable for streams that hold KQObjects: asserts when the result is none.
    virtual KQObject* ReadObject(std::istream& in) = 0;
    virtual void WriteObject(const KQObject* object, std::ostream& out) = 0;
    // Stream form: the 16-bit class id, then the object's own binary form; a null
    // object is the id 0 alone. When no object can be made, only the id is consumed.
    virtual KQStreamable* ReadStreamable(std::istream& in) = 0;
    virtual void WriteStreamable(const KQStreamable* object, std::ostream& out) = 0;
    // Stores (or replaces) the creator of an id; ids outside 1 to 255 are ignored. The
    // class stays off the wire (a replaced wire class leaves it).
    virtual void RegisterClass(std::uint32_t id, KQClassCreator creator) = 0;
    // RegisterClass, and the class may travel inside game messages: a message read from
    // another console's bytes holds payloads of such classes only. Register a class for
    // the wire only when its Read checks every count and length against the bytes left.
    virtual void RegisterWireClass(std::uint32_t id, KQClassCreator creator) = 0;
    virtual bool IsWireClass(std::uint32_t id) const = 0;
    // Always ready.
    virtual bool QueryReady(std::uint32_t argument) = 0;
    virtual void Reserved() {}

protected:
    IKQClassUtils() = default;
    ~IKQClassUtils() = default;
    IKQClassUtils(const IKQClassUtils&) = delete;
    IKQClassUtils& operator=(const IKQClassUtils&) = delete;
};
