/*
 * Keeps the picked goods as sprites at fixed places, where an item's index in items_ is also the
 * index of its place. take() makes two sprites for a good: one flies in from the source while the
 * other fades in at the place. handOver() and discardAt() both go through release(), which drops
 * the item, closes the gap and gives back the sprite to fly off or remove.
 */
#include "levels/core/tray.h"

#include "engine/engine.h"

#include <algorithm>

namespace lumora {
namespace {

constexpr const char* throwSound = "food_thrown_into_the_air_(towards_tray).mp3";
constexpr float goodScale = 0.9f;
constexpr float jumpHeight = 100;

constexpr std::array<Point, 3> places{{{55.718147, 99.600189}, {55.718147, 180.000229}, {55.718147, 242.400223}}};
constexpr std::array<Point, 3> markers{{{55.718147, 102.000206}, {56.61956, 174.000229}, {56.61956, 240.000259}}};

enum DrawingOrder { Furniture, Goods, Warning, DiscardMark };

} // namespace

Tray::Tray() {
    add<Sprite>({57.571053, 377.856293}, "QXPA_side_panel.png");
    add<Sprite>(bucketPlace, "stock_bucket.png");
    for (int number = 1; const Point marker : markers)
        add<Sprite>(marker, formatted("Panel_Dammy_%d.png", number++));

    warning_ = &add<Sprite>({bucketPlace, Warning}, "Stock_Panel_Animation_02.png");
    warning_->setVisible(false);
    warning_->run(forever(sequence(fadeTo(0.1, 170), fadeTo(0.1, 255))));

    discardMark_ = &add<Sprite>({0, 0, DiscardMark}, "DeleteButton.png");
    discardMark_->setVisible(false);
}

bool Tray::take(int good, std::string_view icon, Point from) {
    if (items_.size() == places.size()) {
        audio().play("no_Stock.mp3");
        warning_->run(sequence(show(), delay(0.8), hide()));
        return false;
    }
    audio().play(throwSound);
    const Point place = places[items_.size()];

    // The copy is only hidden on landing, not removed, because items_ keeps a pointer to it until
    // release() removes it.
    Sprite& flyingCopy = add<Sprite>({from, Furniture}, icon);
    flyingCopy.setScale(goodScale);
    flyingCopy.run(sequence(jumpTo(flightTime, place, jumpHeight), hide()));

    Sprite& sprite = add<Sprite>({place, Goods}, icon);
    sprite.setScale(goodScale);
    sprite.setOpacity(0);
    sprite.run(fadeTo(flightTime, 255));

    items_.push_back({good, &sprite, &flyingCopy});
    return true;
}

bool Tray::holds(int good) const {
    return std::ranges::find(items_, good, &Item::good) != items_.end();
}

void Tray::handOver(int good, Point to) {
    audio().play(throwSound);
    // The backward search finds the newest match. base() points one past it, so std::prev gives
    // the forward iterator: with goods 7, 9, 7 the hit is index 2 and base() is end().
    const auto newest = std::ranges::find(items_.rbegin(), items_.rend(), good, &Item::good);
    release(std::prev(newest.base())).run(sequence(jumpTo(flightTime, to, jumpHeight), removeSelf()));
}

bool Tray::discardAt(Point point) {
    const auto hit = std::find_if(items_.rbegin(), items_.rend(),
                                  [point](const Item& item) { return item.sprite->box().contains(point); });
    if (hit == items_.rend())
        return false;
    release(std::prev(hit.base())).remove();
    audio().play("remove_item_from_tray.mp3");
    discardMark_->setPosition(point);
    discardMark_->run(sequence(show(), delay(0.1), hide()));
    return true;
}

Sprite& Tray::release(Items::iterator item) {
    Sprite& sprite = *item->sprite;
    // The sprite may still be fading in or sliding down, and those actions must not run on into
    // its flight to the customer.
    sprite.stopActions();
    sprite.setOpacity(255);
    item->flyingCopy->remove();

    // Taken before erase(), which invalidates the iterator.
    const std::size_t place = item - items_.begin();
    items_.erase(item);
    Check(place);
    return sprite;
}

// With the first of three gone, the old second and third have indexes 0 and 1 and slide to
// places[0] and places[1]. Freeing the top place moves nothing.
void Tray::Check(std::size_t freedPlace) {
    for (std::size_t place = freedPlace; place < items_.size(); ++place)
        items_[place].sprite->run(moveTo(0.2, places[place]));
}

} // namespace lumora
