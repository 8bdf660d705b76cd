// The game's two typefaces.
#pragma once

#include "engine/graphics.h"

namespace lumora {

inline Font plainFont(float size) {
    return {"fonts/arial.ttf", size};
}

inline Font roundedFont(float size) {
    return {"Arial Rounded Bold.ttf", size};
}

} // namespace lumora
