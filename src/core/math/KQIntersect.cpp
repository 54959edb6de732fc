/*
 * Answers overlap queries for a sphere in closed form, from squared distances or the discriminant
 * of a quadratic. The functions keep no shared state and can be called in any order; the triangle
 * test alone uses the local point-to-segment helper, and only for degenerate triangles. Touching
 * counts as contact in the box, ray, cone and moving-sphere tests, while the triangle test is
 * strict. KQMergeSpheres differs from the rest in that it rewrites its first sphere in place.
 */
#include "core/math/KQIntersect.h"

#include <cfloat>
#include <cmath>

namespace {

// Squared distance from p to the segment a-b (a point when a equals b).
float PointSegmentDistanceSquared(const KQVector3& p, const KQVector3& a, const KQVector3& b) {
    const KQVector3 d = b - a;
    const KQVector3 v = p - a;
    const float length = d.Dot(d);
    // The projection of p is clamped so that an end point serves as nearest beyond the segment;
    // equal ends leave t at 0 and give the distance to a. With a = (0, 0, 0), b = (4, 0, 0) and p
    // = (6, 1, 0), t drops from 1.5 to 1 and the result is 4 + 1 = 5.
    float t = (length > 0.0f) ? v.Dot(d) / length : 0.0f;
    if (t < 0.0f) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    return (v - d * t).LengthSquared();
}

}  // namespace

bool KQSphereIntersectsTriangle(const KQVector3& center, float radius, const KQVector3& p0, const KQVector3& p1,
                                const KQVector3& p2) {
    // d^2 = min |p0 + x E0 + y E1 - C|^2 over x, y >= 0, x + y <= 1, by the region of the
    // unconstrained minimum (s, t) / det.
    const KQVector3 E0 = p1 - p0;
    const KQVector3 E1 = p2 - p0;
    const KQVector3 K = p0 - center;
    const float a00 = E0.Dot(E0);
    const float a01 = E0.Dot(E1);
    const float a11 = E1.Dot(E1);
    const float b0 = K.Dot(E0);
    const float b1 = K.Dot(E1);
    const float c = K.Dot(K);
    const float det = std::fabs(a00 * a11 - a01 * a01);

    // det is a00 * a11 times the squared sine of the angle at p0, so the scaled bound does not
    // depend on the triangle's size. A zero-length edge gives 0 <= 0 and also ends here, which
    // keeps zero divisors out of the code below.
    if (det <= a00 * a11 * 1e-10f) {
        // Coincident or collinear corners: the triangle is its edges.
        const float d2 = std::fmin(PointSegmentDistanceSquared(center, p0, p1),
                                   std::fmin(PointSegmentDistanceSquared(center, p0, p2),
                                             PointSegmentDistanceSquared(center, p1, p2)));
        return radius * radius > d2;
    }

    // s and t stay multiplied by det, so the region is found from signs and from s + t against
    // det; only the interior case has to divide.
    const float s = a01 * b1 - a11 * b0;
    const float t = a01 * b0 - a00 * b1;
    auto Q = [&](float x, float y) { return x * (a00 * x + a01 * y + 2.0f * b0) + y * (a01 * x + a11 * y + 2.0f * b1) + c; };
    // Squared length of the edge p1-p2.
    const float m = a00 - 2.0f * a01 + a11;
    auto edgeA = [&]() {  // p0-p1 (y = 0)
        if (b0 >= 0.0f) return c;
        if (-b0 >= a00) return a00 + 2.0f * b0 + c;
        return b0 * (-b0 / a00) + c;
    };
    auto edgeB = [&]() {  // p0-p2 (x = 0)
        if (b1 >= 0.0f) return c;
        if (-b1 >= a11) return a11 + 2.0f * b1 + c;
        return b1 * (-b1 / a11) + c;
    };

    float d2;
    if (s + t <= det) {
        if (s < 0.0f) {
            d2 = (t < 0.0f && b0 < 0.0f) ? edgeA() : edgeB();
        } else if (t < 0.0f) {
            d2 = edgeA();
        } else {
            const float inv = 1.0f / det;  // inside
            d2 = Q(s * inv, t * inv);
        }
    } else if (s < 0.0f) {
        // Outside near p2, either edge meeting there can hold the nearest point. v > u means the
        // distance falls on leaving p2 towards p1, so p1-p2 is searched, ending at p1 once n
        // reaches m; otherwise p0-p2 is.
        const float u = a01 + b0;
        const float v = a11 + b1;
        if (v > u) {
            const float n = v - u;
            d2 = (n >= m) ? a00 + 2.0f * b0 + c : Q(n / m, 1.0f - n / m);
        } else {
            d2 = (v <= 0.0f) ? a11 + 2.0f * b1 + c : edgeB();
        }
    } else if (t < 0.0f) {
        // Mirror case near p1, with the two edges from p0 exchanged.
        const float u = a01 + b1;
        const float v = a00 + b0;
        if (v > u) {
            const float n = v - u;
            d2 = (n >= m) ? a11 + 2.0f * b1 + c : Q(1.0f - n / m, n / m);
        } else {
            d2 = (v <= 0.0f) ? a00 + 2.0f * b0 + c : edgeA();
        }
    } else {
        // n / m is the fraction of the way from p2 to p1, held to the two corners at its ends.
        const float n = a11 + b1 - a01 - b0;
        if (n <= 0.0f) {
            d2 = a11 + 2.0f * b1 + c;
        } else {
            d2 = (n >= m) ? a00 + 2.0f * b0 + c : Q(n / m, 1.0f - n / m);
        }
    }
    // Rounding can push a d2 near 0 slightly negative.
    return radius * radius > std::fabs(d2);
}

