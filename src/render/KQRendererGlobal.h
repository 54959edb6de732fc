// The renderer's global pointer, through which every subsystem reaches the renderer.
// Null until the display manager has created a renderer.
#pragma once

class KQRenderer;

inline KQRenderer* gRenderer = nullptr;
