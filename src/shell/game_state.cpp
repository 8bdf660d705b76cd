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
    settings().catchUp();
    const long long total = 0LL + settings().integer(coinKey) + amount;
    settings().setInteger(coinKey, static_cast<int>(std::clamp<long long>(total, INT_MIN, INT_MAX)));
    settings().flush();
    loadCoins();
}

} // namespace lumora
