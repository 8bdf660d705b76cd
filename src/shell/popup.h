// What the level-target and pause pop-ups share: their pieces are drawn, and take touches, ahead of all of the level.
#pragma once

#include "engine/engine.h"
#include "engine/sprite.h"

#include <functional>

namespace lumora {

/// A button callback that acts in one phase of a touch only.
inline Button::Callback when(TouchPhase wanted, std::function<void()> act) {
    return [wanted, act = std::move(act)](TouchPhase phase) {
        if (phase == wanted)
            act();
    };
}

inline void logTouch(Point point) {
    logLine("x==>%f,y==>%f", point.x, point.y);
}

class Popup : public Layer {
protected:
    /// Among the children of the scene.
    static constexpr int drawingOrder = 100;

    template <class Piece, class... Arguments>
    Piece& addOnTop(Point at, Arguments&&... arguments) {
        Piece& piece = add<Piece>(at, std::forward<Arguments>(arguments)...);
        piece.setGlobalOrder(1);
        return piece;
    }

private:
    Claim onTouchBegan(Point) override { return Claim::Follow; }
    void onTouchEnded(Point point) override { logTouch(point); }
};

} // namespace lumora
