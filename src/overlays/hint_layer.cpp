/*
 * Moves one hand sprite by timed action sequences and pairs particle bursts with a word of praise.
 * TapEffect and OneWayMove place the hand and then queue its actions, and HideHand cancels them,
 * which is how an endless hint ends. The place in the list of voices is kept in `game`, so it
 * carries over from one layer to the next.
 */
#include "overlays/hint_layer.h"

#include "engine/engine.h"
#include "shell/game_state.h"

namespace lumora {
namespace {

constexpr Point parked{10000, 10000};

constexpr std::array praiseVoices{
    "amazing.mp3",
    "awesome.mp3",
    "perfect.mp3",
    "fantastic.mp3",
    "great.mp3",
    "welldone.mp3",
    "wonderful.mp3",
    "you_are_very_telented.mp3",
    "you_have_got_skills.mp3",
    "excellent.mp3",
};

} // namespace

Hand_Indication::Hand_Indication() : hand_(add<Sprite>(parked, "Hand_Indication.png")) {
    hand_.setAnchor({0.5, 0.9});
    hand_.setScale(0);
    hand_.setOpacity(0);
}

void Hand_Indication::Appriciation() {
    if (praiseCoolDown_.isArmed())
        return;
    praiseCoolDown_.once(1.6);
    // Wrapped before use: after the tenth voice the count stands at 10, and the next call brings
    // it back to 0.
    game.app_cnt %= std::ssize(praiseVoices);
    audio().play(praiseVoices[game.app_cnt++]);
}

void Hand_Indication::TapEffect(Point position, Seconds wait, float scale, int times, float rotation) {
    hand_.setPosition(position);
    hand_.setOpacity(0);
    hand_.setRotation(rotation);
    // The pulse starts from the scale the hand has at that moment. On first use this is 0, so the
    // hand grows out of nothing.
    hand_.run(sequence(delay(wait), fadeTo(0, 255),
                       repeat(times, sequence(scaleTo(0.3, scale - 0.1f), scaleTo(0.3, scale)))));
}

void Hand_Indication::OneWayMove(Point from, Point to, float rotation, Seconds wait, float scale, int times) {
    hand_.setPosition(from);
    hand_.setRotation(rotation);
    hand_.setScale(scale);
    // The hand jumps back to `from` only once it has faded out, so the return is not seen.
    hand_.run(sequence(delay(wait), repeat(times, sequence(fadeTo(0, 255), moveTo(1, to), fadeTo(0.5, 0), place(from))),
                       fadeTo(0, 0), place(parked)));
}

void Hand_Indication::HideHand() {
    hand_.stopActions();
    hand_.setOpacity(0);
    hand_.setPosition(parked);
}

void Hand_Indication::Particle(Point position, float scale, Seconds wait, std::string_view file) {
    burst_ = &add<ParticleSystem>(position, file);
    burst_->setScale(scale);
    after(wait, [this] {
        burst_->restart();
        audio().play("tool_complete.mp3");
        Appriciation();
    });
}

} // namespace lumora
