/*
 * Repeats its check as an action on the layer itself.
 */
#include "platform/banner_room.h"

#include "engine/engine.h"
#include "platform/ad_bridge.h"

namespace lumora {

void showTopBanner(Node& layer) {
    Vendaro::hideRectangleBanner();
    Vendaro::showBannerAdsTop();
    viewScale(layer);
}

void viewScale(Node& layer) {
    GetBannerHeight(layer);
    layer.run(forever(sequence(delay(1), call([&layer] { GetBannerHeight(layer); }))));
}

void GetBannerHeight(Node& layer) {
    if (!audio().isMusicPlaying()) {
        startMusic();
        audio().setEffectsVolume(1.2f);
    }
    // A vertical scale of 1 means that no room has been made. Without a banner the result is 1
    // again, so checks go on; 72 pixels of 720 give 0.9, which ends them.
    if (layer.scale().y == 1) {
        layer.setAnchor({0.5, 0});
        layer.setScale(layer.scale().x, 1 - static_cast<float>(Vendaro::getBannerHeight()) / Device_Resosultion_Height);
    }
}

void startMusic() {
    audio().playMusic("MM_Bg.mp3");
    audio().setMusicVolume(0.3f);
}

} // namespace lumora
