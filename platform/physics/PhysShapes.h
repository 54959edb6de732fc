// Collision shapes of the physics layer: triangle meshes over arrays the caller keeps, with
// their bounding-volume tree, and the convex primitives (sphere, box, capsule). Shapes are
// shared by bodies through reference counts; the kit's objects stay inside the layer.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <vector>

namespace plat::phys {

class CollisionFilter;
struct ShapeImpl;

// A ray in a shape's own space, with the filter word the caller hands the shape's cast (the
// game's list shapes read it). With a filter, list shapes skip the children whose words it
// refuses for that ray.
struct ShapeRayInput {
    float from[3] = {0.0f, 0.0f, 0.0f};
    float to[3] = {0.0f, 0.0f, 0.0f};
    std::uint32_t filterInfo = 0;
    const CollisionFilter* filter = nullptr;
};

// The nearest hit so far: a cast records a hit only nearer than fraction. The normal is in
// the space of the shape cast; the key names a mesh's sub-part and triangle.
struct ShapeRayOutput {
    static constexpr std::uint32_t kInvalidShapeKey = 0xFFFFFFFFu;

    float fraction = 1.0f;
    float normal[3] = {0.0f, 0.0f, 0.0f};
    std::uint32_t shapeKey = kInvalidShapeKey;
    std::int32_t subPart = -1;
    std::int32_t triangle = -1;

    bool HasHit() const { return fraction < 1.0f; }
};

class Shape {
public:
    virtual ~Shape();
    Shape(const Shape&) = delete;
    Shape& operator=(const Shape&) = delete;

    void AddReference() { ++mReferences; }
    // Deletes the shape when the last reference goes.
    void RemoveReference();
    int GetReferenceCount() const { return mReferences; }

    // The user value a shape carries for its owner (the simulation's shape kinds).
    void SetUserValue(std::uint32_t value) { mUserValue = value; }
    std::uint32_t GetUserValue() const { return mUserValue; }

    ShapeImpl* GetImpl() const { return mImpl; }

