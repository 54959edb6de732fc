/*
 * Multiplies a 4x4 or 4x3 matrix in place by a scale or rotation on its right. Each body hands the
 * derived object's floats and row length to KQMatrixRows, which rewrites columns 0 to 2 of all
 * four rows, and then returns the derived object so calls chain.
 */
#include "core/math/KQMatrixOps.h"

#include "core/math/KQMatrix.h"
#include "core/math/KQMatrix43.h"
#include "core/math/KQMatrixRows.h"
#include "core/math/KQQuat.h"

template <typename Derived, int Stride>
Derived& KQMatrixOps<Derived, Stride>::Scale(float x, float y, float z) {
    KQMatrixRows::ScaleRows(Rows(), Stride, x, y, z);
    return Self();
}

template <typename Derived, int Stride>
Derived& KQMatrixOps<Derived, Stride>::Rotate(const KQQuat& q) {
    KQMatrixRows::RotateRows(Rows(), Stride, q);
    return Self();
}

template <typename Derived, int Stride>
Derived& KQMatrixOps<Derived, Stride>::Rotate(const KQVector3& axis, float angle) {
    return Rotate(KQQuat(axis, angle));
}

template <typename Derived, int Stride>
Derived& KQMatrixOps<Derived, Stride>::Rotate(const KQVector3& euler) {
    KQMatrixRows::RotateRows(Rows(), Stride, euler);
    return Self();
}

template <typename Derived, int Stride>
Derived& KQMatrixOps<Derived, Stride>::RotateX(float angle) {
    KQMatrixRows::RotateRowsX(Rows(), Stride, angle);
    return Self();
}

template <typename Derived, int Stride>
Derived& KQMatrixOps<Derived, Stride>::RotateY(float angle) {
    KQMatrixRows::RotateRowsY(Rows(), Stride, angle);
    return Self();
}

template <typename Derived, int Stride>
Derived& KQMatrixOps<Derived, Stride>::RotateZ(float angle) {
    KQMatrixRows::RotateRowsZ(Rows(), Stride, angle);
    return Self();
}

// The template bodies are visible only in this source file, so these instantiations supply them to
// other callers; another matrix shape would need its own line here.
template class KQMatrixOps<KQMatrix, 4>;
template class KQMatrixOps<KQMatrix43, 3>;
