#include "engine/engine.h"

#include <cassert>
#include <cmath>
#include <csignal>
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif
#include <mutex>
#include <utility>

namespace lumora {
namespace {

/// A frame that took longer was a stall, which the player should not have to pay for in game time.
constexpr Seconds longestFrame = 0.25;

Engine* current = nullptr;

/// Pictures are decoded on threads of their own and freed on the main one. Left to itself the C library gives each
/// thread a heap of its own, in which what was freed stays: the process grew by some 30 MB over fifty levels, with the
/// pictures in use unchanged. One heap for all, handed back to the system after every change of scene, keeps it level.
/// It is set as the program loads, before the renderer or anything else can start a thread.
[[maybe_unused]] const bool sharesOneHeap = [] {
#ifdef M_ARENA_MAX
    mallopt(M_ARENA_MAX, 1);
#endif
    return true;
}();

/// A write past a limit on the size of files would end the game by SIGXFSZ. Ignored, the write fails as it would on a
/// full disk, which the store and the pictures already meet. A host that chose what the signal does keeps its choice.
void failWritesPastTheSizeLimit() {
    struct sigaction now {};
    sigaction(SIGXFSZ, nullptr, &now);
    if (!(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_DFL)
        std::signal(SIGXFSZ, SIG_IGN);
}

void returnFreedMemory() {
#ifdef M_ARENA_MAX
    malloc_trim(0);
#endif
}

std::mutex tasksMutex;
std::vector<std::function<void()>> tasks;

std::vector<std::function<void()>> takeTasks() {
    const std::scoped_lock lock(tasksMutex);
    return std::exchange(tasks, {});
}

} // namespace

Engine& engine() {
    assert(current);
    return *current;
}

void runOnMainThread(std::function<void()> task) {
    const std::scoped_lock lock(tasksMutex);
    tasks.push_back(std::move(task));
}

Engine::Engine(const World& world)
    : graphics_(world.graphics), journal_(world.journal), writableDirectory_(absolute(world.writableDirectory)),
      assets_(world.assetDirectory, graphics_, journal_), audio_(world.soundOutput, assets_, journal_),
      settings_(writableDirectory_, journal_, {.folderLock = world.folderLock}), random_(world.seed) {
    assert(!current);
    current = this;
    failWritesPastTheSizeLimit();
}

Engine::~Engine() {
    // Nodes use the engine as they go.
    changes_.clear();
    scenes_.clear();
    takeTasks();
    current = nullptr;
}

template <class Event>
void Engine::deliver(Event event) {
    settle();
    if (!looping_ || scenes_.empty())
        return;
    event(*scenes_.back());
    scenes_.back()->tidy();
    settle();
    settings_.flushPlayersChanges();
}

void Engine::update(Seconds elapsed) {
    if (!looping_)
        return;
    for (const auto& task : takeTasks())
        task();
    const Seconds taken = !std::isfinite(elapsed) || elapsed < 0 ? 0 : elapsed > longestFrame ? frameInterval : elapsed;
    deliver([&](Scene& scene) { scene.update(taken); });
}

void Engine::touchDown(Point point) {
    deliver([&](Scene& scene) { scene.beginTouch(point); });
}

void Engine::touchMove(Point point) {
    deliver([&](Scene& scene) { scene.moveTouch(point); });
}

void Engine::touchUp(Point point) {
    deliver([&](Scene& scene) { scene.endTouch(point); });
}

void Engine::keyReleased(int key) {
    deliver([&](Scene& scene) { scene.releaseKey(key); });
}

void Engine::stopFrameLoop() {
    deliver([](Scene& scene) { scene.cancelTouch(); });
    looping_ = false;
}

void Engine::pause() {
    scenes_.back()->paused_ = true;
    scenes_.back()->cancelTouch();
}

void Engine::settle() {
    if (changes_.empty())
        return;
    for (SceneChange& change : std::exchange(changes_, {}))
        apply(std::move(change));
    assets_.purgePictures();
    runOnMainThread(returnFreedMemory); // in the next frame, so that a new scene is not kept waiting
}

void Engine::apply(SceneChange change) {
    if (change.leave == Leave::All)
        scenes_.clear();
    else if (change.leave == Leave::Top && !scenes_.empty())
        scenes_.pop_back();
    else if (!scenes_.empty())
        scenes_.back()->cover();

    if (change.enter)
        scenes_.push_back(std::move(change.enter));
    else if (!scenes_.empty())
        scenes_.back()->uncover();
}

void Engine::draw() {
    if (looping_)
        graphics_.drawFrame([this] { paint(true); });
}

void Engine::drawUnmerged() {
    if (looping_)
        graphics_.drawFrame([this] { paint(false); });
}

bool Engine::saveScreenshot(const std::filesystem::path& file, Size pixels, Packing packing) {
    try {
        graphics_.drawToFile([this] { paint(false); }, file, pixels, packing);
        return true;
    } catch (const std::exception& error) {
        if (unsavedPictures_.insert(file.string()).second)
            journal_.log("Cannot save " + file.string() + ": " + error.what());
        return false;
    }
}

void Engine::paint(bool merged) {
    if (!scenes_.empty())
        scenes_.back()->render(graphics_, merged);
}

} // namespace lumora
