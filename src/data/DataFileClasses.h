// The data files that travel by class id besides the equipment (game types, character
// model and game sets, actor data, missions): one call registers their creators with the
// class registry; missions may also travel inside game messages. The equipment registers through RegisterEquipmentClasses.
#pragma once

class IKQClassUtils;

void RegisterDataFileClasses(IKQClassUtils& classes);
