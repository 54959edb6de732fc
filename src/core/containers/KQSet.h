// KQSet: unique keys kept sorted in a KQRedBlack tree. Elements are constant: to
// change one, Remove it and Insert the new key.
#pragma once

#include "core/containers/KQRedBlack.h"

template <typename K>
class KQSet : public KQRedBlack<const K, const K> {
public:
    using Base = KQRedBlack<const K, const K>;
    using Iterator = typename Base::Iterator;

    KQSet() = default;
    ~KQSet() override = default;
};
