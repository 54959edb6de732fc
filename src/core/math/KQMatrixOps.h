// KQMatrixOps: the scaling and rotation that the 4x4 and the 4x3 matrix share, written once
// over their rows (Stride floats a row), with the free forms that answer a changed copy.
#pragma once

#include "core/math/KQVector.h"

class KQQuat;

template <typename Derived, int Stride>
class KQMatrixOps {
public:
    // M becomes M x S (S diagonal): the scale acts after what M already does.
    Derived& Scale(const KQVector3& s) { return Scale(s.x, s.y, s.z); }
    Derived& Scale(float s) { return Scale(s, s, s); }
    Derived& Scale(float x, float y, float z);
    Derived& ScaleX(float s) { return Scale(s, 1.0f, 1.0f); }
    Derived& ScaleY(float s) { return Scale(1.0f, s, 1.0f); }
    Derived& ScaleZ(float s) { return Scale(1.0f, 1.0f, s); }
    // M becomes M x R.
    Derived& Rotate(const KQQuat& q);
    Derived& Rotate(const KQVector3& axis, float angle);
    Derived& Rotate(const KQVector3& euler);
    Derived& Rotate(float ex, float ey, float ez) { return Rotate(KQVector3(ex, ey, ez)); }
    Derived& RotateX(float angle);
    Derived& RotateY(float angle);
    Derived& RotateZ(float angle);

    friend Derived Scale(const Derived& m, const KQVector3& s) { return Derived(m).Scale(s); }
    friend Derived Scale(const Derived& m, float s) { return Derived(m).Scale(s); }
    friend Derived Scale(const Derived& m, float x, float y, float z) { return Derived(m).Scale(x, y, z); }
    friend Derived ScaleX(const Derived& m, float s) { return Derived(m).ScaleX(s); }
    friend Derived ScaleY(const Derived& m, float s) { return Derived(m).ScaleY(s); }
    friend Derived ScaleZ(const Derived& m, float s) { return Derived(m).ScaleZ(s); }
    friend Derived Rotate(const Derived& m, const KQQuat& q) { return Derived(m).Rotate(q); }
    friend Derived Rotate(const Derived& m, const KQVector3& axis, float angle) { return Derived(m).Rotate(axis, angle); }
    friend Derived Rotate(const Derived& m, const KQVector3& euler) { return Derived(m).Rotate(euler); }
    friend Derived Rotate(const Derived& m, float ex, float ey, float ez) { return Derived(m).Rotate(ex, ey, ez); }
    friend Derived RotateX(const Derived& m, float angle) { return Derived(m).RotateX(angle); }
    friend Derived RotateY(const Derived& m, float angle) { return Derived(m).RotateY(angle); }
    friend Derived RotateZ(const Derived& m, float angle) { return Derived(m).RotateZ(angle); }
    friend Derived InverseOrthogonal(const Derived& m) { return Derived(m).InvertOrthogonal(); }
    friend Derived InverseOrthonormal(const Derived& m) { return Derived(m).InvertOrthonormal(); }

private:
    float* Rows() { return static_cast<Derived*>(this)->m; }
    Derived& Self() { return *static_cast<Derived*>(this); }
};
