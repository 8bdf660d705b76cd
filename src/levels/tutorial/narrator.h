// The tutorial's voice and its two cards: the offer with Yes and No, and the captions with Continue. It says what it is
// told to and tells which button a tap is on; what follows from that is the script's business.
#pragma once

#include "engine/sprite.h"

#include <optional>

namespace lumora {

class Narrator final : public Node {
public:
    enum class Line {
        Silence, ///< only the chime that opens every line
        Offer,
        Listen,
        Smile,
        TakeTheOrder,
        HandItOver,
        Greeting,
        Payment,
        TrayIsFull,
    };

    enum class Answer { Yes, No, Continue };

    static constexpr Placement placement{0, 0, 10};
    static constexpr Point continuePlace{638, 530};

    /// How long a card takes to open or to close.
    static constexpr Seconds cardTime = 0.2;

    Narrator();

    void TutorialPopupOpen(Line line);
    Line lastLine() const { return lastLine_; }

    /// Puts the open card away, with its buttons.
    void close();
    void clearCaption() { captionCard_.removeChildren(); }

    /// The button under the point, if it is ready to be pressed.
    std::optional<Answer> answerAt(Point point) const;

private:
    enum class Ready { Nothing, YesAndNo, Continue };

    Sprite& addCard(Point at);
    Sprite& addButtonArea(Point at);

    Sprite& offerCard_ = addCard({637, 606});
    Sprite& captionCard_ = addCard({640, 570});
    Sprite& yesArea_ = addButtonArea({622, 564});
    Sprite& noArea_ = addButtonArea({702, 564});
    Sprite& continue_ = add<Sprite>(continuePlace, "Continue.png");

    Line lastLine_ = Line::Silence;
    Ready ready_ = Ready::Nothing;
};

} // namespace lumora
