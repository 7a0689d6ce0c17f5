// The pixel tests' one way of looking at a screen: the application drawn into a render target
// and read back.
#pragma once

#include <vector>

class App;

// Draws the application over a clear colour into a render target of width by height units and
// returns its pixels (RGBA, rows as the render target holds them). With BRINDLEMARK_ARTEFACTS
// naming a folder, the frame is also written there as <name>.png.
std::vector<unsigned char> RenderAppFrame(App& app, int width, int height, float r, float g,
                                          float b, char const* name);
