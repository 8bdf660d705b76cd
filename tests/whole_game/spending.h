// What the upgrades in a settings store have cost, worked out from the shop's price list.
#pragma once

#include "engine/settings.h"
#include "shell/areas.h"

namespace lumora {

inline int spentOnUpgrades(const Settings& store) {
    int spent = 0;
    for (const Area& area : areas) {
        for (int item = 1; item <= area.items; ++item) {
            const int level = store.integer(area.itemKey(item));
            spent += (level >= 2 ? 500 : 0) + (level >= 3 ? 1000 : 0);
        }
    }
    return spent;
}

/// The coins that were ever received, whether or not they have been spent since.
inline int coinsReceived(const Settings& store) {
    return store.integer("TotalGameCoin") + spentOnUpgrades(store);
}

} // namespace lumora
