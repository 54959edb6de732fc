// MapObjectPhysics: the physics data of a map object's model as the shape manager reads it:
// its collision boxes and spheres (the primitive shapes) and its collision mesh (the detail
// shapes with their surfaces), in the model's own space.
#pragma once

#include <memory>

class IKQModel;
class IKQNode;
class KQNode;
struct SimPhysicsData;

// The model node whose shapes an object takes: the node itself, or its first model child.
IKQNode* FindModelNode(KQNode* node);

// Null for a model without physics data (or that is not a scene model).
std::unique_ptr<SimPhysicsData> ReadModelPhysics(const IKQModel* model);
bool HasPhysicsMesh(const SimPhysicsData* data);
bool HasPhysicsPrimitives(const SimPhysicsData* data);
