// Nodes that show a picture: plain, as a button, filling up as a progress bar, or rippling like water.
#pragma once

#include "engine/graphics.h"
#include "engine/node.h"

#include <functional>
#include <string>

namespace lumora {

class Sprite : public Node {
public:
    Sprite() = default;
    explicit Sprite(std::string_view file) { setImage(file); }

    /// Also takes the picture's size. A picture that cannot be loaded leaves the sprite empty.
    void setImage(std::string_view file);
    const std::string& image() const { return file_; }
    const PicturePtr& picture() const { return picture_; }

    std::optional<Appearance> appearance() const override { return Appearance{"sprite", file_}; }

protected:
    void draw(Graphics& graphics, const Transform& toScreen) const override;

private:
    std::string file_;
    PicturePtr picture_;
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

/// While it is shown, swallows the touches that begin on it. A touch lifted outside it counts as cancelled.
class Button : public Sprite {
public:
    using Callback = std::function<void(TouchPhase)>;

    explicit Button(std::string_view file, Callback callback = {}) : Sprite(file), callback_(std::move(callback)) {}

    /// Makes the picture swell while a touch is on it.
    void zoomWhenPressed() { zooms_ = true; }

    std::optional<Appearance> appearance() const override { return Appearance{"button", image()}; }

private:
    void draw(Graphics& graphics, const Transform& toScreen) const override;
    Claim onTouchBegan(Point point) override;
    void onTouchMoved(Point point) override;
    void onTouchEnded(Point point) override;
    void onTouchCancelled() override;
    void report(TouchPhase phase, bool pressed);

    Callback callback_;
    bool zooms_ = false;
    bool pressed_ = false;
};

/// Shows its picture from the bottom edge up to a percentage of its height.
class ProgressBar : public Sprite {
public:
    using Sprite::Sprite;

    float percentage() const { return percentage_; }
    void setPercentage(float percentage);

    std::optional<Appearance> appearance() const override { return Appearance{"progress", image()}; }

private:
    void draw(Graphics& graphics, const Transform& toScreen) const override;

    float percentage_ = 0;
};

/// A picture on a grid whose points swell towards the viewer and sink away again, in waves that cross it diagonally.
class WavingSprite : public Sprite {
public:
    struct Waves {
        int columns;
        int rows;
        Seconds cycle;
        int perCycle;
        float amplitude;
    };

    WavingSprite(std::string_view file, const Waves& waves);

private:
    void draw(Graphics& graphics, const Transform& toScreen) const override;
    Corner gridPoint(int column, int row, const Transform& toScreen) const;

    Waves waves_;
    Seconds time_ = 0;
};

} // namespace lumora
