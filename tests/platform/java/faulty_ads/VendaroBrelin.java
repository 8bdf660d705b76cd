package com.sdk.vendaro;

import lumora.NativeGame;

/** An ad side that lacks most methods and gets the others wrong. */
public final class VendaroBrelin {
    private static int questions = 0;

    public static void bannerAdTop() {
        System.out.println("bannerAdTop throws");
        throw new IllegalStateException("no network");
    }

    public static void ShowAlertAD() {
        try {
            NativeGame.stop();
        } catch (IllegalStateException refusal) {
            System.out.println(refusal.getMessage());
        }
    }

    public static String bannerHeight() {
        return switch (++questions) {
            case 1 -> null;
            case 2 -> throw new IllegalStateException("no banner");
            default -> "30";
        };
    }
}
