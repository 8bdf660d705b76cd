// The game's only source of chance. The same seed gives the same game.
#pragma once

#include <cstdint>
#include <random>

namespace lumora {

class Random {
public:
    explicit Random(std::uint32_t seed) : generator_(seed) {}

    /// Both ends can be drawn.
    int between(int lowest, int highest) { return std::uniform_int_distribution(lowest, highest)(generator_); }
    bool bit() { return between(0, 1) == 1; }
    float around(float middle, float spread) {
        return middle + spread * std::uniform_real_distribution(-1.0f, 1.0f)(generator_);
    }

private:
    std::mt19937 generator_;
};

} // namespace lumora
