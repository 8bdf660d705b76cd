// An engine with no game on it: an empty scene, an assets folder that the test fills, and a record of what happened.
#pragma once

#include "engine/engine.h"
#include "engine/sdl/display.h"
#include "engine/sdl/png_file.h"
#include "support/game_fixture.h"

#include <fstream>

namespace lumora {

using Words = std::vector<std::string>;

inline auto Spans(Rect expected) {
    const auto near = [](float value) { return testing::FloatNear(value, 0.01f); };
    return testing::FieldsAre(near(expected.left), near(expected.bottom), near(expected.right), near(expected.top));
}

inline void PrintTo(const Rect& rect, std::ostream* out) {
    *out << '[' << rect.left << ", " << rect.bottom << ", " << rect.right << ", " << rect.top << ']';
}

inline void writeFile(const std::filesystem::path& file, std::string_view content) {
    std::ofstream(file, std::ios::binary) << content;
}

class RecordingJournal final : public Journal {
public:
    void record(EventType type, std::string_view name) override { events[type].emplace_back(name); }
    const Words& lines() { return events[EventType::Log]; }

    std::map<EventType, Words> events;
};

class EngineTest : public testing::Test {
protected:
    /// `renderer` is one of SDL's: "software" is that of the headless game, which needs no graphics driver.
    explicit EngineTest(std::string_view renderer = "software",
                        std::unique_ptr<SoundOutput> output = std::make_unique<SoundOutput>(),
                        Size surface = canvasSize)
        : lastFrame(static_cast<std::size_t>(surface.width * surface.height)),
          graphics(sdl::openOffscreen(surface, renderer == "software" ? sdl::Quality::Plain : sdl::Quality::Best,
                                      std::as_writable_bytes(std::span(lastFrame)), renderer)),
          soundOutput(std::move(output)) {}

    /// Makes a new scene the running one.
    Scene& open(void (Engine::*change)(ScenePtr) = &Engine::replaceScene) {
        (host.*change)(std::make_unique<Scene>());
        host.settle();
        return *host.runningScene();
    }

    void step(int frames = 1, Seconds frameTime = 0.1) {
        for (int frame = 0; frame < frames; ++frame)
            host.update(frameTime);
    }

    void tap(Point point) {
        host.touchDown(point);
        host.touchUp(point);
    }

    /// A callback that leaves a note, and the notes left since they were last taken.
    auto note(std::string word) {
        return [this, word](auto...) { notes.push_back(word); };
    }
    Words takeNotes() { return std::exchange(notes, {}); }

    void writeAsset(const std::string& name, std::string_view content) { writeFile(assets.path() / name, content); }

    /// Writes a PNG picture, whatever its name says: the engine reads no other kind. Its pixels are counted from the
    /// bottom left.
    void writePicture(const std::string& name, int width, int height, const std::function<Color(int, int)>& pixel) {
        const sdl::Surface surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
        for (int y = 0; y < height; ++y) {
            auto* row = static_cast<Color*>(surface->pixels) + static_cast<std::ptrdiff_t>(height - 1 - y) * width;
            for (int x = 0; x < width; ++x)
                row[x] = pixel(x, y);
        }
        sdl::writePng(*surface, assets.path() / name, Packing::Quick);
    }

    void writePicture(const std::string& name, int width, int height, Color color = white) {
        writePicture(name, width, height, [color](int, int) { return color; });
    }

    /// "figure": a red post, 20 x 100, with a green arm, 60 x 20, that "wave" lowers from the right in half a second.
    void writeFigure() {
        writePicture("parts.tga", 200, 200, [](int x, int) { return x < 60 ? Color{255, 0, 0} : Color{0, 255, 0}; });
        writeAsset("figure.atlas", "picture parts.tga\ndensity 2\nregion post 0 0 40 200\nregion arm 80 0 120 40\n");
        writeAsset("figure.json", R"({
            "bones": [{"name": "foot"}, {"name": "shoulder", "parent": "foot", "y": 90}],
            "parts": [{"bone": "foot", "region": "post", "y": 50}, {"bone": "shoulder", "region": "arm", "x": 30}],
            "animations": {"wave": {"duration": 1, "tracks": [
                {"bone": "shoulder", "property": "angle", "keys": [[0, 0], [0.5, 90], [1, 0]]}]}}})");
    }

    TemporaryDirectory assets;
    TemporaryDirectory data;
    RecordingJournal journal;
    Words notes;
    std::vector<Color> lastFrame; ///< the frame last drawn, in rows from the top
    std::unique_ptr<Graphics> graphics;
    std::unique_ptr<SoundOutput> soundOutput;
    Engine host{{*graphics, *soundOutput, journal, assets.path(), data.path(), 1}};
    Scene& scene = open();
};

} // namespace lumora
