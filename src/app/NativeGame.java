package lumora;

import java.nio.ByteBuffer;

/**
 * The game in liblumora.so, as a Java app hosts it (docs/java.md). Call everything on one thread, which is then the
 * game's main thread. While the game is not running, every call but start does nothing.
 */
public final class NativeGame {
    static {
        System.loadLibrary("lumora");
    }

    private NativeGame() {}

    /**
     * Launches the game on a surface: a direct buffer of width × height RGBA pixels, top row first.
     *
     * @throws IllegalStateException with the reason, if it cannot start
     */
    public static native void start(ByteBuffer surface, int width, int height, String assets, String data);

    /** Moves the game on by the time since the last frame and draws it into the surface. */
    public static native void frame(double seconds);

    // One touch at a time, in pixels from the surface's top left.
    public static native void touchDown(float x, float y);
    public static native void touchMove(float x, float y);
    public static native void touchUp(float x, float y);

    public static native void keyReleased(boolean isBack);

    public static native void background();
    public static native void foreground();

    /** Ends the game and stores what was not stored yet. It may be started again. */
    public static native void stop();
}
