// The real game, with its real assets, renderer and settings store, but no display or sound device. Time moves only
// when told. The tests, lumora-drive and lumora-bench all play through it.
#pragma once

#include "engine/engine.h"
#include "engine/folder_lock.h"
#include "engine/sdl/display.h"
#include "platform/java_side.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace lumora {

struct Event {
    int frame;
    EventType type;
    std::string name;
};

/// Something on the screen. Its position and box are in the screen's design points.
struct Seen {
    std::string kind;
    std::string content; ///< its file, or a label's text
    std::string animation;
    Point at;
    Rect box;
    int opacity;
    bool isMirrored;
};

class HeadlessGame final : private Journal, private JavaSide {
public:
    struct Options {
        std::filesystem::path dataDirectory;
        std::uint32_t seed = 1;
        std::string bannerHeight = "0"; ///< what the Java side answers
        Size surface = canvasSize;
        sdl::Quality quality = sdl::Quality::Plain;
        std::filesystem::path assetDirectory; ///< by default found as the game finds it
    };

    /// Launches the game, on its loading screen. Throws AlreadyRunning if another copy runs on the data directory.
    explicit HeadlessGame(const Options& options);

    /// The same on a renderer and a sound output of the caller's.
    HeadlessGame(const Options& options, std::unique_ptr<Graphics> graphics, std::unique_ptr<SoundOutput> soundOutput);
    ~HeadlessGame() override;

    /// Frames that are not drawn.
    void step(int frames = 1, Seconds frameTime = frameInterval);
    void wait(Seconds time);
    void drawFrames(int frames);

    void tap(Point point);
    void drag(Point from, Point to);

    Engine& engine() { return engine_; }
    Application& application() { return *application_; }
    void setBannerHeight(std::string text) { bannerHeight_ = std::move(text); }

    int frame() const { return frame_; }

    /// The class of the running scene.
    std::string scene();

    /// In drawing order, whatever their opacity.
    std::vector<Seen> look();

    /// Everything that has happened since the launch, or since the events were last taken.
    const std::vector<Event>& events() const { return events_; }
    std::vector<Event> takeEvents() { return std::exchange(events_, {}); }

private:
    void record(EventType type, std::string_view name) override;
    void call(const char* method, std::span<const int> arguments) override;
    std::optional<std::string> callForText(const char* method) override;

    FolderLock lock_;
    int frame_ = 0;
    std::vector<Event> events_;
    std::string bannerHeight_;
    std::unique_ptr<Graphics> graphics_;
    std::unique_ptr<SoundOutput> soundOutput_;
    std::unique_ptr<Application> application_;
    Engine engine_;
};

} // namespace lumora
