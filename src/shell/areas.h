// The table of the ship's five areas, through which menus and overlays reach an area's keys, pictures and scene.
#pragma once

#include "engine/scene.h"
#include "shell/game_state.h"

#include <array>
#include <string>

namespace lumora {

using SceneMaker = ScenePtr (*)();

/// The levels lie above the shell, so the application is told at its creation how to open them.
struct LevelScenes {
    SceneMaker pool, snackBar, clinic, mall, cafe, tutorial;
};

inline LevelScenes levelScenes{};

struct Area {
    int number; ///< its value of LevelTypeSelect
    SceneMaker LevelScenes::*scene;
    int GameState::*levelNumber;
    StarTable GameState::*stars;
    const char* starKeyPattern;
    int items;
    const char* itemKeyPattern;
    const char* itemImagePattern;
    bool logsStars = true; ///< when level selection reads them

    std::string starKey(int level) const;
    std::string itemKey(int item) const;
    std::string itemImage(int item, int itemLevel) const;

    /// Reads the stored stars into the game state.
    void loadStars(bool logEach) const;

    /// Replaces the running scene with the given level of this area.
    void openLevel(int level) const;
};

inline constexpr Area poolArea{
    .number = 1,
    .scene = &LevelScenes::pool,
    .levelNumber = &GameState::ShipLevelNo,
    .stars = &GameState::ShipTotalStar,
    .starKeyPattern = "ShipTotalStar%d",
    .items = 2,
    .itemKeyPattern = "PoolpurchaseIteam%d",
    .itemImagePattern = "playareaview_purchse_%d_%d.png",
};

inline constexpr Area snackBarArea{
    .number = 2,
    .scene = &LevelScenes::snackBar,
    .levelNumber = &GameState::FV_1_LevelNo,
    .stars = &GameState::FV_1_TotalStar,
    .starKeyPattern = "FV_1_TotalStar%d",
    .items = 4,
    .itemKeyPattern = "Food1purchaseIteam%d",
    .itemImagePattern = "Foodview1view_purchse_%d_%d.png",
};

inline constexpr Area clinicArea{
    .number = 3,
    .scene = &LevelScenes::clinic,
    .levelNumber = &GameState::Doctor_LevelNo,
    .stars = &GameState::Doctor_TotalStar,
    .starKeyPattern = "Doctor_TotalStar%d",
    .items = 4,
    .itemKeyPattern = "TreatmentpurchaseIteam%d",
    .itemImagePattern = "Tretmentview_purchse_%d_%d.png",
};

inline constexpr Area mallArea{
    .number = 4,
    .scene = &LevelScenes::mall,
    .levelNumber = &GameState::Shopping_LevelNo,
    .stars = &GameState::Shopping_TotalStar,
    .starKeyPattern = "Shopping_TotalStar%d",
    .items = 4,
    .itemKeyPattern = "ShoppingpurchaseIteam%d",
    .itemImagePattern = "FinShopingview_purchse_%d_%d.png",
    .logsStars = false,
};

inline constexpr Area cafeArea{
    .number = 5,
    .scene = &LevelScenes::cafe,
    .levelNumber = &GameState::FV_2_LevelNo,
    .stars = &GameState::FV_2_TotalStar,
    .starKeyPattern = "FV_2_TotalStar%d",
    .items = 4,
    .itemKeyPattern = "Food2purchaseIteam%d",
    .itemImagePattern = "foodview2_purchse_%d_%d.png",
};

inline constexpr std::array areas{poolArea, snackBarArea, clinicArea, mallArea, cafeArea};

/// The area of LevelTypeSelect. Level selection, the levels and their overlays only exist once one has been chosen.
const Area& selectedArea();

} // namespace lumora
