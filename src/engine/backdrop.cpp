/*
 * Draws frames more cheaply by merging what keeps still into one picture and drawing again only
 * the parts that changed. draw has the scene painted into a list of pieces, matches them with the
 * last frame's, and works out for each tile how many of its lowest pieces the picture stands for
 * and whether it differs from the frame before. Each stage reads what the one before it left in
 * the members, so record, followLastFrame, findChanges, tilesToRedraw and remerge must keep that
 * order. marks_ is scratch space, left Free after each use.
 */
#include "engine/backdrop.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumora {
namespace {

/// Merging costs about a frame's drawing, so only what has kept still this long is merged.
constexpr int framesToWatch = 30;

/// The side of a tile, in pixels: 32 leaves fewer pixels to draw again but has a figure change tiles twice as often,
/// which came out no faster.
constexpr int tileSize = 64;

/// Drawing a part of a frame again and showing it costs about as much as this many tiles' pixels besides.
constexpr int tilesPerPart = 10;

/// A frame drawn in more parts than this is drawn whole.
constexpr std::size_t mostParts = 8;

} // namespace

/// Keeps what is drawn on it, to be drawn later; everything else it leaves to the real graphics.
class Backdrop::Recorder final : public Graphics {
public:
    // pixel_ is the size of one pixel in canvas units: a canvas 1000 wide on a surface of 2000
    // pixels gives 0.5.
    Recorder(Graphics& graphics, Backdrop& backdrop)
        : graphics_(graphics), backdrop_(backdrop),
          surface_(graphics.surfaceSize()), pixel_{canvasSize.width / surface_.width,
                                                   canvasSize.height / surface_.height} {}

    Size surfaceSize() const override { return surface_; }
    DecodedPicture decodePicture(const std::filesystem::path& file) override { return graphics_.decodePicture(file); }
    PicturePtr renderText(const std::string& text, const Font& font, float wrapWidth) override {
        return graphics_.renderText(text, font, wrapWidth);
    }
    void drawFrame(const std::function<void()>& paint) override { graphics_.drawFrame(paint); }
    PicturePtr drawToPicture(const std::function<void()>& paint, PicturePtr reused) override {
        return graphics_.drawToPicture(paint, std::move(reused));
    }
    void drawToFile(const std::function<void()>& paint, const std::filesystem::path& file, Size pixels,
                    Packing packing) override {
        graphics_.drawToFile(paint, file, pixels, packing);
    }

    void setClip(std::optional<Rect> pixels) override { graphics_.setClip(pixels); }
    void clear() override { graphics_.clear(); }

    void draw(const Picture& picture, std::span<const Quad> quads, Color tint, Blending blending) override {
        if (quads.empty())
            return;
        Pieces& pieces = backdrop_.frame_;
        // Slots from earlier frames are filled again, which reuses the memory of their lists; the
        // vector grows only when they run out.
        if (backdrop_.count_ == pieces.size())
            pieces.emplace_back();
        Piece& piece = pieces[backdrop_.count_++];
        piece.picture = &picture;
        // Keeps the picture alive for as long as the piece is remembered. A picture that no shared
        // pointer owns gives null here, and isStill then keeps the piece out of the merged
        // picture.
        piece.owner = picture.weak_from_this().lock();
        piece.quads.assign(quads.begin(), quads.end());
        piece.tint = tint;
        piece.blending = blending;
        piece.parts.clear();
        for (const Quad& quad : quads) {
            Rect part{quad[0].onCanvas.x, quad[0].onCanvas.y, quad[0].onCanvas.x, quad[0].onCanvas.y};
            for (const Corner& corner : quad) {
                part.left = std::min(part.left, corner.onCanvas.x);
                part.right = std::max(part.right, corner.onCanvas.x);
                part.bottom = std::min(part.bottom, corner.onCanvas.y);
                part.top = std::max(part.top, corner.onCanvas.y);
            }
            // Widened by a pixel on each side, so that a tile which the edge barely reaches still
            // counts as met.
            piece.parts.push_back({part.left - pixel_.width, part.bottom - pixel_.height, part.right + pixel_.width,
                                   part.top + pixel_.height});
        }
    }

private:
    Graphics& graphics_;
    Backdrop& backdrop_;
    Size surface_;
    Size pixel_; ///< one pixel of the surface, on the canvas
};

