/*
 * Walks a customer to a seat, shows the resting posture and later walks the customer out, all as
 * actions on a figure that belongs to the floor. A Customer is a light handle of pointers and
 * small values. The queued actions hold copies of it, so they do not depend on where the original
 * is kept, but the seat plan must outlive them.
 */
#include "levels/core/customer.h"

#include "engine/engine.h"

namespace lumora {
namespace {

// Gives names such as "Front_walk_girl_3".
std::string stem(const char* view, Look look) {
    return formatted("%s_%s_%d", view, look.isGirl ? "girl" : "boy", look.number);
}

// The side view is spelt with a small s for girls and a capital for boys. The names must match the
// assets exactly.
Views viewsOf(Look look) {
    return {.front = stem("Front_walk", look),
            .back = stem("Back_walk", look),
            .side = stem(look.isGirl ? "side_walk" : "Side_walk", look)};
}

} // namespace

void Customer::prefetchLooks() {
    for (int number = 1; number <= Look::count; ++number) {
        for (const bool isGirl : {false, true})
            engine().assets().prefetchSkeleton(viewsOf({number, isGirl}).front);
    }
}

Customer::Customer(Node& floor, const SeatPlan& seat, const Depth& depth, Look look, std::function<void()> onSeated)
    : seat_(&seat), depth_(depth), look_(look),
      figure_(&floor.add<Figure>({seat.entrance, depth.at(seat.entrance.y)}, viewsOf(look), customerScale, depth)) {
    // A seat picture needs both a place and an order in the plan, as value() throws without them.
    // It stays hidden until sitDown() swaps it for the figure.
    if (const Rest& rest = seat.rest; rest.posture == Posture::SeatPicture) {
        seatPicture_ = &floor.add<Sprite>({rest.at.value(), rest.order.value()}, stem("side", look) + ".png");
        seatPicture_->setScale(rest.isMirrored ? -1 : 1, 1);
        seatPicture_->setVisible(false);
    }
    figure_->run(sequence(figure_->walk(movesOf(seat.walkIn, seat.entrance, CustmorSpeed_Speed)),
                          call([self = *this] { self.sitDown(); }), call(std::move(onSeated))));
}

void Customer::sitDown() const {
    const Rest& rest = seat_->rest;
    switch (rest.posture) {
    case Posture::Standing: figure_->stand(rest.isMirrored, rest.scale); break;
    case Posture::SideSeated: figure_->strike(stem("Side_Sit", look_), "Side_Sit_ani", rest.isMirrored); break;
    case Posture::FrontSeated: figure_->strike(stem("Front_sit", look_), "Front_sit_ani", rest.isMirrored); break;
    case Posture::Lying: figure_->strike(stem("sleep", look_), "sleep_ani", rest.isMirrored); break;
    case Posture::SeatPicture:
        figure_->setVisible(false);
        seatPicture_->setVisible(true);
        return;
    }
    // Without a resting point the figure stays where the walk ended.
    figure_->setPosition(rest.at.value_or(figure_->position()));
    if (rest.order)
        figure_->setDepth({*rest.order});
}

void Customer::leave(Seconds wait, std::optional<int> order, std::function<void()> onSetOff,
                     std::function<void()> onGone) {
    // depth_ is set before the action below copies this object. Otherwise getUp() would bring back
    // the old depth.
    if (order) {
        depth_ = {*order};
        figure_->setDepth(depth_);
    }
    // Fixed now, because the moves are worked out before the figure gets up. getUp() puts the
    // figure on this same point, so that the walk starts where its moves begin.
    const Point from = seat_->leavesFrom.value_or(figure_->position());
    // onGone runs before removeSelf(), while the figure still exists.
    figure_->run(sequence(delay(wait), call([self = *this, from] { self.getUp(from); }), call(std::move(onSetOff)),
                          figure_->walk(movesOf(seat_->walkOut, from, CustmorSpeed_Speed)), call(std::move(onGone)),
                          removeSelf()));
}

// Undoes what sitDown() changed: the picture goes, the figure shows again, and the walking depth
// replaces the order used at rest.
void Customer::getUp(Point from) const {
    if (seatPicture_)
        seatPicture_->remove();
    figure_->setVisible(true);
    figure_->setPosition(from);
    figure_->setDepth(depth_);
}

} // namespace lumora
