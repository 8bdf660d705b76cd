// The pop-up that stops a level, with its sounds, and asks whether to leave it.
#pragma once

#include "shell/popup.h"

namespace lumora {

class Exit_PopUp_Ad_View final : public Popup {
public:
    /// Opens it over the running scene, unless it is open already.
    static void open();

    explicit Exit_PopUp_Ad_View(bool levelWasRunning);

private:
    void Yes_touchEvent();
    void No_touchEvent();
    void More_touchEvent();

    /// False under the level-target pop-up, whose own Start must be the one to set the level going.
    bool levelWasRunning_;
};

} // namespace lumora