struct Backdrop::TileRect {
    int left = 0, bottom = 0, right = 0, top = 0; ///< in tiles, the right and top ones outside

    // With the right and top tiles outside, {2, 1, 5, 3} covers 3 by 2 tiles, 6 in all. The
    // default covers none.
    int area() const { return (right - left) * (top - bottom); }
};

void Backdrop::draw(Graphics& graphics, const std::function<void(Graphics&)>& paint) {
    // Set once the graphics could not draw to a picture. From then on frames are painted straight
    // through and nothing is recorded.
    if (cannotMerge_)
        return paint(graphics);
    const bool sameSurface = graphics.surfaceSize() == surface_;
    // Holds only if the graphics still have the very frame that was drawn here last; 0 stands for
    // no such frame.
    const bool overLast = sameSurface && drewFrame_ != 0 && graphics.keptFrame() == drewFrame_;
    // The picture as the last frame left it goes first, to be shaded while this frame is worked out; where the frame
    // is drawn over the last, only once the parts to draw again are known.
    const bool early = !overLast && showsPicture() && sameSurface;
    // Only for an unchanged surface, as record throws the picture away when the size differs.
    if (early)
        drawPicture(graphics);
    record(graphics, paint);
    followLastFrame();
    // findChanges is asked only over a kept frame, because the tiles it leaves out go on showing
    // the pixels they have.
    partial_ = overLast && findChanges();
    const bool beneath = early || (overLast && showsPicture());
    if (partial_)
        graphics.redrawOnly(parts_, beneath ? picture_.get() : nullptr);
    else if (overLast && beneath)
        drawPicture(graphics);
    // This may drop picture_, and remerge draws over it, so both come after the picture has been
    // put beneath the frame.
    const std::vector<int> redrawn = tilesToRedraw();
    if (!redrawn.empty())
        remerge(graphics, redrawn);
    // A picture drawn again is shown from the next frame on, since showing it at once would have the renderer finish
    // it before going on with this one. Until then, the tiles where it changed are drawn piece by piece.
    const bool shows = beneath && showsPicture();
    // The picture already lies beneath but no longer counts, so it is wiped: from the parts being
    // drawn again, or from the whole surface.
    if (beneath && !shows && partial_) {
        for (const Rect& part : parts_) {
            graphics.setClip(part);
            graphics.clear();
        }
        graphics.setClip(std::nullopt);
    } else if (beneath && !shows) {
        graphics.clear();
    } else if (shows && !redrawn.empty()) {
        // Only tiles whose share of the picture has changed are wiped; on the others the picture
        // shown is still right.
        clearOn(graphics, redrawn, true);
    }
    drawPieces(graphics, shows, redrawn);
    drewFrame_ = graphics.frameNumber();
    // This frame's lists become the last frame's, and the old ones come back to be filled again by
    // the next record and followLastFrame.
    std::swap(frame_, last_);
    std::swap(onTile_, lastOnTile_);
    lastCount_ = count_;
    ++frames_;
}

// Paints without recording, so last_ and the picture stay as draw left them. The frame number is
// carried on only if the last frame was still kept; otherwise the 0 makes the next draw go over
// the whole surface.
void Backdrop::drawPieceByPiece(Graphics& graphics, const std::function<void(Graphics&)>& paint) {
    const bool overLast = drewFrame_ != 0 && graphics.keptFrame() == drewFrame_;
    paint(graphics);
    drewFrame_ = overLast ? graphics.frameNumber() : 0;
}

