// Ownership of SDL's objects and subsystems, and its errors as exceptions.
#pragma once

#include <SDL.h>

#include <memory>
#include <stdexcept>

namespace lumora::sdl {

template <auto release>
struct Releaser {
    // unique_ptr does not call its deleter for null, so the release function gets only real
    // objects.
    template <class T>
    void operator()(T* object) const {
        release(object);
    }
};

template <class T, auto release>
using Handle = std::unique_ptr<T, Releaser<release>>;

using Surface = Handle<SDL_Surface, SDL_FreeSurface>;
using Texture = Handle<SDL_Texture, SDL_DestroyTexture>;

// Failure is a negative number here; zero and positive results pass.
inline void check(int result) {
    if (result < 0)
        throw std::runtime_error(SDL_GetError());
}

template <class T>
T* checked(T* object) {
    check(object ? 0 : -1);
    return object;
}

class Subsystem {
public:
    // If the start fails, the constructor throws and the destructor does not run, so
    // SDL_QuitSubSystem only ever answers a start that succeeded.
    explicit Subsystem(Uint32 flags) : flags_(flags) { check(SDL_InitSubSystem(flags)); }
    Subsystem(const Subsystem&) = delete;
    Subsystem& operator=(const Subsystem&) = delete;
    ~Subsystem() { SDL_QuitSubSystem(flags_); }

private:
    Uint32 flags_;
};

} // namespace lumora::sdl
