package com.sdk.vendaro;

/** The class through which an app's ad side reports on a rewarded video. */
public final class VendaroRewardedAdmob {
    public static native void VendaroOnRewardADLoaded();
    public static native void VendaroOnRewardAdFailedToLoad();
    public static native void VendaroOnUserEarnedReward();
}
