// The shopping mall. Its own rules are the fitting room's curtain, and the shoes that sometimes have to be fitted.
#pragma once

#include "levels/core/area_level.h"

namespace lumora {

class ShopingMall_View final : public AreaLevel {
public:
    static ScenePtr createScene() { return std::make_unique<ShopingMall_View>(); }
    ShopingMall_View();

private:
    void onOrder(CustomerSlot& slot) override;
    void onHandOver(CustomerSlot& slot) override;
    void onSetOff(int slot) override;
};

} // namespace lumora
