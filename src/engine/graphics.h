// What the engine asks of a renderer: pictures from files and text, and textured quads on the canvas.
#pragma once

#include "engine/geometry.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lumora {

/// Pixels held by the renderer. Its rectangles are measured in pixels from its bottom left.
class Picture : public std::enable_shared_from_this<Picture> {
public:
    virtual ~Picture() = default;

    Size size;

    // Together these cover every pixel that is not clear, so that margins cost nothing and solid parts need no
    // blending.
    std::vector<Rect> solidPatches;
    std::vector<Rect> translucentPatches;
};

using PicturePtr = std::shared_ptr<const Picture>;

/// Pixels that have been read from a file. Calling it, on the main thread, hands them to the renderer.
using DecodedPicture = std::function<PicturePtr()>;

struct Corner {
    Point onCanvas;
    Point inPicture;

    friend bool operator==(const Corner&, const Corner&) = default;
};

/// Its corners in order round its edge.
using Quad = std::array<Corner, 4>;

/// Off is for pixels that are all opaque, which blending would leave as they are; a renderer may blend them anyway.
enum class Blending { Off, On };

/// A quickly written PNG file is large; a small one takes many frames' time.
enum class Packing { Quick, Small };

struct Font {
    std::string name;
    float size = 0;
};

/// Operations that can fail throw std::runtime_error with the reason.
class Graphics {
public:
    virtual ~Graphics() = default;

    /// The drawing surface, in pixels.
    virtual Size surfaceSize() const = 0;

    /// The slow part of loading a picture, and the only operation that any thread may call.
    virtual DecodedPicture decodePicture(const std::filesystem::path& file) = 0;

    /// White text at one pixel to the unit of the font's size, broken into lines of `wrapWidth` unless that is 0.
    virtual PicturePtr renderText(const std::string& text, const Font& font, float wrapWidth) = 0;

    virtual void draw(const Picture& picture, std::span<const Quad> quads, Color tint, Blending blending) = 0;

    /// Lets draw and clear change only `pixels` of the surface, counted from its bottom left, or all of it. It only
    /// leaves pixels out, so those inside come out as they would without it. Each frame and picture starts with none.
    virtual void setClip(std::optional<Rect> pixels) = 0;

    /// Makes what the clip lets through opaque black, as at the start of a frame.
    virtual void clear() = 0;

    /// Clears the surface, lets `paint` draw on it and shows the result.
    virtual void drawFrame(const std::function<void()>& paint) = 0;

    // A surface may keep each frame beneath the next, which can then draw again only what changed. Frames are
    // numbered from 1 in the order drawFrame draws them.

    /// The number of the frame under way, or of the last.
    virtual std::uint64_t frameNumber() const { return 0; }
    /// Within drawFrame: the number of the frame that the surface still holds, as it was drawn, beneath the one under
    /// way; 0 if it holds none.
    virtual std::uint64_t keptFrame() const { return 0; }
    /// Within drawFrame, where a frame is kept and before any drawing: this frame draws only within `pixels`, counted
    /// from the surface's bottom left, and leaves the rest as it was. There it starts from `beneath`, a picture of the
    /// surface's size drawn pixel for pixel, or else from black.
    virtual void redrawOnly(std::span<const Rect> pixels, const Picture* beneath) {
        static_cast<void>(pixels);
        static_cast<void>(beneath);
    }

    /// Lets `paint` draw the canvas over a cleared picture of the surface's size, which then shows it opaque: over
    /// `reused`, if that was made here before and still has that size. Null if the renderer cannot draw into pictures
    /// exactly as on the surface.
    virtual PicturePtr drawToPicture(const std::function<void()>& paint, PicturePtr reused) = 0;

    /// Lets `paint` draw the canvas into an RGBA PNG file of the given size. Not while a frame is drawn, since it may
    /// draw on the surface.
    virtual void drawToFile(const std::function<void()>& paint, const std::filesystem::path& file, Size pixels,
                            Packing packing) = 0;

    /// Draws a whole picture, its bottom left corner at the origin of `toCanvas`.
    void drawPicture(const Picture& picture, const Transform& toCanvas, Color tint);

private:
    std::vector<Quad> scratch_;
};

/// The quad that shows `region` of a picture whose pixels `toCanvas` maps to the canvas.
Quad quadOf(const Rect& region, const Transform& toCanvas);

} // namespace lumora
