// A node that shows text, white unless it is tinted.
#pragma once

#include "engine/graphics.h"
#include "engine/node.h"

#include <string>

namespace lumora {

class Label : public Node {
public:
    /// With a `frame` the label has that size and its text wraps inside it from the top left; without one it is as
    /// large as its text.
    Label(std::string_view text, Font font, std::optional<Size> frame = std::nullopt);

    void setText(std::string_view text);
    void setNumber(int number) { setText(std::to_string(number)); }

    std::optional<Appearance> appearance() const override { return Appearance{"label", text_}; }

private:
    void draw(Graphics& graphics, const Transform& toScreen) const override;

    Font font_;
    std::optional<Size> frame_;
    std::string text_;
    PicturePtr picture_;
};

} // namespace lumora
