// What most tests start from: a fresh data directory, a headless game on it, and ways to ask what was seen and heard.
#pragma once

#include "shell/areas.h"
#include "support/automatic_player.h"
#include "support/headless_game.h"
#include "support/temporary_directory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace lumora {

inline void PrintTo(Point point, std::ostream* out) {
    *out << '(' << point.x << ", " << point.y << ')';
}

MATCHER_P2(IsNear, expected, tolerance, "") {
    return std::abs(arg.x - expected.x) <= tolerance && std::abs(arg.y - expected.y) <= tolerance;
}

inline auto IsAt(Point expected, float tolerance = 0.01f) {
    return IsNear(expected, tolerance);
}

class GameTest : public testing::Test {
protected:
    using Stored = std::map<std::string, int>;
    using Names = std::vector<std::string>;

    /// Fails the test if any asset was missing, unless the test took those events itself.
    void TearDown() override;

    /// Starts the game, or ends it and starts it again, after adding `stored` to its settings file.
    void launch(const Stored& stored = {});

    /// Go straight to a scene, launching the game first if need be.
    void openLevel(const Area& area, int level);
    void openScene(SceneMaker scene);

    /// Opens a level, waits for the level-target pop-up, presses Start and waits until taps are taken.
    void startLevel(const Area& area, int level);

    std::vector<Seen> allShown(std::string_view content);
    bool isShown(std::string_view content) { return !allShown(content).empty(); }

    /// The topmost thing with this file or text. Throws if there is none.
    Seen shown(std::string_view content);
    void tapOn(std::string_view content) { play->tap(shown(content).box.centre()); }
    LevelView view() { return LevelView(play->look()); }

    /// Steps until the condition holds and returns how long that took. Throws if it is not so within `limit`.
    Seconds waitUntil(const std::function<bool()>& condition, Seconds limit = 60);
    Seconds waitFor(std::string_view content, Seconds limit = 60);

    /// Taps in a level and waits until the main character is done. Returns how long that took.
    Seconds send(Point point);

    /// The names of the events of a type since the last call of forget(). Lines that the store's writes log are
    /// waited for, as the real time between frames would.
    Names events(EventType type);
    Names allEvents(); ///< of whatever type, in order
    int timesHeard(std::string_view file);
    void forget();

    /// What a second process would find in the settings file once the writes flushed so far are done.
    int flushed(std::string_view key);

    /// Lets the game's writes flushed so far be done, as the real time between frames would.
    void waitForTheWrites() { play->engine().settings().waitUntilWritten(); }

    TemporaryDirectory data;
    HeadlessGame::Options options{.dataDirectory = data.path()};
    std::optional<HeadlessGame> play;
};

} // namespace lumora
