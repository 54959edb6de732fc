// Mass properties of a shape's volume for a given mass: its volume, centre of mass and
// inertia tensor about that centre, for the shapes the kit gives no true figures for (a
// list's children weighed by their volumes, a closed triangle mesh integrated exactly).
#pragma once

namespace plat::phys {

class Shape;

struct MassProperties {
    float mass = 0.0f;
    float volume = 0.0f;
    // In the shape's own space.
    float centreOfMass[3] = {0.0f, 0.0f, 0.0f};
    // The tensor about the centre of mass, row by row.
    float inertia[9] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
};

// Spheres, boxes, capsules and hulls by their solid; meshes by the solid their triangles
// close (a mesh that closes none, a sheet, by its bounding box); transforms move and turn
// their child's figures; lists sum their children's, each child's share of the mass being
// its share of the volume. A shape of no known solid gets its bounding box's. False (out
// zeroed but for the mass) for a null shape or a mass that is not above 0.
bool ComputeVolumeMassProperties(const Shape* shape, float mass, MassProperties& out);
// A solid box about the origin with these half extents. False (out zeroed but for the mass)
// for a mass that is not above 0 or a box of no volume.
bool ComputeBoxMassProperties(const float halfExtents[3], float mass, MassProperties& out);

}  // namespace plat::phys
