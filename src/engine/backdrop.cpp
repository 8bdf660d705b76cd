#include "engine/backdrop.h"

#include <algorithm>

namespace lumora {
namespace {

/// Merging costs about a frame's drawing, so only what has kept still this long is merged.
constexpr int framesToWatch = 30;

} // namespace

/// Keeps what is drawn on it, to be drawn later; everything else it leaves to the real graphics.
class Backdrop::Recorder final : public Graphics {
public:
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

    void draw(const Picture& picture, std::span<const Quad> quads, Color tint, Blending blending) override {
        if (quads.empty())
            return;
        Pieces& pieces = backdrop_.frame_;
        if (backdrop_.count_ == pieces.size())
            pieces.emplace_back();
        Piece& piece = pieces[backdrop_.count_++];
        piece.picture = &picture;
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
            piece.parts.push_back({part.left - pixel_.width, part.bottom - pixel_.height, part.right + pixel_.width,
                                   part.top + pixel_.height});
        }
        piece.bounds = piece.parts[0];
        for (const Rect& part : piece.parts)
            piece.bounds = piece.bounds.united(part);
    }

private:
    Graphics& graphics_;
    Backdrop& backdrop_;
    Size surface_;
    Size pixel_; ///< one pixel of the surface, on the canvas
};

void Backdrop::draw(Graphics& graphics, const std::function<void(Graphics&)>& paint) {
    if (cannotMerge_)
        return paint(graphics);
    count_ = 0;
    Recorder recorder(graphics, *this);
    paint(recorder);
    for (std::size_t i = count_; i < frame_.size(); ++i)
        frame_[i].owner.reset();

    for (std::size_t i = 0; i < count_; ++i)
        frame_[i].since = frames_;
    find(last_, lastCount_, [](const Piece& before, Piece& now) { now.since = before.since; });

    // The picture stands for its pieces only while each of them is drawn as before, with nothing beneath it that
    // the picture leaves out.
    merged_.assign(count_, false);
    std::size_t found = 0;
    find(shown_, shown_.size(), [&](const Piece&, Piece& now) {
        merged_[static_cast<std::size_t>(&now - frame_.data())] = true;
        ++found;
    });
    bool holds = found == shown_.size() && !shown_.empty() && picture_->size == graphics.surfaceSize();
    for (std::size_t i = 0; holds && i < count_; ++i)
        holds = !merged_[i] || !hasUnmergedBeneath(i);
    if (!holds) {
        shown_.clear();
        merged_.assign(count_, false);
    }
    if (shown_.empty() || frames_ - mergedAt_ >= framesToWatch)
        merge(graphics);

    if (!shown_.empty()) {
        const auto [width, height] = picture_->size;
        graphics.drawPicture(*picture_, Transform::of({}, 0, canvasSize.width / width, canvasSize.height / height),
                             white);
    }
    for (std::size_t i = 0; i < count_; ++i) {
        if (!merged_[i])
            graphics.draw(*frame_[i].picture, frame_[i].quads, frame_[i].tint, frame_[i].blending);
    }
    std::swap(frame_, last_);
    lastCount_ = count_;
    ++frames_;
}

template <class Found>
void Backdrop::find(const Pieces& wanted, std::size_t count, const Found& found) {
    std::size_t next = 0;
    for (std::size_t w = 0; w < count && next < count_; ++w) {
        for (std::size_t i = next; i < count_; ++i) {
            if (frame_[i].isLike(wanted[w])) {
                found(wanted[w], frame_[i]);
                next = i + 1;
                break;
            }
        }
    }
}

bool Backdrop::Piece::meets(const Piece& other) const {
    return bounds.intersects(other.bounds) && std::ranges::any_of(parts, [&](const Rect& part) {
               return part.intersects(other.bounds) &&
                      std::ranges::any_of(other.parts, [&](const Rect& them) { return part.intersects(them); });
           });
}

bool Backdrop::hasUnmergedBeneath(std::size_t piece) const {
    // Two pieces that share no pixel may be drawn in either order.
    for (std::size_t i = 0; i < piece; ++i) {
        if (!merged_[i] && frame_[i].meets(frame_[piece]))
            return true;
    }
    return false;
}

void Backdrop::merge(Graphics& graphics) {
    // Every piece that has kept still long enough and that nothing left unmerged lies beneath.
    std::vector<bool> merging(count_, false);
    std::swap(merging, merged_);
    std::size_t merges = 0;
    float area = 0, gain = 0;
    for (std::size_t i = 0; i < count_; ++i) {
        merged_[i] = frames_ - frame_[i].since >= framesToWatch && !hasUnmergedBeneath(i);
        if (!merged_[i])
            continue;
        ++merges;
        for (const Rect& part : frame_[i].parts) {
            const Size size = part.size();
            area += size.width * size.height;
            if (!merging[i])
                gain += size.width * size.height;
        }
    }
    std::swap(merging, merged_);
    // Merging costs about as much as drawing what is merged once, so a picture that holds is only replaced by one
    // that soon makes up for it.
    if (merges < 2 || gain == 0 || (!shown_.empty() && gain * framesToWatch < area))
        return;
    mergedAt_ = frames_;
    picture_ = graphics.drawToPicture(
        [&] {
            for (std::size_t i = 0; i < count_; ++i) {
                if (merging[i])
                    graphics.draw(*frame_[i].picture, frame_[i].quads, frame_[i].tint, frame_[i].blending);
            }
        },
        std::move(picture_));
    cannotMerge_ = !picture_;
    shown_.clear();
    if (!picture_)
        return merged_.assign(count_, false);
    for (std::size_t i = 0; i < count_; ++i) {
        if (merging[i])
            shown_.push_back(frame_[i]);
    }
    merged_ = std::move(merging);
}

} // namespace lumora
