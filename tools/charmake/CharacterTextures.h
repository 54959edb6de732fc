// CharacterTextures: the small textures our characters wear (mottled olive cloth, woodland
// camouflage, the militia's drab brown, skin, dark leather), drawn in code so that charmake
// writes them beside the character file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace charmake {

// side x side RGBA pixels (rows top to bottom) of the named pattern ("cloth", "woods",
// "militia", "skin", "leather"); empty for another name.
std::vector<std::uint8_t> CharacterTexture(const std::string& pattern, std::uint32_t side);

}  // namespace charmake
