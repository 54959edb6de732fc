// The analytic eigen solve of a symmetric 3x3 matrix (passed as m00, m01, m02, m11, m12,
// m22): the principal axes of point sets. C library square roots and trigonometry.
#pragma once

#include "core/math/KQVector.h"

// e1, e2, e3: unit eigenvectors of the largest, middle and smallest eigenvalue, a
// right-handed set. A matrix with three equal eigenvalues (a multiple of the identity)
// gives three zero vectors; one whose reduced cubic has a positive discriminant gives
// the coordinate axes.
void SolveSymmetricEigen3(float m00, float m01, float m02, float m11, float m12, float m22, KQVector3& e1,
                          KQVector3& e2, KQVector3& e3);