void Backdrop::record(Graphics& graphics, const std::function<void(Graphics&)>& paint) {
    count_ = 0;
    Recorder recorder(graphics, *this);
    paint(recorder);
    // Slots beyond this frame's pieces would otherwise keep alive pictures that are no longer
    // drawn.
    for (std::size_t i = count_; i < frame_.size(); ++i)
        frame_[i].owner.reset();
    // The tile lists need their new number before followLastFrame fills them.
    if (const Size surface = graphics.surfaceSize(); surface != surface_)
        layTiles(surface);
}

/// Finds each of the last frame's pieces among this frame's, in order, so that a piece drawn just so keeps its age,
/// and lists the pieces on each tile.
void Backdrop::followLastFrame() {
    for (std::size_t i = 0; i < count_; ++i)
        frame_[i].since = frames_;
    matched_.assign(lastCount_, -1);
    std::size_t next = 0;
    // Each search begins after the last match, so matches keep their order. If A B C becomes A X
    // C, matched_ is {0, -1, 2} and X counts as new. If A B becomes B A, A is found at 1 and B
    // counts as new, although it is drawn alike.
    for (std::size_t w = 0; w < lastCount_ && next < count_; ++w) {
        for (std::size_t i = next; i < count_; ++i) {
            if (frame_[i].isLike(last_[w])) {
                frame_[i].since = last_[w].since;
                matched_[w] = static_cast<int>(i);
                next = i + 1;
                break;
            }
        }
    }
    for (std::vector<int>& pieces : onTile_)
        pieces.clear();
    // Pieces go in by drawing order, so a tile's list runs from its lowest piece to its highest.
    for (std::size_t i = 0; i < count_; ++i)
        findTiles(frame_[i], i);
}

// Tells whether the lowest pieces on a tile are the last frame's, in the same order. Indices may
// shift: if the tile had piece 5 and now has piece 6 in its place, it still holds as long as
// matched_[5] is 6. Zero pieces hold on any tile.
bool Backdrop::keepsFirst(std::size_t tile, std::size_t pieces) const {
    const std::vector<int>& was = lastOnTile_[tile];
    const std::vector<int>& now = onTile_[tile];
    if (pieces > was.size() || pieces > now.size())
        return false;
    for (std::size_t q = 0; q < pieces; ++q) {
        if (matched_[static_cast<std::size_t>(was[q])] != now[q])
            return false;
    }
    return true;
}

std::vector<int> Backdrop::tilesToRedraw() {
    // On each tile the picture still stands for the pieces it shows there while they come first on it, each drawn
    // as before. Where it does not, or where more of the pieces have kept still for a round of frames, it is drawn
    // again, on those tiles alone.
    const bool roundEnds = frames_ % framesToWatch == 0;
    // For each tile, -1 leaves the picture as it is and n has it drawn again with the n lowest
    // pieces. An empty result means that the picture needs no drawing at all.
    std::vector<int> redrawn(held_.size(), -1);
    bool redraws = false;
    for (std::size_t t = 0; t < held_.size(); ++t) {
        const std::vector<int>& now = onTile_[t];
        const bool holds = keepsFirst(t, static_cast<std::size_t>(held_[t]));
        // Counting stops at the first piece that is not still: merging one from above it would put
        // it beneath something it should cover.
        int leading = 0;
        while (static_cast<std::size_t>(leading) < now.size() &&
               isStill(frame_[static_cast<std::size_t>(now[static_cast<std::size_t>(leading)])]))
            ++leading;
        // The fewest still pieces seen during the round, so a tile gains pieces only if they were
        // still throughout. Two pieces unchanged since frame 0 count as still from frame 30, but
        // that round began without them, so they are merged at frame 60.
        lowest_[t] = std::min(lowest_[t], leading);
        // A tile that no longer holds cannot wait for the round to end. If it held 5 and the third
        // piece changed, it is drawn again with at most 2.
        if (!holds)
            redrawn[t] = leading;
        else if (roundEnds && lowest_[t] > held_[t])
            redrawn[t] = lowest_[t];
        redraws = redraws || redrawn[t] >= 0;
        if (roundEnds)
            lowest_[t] = std::numeric_limits<int>::max();
    }
    // Copying the picture costs as much as drawing one piece, so it pays only where it shows two or more.
    int most = 0;
    for (std::size_t t = 0; t < held_.size(); ++t)
        most = std::max(most, redrawn[t] >= 0 ? redrawn[t] : held_[t]);
    // With fewer than two pieces on its best tile the picture is given up, and held_ goes to 0
    // with it so that no tile relies on it.
    if (most < 2) {
        held_.assign(held_.size(), 0);
        picture_.reset();
        return {};
    }
    if (!redraws)
        return {};
    if (!picture_) {
        // A new picture holds nothing yet.
        for (int& shown : redrawn)
            shown = std::max(shown, 0);
    }
    return redrawn;
}

