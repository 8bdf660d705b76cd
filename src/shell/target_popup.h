// The pop-up with which a level starts: how many customers must pay, the coins that makes, and a Start button.
#pragma once

#include "shell/popup.h"

namespace lumora {

class Traget_Scene final : public Popup {
public:
    /// Pauses the level until Start. Its sounds play on.
    static void openOver(Scene& level);

    /// Has its pictures read in the background, so that opening it does not stall a frame.
    static void prefetch();

    Traget_Scene();

private:
    void Yes_touchEvent();
};

} // namespace lumora
