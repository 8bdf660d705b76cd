/*
 * Turns an area's row in the table into settings keys, picture names, stored stars and a running
 * level, following the row's member pointers into the game state and the level scenes.
 */
#include "shell/areas.h"

#include "engine/engine.h"

namespace lumora {

std::string Area::starKey(int level) const {
    return formatted(starKeyPattern, level);
}

std::string Area::itemKey(int item) const {
    return formatted(itemKeyPattern, item);
}

std::string Area::itemImage(int item, int itemLevel) const {
    return formatted(itemImagePattern, item, itemLevel);
}

void Area::loadStars(bool logEach) const {
    for (int level = 1; level <= levelsPerArea; ++level) {
        (game.*stars)[level] = settings().integer(starKey(level));
        if (logEach)
            logLine("ShipTotalStar=%d", (game.*stars)[level]);
    }
}

void Area::openLevel(int level) const {
    game.*levelNumber = level;
    engine().replaceScene((levelScenes.*scene)());
}

const Area& selectedArea() {
    // Before a choice LevelTypeSelect is 0, and the index -1 makes at() throw instead of reading
    // outside the table.
    return areas.at(game.LevelTypeSelect - 1);
}

} // namespace lumora
