// The layer over a level that praises the player, points with a hand and throws confetti.
#pragma once

#include "engine/particles.h"
#include "engine/sprite.h"

namespace lumora {

class Hand_Indication final : public Layer {
public:
    Hand_Indication();

    /// Plays the next of ten praise voices, unless the last one began less than 1.6 s ago.
    void Appriciation();

    /// After `wait` the hand shows at `position` and pulses `times` times, which may be `endlessly`.
    void TapEffect(Point position, Seconds wait, float scale, int times, float rotation);

    /// After `wait` the hand glides from one point to the other and fades, `times` times.
    void OneWayMove(Point from, Point to, float rotation, Seconds wait, float scale, int times);

    void HideHand();

    /// After `wait`, a burst of particles with a chime and a word of praise.
    void Particle(Point position, float scale, Seconds wait, std::string_view file);

    Sprite& hand() { return hand_; }

private:
    Sprite& hand_;
    Timer& praiseCoolDown_ = addTimer([] {});
    ParticleSystem* burst_ = nullptr;
};

} // namespace lumora
