/*
 * Runs two drags, first the sock and then the strap, through the same touch handlers, which reach
 * the current one by task_. A Track holds the fixed geometry of a drag and a Task its sprites.
 * phase_ goes from Waiting to Dragging when the arrow is touched, back to Waiting if the finger
 * lets go early, and to Done when the arrow meets its target. finishTask() then swaps the pictures
 * and, by timers, either hands over to the strap or pops the scene.
 */
#include "levels/mall/shoe_fitting.h"

#include "engine/engine.h"
#include "platform/banner_room.h"
#include "shell/pause_popup.h"

namespace lumora {
namespace {

constexpr Point shoePlace{512, 404};
constexpr int hintOrder = 10;

// Both count from the moment an arrow reaches its target.
constexpr Seconds controlsChangeAfter = 1;
constexpr Seconds goesOnAfter = 1.5;

} // namespace

struct ShoesFixview::Track {
    const char* barImage;
    Point bar;
    const char* arrowImage;
    Point arrow;
    Point target;
    // A pointer to Point::x or Point::y, which lets the same code drag along either bar.
    float Point::*axis;
    float backStop; ///< a finger beyond it leaves the arrow just short of it; the other end of the bar is open
    Point handFrom;
    Point handTo;
    float handRotation;

    // Only the coordinate along the bar follows the finger. Downwards, a finger at (700, 480) is
    // beyond 474 and gives (687, 473), while one at (700, 300) gives (687, 300).
    Point arrowUnder(Point finger) const {
        Point at = arrow;
        at.*axis = finger.*axis > backStop ? backStop - 1 : finger.*axis;
        return at;
    }
};

const ShoesFixview::Track ShoesFixview::downwards{
    .barImage = "up_barSVD.png",
    .bar = {687, 389},
    .arrowImage = "down_aerrowSVD.png",
    .arrow = {687, 477},
    .target = {689, 265},
    .axis = &Point::y,
    .backStop = 474,
    .handFrom = {687, 476},
    .handTo = {687, 295},
    .handRotation = 100,
};

const ShoesFixview::Track ShoesFixview::leftwards{
    .barImage = "horizontal_barSVD.png",
    .bar = {501, 262},
    .arrowImage = "left_aerrowSVD.png",
    .arrow = {623, 262},
    .target = {353, 262},
    .axis = &Point::x,
    .backStop = 624,
    .handFrom = {620, 263},
    .handTo = {358, 260},
    .handRotation = 0,
};

// The target is left out on purpose: it stays hidden throughout and only its box is used.
void ShoesFixview::Task::showControls(bool shown) const {
    bar->setVisible(shown);
    arrow->setVisible(shown);
}

ShoesFixview::ShoesFixview() {
    showTopBanner(*this);
    hints_ = &add<Hand_Indication>({0, 0, hintOrder});
    add<Sprite>(canvasCentre, "blask_bg.png");
    add<Sprite>(canvasCentre, "popupSVD.png");
    add<Sprite>(shoePlace, "shoesSVD.png");
    sock_.after = &addHidden({508, 453}, "legSVD.png");
    sock_.before = &add<Sprite>({501, 452}, "socks-legSVD.png");
    addControls(sock_, downwards);
    addControls(strap_, leftwards);
    strap_.before = &add<Sprite>({497, 400}, "lockpattiSVD.png");
    strap_.after = &addHidden({509, 405}, "up_lockpattiSVD.png");
    add<Sprite>({508, 406}, "lockSVD.png");

    sock_.showControls(true);
    showHint(sock_, 0);
}

Sprite& ShoesFixview::addHidden(Point at, std::string_view file) {
    Sprite& sprite = add<Sprite>(at, file);
    sprite.setVisible(false);
    return sprite;
}

void ShoesFixview::addControls(Task& task, const Track& track) {
    task.track = &track;
    task.bar = &addHidden(track.bar, track.barImage);
    task.arrow = &addHidden(track.arrow, track.arrowImage);
    task.target = &addHidden(track.target, "CloseNormal.png");
}

void ShoesFixview::showHint(const Task& task, Seconds wait) {
    const Track& track = *task.track;
    hints_->OneWayMove(track.handFrom, track.handTo, track.handRotation, wait, 1, endlessly);
}

// The touch is claimed even when it misses the arrow or comes while the phase is Done.
Claim ShoesFixview::onTouchBegan(Point point) {
    if (phase_ == Phase::Waiting && task_->arrow->box().contains(point)) {
        audio().play("tapbutton.mp3");
        hints_->HideHand();
        phase_ = Phase::Dragging;
    }
    return Claim::Swallow;
}

void ShoesFixview::onTouchMoved(Point point) {
    if (phase_ != Phase::Dragging)
        return;
    task_->arrow->setPosition(task_->track->arrowUnder(point));
    // Touching boxes are enough, so the arrow need not reach the target's centre. finishTask()
    // leaves Dragging at once, which keeps further moves from finishing the task twice.
    if (task_->arrow->box().intersects(task_->target->box()))
        finishTask();
}

// After a finished drag the phase is Done, so lifting the finger leaves the arrow at its target.
void ShoesFixview::letGo() {
    if (phase_ != Phase::Dragging)
        return;
    task_->arrow->setPosition(task_->track->arrow);
    showHint(*task_, 0);
    phase_ = Phase::Waiting;
}

void ShoesFixview::finishTask() {
    phase_ = Phase::Done;
    hints_->Particle(shoePlace, 1, 0, "shoes_particle.plist");
    task_->before->setVisible(false);
    task_->after->setVisible(true);
    // task_ is read when the timer fires, at 1 second, and moves on to the strap only at 1.5.
    // controlsChangeAfter must stay below goesOnAfter, or this would hide the strap's controls.
    after(controlsChangeAfter, [this] { task_->showControls(false); });

    if (task_ == &strap_) {
        after(goesOnAfter, [] { engine().popScene(); });
        return;
    }
    showHint(strap_, controlsChangeAfter);
    after(controlsChangeAfter, [this] { strap_.showControls(true); });
    // The strap's arrow shows from 1 second on, but touches don't move it until the phase is
    // Waiting again at 1.5.
    after(goesOnAfter, [this] {
        task_ = &strap_;
        phase_ = Phase::Waiting;
    });
}

// The key isn't looked at: releasing any key opens the pop-up.
void ShoesFixview::onKeyReleased(int) {
    Exit_PopUp_Ad_View::open();
}

} // namespace lumora
