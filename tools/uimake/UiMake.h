// uimake: writes the UI resource file ("game_x.res") from its readable layout: the colour
// tables, the texture table, the radio-group count and the component tree, each element's
// attributes read through the same field lists the game's reader walks.
#pragma once

#include <string>

// Reads the layout and writes the resource; false with the reason in error.
bool UiMake(const std::string& layoutPath, const std::string& outPath, std::string& error);
