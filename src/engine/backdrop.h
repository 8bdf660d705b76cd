// Most of a room is pictures laid over one another that keep still for minutes. The backdrop has a frame drawn into a
// list of pieces first and splits the surface into tiles. On each tile it draws the still pieces beneath the first
// one that moves there once into a picture of the surface's size, and from then on shows that one opaque picture in
// their place, followed by the other pieces, each kept to the tiles where the picture does not already show it. That
// gives the very same pixels as drawing every piece in turn.
#pragma once

#include "engine/graphics.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace lumora {

class Backdrop {
public:
    /// Lets `paint` draw a frame on something that looks like `graphics`, then draws that frame on `graphics`: where
    /// the surface still holds the last frame drawn here, only on the parts that changed.
    void draw(Graphics& graphics, const std::function<void(Graphics&)>& paint);
    /// Lets `paint` draw the same frame again on `graphics`, piece by piece, to be held against the last one drawn
    /// here, which it must match pixel for pixel. The next frame is drawn over it as over that one.
    void drawPieceByPiece(Graphics& graphics, const std::function<void(Graphics&)>& paint);

    /// All that decides how one call of Graphics::draw comes out.
    struct Piece {
        const Picture* picture = nullptr;
        PicturePtr owner; ///< the same picture, kept so that it cannot give its place to another; none if not shared
        std::vector<Quad> quads;
        Color tint;
        Blending blending = Blending::On;
        /// Around each quad on the canvas, a pixel wider on each side, for a rasteriser that strays.
        std::vector<Rect> parts;
        int since = 0; ///< the frame since which it has been drawn just so
        /// The tiles that its parts meet, each with the number of pieces before it that meet that tile.
        std::vector<std::pair<int, int>> tiles;

        /// A piece of an unshared picture is never taken for still.
        bool isLike(const Piece& other) const {
            return owner && owner == other.owner && tint == other.tint && blending == other.blending &&
                   quads == other.quads;
        }
    };

private:
    using Pieces = std::vector<Piece>;
    class Recorder;

    /// What to do with a piece on a tile.
    enum class Mark : std::uint8_t { Free, Draw, Skip };

    /// Has `paint` draw this frame's pieces into frame_.
    void record(Graphics& graphics, const std::function<void(Graphics&)>& paint);
    void followLastFrame();
    /// Whether the first `pieces` pieces on a tile are the last frame's first there, each drawn just so.
    bool keepsFirst(std::size_t tile, std::size_t pieces) const;
    /// For each tile, how many of its pieces the picture is to show once drawn again there, or -1 where it stands as
    /// it is; empty if it is not to be drawn at all.
    std::vector<int> tilesToRedraw();
    /// Whether the picture shows any piece anywhere.
    bool showsPicture() const;
    /// The whole picture, opaque over the surface.
    void drawPicture(Graphics& graphics) const;
    /// Clears the tiles given a number of pieces to show, and not those given -1; on the surface, only those drawn
    /// again.
    void clearOn(Graphics& graphics, const std::vector<int>& redrawn, bool onSurface);
    /// Every piece on the tiles where the picture, if it `shows`, does not show it; on those given a number in
    /// `redrawn`, the picture changed this frame and shows nothing yet.
    void drawPieces(Graphics& graphics, bool shows, const std::vector<int>& redrawn);
    void layTiles(Size surface);
    void findTiles(Piece& piece, std::size_t index);
    bool isStill(const Piece& piece) const;
    /// Draws the piece on the tiles that `marks` says, in as few rectangles as the tiles it meets allow.
    void drawOn(Graphics& graphics, const Piece& piece);
    /// Calls `each` with rectangles of the surface, in pixels, that join the tiles to draw within the given ones.
    template <class Each>
    void forEachRect(int left, int bottom, int right, int top, const Each& each);
    /// Draws the picture again on each tile given a number of pieces to show, -1 on the others.
    void remerge(Graphics& graphics, const std::vector<int>& redrawn);
    /// Where the surface holds the last frame: finds the tiles whose pieces changed since, and rectangles that cover
    /// them at a cost below that of drawing the whole frame. False where there are none such.
    bool findChanges();
    struct TileRect;
    /// The smallest rectangle of tiles within `within` that holds all of its changed tiles, or an empty one.
    TileRect changedWithin(const TileRect& within) const;

    // This frame's pieces and the last frame's, their first `count_` and `lastCount_`. Kept for their storage.
    Pieces frame_, last_;
    std::size_t count_ = 0, lastCount_ = 0;
    std::vector<int> matched_; ///< for each of the last frame's pieces, the like piece of this frame, or -1

    // For each tile, counted by rows from the bottom left: the pieces that meet it in this frame and the last.
    Size surface_;
    int columns_ = 0, rows_ = 0;
    std::vector<std::vector<int>> onTile_, lastOnTile_;
    std::vector<int> held_;   ///< how many of the pieces on each tile, from the first, the picture shows there
    std::vector<int> lowest_; ///< the fewest still pieces before the first that is not, in this round of frames
    std::vector<Mark> marks_;
    struct Run {
        int left, right, bottom, top;
    };
    std::vector<Run> runs_;

    // Where only the parts of a frame that changed are drawn.
    std::uint64_t drewFrame_ = 0;                    ///< the surface's number for the last frame drawn here, or 0
    bool partial_ = false;                           ///< whether this frame is drawn only on parts_, in pixels
    std::vector<std::uint8_t> changed_, drawnAgain_; ///< for each tile, whether its pieces changed; whether it is drawn
    std::vector<int> changedBelow_;                  ///< changed tiles in each column and below each row, summed
    std::vector<Rect> parts_;

    int frames_ = 0;
    PicturePtr picture_;
    bool cannotMerge_ = false; ///< on a renderer that cannot draw into pictures
};

} // namespace lumora
