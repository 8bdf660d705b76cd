/*
 * Loads, draws and handles touches for the picture nodes. setImage() keeps the picture that the
 * draw() methods use. A button's touches all pass through report(), which stores the pressed state
 * that its draw() turns into a zoom. A waving sprite advances time_ each frame, and gridPoint()
 * works out its corners from that.
 */
#include "engine/sprite.h"

#include "engine/engine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumora {

void Sprite::setImage(std::string_view file) {
    if (file == file_)
        return;
    file_ = file;
    picture_ = engine().assets().picture(file_);
    setSize(picture_ ? picture_->size : Size{});
}

void Sprite::draw(Graphics& graphics, const Transform& toScreen) const {
    if (picture_)
        graphics.drawPicture(*picture_, toScreen, color());
}

void Button::draw(Graphics& graphics, const Transform& toScreen) const {
    const float zoom = zooms_ && pressed_ ? 1.1f : 1;
    // Scales about the centre: at zoom 1.1 a centre of (50, 20) is shifted by (-5, -2), and 50 *
    // 1.1 - 5 is 50 again.
    Sprite::draw(graphics, toScreen * Transform::of(ownBox().centre() * (1 - zoom), 0, zoom, zoom));
}

Claim Button::onTouchBegan(Point point) {
    if (!isShown() || !ownBox().contains(point))
        return Claim::Ignore;
    report(TouchPhase::Began, true);
    return Claim::Swallow;
}

void Button::onTouchMoved(Point point) {
    report(TouchPhase::Moved, ownBox().contains(point));
}

void Button::onTouchEnded(Point point) {
    report(ownBox().contains(point) ? TouchPhase::Ended : TouchPhase::Cancelled, false);
}

void Button::onTouchCancelled() {
    report(TouchPhase::Cancelled, false);
}

void Button::report(TouchPhase phase, bool pressed) {
    pressed_ = pressed;
    if (callback_)
        callback_(phase);
}

void ProgressBar::setPercentage(float percentage) {
    percentage_ = std::clamp(percentage, 0.0f, 100.0f);
}

void ProgressBar::draw(Graphics& graphics, const Transform& toScreen) const {
    // A height of 80 at 25 percent gives a strip 20 high.
    const Quad filled = quadOf({0, 0, size().width, size().height * percentage_ / 100}, toScreen);
    graphics.draw(*picture(), {&filled, 1}, color(), Blending::On);
}

WavingSprite::WavingSprite(std::string_view file, const Waves& waves) : Sprite(file), waves_(waves) {
    // Wrapping is seamless because perCycle is a whole number: the phase drops by full turns.
    eachFrame([this](Seconds elapsed) { time_ = std::fmod(time_ + elapsed, waves_.cycle); });
}

void WavingSprite::draw(Graphics& graphics, const Transform& toScreen) const {
    std::vector<Quad> tiles;
    for (int row = 0; row < waves_.rows; ++row) {
        // Neighbouring tiles compute their shared corners from the same arguments, so they meet
        // without gaps.
        for (int column = 0; column < waves_.columns; ++column)
            tiles.push_back({gridPoint(column, row, toScreen), gridPoint(column + 1, row, toScreen),
                             gridPoint(column + 1, row + 1, toScreen), gridPoint(column, row + 1, toScreen)});
    }
    graphics.draw(*picture(), tiles, color(), Blending::On);
}

Corner WavingSprite::gridPoint(int column, int row, const Transform& toScreen) const {
    constexpr float eyeDistance = 664;
    constexpr float radiansPerPoint = 0.01f;

    const Point rest{size().width * static_cast<float>(column) / static_cast<float>(waves_.columns),
                     size().height * static_cast<float>(row) / static_cast<float>(waves_.rows)};
    const auto phase = static_cast<float>(2 * std::numbers::pi * waves_.perCycle * time_ / waves_.cycle);
    // Points with equal x + y rise together; crests lie about 628 apart along that sum.
    const float swell = waves_.amplitude * std::sin(phase + (rest.x + rest.y) * radiansPerPoint);
    // Perspective: a swell of 64 gives 64 / 600, so a point 100 from the centre moves about 10.7
    // outwards. The swell must stay below eyeDistance.
    const Point shift = (rest - ownBox().centre()) * (swell / (eyeDistance - swell));

    // Points on the border only slide along it, so that the waves never uncover what lies behind.
    const bool onSide = column == 0 || column == waves_.columns;
    const bool onEnd = row == 0 || row == waves_.rows;
    return {toScreen(rest + Point{onSide ? 0 : shift.x, onEnd ? 0 : shift.y}), rest};
}

} // namespace lumora
