// Most of a room is pictures laid over one another that keep still for minutes. The backdrop has a frame drawn into a
// list of pieces first, notices which pieces have kept still with nothing moving beneath them, draws those once into a
// picture of the surface's size, and from then on shows that one opaque picture in their place, followed by the other
// pieces, for as long as that gives the very same pixels.
#pragma once

#include "engine/graphics.h"

#include <functional>
#include <vector>

namespace lumora {

class Backdrop {
public:
    /// Lets `paint` draw a frame on something that looks like `graphics`, then draws that frame on `graphics`.
    void draw(Graphics& graphics, const std::function<void(Graphics&)>& paint);

    /// All that decides how one call of Graphics::draw comes out.
    struct Piece {
        const Picture* picture = nullptr;
        PicturePtr owner; ///< the same picture, kept so that it cannot give its place to another; none if not shared
        std::vector<Quad> quads;
        Color tint;
        Blending blending = Blending::On;
        /// Around each quad on the canvas, a pixel wider on each side, for a rasteriser that strays; and around all.
        std::vector<Rect> parts;
        Rect bounds;
        int since = 0; ///< the frame since which it has been drawn just so

        /// A piece of an unshared picture is never taken for still.
        bool isLike(const Piece& other) const {
            return owner && owner == other.owner && tint == other.tint && blending == other.blending &&
                   quads == other.quads;
        }

        /// Whether the two may share a pixel.
        bool meets(const Piece& other) const;
    };

private:
    using Pieces = std::vector<Piece>;
    class Recorder;

    /// For each piece that is like one of `wanted`, taken in order, calls `found` with both.
    template <class Found>
    void find(const Pieces& wanted, std::size_t count, const Found& found);
    bool hasUnmergedBeneath(std::size_t piece) const;
    void merge(Graphics& graphics);

    // This frame's pieces and the last frame's, their first `count_` and `lastCount_`. Kept for their storage.
    Pieces frame_, last_;
    std::size_t count_ = 0, lastCount_ = 0;
    std::vector<bool> merged_; ///< which of this frame's pieces the picture shows

    int frames_ = 0;
    int mergedAt_ = 0;
    Pieces shown_; ///< what picture_ shows; none while it shows something else, which is drawn over when next merged
    PicturePtr picture_;
    bool cannotMerge_ = false; ///< on a renderer that cannot draw into pictures
};

} // namespace lumora
