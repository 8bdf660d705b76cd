#include "engine/backdrop.h"

#include <algorithm>

namespace lumora {
namespace {

/// Merging costs about a frame's drawing, so only what has kept still this long is merged.
constexpr int framesToWatch = 30;

std::size_t sharedStart(const Backdrop::Prints& a, const Backdrop::Prints& b) {
    return static_cast<std::size_t>(std::ranges::mismatch(a, b).in1 - a.begin());
}

} // namespace

std::size_t Backdrop::draw(Graphics& graphics, const Prints& lowest) {
    if (!merged_.empty() && (picture_->size != graphics.surfaceSize() || sharedStart(merged_, lowest) < merged_.size()))
        merged_.clear();
    watch(graphics, lowest);
    if (merged_.empty())
        return 0;
    const auto [width, height] = picture_->size;
    graphics.drawPicture(*picture_, Transform::of({}, 0, canvasSize.width / width, canvasSize.height / height), white);
    return merged_.size();
}

void Backdrop::watch(Graphics& graphics, const Prints& lowest) {
    still_.resize(sharedStart(still_, lowest));
    if (frames_++ % framesToWatch != 0)
        return;
    if (still_.size() > 1 && still_.size() > merged_.size()) {
        picture_ = graphics.drawToPicture(
            [&] {
                for (const auto& [picture, toScreen, tint] : still_)
                    graphics.drawPicture(*picture, toScreen, tint);
            },
            std::move(picture_));
        merged_ = picture_ ? still_ : Prints{};
    }
    still_ = lowest;
}

} // namespace lumora
