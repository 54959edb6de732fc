// The equipment files that travel by class id (combat model, guns, items, projectiles,
// vehicles, weapon sets, weapon attachments): one call registers their creators with the
// class registry.
#pragma once

class IKQClassUtils;

void RegisterEquipmentClasses(IKQClassUtils& classes);
