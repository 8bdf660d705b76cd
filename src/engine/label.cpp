/*
 * Renders text at twice its size in points and draws the picture at half scale. The picture is
 * requested only when the text changes, and drawing reuses it.
 */
#include "engine/label.h"

#include "engine/engine.h"

namespace lumora {
namespace {
/// Pixels to the point. Text rendered this finely stays sharp in a large window.
constexpr float density = 2;
} // namespace

Label::Label(std::string_view text, Font font, std::optional<Size> frame) : font_(std::move(font)), frame_(frame) {
    setText(text);
}

void Label::setText(std::string_view text) {
    if (text == text_)
        return;
    text_ = text;
    picture_ = engine().assets().text(text_, {font_.name, font_.size * density}, frame_ ? frame_->width * density : 0);
    // Converts pixels back to points: without a frame, a picture of 100 by 40 gives a label of 50
    // by 20.
    setSize(picture_ ? frame_.value_or(Size{picture_->size.width / density, picture_->size.height / density}) : Size{});
}

void Label::draw(Graphics& graphics, const Transform& toScreen) const {
    // Hangs the text from the top: 20 points of text in a frame 100 high start at 80.
    const Point bottomLeft{0, size().height - picture_->size.height / density};
    graphics.drawPicture(*picture_, toScreen * Transform::of(bottomLeft, 0, 1 / density, 1 / density), color());
}

} // namespace lumora
