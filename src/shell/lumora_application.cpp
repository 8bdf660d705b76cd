/*
 * Prepares the game state at the launch and hands over to the loading screen. Loading the progress
 * may have to wait for the settings file, so it sits in a function that can be called repeatedly:
 * the launch tries it first, the loading screen tries again on its ticks, and a flag in the game
 * state makes it happen once.
 */
#include "shell/lumora_application.h"

#include "engine/engine.h"
#include "platform/banner_room.h"
#include "shell/loading_screen.h"

namespace lumora {
namespace {

constexpr int firstRunCoins = 500;

// Chooses between three cases: the marker is set, the marker is gone but coins are stored, or
// neither exists. Only the last grants coins.
void loadOrGrantCoins() {
    if (settings().flag("OnceCoinboolset")) {
        loadCoins();
        logLine("Total_Coin=%d", game.Total_Coin);
    } else if (coinsAreStored()) {
        // The first-run marker is lost, but the store has been played on: the coins in it are the player's.
        settings().setFlag("OnceCoinboolset", true);
        settings().flush();
        loadCoins();
        logLine("Total_Coin=%d kept, though OnceCoinboolset was not set", game.Total_Coin);
    } else {
        // The marker is stored along with the grant, so the next launch takes the first branch and
        // does not grant the 500 coins again.
        settings().setFlag("OnceCoinboolset", true);
        addCoins(firstRunCoins);
        settings().flush(); // the launch is no frame
        logLine("energy_store=%d", game.Total_Coin);
    }
}

} // namespace

bool progressIsLoaded() {
    // While the file is awaited nothing is read and the answer is false, so the caller has to ask
    // again later.
    if (!game.isProgressLoaded && !settings().isWaitingForFile()) {
        for (const Area& area : areas)
            area.loadStars(area.number == poolArea.number);
        loadOrGrantCoins();
        game.isProgressLoaded = true;
    }
    return game.isProgressLoaded;
}

void LumoraApplication::onLaunch() {
    // Resets the whole state, isProgressLoaded included, and so must come before
    // progressIsLoaded(), whose coins and stars it would otherwise wipe out.
    game = {.purchasePass = plainItems};
    const Size ResolutionSize = engine().surfaceSize();
    Device_Resosultion_Height = ResolutionSize.height;

    progressIsLoaded();
    startMusic();
    for (const char* effect : {"food_thrown_into_the_air_(towards_tray).mp3", "level fail.mp3", "WInGAme.mp3"})
        audio().preload(effect);
    engine().replaceScene(lodingscreen::createScene());
}

void LumoraApplication::onBackground() {
    engine().stopFrameLoop();
}

void LumoraApplication::onForeground() {
    engine().startFrameLoop();
}

SurfaceAttributes LumoraApplication::surfaceAttributes() const {
    return {.red = 8, .green = 8, .blue = 8, .alpha = 8, .depth = 24, .stencil = 8, .multisampling = 0};
}

} // namespace lumora
