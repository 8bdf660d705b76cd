// lumora-bench: plays level 10 of each area and prints how fast and how large the game is. It draws in a window if
// there is a display, and decodes and mixes its sounds without playing them. Given names of areas, it only plays
// those. With --check-pixels WIDTHxHEIGHT it plays the menus and those levels in a window of that size instead, draws
// every frame a second time with each piece drawn on its own, and counts the pixels in which the two differ. What it
// cannot do as asked, such as a name it does not know, it refuses with exit status 2.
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
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace lumora {
namespace {

using Milliseconds = double;
using Samples = std::vector<Milliseconds>;

constexpr std::array areaNames{"pool", "snack bar", "clinic", "mall", "cafe"};

constexpr const char* checkUsage = "usage: lumora-bench --check-pixels WIDTHxHEIGHT [AREA...]";

/// A run that cannot be made as asked.
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// The names given, once each is known to be an area's.
std::vector<std::string_view> areasNamed(std::span<const std::string_view> names) {
    for (const std::string_view name : names) {
        if (std::ranges::find(areaNames, name) != areaNames.end())
            continue;
        std::string known;
        for (const char* area : areaNames)
            known += std::string(known.empty() ? "" : ", ") + '"' + area + '"';
        throw Refusal("there is no area \"" + std::string(name) + "\"; the areas are " + known);
    }
    return {names.begin(), names.end()};
}

/// Every area where none are named.
bool isChosen(const Area& area, const std::vector<std::string_view>& only) {
    return only.empty() || std::ranges::find(only, areaNames[area.number - 1]) != only.end();
}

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
/// else draws it, timed over a run of frames of its own, back to back.
Samples timeOnePicture(FreshGame& fresh) {
    constexpr int warmFrames = 30, timedFrames = 300;
    Graphics& screen = fresh.screen;
    const PicturePtr picture = fresh.play.engine().assets().picture("QXPA_bg.png");
    const Point corner{canvasCentre.x - picture->size.width / 2, canvasCentre.y - picture->size.height / 2};
    Samples draws;
    for (int frame = 0; frame < warmFrames + timedFrames; ++frame) {
        const Milliseconds draw =
            timed([&] { screen.drawFrame([&] { screen.drawPicture(*picture, Transform::of(corner), white); }); });
        if (frame >= warmFrames)
            draws.push_back(draw);
    }
    return draws;
}

/// Frames that a paced run plays, from the busiest stretch of the level, after drawing those before it.
constexpr int pacedFrames = 360;
constexpr std::size_t warmUpFrames = 60;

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

        // The picture is timed in the same window just before and just after the level, so that whatever else the
        // machine is doing weighs on both alike.
        pictureDraws = timeOnePicture(fresh);
        std::vector<std::pair<std::size_t, Milliseconds>> drawsByThingsShown;
        AutomaticPlayer(play).playLevel([&] {
            updates.push_back(timed([&] { play.step(); }));
            const Milliseconds draw = timed([&] { play.engine().draw(); });
            frames.push_back(updates.back() + draw);
            thingsShown.push_back(play.look().size());
            drawsByThingsShown.emplace_back(thingsShown.back(), draw);
        });
        std::ranges::copy(timeOnePicture(fresh), std::back_inserter(pictureDraws));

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

/// Where the frames drawn as the game draws them and drawn piece by piece differ.
struct Differences {
    int frames = 0, framesDiffering = 0;
    long long pixels = 0;
    int largest = 0; ///< in any channel

    void print(const char* name) const {
        std::printf("  %-16s%8d%12d%12lld%10d\n", name, frames, framesDiffering, pixels, largest);
    }
};

/// Draws each frame twice in one window of its own size: as the game draws it, and with every piece drawn in turn.
class PixelCheck {
public:
    explicit PixelCheck(Size window)
        : copy_(static_cast<std::size_t>(4 * window.width * window.height)), fresh_(openAtSize(window, copy_)) {}

    HeadlessGame& play() { return fresh_.play; }
    FreshGame& fresh() { return fresh_; }

    /// A frame that is not drawn, then the check of that frame.
    void step(Differences& tally) {
        play().step();
        check(tally);
    }

    void steps(int frames, Differences& tally) {
        for (int frame = 0; frame < frames; ++frame)
            step(tally);
    }

private:
    /// On a screen of high density the window may have more pixels than it was asked for points, and its frames could
    /// not be held against what the game draws at that size.
    static std::unique_ptr<Graphics> openAtSize(Size window, std::span<std::byte> copy) {
        auto graphics = sdl::openWindow(*makeApplication(), window, copy);
        if (const Size pixels = graphics->surfaceSize(); pixels != window)
            throw Refusal(formatted("the window has %.0f x %.0f pixels, not the %.0f x %.0f asked for", pixels.width,
                                    pixels.height, window.width, window.height));
        return graphics;
    }

    void check(Differences& tally) {
        play().engine().draw();
        merged_ = copy_;
        play().engine().drawUnmerged();
        long long differing = 0;
        for (std::size_t pixel = 0; pixel < copy_.size(); pixel += 4) {
            int most = 0;
            for (std::size_t channel = pixel; channel < pixel + 3; ++channel)
                most = std::max(
                    most, std::abs(std::to_integer<int>(copy_[channel]) - std::to_integer<int>(merged_[channel])));
            differing += most > 0;
            tally.largest = std::max(tally.largest, most);
        }
        ++tally.frames;
        tally.framesDiffering += differing > 0;
        tally.pixels += differing;
    }

    std::vector<std::byte> copy_, merged_;
    FreshGame fresh_;
};

/// The loading screen, the main menu, area selection and level selection.
Differences checkMenus(PixelCheck& check) {
    Differences tally;
    HeadlessGame& play = check.play();
    check.steps(560, tally); // the loading screen, until its buttons show
    play.tap({674, 136});
    check.steps(240, tally); // the main menu arriving
    check.fresh().open(LevelScreen::createScene());
    check.steps(180, tally);
    game.LevelTypeSelect = poolArea.number;
    check.fresh().open(SubLevelScreen::createScene());
    check.steps(180, tally);
    return tally;
}

/// Level 10, paused for a while early on and with its shop opened later, to its result and a while after.
Differences checkLevel(PixelCheck& check, const Area& area) {
    Differences tally;
    HeadlessGame& play = check.play();
    check.fresh().open(area, levelsPerArea);
    int frame = 0;
    AutomaticPlayer(play).playLevel([&] {
        if (frame == 600)
            play.tap({50, 710}); // pause
        else if (frame == 720)
            play.tap({791, 476}); // and play on
        else if (frame == 1500)
            play.tap({50, 570}); // the shop
        else if (frame == 1680)
            play.tap({776, 545}); // closed again
        ++frame;
        check.step(tally);
    });
    check.steps(240, tally);
    return tally;
}

int checkPixels(std::string_view size, const std::vector<std::string_view>& only) {
    int width = 0, height = 0;
    if (std::sscanf(std::string(size).c_str(), "%dx%d", &width, &height) != 2 || width < 1 || height < 1)
        throw Refusal(checkUsage);
    PixelCheck check({static_cast<float>(width), static_cast<float>(height)});
    std::printf("%d x %d            frames   differing      pixels   largest\n", width, height);
    Differences all;
    const auto add = [&](const char* name, const Differences& tally) {
        tally.print(name);
        all.frames += tally.frames;
        all.framesDiffering += tally.framesDiffering;
        all.pixels += tally.pixels;
        all.largest = std::max(all.largest, tally.largest);
    };
    add("menus", checkMenus(check));
    for (const Area& area : areas) {
        if (isChosen(area, only))
            add(areaNames[area.number - 1], checkLevel(check, area));
    }
    return all.pixels == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}

} // namespace
} // namespace lumora

int main(int argc, char** argv) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    try {
        if (!arguments.empty() && arguments.front() == "--check-pixels") {
            if (arguments.size() < 2)
                throw lumora::Refusal(lumora::checkUsage);
            return lumora::checkPixels(arguments[1], lumora::areasNamed(std::span(arguments).subspan(2)));
        }
        const std::vector<std::string_view> only = lumora::areasNamed(arguments);
        if (only.empty()) {
            lumora::measureStartAndMemory();
            lumora::measureColdScenes();
        }
        std::printf("Level 10      busy frame  one picture    ratio    mean update   99.9th frame  CPU at 60 fps\n"
                    "  (target)                            at most 1.5  at most 0.05      under 8        falling\n");
        for (const lumora::Area& area : lumora::areas) {
            if (lumora::isChosen(area, only))
                lumora::measurePlay(area);
        }
        return EXIT_SUCCESS;
    } catch (const lumora::Refusal& refusal) {
        std::fprintf(stderr, "%s\n", refusal.what());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return EXIT_FAILURE;
    }
}