// A picture whose tiles all hold 0 pieces has nothing to show and is not worth drawing.
bool Backdrop::showsPicture() const {
    return picture_ && std::ranges::any_of(held_, [](int held) { return held > 0; });
}

void Backdrop::drawPicture(Graphics& graphics) const {
    // The picture is measured in pixels and drawn in canvas units, hence the scale. picture_ must
    // not be null, which callers check with showsPicture.
    const auto [width, height] = picture_->size;
    graphics.drawPicture(*picture_, Transform::of({}, 0, canvasSize.width / width, canvasSize.height / height), white);
}

// On the surface of a partly drawn frame, only tiles being drawn again may be wiped, since the
// others would not be filled afterwards. Inside the merged picture every tile listed in redrawn is
// wiped.
void Backdrop::clearOn(Graphics& graphics, const std::vector<int>& redrawn, bool onSurface) {
    for (std::size_t t = 0; t < redrawn.size(); ++t)
        marks_[t] = redrawn[t] >= 0 && (!onSurface || !partial_ || drawnAgain_[t]) ? Mark::Draw : Mark::Skip;
    forEachRect(0, 0, columns_ - 1, rows_ - 1, [&](const Rect& pixels) {
        graphics.setClip(pixels);
        graphics.clear();
    });
    graphics.setClip(std::nullopt);
    // Marks left behind would be taken by the next drawOn for tiles of its own piece.
    std::ranges::fill(marks_, Mark::Free);
}

void Backdrop::drawPieces(Graphics& graphics, bool shows, const std::vector<int>& redrawn) {
    for (std::size_t i = 0; i < count_; ++i) {
        const Piece& piece = frame_[i];
        // With no picture beneath and the whole surface to fill, tiles do not matter and the piece
        // is drawn in one go.
        if (!shows && !partial_) {
            graphics.draw(*piece.picture, piece.quads, piece.tint, piece.blending);
            continue;
        }
        for (const auto& [tile, before] : piece.tiles) {
            const auto t = static_cast<std::size_t>(tile);
            // held_ already describes the new picture, but the screen still has the old one. A
            // tile merged again in this frame therefore counts as showing 0 pieces, and all of its
            // pieces are drawn.
            const int shown = !shows ? 0 : redrawn.empty() || redrawn[t] < 0 ? held_[t] : 0;
            marks_[t] = before < shown || (partial_ && !drawnAgain_[t]) ? Mark::Skip : Mark::Draw;
        }
        drawOn(graphics, piece);
    }
}

void Backdrop::layTiles(Size surface) {
    surface_ = surface;
    // Rounded up, so that a surface 1080 pixels wide gets 17 columns (16.875), the last one
    // reaching past the edge.
    columns_ = static_cast<int>(std::ceil(surface.width / static_cast<float>(tileSize)));
    rows_ = static_cast<int>(std::ceil(surface.height / static_cast<float>(tileSize)));
    const auto tiles = static_cast<std::size_t>(columns_ * rows_);
    onTile_.assign(tiles, {});
    lastOnTile_.assign(tiles, {});
    held_.assign(tiles, 0);
    lowest_.assign(tiles, 0);
    marks_.assign(tiles, Mark::Free);
    changed_.assign(tiles, 0);
    drawnAgain_.assign(tiles, 0);
    // One column and one row more than the tiles; the first of each stay 0, so that sums at the
    // border need no special case.
    changedBelow_.assign(static_cast<std::size_t>((columns_ + 1) * (rows_ + 1)), 0);
    picture_.reset();
}

