/*
 * Plays the game from what is on the screen, as a person would, with no access to its inner state.
 * Each frame the pictures are read into a LevelView, the bubbles in it are matched with the orders
 * remembered from earlier frames, and, once the figure has stood idle long enough, a single tap is
 * chosen. Result screens, the target pop-up and the shoe game are dealt with before that, and the
 * tutorial has a simpler loop of its own. Places and ages of orders carry over between frames, so
 * a turn is taken once per frame.
 */
#include "support/automatic_player.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace lumora {
namespace {

// A pause of 0.3 seconds at 60 frames a second, kept before reacting to anything new.
constexpr int reactionFrames = 18;
constexpr std::size_t trayPlaces = 3;
constexpr float trayCentre = 55.718f;
// The two goods numbered just below it, 8 and 9, are its fillings.
constexpr int bun = 10;
constexpr float dragStep = 14; ///< points a frame
// 20 frames of 14 points drag the shoe 280 points.
constexpr int dragFrames = 20;

/// The number that ends a picture's name.
int numberOf(const std::string& file) {
    // A name ending in "_12.png" gives 12, as stoi stops at the dot. Without an underscore, or
    // with no digit right after the last one, the result is 0.
    const std::size_t underscore = file.rfind('_');
    return underscore != std::string::npos && std::isdigit(file[underscore + 1])
               ? std::stoi(file.substr(underscore + 1))
               : 0;
}

bool has(const Seen& seen, std::string_view part) {
    return seen.content.find(part) != std::string::npos;
}

bool isIcon(const Seen& seen) {
    return has(seen, "Think_Object_") || has(seen, "think_popu_item_") || has(seen, "Process_hint_new_");
}

// The result points into the given screen and must not outlive it.
const Seen* find(const std::vector<Seen>& screen, std::string_view file) {
    const auto found = std::ranges::find(screen, file, &Seen::content);
    return found == screen.end() ? nullptr : &*found;
}

} // namespace

LevelView::LevelView(const std::vector<Seen>& screen) {
    for (auto seen = screen.begin(); seen != screen.end(); ++seen) {
        if (has(*seen, "item_popup_square_") && std::next(seen) != screen.end()) {
            const Point at = seen->at;
            ++seen; // a bubble's icon is drawn right after it
            // A bubble whose next picture is no icon has no wish and stands for money to collect.
            // That next picture is used up either way and not looked at again.
            bubbles.push_back({at, isIcon(*seen) ? std::optional(numberOf(seen->content)) : std::nullopt});
        } else if (has(*seen, "ThumbObject")) {
            sources.push_back({seen->at, numberOf(seen->content)});
            hasBurgerMachine = has(*seen, "QXPA_");
        } else if (isIcon(*seen) && std::abs(seen->at.x - trayCentre) < 0.01f) {
            tray.push_back({seen->at, numberOf(seen->content)});
        } else if (has(*seen, "QXPA_pc.png")) {
            desk = seen->at;
        } else if (has(*seen, "ThinkingPopup_Burger.png")) {
            burgerStarted = true;
        } else if (seen->animation == "Front_normal_ani" && seen->isMirrored) {
            idleAt = seen->at; // customers never stand mirrored
        }
    }
}

Point LevelView::sourceOf(int good) const {
    // If no source offers the good, the index equals the size and at() throws instead of giving a
    // wrong place.
    return sources.at(std::ranges::find(sources, good, &Good::number) - sources.begin()).at;
}

bool LevelView::carries(int good) const {
    return std::ranges::find(tray, good, &Good::number) != tray.end();
}

std::optional<Point> invitationOn(const std::vector<Seen>& screen) {
    const auto invites = [](const Seen& seen) {
        // A button that is still fading in does not count as an invitation yet.
        return seen.opacity == 255 &&
               (has(seen, "Demo_Touch_ani_") || has(seen, "DS_yes") || has(seen, "Continue.png"));
    };
    const auto found = std::ranges::find_if(screen, invites);
    return found == screen.end() ? std::nullopt : std::optional(found->at);
}

// Gives up after 300 seconds of game time. If eachFrame is given, it replaces the step and must
// advance the game itself, or the loop sees the same screen over and over.
bool AutomaticPlayer::takeTutorial(const std::function<void()>& eachFrame) {
    for (int frame = 0, invitedFor = 0; frame * frameInterval < 300; ++frame) {
        const std::vector<Seen> screen = game_.look();
        if (find(screen, "tutorialnewbutton.png"))
            return true;
        const auto invitation = invitationOn(screen);
        // Any frame without an invitation starts the count again, so a tap needs 19 frames in a
        // row with one.
        invitedFor = invitation ? invitedFor + 1 : 0;
        if (invitedFor > reactionFrames) {
            game_.tap(*invitation);
            invitedFor = 0;
        }
        eachFrame ? eachFrame() : game_.step();
    }
    return false;
}

AutomaticPlayer::Outcome AutomaticPlayer::playLevel(const std::function<void()>& eachFrame) {
    // Orders left from an earlier level would otherwise bring their old ages along.
    orders_.clear();
    for (int frame = 0; frame * frameInterval < 600; ++frame) {
        if (const auto outcome = takeTurn())
            return *outcome;
        eachFrame ? eachFrame() : game_.step();
    }
    return Outcome::Unfinished;
}

