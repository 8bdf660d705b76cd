// The close-up in which the player fits a customer's shoe by dragging two arrows along their bars, one after the other.
// It is pushed over the mall, knows nothing of it, and pops itself when the shoe is on.
#pragma once

#include "engine/scene.h"
#include "engine/sprite.h"
#include "overlays/hint_layer.h"

namespace lumora {

class ShoesFixview final : public Scene {
public:
    static ScenePtr createScene() { return std::make_unique<ShoesFixview>(); }
    ShoesFixview();

private:
    struct Track;

    /// One of the two drags: its bar and arrow, and the picture of the shoe that it swaps for another.
    struct Task {
        const Track* track;
        Sprite* before;
        Sprite* after;
        Sprite* bar;
        Sprite* arrow;
        Sprite* target;

        void showControls(bool shown) const;
    };

    enum class Phase { Waiting, Dragging, Done };

    static const Track downwards;
    static const Track leftwards;

    Sprite& addHidden(Point at, std::string_view file);
    void addControls(Task& task, const Track& track);
    void showHint(const Task& task, Seconds wait);
    void finishTask();
    void letGo();

    Claim onTouchBegan(Point point) override;
    void onTouchMoved(Point point) override;
    void onTouchEnded(Point) override { letGo(); }
    void onTouchCancelled() override { letGo(); }
    void onKeyReleased(int key) override;

    Hand_Indication* hints_;
    Task sock_;
    Task strap_;
    const Task* task_ = &sock_;
    Phase phase_ = Phase::Waiting;
};

} // namespace lumora