void Backdrop::findTiles(Piece& piece, std::size_t index) {
    piece.tiles.clear();
    // Tiles for each canvas unit: with a canvas of 1000 on 1280 pixels this is 0.02, so x = 120
    // gives 2.4 and falls in column 2.
    const float across = surface_.width / canvasSize.width / static_cast<float>(tileSize);
    const float up = surface_.height / canvasSize.height / static_cast<float>(tileSize);
    for (const Rect& part : piece.parts) {
        if (!part.hasArea())
            continue;
        // Clamping leaves an empty range for a part wholly outside the surface: left of it, right
        // is below 0 while left is 0, and the loops do not run.
        const int left = std::max(0, static_cast<int>(std::floor(part.left * across)));
        const int right = std::min(columns_ - 1, static_cast<int>(std::floor(part.right * across)));
        const int bottom = std::max(0, static_cast<int>(std::floor(part.bottom * up)));
        const int top = std::min(rows_ - 1, static_cast<int>(std::floor(part.top * up)));
        for (int row = bottom; row <= top; ++row) {
            for (int column = left; column <= right; ++column) {
                std::vector<int>& pieces = onTile_[static_cast<std::size_t>(row * columns_ + column)];
                // Quads of one piece may share a tile, which lists the piece once. Looking at the
                // last entry is enough, because pieces are added one after another.
                if (!pieces.empty() && pieces.back() == static_cast<int>(index))
                    continue;
                // The size before adding is the number of pieces beneath this one on the tile,
                // which is compared later with what the picture holds.
                piece.tiles.emplace_back(row * columns_ + column, static_cast<int>(pieces.size()));
                pieces.push_back(static_cast<int>(index));
            }
        }
    }
}

// since moves on to the current frame whenever a piece finds no match, so a piece that changes in
// each frame never gets old enough.
bool Backdrop::isStill(const Piece& piece) const {
    return piece.owner && frames_ - piece.since >= framesToWatch;
}

// Calls each with pixel rectangles that cover every Draw tile and no Skip tile within the given
// bounds, which are inclusive. The rectangles do not overlap, so a translucent piece is not
// blended twice. each must not call this method again, as runs_ is shared.
template <class Each>
void Backdrop::forEachRect(int left, int bottom, int right, int top, const Each& each) {
    // Runs along each row of tiles to be drawn, over those that need not be left alone, joined with the same run in
    // the row above.
    std::vector<Run>& runs = runs_;
    runs.clear();
    for (int row = bottom; row <= top; ++row) {
        int start = -1, end = -1;
        // Goes one column too far, where the mark is taken as Skip, so that a run reaching the
        // right edge is closed as well.
        for (int column = left; column <= right + 1; ++column) {
            const Mark mark = column > right ? Mark::Skip : marks_[static_cast<std::size_t>(row * columns_ + column)];
            if (mark == Mark::Draw) {
                // Free tiles neither end a run nor lengthen it: Draw, Free, Draw, Skip, Draw gives
                // columns 0 to 2 and column 4. Covering them does no harm, since the piece does
                // not meet them.
                start = start < 0 ? column : start;
                end = column;
            } else if (mark == Mark::Skip && start >= 0) {
                // A run with the same ends in the row below is extended upwards, which saves a
                // clip and a draw.
                const auto above = std::ranges::find_if(
                    runs, [&](const Run& run) { return run.left == start && run.right == end && run.top == row - 1; });
                if (above != runs.end())
                    above->top = row;
                else
                    runs.push_back({start, end, row, row});
                start = -1;
            }
        }
    }
    const auto size = static_cast<float>(tileSize);
    for (const Run& run : runs) {
        // Cut to the surface: on 1080 pixels, column 16 ends at 1080 and not at 1088.
        each(Rect{static_cast<float>(run.left) * size, static_cast<float>(run.bottom) * size,
                  std::min(static_cast<float>(run.right + 1) * size, surface_.width),
                  std::min(static_cast<float>(run.top + 1) * size, surface_.height)});
    }
}

