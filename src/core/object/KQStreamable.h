// KQStreamable: the interface of everything written to and read back from a binary
// stream. A stream holding objects of several classes puts the 16-bit class id first.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

class KQStreamable {
public:
    virtual ~KQStreamable() = default;

    // The class id under which the class registry creates this class (1 to 255).
    virtual std::uint16_t GetClassID() const = 0;
    // Replaces the object's contents with what the stream holds.
    virtual void Read(std::istream& in) = 0;
    // Writes the object's contents in its binary form.
    virtual void Write(std::ostream& out) const = 0;
    // Debugging hook; the argument is the caller's detail level. Does nothing here.
    virtual void PrintDetails(std::uint32_t level) { (void)level; }
    // Writes the line "KQStreamable".
    virtual void Print(std::ostream& out) const { out << "KQStreamable" << std::endl; }

protected:
    KQStreamable() = default;
    KQStreamable(const KQStreamable&) = default;
    KQStreamable& operator=(const KQStreamable&) = default;
};
