// The game's only way to the ads, which live on the app's Java side. Without one, as on the desktop, nothing is shown
// and the banner has no height.
#pragma once

#include "platform/java_side.h"

namespace lumora {

class VendaroRewardListener {
public:
    virtual void onRewardAdLoaded() = 0;
    virtual void onRewardAdFailedToLoad() = 0;
    virtual void onUserEarnedReward() = 0;

protected:
    ~VendaroRewardListener() = default;
};

class Vendaro {
public:
    /// What a position means is up to the Java side.
    enum class rectangleBannerPostion { BesidePauseButtons = 4 };

    using RewardResult = void (VendaroRewardListener::*)();

    Vendaro() = delete;

    /// The host hands over its Java side before the launch, and null when that goes away.
    static void connect(JavaSide* javaSide);

    static void showBannerAdsTop();
    static void hideBannerAds();
    static void showRectangleBanner(rectangleBannerPostion position);
    static void hideRectangleBanner();
    static void hideIconAd();
    static void ShowOverlayAD();
    static void showMoreApps();
    static void showInterstitialAds();
    static void showRewardAds();

    /// In pixels; 0 while no banner is shown.
    static int getBannerHeight();

    /// There is one listener at a time, and it must remove itself before it goes.
    static void setVendaroRewardListener(VendaroRewardListener* listener);
    static void removeVendaroRewardListener();

    /// May be called on any thread. The result reaches whoever is listening at the main thread's next frame.
    static void deliver(RewardResult result);
};

} // namespace lumora