// Expects Draw or Skip on all of the piece's tiles. If all are Draw, it is drawn once without a
// clip; if some are, once for each rectangle; if none is, not at all.
void Backdrop::drawOn(Graphics& graphics, const Piece& piece) {
    bool draws = false, skips = false;
    // The bounds start inside out, so that the first tile sets all four.
    int left = columns_, right = -1, bottom = rows_, top = -1;
    for (const auto& [tile, before] : piece.tiles) {
        const Mark mark = marks_[static_cast<std::size_t>(tile)];
        draws = draws || mark == Mark::Draw;
        skips = skips || mark == Mark::Skip;
        left = std::min(left, tile % columns_);
        right = std::max(right, tile % columns_);
        bottom = std::min(bottom, tile / columns_);
        top = std::max(top, tile / columns_);
    }
    if (draws && !skips) {
        graphics.draw(*piece.picture, piece.quads, piece.tint, piece.blending);
    } else if (draws) {
        forEachRect(left, bottom, right, top, [&](const Rect& pixels) {
            graphics.setClip(pixels);
            graphics.draw(*piece.picture, piece.quads, piece.tint, piece.blending);
        });
        graphics.setClip(std::nullopt);
    }
    // Free again for the next piece, whose runs may then pass over these tiles.
    for (const auto& [tile, before] : piece.tiles)
        marks_[static_cast<std::size_t>(tile)] = Mark::Free;
}

// The old picture is handed over to be drawn on, so tiles marked -1 keep what they had: before <
// -1 is false, and they are skipped for each piece.
void Backdrop::remerge(Graphics& graphics, const std::vector<int>& redrawn) {
    PicturePtr picture = graphics.drawToPicture(
        [&] {
            clearOn(graphics, redrawn, false);
            for (std::size_t i = 0; i < count_; ++i) {
                const Piece& piece = frame_[i];
                for (const auto& [tile, before] : piece.tiles) {
                    const int shown = redrawn[static_cast<std::size_t>(tile)];
                    marks_[static_cast<std::size_t>(tile)] = before < shown ? Mark::Draw : Mark::Skip;
                }
                drawOn(graphics, piece);
            }
            graphics.setClip(std::nullopt);
        },
        std::move(picture_));
    // On failure no tile may rely on the picture, so this frame is drawn from its pieces; draw
    // stops merging from the next one.
    cannotMerge_ = !picture;
    if (!picture)
        return held_.assign(held_.size(), 0);
    picture_ = std::move(picture);
    // Only tiles drawn again take on a new count; the others still hold what they did.
    for (std::size_t t = 0; t < redrawn.size(); ++t) {
        if (redrawn[t] >= 0)
            held_[t] = redrawn[t];
    }
}

