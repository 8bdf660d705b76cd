#include "shell/game_state.h"

#include "engine/engine.h"

#include <algorithm>
#include <climits>

namespace lumora {
namespace {
constexpr const char* coinKey = "TotalGameCoin";
} // namespace

void loadCoins() {
    game.Total_Coin = settings().integer(coinKey);
}

bool coinsAreStored() {
    return settings().contains(coinKey);
}

void addCoins(int amount) {
    game.Total_Coin = static_cast<int>(std::clamp<long long>(0LL + game.Total_Coin + amount, INT_MIN, INT_MAX));
    settings().setInteger(coinKey, game.Total_Coin);
    settings().flush();
}

} // namespace lumora
