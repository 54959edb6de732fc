// KQComPtr: a reference-counting pointer to objects with AddRef and Release (surfaces).
// Copies add a reference to a non-null object, destruction releases one.
#pragma once

#include <cstddef>
#include <memory>

#include "core/debug/KQAssert.h"

template <typename T>
class KQComPtr {
public:
    KQComPtr() = default;
    KQComPtr(std::nullptr_t) {}
    // Shares the object: adds a reference of its own.
    KQComPtr(T* object) : p(object) {
        if (p) p->AddRef();
    }
    KQComPtr(const KQComPtr& other) : p(other.p) {
        if (p) p->AddRef();
    }
    KQComPtr(KQComPtr&& other) noexcept : p(other.p) { other.p = nullptr; }
    ~KQComPtr() {
        if (p) p->Release();
    }

    KQComPtr& operator=(const KQComPtr& other) {
        if (other.p) other.p->AddRef();
        T* old = p;
        p = other.p;
        if (old) old->Release();
        return *this;
    }
    KQComPtr& operator=(KQComPtr&& other) noexcept {
        if (this != std::addressof(other)) {
            T* old = p;
            p = other.p;
            other.p = nullptr;
            if (old) old->Release();
        }
        return *this;
    }

    // Takes over a reference the caller already holds (a new object's first one).
    static KQComPtr Attach(T* object) {
        KQComPtr pointer;
        pointer.p = object;
        return pointer;
    }

    T* Get() const { return p; }
    T* operator->() const {
        KQASSERT(p!=NULL);
        return p;
    }
    T& operator*() const {
        KQASSERT(p!=NULL);
        return *p;
    }
    // The pointer's address, for a call that fills it with a reference the pointer then
    // owns; the pointer must be empty, or its object would leak.
    T** operator&() {
        KQASSERT(p==NULL);
        return &p;
    }
    bool operator==(const T* object) const { return p == object; }
    bool operator==(std::nullptr_t) const { return p == nullptr; }
    bool operator!=(std::nullptr_t) const { return p != nullptr; }

private:
    T* p = nullptr;
};
