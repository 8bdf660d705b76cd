// Renders text in the system fonts that stand for the game's font names.
#pragma once

#include "engine/graphics.h"
#include "engine/sdl/handles.h"

#include <SDL_ttf.h>

#include <map>
#include <string>
#include <utility>

namespace lumora::sdl {

class Fonts {
public:
    Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;
    ~Fonts();

    Surface render(const std::string& text, const Font& font, float wrapWidth);

private:
    TTF_Font* opened(const Font& font);

    std::map<std::pair<std::string, float>, Handle<TTF_Font, TTF_CloseFont>> open_;
};

} // namespace lumora::sdl
