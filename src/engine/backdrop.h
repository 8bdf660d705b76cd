// Most of a room is pictures laid over one another that keep still for minutes. The backdrop notices which of the
// pictures at the bottom of a scene's frame have kept still, draws them once into a picture of the surface's size, and
// from then on shows that one opaque picture in their place for as long as every one of them is drawn just as before.
#pragma once

#include "engine/graphics.h"

#include <vector>

namespace lumora {

class Backdrop {
public:
    /// All that decides how a plain sprite is drawn.
    struct Print {
        PicturePtr picture;
        Transform toScreen;
        Color tint;

        friend bool operator==(const Print&, const Print&) = default;
    };

    using Prints = std::vector<Print>;

    /// Takes the pictures at the bottom of this frame, in drawing order, and draws as many of them as it holds already
    /// drawn. Returns how many that was: the caller draws the rest.
    std::size_t draw(Graphics& graphics, const Prints& lowest);

private:
    void watch(Graphics& graphics, const Prints& lowest);

    Prints still_; ///< the pictures that have stayed as they are since the watch began
    int frames_ = 0;
    Prints merged_; ///< what picture_ shows; none while it shows something else, which is drawn over when next merged
    PicturePtr picture_;
};

} // namespace lumora
