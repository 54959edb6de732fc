// The data files that travel by class id besides the equipment (game types, character
// model and game sets, actor data): one call registers their creators with the class
// registry. The equipment registers through RegisterEquipmentClasses.
#pragma once

class IKQClassUtils;

void RegisterDataFileClasses(IKQClassUtils& classes);