// Works out which rectangles to draw again and returns false where drawing the whole frame costs
// no more. It needs matched_ and onTile_ from followLastFrame.
bool Backdrop::findChanges() {
    // A tile stays as the last frame left it where the same pieces meet it, drawn just so and in the same order.
    for (std::size_t t = 0; t < onTile_.size(); ++t)
        changed_[t] = lastOnTile_[t].size() != onTile_[t].size() || !keepsFirst(t, onTile_[t].size());
    const auto stride = static_cast<std::size_t>(columns_ + 1);
    for (int row = 0; row < rows_; ++row) {
        for (int column = 0; column < columns_; ++column) {
            const auto below = static_cast<std::size_t>(row) * stride, at = below + stride;
            const auto c = static_cast<std::size_t>(column);
            // A running sum: each entry counts the changed tiles below and to the left of its
            // corner, so any rectangle can be counted from four entries.
            changedBelow_[at + c + 1] = changedBelow_[at + c] + changedBelow_[below + c + 1] -
                                        changedBelow_[below + c] +
                                        changed_[static_cast<std::size_t>(row * columns_ + column)];
        }
    }

    // Parts are split in two where that saves more than a part costs.
    std::vector<TileRect> parts;
    // Without a change there are no parts: the cost is 0 and nothing is drawn again.
    if (const TileRect all = changedWithin({0, 0, columns_, rows_}); all.area() > 0)
        parts.push_back(all);
    while (parts.size() < mostParts) {
        int bestSaving = 0;
        std::size_t split = 0;
        TileRect first, second;
        const auto consider = [&](std::size_t p, const TileRect& one, const TileRect& other) {
            const TileRect a = changedWithin(one), b = changedWithin(other);
            // Two changed tiles in opposite corners of a 10 by 10 part save 100 - 1 - 1 - 10 = 88
            // when it is split. Each round takes the best split over all parts, until none saves
            // anything or there are mostParts.
            const int saving = parts[p].area() - a.area() - b.area() - tilesPerPart;
            if (a.area() > 0 && b.area() > 0 && saving > bestSaving) {
                bestSaving = saving;
                split = p;
                first = a;
                second = b;
            }
        };
        for (std::size_t p = 0; p < parts.size(); ++p) {
            const TileRect part = parts[p];
            // Cuts run strictly inside the part, so neither side is without tiles.
            for (int x = part.left + 1; x < part.right; ++x)
                consider(p, {part.left, part.bottom, x, part.top}, {x, part.bottom, part.right, part.top});
            for (int y = part.bottom + 1; y < part.top; ++y)
                consider(p, {part.left, part.bottom, part.right, y}, {part.left, y, part.right, part.top});
        }
        if (bestSaving == 0)
            break;
        parts[split] = first;
        parts.push_back(second);
    }
    int cost = 0;
    for (const TileRect& part : parts)
        cost += part.area() + tilesPerPart;
    // On 17 by 30 tiles, 510 in all, a single part of 500 costs 510 with its surcharge, so the
    // frame is drawn whole.
    if (cost >= columns_ * rows_)
        return false;

    // Filled only when the answer is true. After false they are out of date, which does no harm
    // because they are read only while partial_ is set.
    std::ranges::fill(drawnAgain_, 0);
    parts_.clear();
    const auto size = static_cast<float>(tileSize);
    for (const TileRect& part : parts) {
        for (int row = part.bottom; row < part.top; ++row) {
            for (int column = part.left; column < part.right; ++column)
                drawnAgain_[static_cast<std::size_t>(row * columns_ + column)] = 1;
        }
        parts_.push_back({static_cast<float>(part.left) * size, static_cast<float>(part.bottom) * size,
                          std::min(static_cast<float>(part.right) * size, surface_.width),
                          std::min(static_cast<float>(part.top) * size, surface_.height)});
    }
    return true;
}

// Shrinks a rectangle to the smallest one that still contains all its changed tiles.
Backdrop::TileRect Backdrop::changedWithin(const TileRect& within) const {
    const auto stride = static_cast<std::size_t>(columns_ + 1);
    const auto count = [&](int left, int bottom, int right, int top) {
        const auto at = [&](int column, int row) {
            return changedBelow_[static_cast<std::size_t>(row) * stride + static_cast<std::size_t>(column)];
        };
        // The corner at left and bottom is taken away twice, so it is added back once.
        return at(right, top) - at(left, top) - at(right, bottom) + at(left, bottom);
    };
    TileRect found = within;
    // Besides giving an empty area, this makes the loops below end: with at least one changed tile
    // inside, each side stops when it reaches one.
    if (count(found.left, found.bottom, found.right, found.top) == 0)
        return {};
    while (count(found.left, found.bottom, found.left + 1, found.top) == 0)
        ++found.left;
    while (count(found.right - 1, found.bottom, found.right, found.top) == 0)
        --found.right;
    while (count(found.left, found.bottom, found.right, found.bottom + 1) == 0)
        ++found.bottom;
    while (count(found.left, found.top - 1, found.right, found.top) == 0)
        --found.top;
    return found;
}

} // namespace lumora
