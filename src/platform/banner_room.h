// Keeps the strip under the top banner free by squeezing a scene towards the bottom edge. The same once-a-second check
// keeps the music going.
#pragma once

#include "engine/node.h"

namespace lumora {

/// The drawing surface's height in pixels, taken at start-up.
inline float Device_Resosultion_Height = 0;

/// How every menu and level begins: swaps the rectangle banner for the top one and makes room for it.
void showTopBanner(Node& layer);

/// Checks at once and then every second.
void viewScale(Node& layer);

/// One check. Room is made once, as soon as the banner has a height.
void GetBannerHeight(Node& layer);

void startMusic();

} // namespace lumora
