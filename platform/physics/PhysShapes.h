// Collision shapes of the physics layer: triangle meshes over arrays the caller keeps, with
// their bounding-volume tree, and the convex primitives (sphere, box, capsule). Shapes are
// shared by bodies through reference counts; the kit's objects stay inside the layer.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

namespace plat::phys {

struct ShapeImpl;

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
};

// A box about the origin with the given half extents.
class BoxShape : public Shape {
public:
    BoxShape(float halfX, float halfY, float halfZ);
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

    // Builds the tree over every sub-part.
    void BuildTree();
    bool HasTree() const;
    // The tree in the layer's own form: little-endian fields, no memory image.
    void WriteTree(std::ostream& out) const;
    // Reads a tree written by WriteTree for the same triangles; false when the bytes are
    // short or name nodes, parts or triangles the mesh does not have (the tree is then not set).
    bool ReadTree(std::istream& in);
    float GetRadius() const { return mRadius; }

private:
    float mRadius;
};

}  // namespace plat::phys
