// HumanAIScatter: a soldier's reaction to a thrown or fired item he has noticed: his fire
// team scatters from it when an enemy soldier sent it, and a soldier who was only bored wakes.
#pragma once

#include <cstdint>

class AwarenessEntry;
class HumanAI;

// The entry's projectile and its shooter must still exist; the reaction repeats each frame the
// entry lasts (the fire team starts no second scatter while one runs).
void ReactToProjectile(HumanAI& human, const AwarenessEntry& entry, std::int32_t alert);
