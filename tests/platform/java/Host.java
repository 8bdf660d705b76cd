import com.sdk.vendaro.VendaroRewardedAdmob;
import java.nio.ByteBuffer;
import lumora.NativeGame;

/** A Java app that hosts the game and plays it by the commands it is given as arguments. */
public final class Host {
    private static final int WIDTH = 320;
    private static final int HEIGHT = 180;
    private static final ByteBuffer surface = ByteBuffer.allocateDirect(WIDTH * HEIGHT * 4);

    public static void main(String[] commands) throws InterruptedException {
        for (String command : commands) {
            try {
                obey(command.split(" "));
            } catch (IllegalStateException refusal) {
                System.out.println(refusal.getMessage());
            }
        }
    }

    private static void obey(String[] words) throws InterruptedException {
        switch (words[0]) {
            case "start" -> start(HEIGHT, System.getProperty("assets"));
            case "start-too-high" -> start(HEIGHT + 1, System.getProperty("assets"));
            case "start-without-assets" -> start(HEIGHT, "nowhere");
            case "wait" -> play(Double.parseDouble(words[1]));
            case "frame" -> NativeGame.frame(Double.parseDouble(words[1]));
            case "tap" -> tap(Float.parseFloat(words[1]), Float.parseFloat(words[2]));
            case "back" -> NativeGame.keyReleased(true);
            case "background" -> NativeGame.background();
            case "foreground" -> NativeGame.foreground();
            case "stop" -> NativeGame.stop();
            case "report" -> reportFromAnotherThread(words[1].split(","));
            case "listen" -> listen();
            case "measure" -> System.out.println("room " + room());
            case "say" -> System.out.println(words[1]);
            default -> throw new IllegalArgumentException(words[0]);
        }
    }

    private static void start(int height, String assets) {
        NativeGame.start(surface, WIDTH, height, assets, System.getProperty("data"));
    }

    private static void play(double seconds) {
        for (double left = seconds; left > 0; left -= 0.125)
            NativeGame.frame(0.125);
    }

    /** How many rows at the top the game has left black for the banner. */
    private static int room() {
        int rows = 0;
        while (rows < HEIGHT && surface.getInt(rows * WIDTH * 4) == 0x000000FF)
            ++rows;
        return rows;
    }

    /** Takes a point of the game's canvas. */
    private static void tap(float canvasX, float canvasY) {
        float x = canvasX / 1024 * WIDTH;
        float y = HEIGHT - canvasY / 768 * (HEIGHT - room());
        NativeGame.touchDown(x, y);
        NativeGame.touchMove(x, y);
        NativeGame.touchUp(x, y);
    }

    private static void reportFromAnotherThread(String[] results) throws InterruptedException {
        Thread reporter = new Thread(() -> {
            for (String result : results) {
                switch (result) {
                    case "loaded" -> VendaroRewardedAdmob.VendaroOnRewardADLoaded();
                    case "failed" -> VendaroRewardedAdmob.VendaroOnRewardAdFailedToLoad();
                    default -> VendaroRewardedAdmob.VendaroOnUserEarnedReward();
                }
            }
        });
        reporter.start();
        reporter.join();
    }

    // These two belong to printing_listener.cpp.
    private static native void listen();

    private static void heard(String result) {
        System.out.println(result + " on " + Thread.currentThread().getName());
    }
}