    // Casts the ray against the shape in its own space into out; true when this cast
    // recorded a hit (one nearer than out held).
    virtual bool CastRay(const ShapeRayInput& in, ShapeRayOutput& out) const;

protected:
    Shape();
    ShapeImpl* mImpl;

private:
    int mReferences = 1;
    std::uint32_t mUserValue = 0;
};

// A sphere about the origin.
class SphereShape : public Shape {
public:
    explicit SphereShape(float radius);
    float GetRadius() const { return mRadius; }

private:
    float mRadius;
};

// A box about the origin with the given half extents.
class BoxShape : public Shape {
public:
    BoxShape(float halfX, float halfY, float halfZ);
    const float* GetHalfExtents() const { return mHalf; }

private:
    float mHalf[3];
};

// The convex hull of a set of points, with its vertices and its face planes, thickened by
// radius. Fewer than four points that span no volume make an empty hull.
class ConvexHullShape : public Shape {
public:
    ConvexHullShape(const float* points, std::int32_t count, std::int32_t stride, float radius);
    std::int32_t GetNumVertices() const { return static_cast<std::int32_t>(mVertices.size() / 3); }
    // x, y, z of vertex i.
    const float* GetVertex(std::int32_t i) const { return &mVertices[3 * static_cast<std::size_t>(i)]; }
    // nx, ny, nz, d of plane i: points p inside have n.p + d <= 0.
    std::int32_t GetNumPlanes() const { return static_cast<std::int32_t>(mPlanes.size() / 4); }
    const float* GetPlane(std::int32_t i) const { return &mPlanes[4 * static_cast<std::size_t>(i)]; }
    float GetRadius() const { return mRadius; }

private:
    std::vector<float> mVertices;
    std::vector<float> mPlanes;
    float mRadius;
};

// A child shape placed by a rotation (x, y, z, w) and a translation. Takes a reference to
// the child.
class TransformShape : public Shape {
public:
    TransformShape(Shape* child, const float translation[3], const float rotation[4]);
    ~TransformShape() override;
    Shape* GetChild() const { return mChild; }
    const float* GetTranslation() const { return mTranslation; }
    const float* GetRotation() const { return mRotation; }
    bool CastRay(const ShapeRayInput& in, ShapeRayOutput& out) const override;

private:
    Shape* mChild;
    float mTranslation[3];
    float mRotation[4];
};

// A list of child shapes in the list's own space (each referenced). Its cast tests every
// child; the game's lists override it and call CastRayChildren or a child's cast.
class ListShape : public Shape {
public:
    // At least one child: an empty list is reported and holds nothing.
    ListShape(Shape* const* children, std::int32_t count);
    ~ListShape() override;
    std::int32_t GetNumChildren() const { return static_cast<std::int32_t>(mChildren.size()); }
    Shape* GetChild(std::int32_t i) const { return mChildren[static_cast<std::size_t>(i)]; }
    bool CastRay(const ShapeRayInput& in, ShapeRayOutput& out) const override { return CastRayChildren(in, out); }
    // The filter word of child i (0 until set), which the world's filter weighs against the
    // other collidable's word when a body meets that child, and against a filtered ray's.
    void SetChildFilterWord(std::int32_t i, std::uint32_t word);
    std::uint32_t GetChildFilterWord(std::int32_t i) const;

protected:
    bool CastRayChildren(const ShapeRayInput& in, ShapeRayOutput& out) const;

private:
    std::vector<Shape*> mChildren;
    std::vector<std::uint32_t> mChildWords;
};

// The points within radius of the segment from a to b, in the shape's own space.
class CapsuleShape : public Shape {
public:
    CapsuleShape(const float a[3], const float b[3], float radius);
    const float* GetVertex(int i) const { return i == 0 ? mA : mB; }
    float GetRadius() const { return mRadius; }

private:
    float mA[3];
    float mB[3];
    float mRadius;
};

// Triangles in sub-parts, each over a vertex array (three floats per vertex) and an index
// array of 16- or 32-bit triangle indices, all owned by the caller and used in place. A
// shape key names sub-part and triangle: (part << 20) | triangle. At most 4095 sub-parts
// (12 bits), each of at most 2^20 triangles. The tree is built (or read) once, after the
// last sub-part; the shape takes part in collisions only then.
class MeshShape : public Shape {
public:
    static constexpr int kMaxSubParts = 4095;
    static constexpr int kMaxTrianglesPerPart = 1 << 20;

    // radius: the shell every triangle is thickened by.
    explicit MeshShape(float radius);
    ~MeshShape() override;

    // Adds a sub-part; false (nothing added) when the shape already holds kMaxSubParts, a
    // part has too many triangles, a pointer is null, a stride is below the element, or an
    // index names a vertex beyond vertexCount.
    bool AddSubPart(const float* vertices, std::int32_t vertexCount, std::int32_t vertexStride, const void* indices,
                    std::int32_t triangleCount, std::int32_t indexStride, bool indices16Bit);
    std::int32_t GetNumSubParts() const;
    std::int32_t GetNumTriangles(std::int32_t part) const;
    // The index array of a sub-part as it was added; false for a part the shape lacks.
    bool GetSubPartIndices(std::int32_t part, const void** indices, std::int32_t* indexStride,
                           bool* indices16Bit) const;

    // Builds the tree over every sub-part.
    void BuildTree();
    bool HasTree() const;
    // The tree in the layer's own form: little-endian fields, no memory image.
    void WriteTree(std::ostream& out) const;
    // Reads a tree written by WriteTree for the same triangles; false when the bytes are
    // short or name nodes, parts or triangles the mesh does not have (the tree is then not set).
    bool ReadTree(std::istream& in);
    float GetRadius() const { return mRadius; }
    // The kit's ray through the tree, made without its single-object wrapping; it answers
    // as Shape::CastRay does, to the bit.
    bool CastRay(const ShapeRayInput& in, ShapeRayOutput& out) const override;

private:
    float mRadius;
};

}  // namespace plat::phys
