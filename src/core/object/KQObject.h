// KQObject: the reference-counted engine object, with the typed value getters that
// only the matching wrapper overrides. Release of the last reference calls Destroy.
#pragma once

#include <cstdint>

#include "core/object/KQStreamable.h"

class KQVector2;
class KQVector3;
class KQVector4;

class KQObject : public KQStreamable {
public:
    static constexpr std::uint8_t kMaxRefCount = 0xFF;

    KQObject() = default;
    // A copy is a new object: it starts with one reference, held by whoever made it.
    KQObject(const KQObject&) : KQStreamable() {}
    // Assignment copies contents, never references: the target keeps its own count.
    KQObject& operator=(const KQObject&) { return *this; }
    ~KQObject() override = default;

    // Plain objects have no binary form: both assert "false" and transfer nothing.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;

    // The typed getters. Each wrapper overrides exactly the getter of its type; the
    // others assert "false" (once per getter) and answer a filler value.
    virtual void* GetVoidPtr() const;                 // null
    virtual bool GetBool() const;                     // true
    virtual std::int8_t GetChar() const;              // 0
    virtual std::uint8_t GetUChar() const;            // 0xCD
    virtual std::int16_t GetShort() const;            // 0
    virtual std::uint16_t GetUShort() const;          // 0xCDCD
    virtual std::int32_t GetInt() const;              // bit pattern 0xCDCDCDCD
    virtual std::uint32_t GetUInt() const;            // 0xCDCDCDCD
    virtual std::int32_t GetLong() const;             // bit pattern 0xCDCDCDCD
    virtual std::uint32_t GetULong() const;           // 0xCDCDCDCD
    virtual std::int64_t GetInt64() const;            // bit pattern 0xCDCDCDCDCDCDCDCD
    virtual float GetFloat() const;                   // 0xCDCDCDCD as a float
    virtual double GetDouble() const;                 // 0xCDCDCDCDCDCDCDCD as a double
    virtual std::uint32_t GetReservedA() const;       // 0xCDCDCDCD; no class overrides it
    virtual std::uint32_t GetReservedB() const;       // 0xCDCDCDCD; no class overrides it
    // The pointer getters answer, after the assertion, an empty text or zero floats
    // that belong to no object; a caller must not rely on them.
    virtual const char* GetStr() const;
    virtual const char16_t* GetUIStr() const;
    virtual const KQVector2* GetFloat2() const;
    virtual const KQVector3* GetFloat3() const;
    virtual const KQVector4* GetFloat4() const;

    // A count that would pass 255 is not wrapped: the extra reference is refused
    // with an assertion and the object is pinned, so Release never destroys it
    // (it is kept, never freed while someone may still hold it).
    void AddRef() {
        if (GetRefCount() == kMaxRefCount) {
            RefuseReference();
            return;
        }
        ++mRefCount;  // the count's byte is below 255: the pin above it stays
    }
    // Drops one reference; the last one calls Destroy. Releasing an object that holds
    // no reference asserts and changes nothing.
    void Release() {
        if (!DropLastReference()) [[unlikely]] {
            ReleaseOther();
            return;
        }
        Destroy();
    }
    // One reference again, for objects taken from a pool (no constructor runs there).
    void InitRefCount() { mRefCount = 1; }
    std::uint8_t GetRefCount() const { return static_cast<std::uint8_t>(mRefCount & kCountMask); }
    bool IsPinned() const { return (mRefCount & kPinned) != 0; }
    // The class id of a typed value made by its pool's Create, 0 for every other object:
    // a hot reader checks a payload's class with it before falling back to GetClassID.
    std::uint16_t GetPooledValueClassID() const { return mPooledValueClassID; }

protected:
    // Disposal after the last Release: deletes the object. Pooled classes return it
    // to their pool instead, without running the destructor.
    virtual void Destroy();
    // Release's count in its common case: true, with the count cleared, for the last
    // reference of an object that is not pinned (which is to be destroyed); false, with
    // nothing changed, otherwise. A class whose disposal is known calls its own Destroy
    // directly after it, and ReleaseOther otherwise.
    bool DropLastReference() {
        if (mRefCount != 1) return false;
        mRefCount = 0;
        return true;
    }
    // Release for every other count, out of line, so that the common test reads the count
    // in the comparison itself and a caller keeps nothing for the rarer cases: one of
    // several references is dropped; a pinned object keeps its count; an object that holds
    // none asserts. None of them destroys the object.
    [[gnu::cold]] void ReleaseOther();

    // Set by the typed values' Create only (their pools hold nothing else).
    std::uint16_t mPooledValueClassID = 0;

private:
    void RefuseReference();

    static constexpr std::uint16_t kCountMask = 0xFF;
    static constexpr std::uint16_t kPinned = 0x100;
    // The reference count in the low byte, and kPinned above it once a reference was
    // refused (the object is then never destroyed): one test finds the last reference
    // of an object that is not pinned.
    std::uint16_t mRefCount = 1;
};
