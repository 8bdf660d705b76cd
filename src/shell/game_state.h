// What the scenes share. It lasts from the launch to the end of the process, and only the main thread touches it.
#pragma once

#include "engine/geometry.h"

#include <algorithm>
#include <array>
#include <string>

namespace lumora {

inline constexpr int levelsPerArea = 10;
inline constexpr int mostItems = 4;
inline constexpr int topItemLevel = 3;
inline constexpr int mostSlots = 9;

/// What each customer who pays adds to the level's coins on the coin panel.
inline constexpr int levelCoinsPerCustomer = 30;

// Levels, shop items and customer slots are numbered from 1, so these tables leave element 0 unused.
using StarTable = std::array<int, levelsPerArea + 1>;
using ItemLevels = std::array<int, mostItems + 1>;

template <class Value>
using PerSlot = std::array<Value, mostSlots + 1>;

inline constexpr ItemLevels plainItems{0, 1, 1, 1, 1};

/// A stored item level may be any number, and counts as the nearest level there is.
constexpr int nearestItemLevel(int stored) {
    return std::clamp(stored, 1, topItemLevel);
}

struct GameState {
    // Progress
    int Total_Coin = 0;      ///< mirrors the stored total; change it through addCoins
    int LevelTypeSelect = 0; ///< the number of the chosen area
    int ShipLevelNo = 0, FV_1_LevelNo = 0, Doctor_LevelNo = 0, Shopping_LevelNo = 0, FV_2_LevelNo = 0;
    StarTable ShipTotalStar{}, FV_1_TotalStar{}, Doctor_TotalStar{}, Shopping_TotalStar{}, FV_2_TotalStar{};
    ItemLevels purchasePass{}; ///< the upgrade levels of the area being played

    // The level being played. A group at a table counts as one customer.
    int CustomerTarget = 0;      ///< how many must pay
    int TotalCharatcerCount = 0; ///< the divisor of the progress meter
    int TotalCharatcer = 0;      ///< not yet gone
    int TotalCustmerEnter = 0;   ///< still to come
    int ShipCustomerServerd = 0; ///< have paid
    int levelCoin = 0;
    int StarCount_Ship = 0;
    PerSlot<Point> CoinPosN{}; ///< where a slot's coins fly from
    PerSlot<int> Ch_Score{};   ///< how many coins a slot's serve earned

    // The shell
    bool isProgressLoaded = false; ///< from the settings file, or as a first run's where it could not be read
    bool open_check = false;       ///< the pause pop-up is open
    bool demoredirectVar = false;  ///< the tutorial is running
    int app_cnt = 0;               ///< the praise voice heard last
    std::string path1;             ///< the picture of the level behind the shop; empty if it could not be saved
};

inline GameState game;

/// Reads the stored coin total into the game state.
void loadCoins();

/// Whether the settings store holds a coin total, which only a game that has been played can have put there.
bool coinsAreStored();

/// Changes the stored coin total, stopping at the limits of an int. The change is made on top of the file as it is
/// now, which a restore may have put in place, and stored with whatever else changed in the same frame or touch, as it
/// ends: the coins of several guests that land in one frame take one write.
void addCoins(int amount);

} // namespace lumora
