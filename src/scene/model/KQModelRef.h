// KQModelRef: one counted reference to a model, held by a node: given back through the
// model source when the holder goes or takes another model; a move hands it over, so a
// holder's move operations can be the generated ones.
#pragma once

#include <utility>

class KQModel;

class KQModelRef {
public:
    KQModelRef() = default;
    ~KQModelRef() { Reset(); }
    KQModelRef(const KQModelRef&) = delete;
    KQModelRef& operator=(const KQModelRef&) = delete;
    KQModelRef(KQModelRef&& other) noexcept : mModel(std::exchange(other.mModel, nullptr)) {}
    KQModelRef& operator=(KQModelRef&& other) noexcept {
        if (this != &other) {
            Reset();
            mModel = std::exchange(other.mModel, nullptr);
        }
        return *this;
    }

    // Takes over one reference the caller holds and gives the earlier model back; the model
    // already held changes nothing. Null gives the model back and holds none.
    void Reset(KQModel* model = nullptr);

    KQModel* Get() const { return mModel; }
    KQModel* operator->() const { return mModel; }
    explicit operator bool() const { return mModel != nullptr; }

private:
    KQModel* mModel = nullptr;
};
