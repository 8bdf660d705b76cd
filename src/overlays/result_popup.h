// The pop-ups at the end of a level, one for a failed level and one for a completed one. The level runs on beneath.
#pragma once

#include "engine/label.h"
#include "engine/sprite.h"

#include <array>

namespace lumora {

/// Built hidden with the level, so that showing it loads nothing.
class ResultPopup : public Layer {
protected:
    enum class Choice { Levels, Retry, Next };

    explicit ResultPopup(std::string_view picture);
    void addButton(Point at, Choice choice, void (*onClick)(Choice));
};

class LevelFailedPopup final : public ResultPopup {
public:
    LevelFailedPopup();
    void open();

private:
    static void F_OnButtonClick(Choice choice);
};

class LevelCompletePopup final : public ResultPopup {
public:
    LevelCompletePopup();

    /// Also stores the level's stars, even if an earlier run earned more.
    void open();

private:
    static void W_OnButtonClick(Choice choice);

    std::array<Sprite*, 3> stars_{};
    Label* coinTotal_;
};

} // namespace lumora
