/*
 * Runs one headless game per test and answers questions about it by filtering its screen and its
 * events. Opening a level or scene launches the game if none runs, and the waits step it frame by
 * frame until a condition holds. Events pile up until forget() takes them, which first checks that
 * no asset was missing; a relaunch and the end of a test both go through it.
 */
#include "support/game_fixture.h"

#include <algorithm>
#include <stdexcept>

namespace lumora {

void GameTest::TearDown() {
    forget();
}

void GameTest::launch(const Stored& stored) {
    // The old game's events are checked while it still exists, and it ends before `stored` is
    // written to the settings file.
    forget();
    play.reset();
    if (!stored.empty()) {
        ConsoleJournal journal;
        Settings file(options.dataDirectory, journal);
        for (const auto& [key, value] : stored)
            file.setInteger(key, value);
    }
    play.emplace(options);
}

void GameTest::openLevel(const Area& area, int level) {
    if (!play)
        launch();
    game.LevelTypeSelect = area.number;
    area.openLevel(level);
    play->engine().settle();
}

void GameTest::openScene(SceneMaker scene) {
    if (!play)
        launch();
    play->engine().replaceScene(scene());
    play->engine().settle();
}

void GameTest::startLevel(const Area& area, int level) {
    openLevel(area, level);
    waitFor("target_start_btn.png");
    tapOn("target_start_btn.png");
    play->wait(0.5);
}

std::vector<Seen> GameTest::allShown(std::string_view content) {
    std::vector<Seen> screen = play->look();
    std::erase_if(screen, [content](const Seen& seen) { return seen.content != content; });
    return screen;
}

Seen GameTest::shown(std::string_view content) {
    const std::vector<Seen> matches = allShown(content);
    if (matches.empty())
        throw std::runtime_error(std::string(content) + " is not shown in " + play->scene());
    return matches.back();
}

Seconds GameTest::waitUntil(const std::function<bool()>& condition, Seconds limit) {
    int frames = 0;
    // The condition is tested before each step, so one that already holds returns 0 without
    // advancing the game.
    for (; !condition(); ++frames) {
        if (frames * frameInterval > limit)
            throw std::runtime_error("waited in vain in " + play->scene());
        play->step();
    }
    return frames * frameInterval;
}

Seconds GameTest::waitFor(std::string_view content, Seconds limit) {
    return waitUntil([&] { return isShown(content); }, limit);
}

Seconds GameTest::send(Point point) {
    play->tap(point);
    // Right after the tap she may still look idle, which would end the wait at once. This step
    // lets the game react, and its frame is added to the result.
    play->step();
    return frameInterval + waitUntil([this] { return view().idleAt.has_value(); });
}

GameTest::Names GameTest::events(EventType type) {
    if (type == EventType::Log)
        waitForTheWrites();
    Names names;
    for (const Event& event : play->events()) {
        if (event.type == type)
            names.push_back(event.name);
    }
    return names;
}

GameTest::Names GameTest::allEvents() {
    waitForTheWrites();
    Names names;
    for (const Event& event : play->events())
        names.push_back(event.name);
    return names;
}

int GameTest::timesHeard(std::string_view file) {
    return static_cast<int>(std::ranges::count(events(EventType::Sound), file) +
                            std::ranges::count(events(EventType::Loop), file));
}

void GameTest::forget() {
    if (!play)
        return;
    EXPECT_THAT(events(EventType::Missing), testing::IsEmpty());
    play->takeEvents();
}

int GameTest::flushed(std::string_view key) {
    if (play)
        waitForTheWrites();
    // A separate store on the same directory reads the file, not what the running game holds in
    // memory.
    ConsoleJournal journal;
    return Settings(options.dataDirectory, journal).integer(key);
}

} // namespace lumora
