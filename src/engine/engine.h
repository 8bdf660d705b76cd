// The engine: the stack of scenes, the frame loop and the services that nodes use. A host makes one, hands it the
// outside world, and feeds it frames and input. Everything runs on the host's one main thread.
#pragma once

#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/text.h"

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace lumora {

inline constexpr Seconds frameInterval = 1.0 / 60;

class Engine {
public:
    struct World {
        Graphics& graphics;
        SoundOutput& soundOutput;
        Journal& journal;
        std::filesystem::path assetDirectory;
        std::filesystem::path writableDirectory;
        std::uint32_t seed;
        FolderLock* folderLock; ///< what keeps other copies off the writable directory, if anything
    };

    /// Only one engine exists at a time.
    explicit Engine(const World& world);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    // For the game

    Assets& assets() { return assets_; }
    Audio& audio() { return audio_; }
    Settings& settings() { return settings_; }
    Random& random() { return random_; }
    Journal& journal() { return journal_; }
    const std::filesystem::path& writableDirectory() const { return writableDirectory_; }
    Size surfaceSize() const { return graphics_.surfaceSize(); }

    // A change of scene takes effect once the current frame or input event is over.
    void replaceScene(ScenePtr scene) { changes_.push_back({Leave::Top, std::move(scene)}); }
    void replaceAllScenes(ScenePtr scene) { changes_.push_back({Leave::All, std::move(scene)}); }
    void pushScene(ScenePtr scene) { changes_.push_back({Leave::None, std::move(scene)}); }
    void popScene() { changes_.push_back({Leave::Top, nullptr}); }

    /// Stops the running scene's time at once and cancels a held touch. The scene is still drawn and takes new input.
    void pause();
    void resume() { scenes_.back()->paused_ = false; }
    bool isPaused() const { return !scenes_.empty() && scenes_.back()->paused_; }

    /// While the frame loop is stopped nothing moves, nothing is drawn and no input is taken.
    void stopFrameLoop();
    void startFrameLoop() { looping_ = true; }
    bool isLooping() const { return looping_; }

    /// Draws the running scene into a PNG file. Returns false if that fails, and logs the reason the first time.
    bool saveScreenshot(const std::filesystem::path& file, Size pixels, Packing packing);

    // For the host

    /// A frame time that is not a number, or runs backwards, is taken as none, and an over-long one is cut.
    void update(Seconds elapsed);
    void draw();
    /// Draws the frame as draw() does, but every node on its own, with nothing merged: a check on draw().
    void drawUnmerged();

    /// Points are on the canvas. There is one touch at a time.
    void touchDown(Point point);
    void touchMove(Point point);
    void touchUp(Point point);
    void keyReleased(int key);

    /// Carries out the changes of scene that are waiting. Frames and input do this by themselves.
    void settle();
    Scene* runningScene() { return scenes_.empty() ? nullptr : scenes_.back().get(); }

private:
    enum class Leave { None, Top, All };

    struct SceneChange {
        Leave leave;
        ScenePtr enter;
    };

    void apply(SceneChange change);
    void paint(bool merged);

    template <class Event>
    void deliver(Event event);

    Graphics& graphics_;
    Journal& journal_;
    std::filesystem::path writableDirectory_;
    Assets assets_;
    Audio audio_;
    Settings settings_;
    Random random_;
    std::vector<ScenePtr> scenes_;
    std::vector<SceneChange> changes_;
    std::set<std::string> unsavedPictures_;
    bool looping_ = true;
};

/// The engine that exists now, and shorthands for its services.
Engine& engine();

inline Audio& audio() {
    return engine().audio();
}

inline Settings& settings() {
    return engine().settings();
}

template <class... Values>
void logLine(const char* pattern, Values... values) {
    engine().journal().log(formatted(pattern, values...));
}

/// Has the main thread run `task` at the start of its next frame, paused or not. The only call that any thread may
/// make.
void runOnMainThread(std::function<void()> task);

} // namespace lumora
