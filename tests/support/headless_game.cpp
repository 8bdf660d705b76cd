/*
 * Drives an engine by hand: steps advance its frames, touches go straight to it, and the screen is
 * read back from the nodes of the running scene. The object is also the engine's journal and the
 * Java side, so recorded events and ad calls end up in one list, in order.
 */
#include "support/headless_game.h"

#include "app/make_application.h"
#include "engine/sdl/desktop.h"
#include "platform/ad_bridge.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>

namespace lumora {

HeadlessGame::HeadlessGame(const Options& options)
    : HeadlessGame(options, sdl::openOffscreen(options.surface, options.quality), std::make_unique<SoundOutput>()) {}

// The engine is declared last because it uses the graphics, the sound output, the lock and this
// object: it is built after those members and destroyed before them.
HeadlessGame::HeadlessGame(const Options& options, std::unique_ptr<Graphics> graphics,
                           std::unique_ptr<SoundOutput> soundOutput)
    : lock_(options.dataDirectory), bannerHeight_(options.bannerHeight), graphics_(std::move(graphics)),
      soundOutput_(std::move(soundOutput)), application_(makeApplication()),
      engine_({*graphics_, *soundOutput_, *this,
               options.assetDirectory.empty() ? sdl::findAssetDirectory() : options.assetDirectory,
               options.dataDirectory, options.seed, &lock_}) {
    Vendaro::connect(this);
    application_->onLaunch();
    engine_.settle();
}

HeadlessGame::~HeadlessGame() {
    Vendaro::connect(nullptr);
}

void HeadlessGame::step(int frames, Seconds frameTime) {
    for (int i = 0; i < frames; ++i) {
        // Counted first, so that events of an update carry that frame's number; those of the
        // launch carry 0.
        ++frame_;
        engine_.update(frameTime);
        engine_.settings().waitUntilLooked(); // as the real time between two frames would let it
    }
}

void HeadlessGame::wait(Seconds time) {
    // Rounds up to whole frames. The tolerance keeps a rounding error from adding one: at 60
    // frames a second, 0.5 s should give 30 frames even if the division comes out a hair above 30.
    step(static_cast<int>(std::ceil((time - timeTolerance) / frameInterval)));
}

void HeadlessGame::drawFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        step();
        engine_.draw();
    }
}

void HeadlessGame::tap(Point point) {
    engine_.touchDown(point);
    engine_.touchUp(point);
}

void HeadlessGame::drag(Point from, Point to) {
    constexpr int frames = 15;
    engine_.touchDown(from);
    for (int i = 1; i <= frames; ++i) {
        step();
        // Moves by fifteenths of the way, one per frame, so the last move is already at `to` when
        // the finger lifts.
        engine_.touchMove(blend(from, to, static_cast<float>(i) / frames));
    }
    engine_.touchUp(to);
}

std::string HeadlessGame::scene() {
    const Scene& running = *engine_.runningScene();
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(typeid(running).name(), nullptr, nullptr, nullptr), std::free);
    const std::string qualified = demangled.get();
    // "lumora::DemoScreen" gives "DemoScreen". Without a colon rfind() returns npos, and npos + 1
    // wraps to 0, which keeps the whole name.
    return qualified.substr(qualified.rfind(':') + 1);
}

std::vector<Seen> HeadlessGame::look() {
    std::vector<Seen> seen;
    for (const auto& [node, toScreen] : engine_.runningScene()->shown()) {
        if (auto appearance = node->appearance()) {
            seen.push_back({.kind = std::string(appearance->kind),
                            .content = std::move(appearance->content),
                            .animation = std::move(appearance->animation),
                            .at = node->positionOnScreen(),
                            .box = toScreen(node->ownBox()),
                            .opacity = node->opacity(),
                            .isMirrored = node->scale().x < 0});
        }
    }
    return seen;
}

void HeadlessGame::record(EventType type, std::string_view name) {
    events_.push_back({frame_, type, std::string(name)});
}

void HeadlessGame::call(const char* method, std::span<const int>) {
    record(EventType::Ad, method);
}

std::optional<std::string> HeadlessGame::callForText(const char* method) {
    record(EventType::Ad, method);
    return bannerHeight_;
}

} // namespace lumora