void KQMergeSpheres(KQVector3& center, float& radius, const KQVector3& otherCenter, float otherRadius) {
    if (otherRadius == 0.0f) return;
    if (radius == 0.0f) {
        center = otherCenter;
        radius = otherRadius;
        return;
    }
    const KQVector3 D = otherCenter - center;
    const float s = D.Dot(D);
    const float k = otherRadius - radius;
    // The radii differ by at least the centre distance, so one sphere already encloses the other
    // and the larger is kept.
    if (k * k >= s) {
        if (k >= 0.0f) {
            center = otherCenter;
            radius = otherRadius;
        }
        return;
    }
    const float L = std::sqrt(s);
    // The new centre lies midway between the far ends of both spheres. Radius 1 at x = 0 and
    // radius 2 at x = 4 give k = 1, a shift of 4 * 5/8 = 2.5 and radius 3.5, spanning -1 to 6.
    if (L > 0.000001f) center += D * ((L + k) / (2.0f * L));
    radius = (L + radius + otherRadius) * 0.5f;
}

bool KQSphereIntersectsBox(const KQVector3& center, float radius, const KQVector3& boxMin, const KQVector3& boxMax) {
    float S = 0.0f;
    for (int a = 0; a < 3; ++a) {
        // An axis on which the centre lies within the box adds nothing, so a centre inside gives S
        // = 0.
        if (boxMin[a] > center[a]) {
            const float d = center[a] - boxMin[a];
            S += d * d;
        } else if (center[a] > boxMax[a]) {
            const float d = center[a] - boxMax[a];
            S += d * d;
        }
    }
    return S <= radius * radius;
}

bool KQSphereIntersectsRay(const KQVector3& center, float radius, const KQVector3& origin, const KQVector3& direction) {
    const KQVector3 q = origin - center;
    const float a0 = q.Dot(q) - radius * radius;
    if (a0 <= 0.0f) return true;  // the origin lies inside or on the sphere
    float a1 = direction.Dot(q);
    if (a1 > 0.0f) return false;  // pointing away
    const float lengthSquared = direction.Dot(direction);
    // A zero direction passes the sign test above with a1 = 0 and must stop before the division.
    if (lengthSquared == 0.0f) return false;  // no direction
    a1 /= std::sqrt(lengthSquared);
    return a1 * a1 >= a0;
}

int KQIntersectLineSphere(const KQVector3& center, float radius, const KQVector3& origin, const KQVector3& direction,
                          float& t0, float& t1, bool allCrossings) {
    const KQVector3 q = origin - center;
    const float a2 = direction.Dot(direction);
    const float a1 = direction.Dot(q);
    const float a0 = q.Dot(q) - radius * radius;
    const float disc = a1 * a1 - a2 * a0;
    // These exits leave t0 and t1 unwritten.
    if (disc < 0.0f || a2 == 0.0f) return 0;
    const float root = std::sqrt(disc);
    const float inv = 1.0f / a2;
    // A unit sphere at 0, origin x = -3 and direction x = 2 give a2 = 4, a1 = -6, a0 = 8 and root
    // 2, hence t0 = 1 and t1 = 2.
    t0 = (0.0f - a1 - root) * inv;
    t1 = (0.0f - a1 + root) * inv;
    if (t0 >= 0.0f) return allCrossings ? 2 : 1;
    if (allCrossings && t1 >= 0.0f) {
        t0 = t1;  // the origin is inside: report the exit
        return 1;
    }
    return 0;
}

bool KQSphereIntersectsCone(const KQVector3& center, float radius, const KQVector3& vertex, const KQVector3& axis,
                            float cosine, float sine) {
    const KQVector3 D = center - vertex;
    const float rr = radius * radius;
    const float dd = D.Dot(D);
    if (rr >= dd) return true;  // the vertex lies inside or on the sphere
    const float e = D.Dot(axis);
    if (e * e >= dd * cosine * cosine && e > 0.0f) return true;  // the centre lies inside the cone
    const float h = std::sqrt(std::fabs(dd - e * e));            // distance from the axis line
    const float k = cosine * e + sine * h;                        // along the nearest surface line
    // dd - k * k is the squared distance to that surface line. A negative k puts the nearest point
    // at the vertex, which the first test has already ruled out.
    return k * k - dd + rr >= 0.0f && k >= 0.0f;
}

bool KQMovingSpheresIntersect(const KQVector3& center0, float radius0, const KQVector3& velocity0,
                              const KQVector3& center1, float radius1, const KQVector3& velocity1, float* first,
                              float* last) {
    const KQVector3 W = velocity0 - velocity1;
    const float a = W.Dot(W);
    if (a == 0.0f) return false;
    const KQVector3 D = center0 - center1;
    const float b = D.Dot(W);
    const float r = radius0 + radius1;
    const float c = D.Dot(D) - r * r;
    const float disc = b * b - a * c;
    if (disc < 0.0f) return false;

    float tau0, tau1;
    if (disc > 0.0f) {
        const float root = std::sqrt(disc);
        const float inv = 1.0f / a;
        // Roots of |D + tau W| = r. Unit spheres at x = 0 and 5, the first moving by 10, give a =
        // 100, b = -50, c = 21 and root 20, so contact lasts from 0.3 to 0.7.
        tau0 = (0.0f - b - root) * inv;
        if (tau0 > 1.0f) return false;
        tau1 = (0.0f - b + root) * inv;
        if (tau1 < 0.0f) return false;
        if (tau0 < 0.0f) tau0 = 0.0f;
        if (tau1 > 1.0f) tau1 = 1.0f;
    } else {
        // A zero discriminant is a grazing contact at a single moment.
        tau0 = tau1 = (0.0f - b) / a;
        if (tau0 < 0.0f || tau0 > 1.0f) return false;
    }
    if (first) *first = tau0;
    if (last) *last = tau1;
    return true;
}
