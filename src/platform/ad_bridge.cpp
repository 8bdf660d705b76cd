/*
 * Passes requests for ads to the Java side by method name and brings reward results back to a
 * single listener. Both are held as plain pointers that this code does not own. A request without
 * a Java side is dropped, and so is a result for which nobody is listening when the main thread
 * gets to it.
 */
#include "platform/ad_bridge.h"

#include "engine/engine.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace lumora {
namespace {

JavaSide* java = nullptr;
VendaroRewardListener* vendaroRewardListener = nullptr;

void callJava(const char* method, std::initializer_list<int> arguments = {}) {
    if (java)
        java->call(method, arguments);
}

} // namespace

void Vendaro::connect(JavaSide* javaSide) {
    java = javaSide;
}

void Vendaro::showBannerAdsTop() {
    callJava("bannerAdTop");
}

void Vendaro::hideBannerAds() {
    callJava("hideBanner");
}

void Vendaro::showRectangleBanner(rectangleBannerPostion position) {
    callJava("showRectangleBanner", {static_cast<int>(position)});
}

void Vendaro::hideRectangleBanner() {
    callJava("rectangleBannerHide");
}

void Vendaro::hideIconAd() {
    // The icon is hidden by giving it no size, in the bottom left corner. Java measures down from the top.
    callJava("showIconAd", {0, static_cast<int>(engine().surfaceSize().height), 0, 0});
}

void Vendaro::ShowOverlayAD() {
    callJava("ShowAlertAD");
}

void Vendaro::showMoreApps() {
    callJava("moreApps");
}

void Vendaro::showInterstitialAds() {
    callJava("interstitialAd");
}

void Vendaro::showRewardAds() {
    callJava("RewardVideoAD");
}

int Vendaro::getBannerHeight() {
    // No Java side and no answer both become an empty text, which strtoll reads as 0, as it does
    // text that does not start with a number. The clamp keeps huge values within an int.
    const std::string text = java ? java->callForText("bannerHeight").value_or("") : "";
    return static_cast<int>(std::clamp<long long>(std::strtoll(text.c_str(), nullptr, 10), INT_MIN, INT_MAX));
}

void Vendaro::setVendaroRewardListener(VendaroRewardListener* listener) {
    vendaroRewardListener = listener;
}

void Vendaro::removeVendaroRewardListener() {
    vendaroRewardListener = nullptr;
}

void Vendaro::deliver(RewardResult result) {
    // The listener is looked up when the task runs, not when it is queued, so one removed in
    // between is not called.
    runOnMainThread([result] {
        if (vendaroRewardListener)
            (vendaroRewardListener->*result)();
    });
}

} // namespace lumora
