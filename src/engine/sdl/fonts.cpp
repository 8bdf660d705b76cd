#include "engine/sdl/fonts.h"

#include <fontconfig/fontconfig.h>

namespace lumora::sdl {
namespace {

using Pattern = Handle<FcPattern, FcPatternDestroy>;

/// Free faces in place of the ones the names ask for. Fontconfig picks the nearest if they are not installed.
const std::map<std::string, std::string> standIns{
    {"fonts/arial.ttf", "Liberation Sans"},
    {"Arial Rounded Bold.ttf", "Quicksand,Liberation Sans:bold"},
};

std::string findFile(const std::string& description) {
    const Handle<FcConfig, FcConfigDestroy> config(FcInitLoadConfigAndFonts());
    const Pattern wanted(FcNameParse(reinterpret_cast<const FcChar8*>(description.c_str())));
    // Matching needs both substitutions first: they apply the configured rules and fill in what
    // the pattern leaves open.
    FcConfigSubstitute(config.get(), wanted.get(), FcMatchPattern);
    FcDefaultSubstitute(wanted.get());

    FcResult result{};
    const Pattern found(FcFontMatch(config.get(), wanted.get(), &result));
    FcChar8* file = nullptr;
    if (!found || FcPatternGetString(found.get(), FC_FILE, 0, &file) != FcResultMatch)
        throw std::runtime_error("no font is installed");
    // The text belongs to the pattern, so it is copied into the returned string before the pattern
    // is freed.
    return reinterpret_cast<const char*>(file);
}

const std::string& fileOf(const std::string& name) {
    static std::map<std::string, std::string> files;
    if (!standIns.contains(name))
        throw std::runtime_error("no such font");
    if (!files.contains(name))
        files.emplace(name, findFile(standIns.at(name)));
    return files.at(name);
}

} // namespace

Fonts::Fonts() {
    check(TTF_Init());
}

Fonts::~Fonts() {
    // The fonts must close while the library still runs; left to itself, the map would be
    // destroyed only after TTF_Quit.
    open_.clear();
    TTF_Quit();
}

Surface Fonts::render(const std::string& text, const Font& font, float wrapWidth) {
    constexpr SDL_Color ink{255, 255, 255, 255};
    return Surface(checked(
        wrapWidth > 0 ? TTF_RenderUTF8_Blended_Wrapped(opened(font), text.c_str(), ink, static_cast<Uint32>(wrapWidth))
                      : TTF_RenderUTF8_Blended(opened(font), text.c_str(), ink)));
}

TTF_Font* Fonts::opened(const Font& font) {
    auto& handle = open_[{font.name, font.size}];
    // A failed opening leaves an empty handle in the map, so the next call tries again.
    if (!handle)
        handle.reset(checked(TTF_OpenFont(fileOf(font.name).c_str(), static_cast<int>(font.size))));
    return handle.get();
}

} // namespace lumora::sdl