std::optional<AutomaticPlayer::Outcome> AutomaticPlayer::takeTurn() {
    const std::vector<Seen> screen = game_.look();
    if (find(screen, "level_complete_use.png"))
        return Outcome::Won;
    if (find(screen, "level_failed.png"))
        return Outcome::Lost;
    if (const Seen* startButton = find(screen, "target_start_btn.png")) {
        game_.tap(startButton->at);
        return std::nullopt;
    }
    if (find(screen, "shoesSVD.png")) {
        fitShoe(screen);
        return std::nullopt;
    }

    const LevelView view(screen);
    noteOrders(view);
    // Counts frames in which the player's figure stands still; walking resets it, and so does a
    // tap, which leaves the figure time to set off.
    idleFrames_ = view.idleAt ? idleFrames_ + 1 : 0;
    if (idleFrames_ > reactionFrames) {
        if (const auto point = chooseTap(view)) {
            game_.tap(*point);
            idleFrames_ = 0;
        }
    }
    return std::nullopt;
}

void AutomaticPlayer::noteOrders(const LevelView& view) {
    const auto same = [](const LevelView::Bubble& a, const LevelView::Bubble& b) {
        return a.at == b.at && a.wish == b.wish;
    };
    // An order lasts as long as a bubble with the same place and the same wish. When a wish turns
    // into money at the same place, the old order goes and a new one starts at age zero.
    std::erase_if(orders_, [&](const Order& order) {
        return std::ranges::none_of(view.bubbles, [&](const auto& bubble) { return same(bubble, order.bubble); });
    });
    for (const LevelView::Bubble& bubble : view.bubbles) {
        if (std::ranges::none_of(orders_, [&](const Order& order) { return same(bubble, order.bubble); }))
            orders_.push_back({bubble, game_.frame()});
    }
}

std::optional<Point> AutomaticPlayer::chooseTap(const LevelView& view) {
    std::vector<Order*> servable;
    std::vector<Order*> toFetch;
    // A copy from which matched goods are struck off, so one good serves one order. With a single
    // 4 on the tray and two wishes for 4, the first is servable and the second has to be fetched.
    std::vector<LevelView::Good> spare = view.tray;
    Seconds oldestMoney = -1;
    for (Order& order : orders_) {
        if (!order.bubble.wish) {
            oldestMoney = std::max(oldestMoney, ageOf(order));
        } else if (!order.isServed && ageOf(order) >= reactionFrames * frameInterval) {
            const auto carried = std::ranges::find(spare, *order.bubble.wish, &LevelView::Good::number);
            (carried != spare.end() ? servable : toFetch).push_back(&order);
            if (carried != spare.end())
                spare.erase(carried);
        }
    }

    // Money waits ten seconds and a wish about eight. While there is time, one trip fetches for several customers.
    const bool moneyPresses = oldestMoney > 6;
    // Orders are kept in the order they were first seen, so the front one is the oldest. With
    // another good still to fetch, a servable order aged 3 seconds waits for the trip, while one
    // aged 4.6 is served at once, unless a burger is under way.
    const bool serveNow = !servable.empty() && (toFetch.empty() || servable.size() == trayPlaces ||
                                                (ageOf(*servable.front()) > 4.5 && !view.burgerStarted));
    if (moneyPresses && !view.burgerStarted)
        return view.desk;
    if (serveNow) {
        // The bubble may stay visible until the figure arrives; the mark keeps it from being
        // tapped again.
        servable.front()->isServed = true;
        return servable.front()->bubble.at;
    }
    if (!toFetch.empty())
        return view.tray.size() == trayPlaces ? spare.front().at : fetch(view, *toFetch.front()->bubble.wish);
    return oldestMoney >= 0 ? view.desk : std::nullopt;
}

Point AutomaticPlayer::fetch(const LevelView& view, int good) {
    // A filling needs a bun first: a wish for 9 leads to source 10, and to source 9 once the
    // started burger is seen. Without the machine, 8 and 9 are ordinary goods.
    const bool isFilling = view.hasBurgerMachine && (good == bun - 1 || good == bun - 2);
    return view.sourceOf(isFilling && !view.burgerStarted ? bun : good);
}

void AutomaticPlayer::fitShoe(const std::vector<Seen>& screen) {
    // The level stands still meanwhile, so its orders get no older.
    for (Order& order : orders_)
        ++order.since;

    // A drag under way moves on by one step per frame and takes precedence over looking for the
    // hand.
    if (drag_) {
        continueDrag();
        return;
    }
    const Seen* hand = find(screen, "Hand_Indication.png");
    idleFrames_ = hand && hand->opacity > 0 ? idleFrames_ + 1 : 0;
    if (idleFrames_ <= reactionFrames)
        return;
    if (const Seen* down = find(screen, "down_aerrowSVD.png"))
        beginDrag(down->at, {0, -dragStep});
    else if (const Seen* left = find(screen, "left_aerrowSVD.png"))
        beginDrag(left->at, {-dragStep, 0});
}

void AutomaticPlayer::beginDrag(Point from, Point step) {
    game_.engine().touchDown(from);
    drag_ = Drag{from, step, dragFrames};
    idleFrames_ = 0;
}

void AutomaticPlayer::continueDrag() {
    drag_->finger = drag_->finger + drag_->step;
    game_.engine().touchMove(drag_->finger);
    // The finger is lifted where the last move left it, and the drag is cleared so that the next
    // frame can wait for a new hint.
    if (--drag_->framesLeft == 0) {
        game_.engine().touchUp(drag_->finger);
        drag_.reset();
    }
}

} // namespace lumora
