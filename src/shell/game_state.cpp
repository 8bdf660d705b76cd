/*
 * Keeps the coin total in the settings store and copies it into the game state after each change
 * made here.
 */
#include "shell/game_state.h"

#include "engine/engine.h"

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
    settings().add(coinKey, amount);
    loadCoins();
}

} // namespace lumora
