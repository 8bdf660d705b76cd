// lumora-bench: plays level 10 of each area and prints how fast and how large the game is. It draws in a window if
// there is a display, and decodes and mixes its sounds without playing them. Given names of areas, it only plays
// those.
#include "app/make_application.h"
#include "engine/sdl/mixer.h"
#include "shell/area_select.h"
#include "shell/level_select.h"
#include "shell/main_menu.h"
#include "support/automatic_player.h"
#include "support/temporary_directory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string_view>
#include <thread>

namespace lumora {
namespace {

using Milliseconds = double;
using Samples = std::vector<Milliseconds>;

constexpr std::array areaNames{"pool", "snack bar", "clinic", "mall", "cafe"};

template <class Work>
Milliseconds timed(Work work) {
    const auto began = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<Milliseconds, std::milli>(std::chrono::steady_clock::now() - began).count();
}

Milliseconds percentile(Samples samples, double share) {
    std::ranges::sort(samples);
    return samples.at(static_cast<std::size_t>(share * static_cast<double>(samples.size() - 1)));
}

/// The numbered word, from 1, of a file in /proc.
double procValue(const char* file, std::size_t word) {
    std::ifstream text(file);
    const std::vector<std::string> words{std::istream_iterator<std::string>(text), {}};
    return std::stod(words.at(word - 1));
}

double residentMegabytes() {
    return procValue("/proc/self/statm", 2) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

/// The processor time that every thread of the process has used, in user and kernel mode.
Milliseconds processorTime() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto milliseconds = [](const timeval& time) { return time.tv_sec * 1e3 + time.tv_usec / 1e3; };
    return milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
}

Seconds ageOfProcess() {
    return procValue("/proc/uptime", 1) - procValue("/proc/self/stat", 22) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::unique_ptr<Graphics> openGraphics() {
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"))
        return sdl::openWindow(*makeApplication());
    return sdl::openOffscreen(canvasSize, sdl::Quality::Best);
}

/// A first run of the game, with nothing loaded but its loading screen.
struct FreshGame {
    explicit FreshGame(std::unique_ptr<Graphics> graphics = openGraphics())
        : screen(*graphics), play({.dataDirectory = data.path()}, std::move(graphics), sdl::openSoundOutput(console)) {
        play.drawFrames(1);
    }

    void open(const Area& area, int level) {
        game.LevelTypeSelect = area.number;
        area.openLevel(level);
        play.engine().settle();
    }

    void open(ScenePtr scene) {
        play.engine().replaceScene(std::move(scene));
        play.engine().settle();
    }

    TemporaryDirectory data;
    ConsoleJournal console;
    Graphics& screen; ///< what the game draws on
    HeadlessGame play;
};

void measureStartAndMemory() {
    auto graphics = openGraphics();
    graphics->drawFrame([] {});
    const double emptyWindow = residentMegabytes();
    FreshGame fresh(std::move(graphics));
    std::printf("Start to first frame: %.2f s (target: under 0.5)\n\n", ageOfProcess());

    std::printf("Memory above an empty window's %.0f MB, over 50 levels in a row (target: under 100, and level)\n",
                emptyWindow);
    for (int level = 1; level <= levelsPerArea; ++level) {
        double most = 0;
        for (const Area& area : areas) {
            fresh.open(area, level);
            AutomaticPlayer(fresh.play).playLevel([&] {
                fresh.play.frame() % 120 ? fresh.play.step() : fresh.play.drawFrames(1);
            });
            fresh.play.takeEvents();
            most = std::max(most, residentMegabytes() - emptyWindow);
        }
        std::printf("%5.0f", most);
    }
    std::printf("  MB at most in each five\n\n");
}

void measureColdScenes() {
    const auto report = [](const char* name, const std::function<void(FreshGame&)>& build) {
        FreshGame fresh;
        game.LevelTypeSelect = mallArea.number;
        std::printf("  %-16s%6.1f ms\n", name, timed([&] { build(fresh); }));
    };
    const auto reportScene = [&](const char* name, SceneMaker make) {
        report(name, [make](FreshGame& fresh) { fresh.open(make()); });
    };

    std::printf("Building a scene from cold (target: under 100 ms)\n");
    reportScene("main menu", MainScreen::createScene);
    reportScene("area selection", LevelScreen::createScene);
    reportScene("level selection", SubLevelScreen::createScene);
    reportScene("tutorial", levelScenes.tutorial);
    for (const Area& area : areas)
        report(areaNames[area.number - 1], [&](FreshGame& fresh) { fresh.open(area, levelsPerArea); });

    FreshGame fresh;
    fresh.open(mallArea, 1);
    fresh.play.drawFrames(1);
    const Milliseconds screenshot = timed([&] { fresh.play.tap({50, 570}); });
    std::printf("  %-16s%6.1f ms, after %.1f ms for its screenshot\n\n", "shop", timed([&] { fresh.play.wait(0.1); }),
                screenshot);
}

/// The yardstick of a frame: the room's floor alone, a picture as large as the window, as a scene that shows nothing
/// else draws it.
class OnePicture {
public:
    explicit OnePicture(FreshGame& fresh)
        : screen_(fresh.screen), picture_(fresh.play.engine().assets().picture("QXPA_bg.png")) {}

    Milliseconds draw() const {
        const Point corner{canvasCentre.x - picture_->size.width / 2, canvasCentre.y - picture_->size.height / 2};
        return timed([&] { screen_.drawFrame([&] { screen_.drawPicture(*picture_, Transform::of(corner), white); }); });
    }

private:
    Graphics& screen_;
    PicturePtr picture_;
};

/// Frames that a paced run plays, from the busiest stretch of the level, after drawing those before it.
constexpr int pacedFrames = 360;
constexpr std::size_t warmUpFrames = 60;

/// One frame in this many of a measured level is followed by a few of the picture alone, the first of them not
/// counted, so that the picture is measured as warm as in frames of its own.
constexpr int picturePeriod = 30;
constexpr int pictureBurst = 4;

/// Where the `pacedFrames` frames that show the most things in all begin.
std::size_t busiestStretch(const std::vector<std::size_t>& thingsShown) {
    std::size_t best = 0, sum = 0, bestSum = 0;
    for (std::size_t i = 0; i < thingsShown.size(); ++i) {
        sum += thingsShown[i];
        if (i >= pacedFrames)
            sum -= thingsShown[i - pacedFrames];
        if (i + 1 >= pacedFrames && sum > bestSum) {
            bestSum = sum;
            best = i + 1 - pacedFrames;
        }
    }
    return best;
}

/// Plays the level again the same way, drawing its busiest stretch at 60 frames a second as a player sees it, and
/// returns the processor time that a frame of it took.
Milliseconds processorTimeAtFrameRate(const Area& area, std::size_t stretch) {
    FreshGame fresh;
    HeadlessGame& play = fresh.play;
    fresh.open(area, levelsPerArea);
    play.drawFrames(1);

    using Clock = std::chrono::steady_clock;
    const auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<Seconds>(frameInterval));
    std::size_t frame = 0;
    Clock::time_point due;
    Milliseconds began = 0, ended = 0;
    AutomaticPlayer(play).playLevel([&] {
        play.step();
        // A player's game has drawn every frame before, which some drawing depends on.
        if (frame + warmUpFrames >= stretch && frame < stretch)
            play.engine().draw();
        if (frame == stretch) {
            due = Clock::now();
            began = processorTime();
        }
        if (frame >= stretch && frame < stretch + pacedFrames) {
            play.engine().draw();
            due += interval;
            std::this_thread::sleep_until(due);
            if (frame + 1 == stretch + pacedFrames)
                ended = processorTime();
        }
        ++frame;
    });
    return (ended - began) / pacedFrames;
}

void measurePlay(const Area& area) {
    Samples updates, frames, busyDraws, pictureDraws;
    std::vector<std::size_t> thingsShown;
    {
        FreshGame fresh;
        HeadlessGame& play = fresh.play;
        fresh.open(area, levelsPerArea);
        play.drawFrames(1);

        // The picture is drawn now and then all through the level, so that whatever else the machine is doing weighs on
        // both alike.
        const OnePicture picture(fresh);
        std::vector<std::pair<std::size_t, Milliseconds>> drawsByThingsShown;
        AutomaticPlayer(play).playLevel([&] {
            updates.push_back(timed([&] { play.step(); }));
            const Milliseconds draw = timed([&] { play.engine().draw(); });
            frames.push_back(updates.back() + draw);
            thingsShown.push_back(play.look().size());
            drawsByThingsShown.emplace_back(thingsShown.back(), draw);
            if (play.frame() % picturePeriod == 0) {
                picture.draw();
                for (int i = 0; i < pictureBurst; ++i)
                    pictureDraws.push_back(picture.draw());
            }
        });

        // The busy frames are the tenth that show the most.
        std::ranges::stable_sort(drawsByThingsShown, std::greater(), [](const auto& frame) { return frame.first; });
        for (std::size_t i = 0; i <= drawsByThingsShown.size() / 10; ++i)
            busyDraws.push_back(drawsByThingsShown[i].second);
    }
    const Milliseconds busy = percentile(busyDraws, 0.5);
    const Milliseconds onePicture = percentile(pictureDraws, 0.5);
    const Milliseconds processor = processorTimeAtFrameRate(area, busiestStretch(thingsShown));
    std::printf("  %-10s%9.2f ms%10.2f ms%9.2f%12.3f ms%12.2f ms%12.2f ms\n", areaNames[area.number - 1], busy,
                onePicture, busy / onePicture,
                std::reduce(updates.begin(), updates.end()) / static_cast<double>(updates.size()),
                percentile(frames, 0.999), processor);
}

} // namespace
} // namespace lumora

int main(int argc, char** argv) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::vector<std::string_view> only(argv + 1, argv + argc);
    try {
        if (only.empty()) {
            lumora::measureStartAndMemory();
            lumora::measureColdScenes();
        }
        std::printf("Level 10      busy frame  one picture    ratio    mean update   99.9th frame  CPU at 60 fps\n"
                    "  (target)                            at most 1.5  at most 0.05      under 8        falling\n");
        for (const lumora::Area& area : lumora::areas) {
            if (only.empty() || std::ranges::find(only, lumora::areaNames[area.number - 1]) != only.end())
                lumora::measurePlay(area);
        }
        return EXIT_SUCCESS;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return EXIT_FAILURE;
    }
}
