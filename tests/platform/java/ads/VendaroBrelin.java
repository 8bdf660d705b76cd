package com.sdk.vendaro;

import java.util.Arrays;

/** An ad side that prints each call. Its banner is 30 pixels high. */
public final class VendaroBrelin {
    public static void bannerAdTop() { print("bannerAdTop"); }
    public static void rectangleBannerHide() { print("rectangleBannerHide"); }
    public static void showRectangleBanner(int position) { print("showRectangleBanner", position); }
    public static void hideBanner() { print("hideBanner"); }
    public static void showIconAd(int left, int top, int width, int height) { print("showIconAd", left, top, width, height); }
    public static void ShowAlertAD() { print("ShowAlertAD"); }
    public static void moreApps() { print("moreApps"); }
    public static void interstitialAd() { print("interstitialAd"); }
    public static void RewardVideoAD() { print("RewardVideoAD"); }

    public static String bannerHeight() {
        print("bannerHeight");
        return "30";
    }

    private static void print(String method, int... arguments) {
        System.out.println(arguments.length == 0 ? method : method + Arrays.toString(arguments));
    }
}
