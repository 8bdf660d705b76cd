/*
 * Copies chosen rectangles of a window's back buffer to the screen through a GLX extension. find
 * looks for an X11 window, the extension's name and its function in turn, and gives nothing as
 * soon as one is absent. show then calls that function for each rectangle, with the display and
 * drawable that find stored.
 */
#include "engine/sdl/partial_present.h"

#include <SDL_syswm.h>

#include <sstream>
#include <string>

namespace lumora::sdl {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {
using CopySubBuffer = void (*)(::Display*, ::Window, int x, int y, int width, int height);
}
#endif

std::optional<PartialPresent> PartialPresent::find([[maybe_unused]] SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo system;
    // SDL fills the struct in only if it states beforehand which version the caller was compiled
    // for.
    SDL_VERSION(&system.version);
    if (SDL_GetWindowWMInfo(window, &system) != SDL_TRUE || system.subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    ::Display* const display = system.info.x11.display;
    using QueryExtensions = const char* (*)(::Display*, int);
    const auto query = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    const char* const extensions = query ? query(display, DefaultScreen(display)) : nullptr;
    if (!extensions)
        return std::nullopt;
    std::istringstream names(extensions);
    std::string name;
    // Whole words are compared, since a plain search would also accept a longer name that contains
    // this one.
    while (names >> name && name != "GLX_MESA_copy_sub_buffer") {
    }
    if (name != "GLX_MESA_copy_sub_buffer")
        return std::nullopt;
    PartialPresent present;
    // GLX may return an address even for a function it does not support, so the name had to be
    // checked first.
    present.copySubBuffer_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    if (!present.copySubBuffer_)
        return std::nullopt;
    // SDL draws on the window itself, which OpenGL takes for its drawable.
    present.display_ = display;
    present.drawable_ = system.info.x11.window;
    return present;
#else
    return std::nullopt;
#endif
}

void PartialPresent::show([[maybe_unused]] std::span<const SDL_Rect> pixels) const {
#if defined(SDL_VIDEO_DRIVER_X11)
    const auto copy = reinterpret_cast<CopySubBuffer>(copySubBuffer_);
    for (const SDL_Rect& part : pixels)
        copy(static_cast<::Display*>(display_), drawable_, part.x, part.y, part.w, part.h);
#endif
}

} // namespace lumora::sdl
