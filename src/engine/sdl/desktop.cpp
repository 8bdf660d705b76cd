#include "engine/sdl/desktop.h"

#include "engine/engine.h"
#include "engine/folder_lock.h"
#include "engine/sdl/display.h"
#include "engine/sdl/handles.h"
#include "engine/sdl/mixer.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <vector>

namespace lumora::sdl {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

/// Without HOME, the home folder is the one that the user database gives, as the desktop conventions have it, and not
/// whatever folder the game was started from.
fs::path homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && fs::path(home).is_absolute())
        return home;
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    while (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (!found || !found->pw_dir || !fs::path(found->pw_dir).is_absolute())
        throw std::runtime_error("there is no home folder to keep progress in: HOME is not set");
    return found->pw_dir;
}

fs::path userDataDirectory() {
    if (const char* chosen = std::getenv("XDG_DATA_HOME"); chosen && fs::path(chosen).is_absolute())
        return chosen;
    return homeDirectory() / ".local" / "share";
}

/// SDL takes SIGTERM as the window's close button, which the frame loop answers. A main thread held up elsewhere
/// would never see it, so the process ends by the signal itself if it has not ended by its own a while later.
constexpr unsigned graceAfterTerminate = 10; // seconds

void (*sdlOnTerminate)(int) = nullptr;

void endByTerminate(int) {
    std::signal(SIGTERM, SIG_DFL);
    std::raise(SIGTERM);
}

void onTerminate(int signal) {
    alarm(graceAfterTerminate);
    sdlOnTerminate(signal);
}

/// Only in front of SDL's own handler: SDL puts none in place where SIGTERM was ignored at launch, as a launcher may
/// want, or where it is told to leave signals alone, and then SIGTERM does what it did before.
void endOnTerminateWhatever() {
    struct sigaction before {};
    sigaction(SIGTERM, nullptr, &before);
    if (before.sa_flags & SA_SIGINFO || before.sa_handler == SIG_IGN || before.sa_handler == SIG_DFL)
        return;
    sdlOnTerminate = before.sa_handler;
    std::signal(SIGALRM, endByTerminate);
    struct sigaction terminate {};
    terminate.sa_handler = onTerminate;
    sigemptyset(&terminate.sa_mask);
    sigaction(SIGTERM, &terminate, nullptr);
}

Point onCanvas(Uint32 windowId, int x, int y) {
    int width = 1, height = 1;
    SDL_GetWindowSize(SDL_GetWindowFromID(windowId), &width, &height);
    return {canvasSize.width * static_cast<float>(x) / static_cast<float>(width),
            canvasSize.height * (1 - static_cast<float>(y) / static_cast<float>(height))};
}

/// The player who started a second copy is looking at the screen, not at a terminal, so the refusal is shown there.
FolderLock lockOrSay(const fs::path& dataDirectory) {
    try {
        return FolderLock(dataDirectory);
    } catch (const AlreadyRunning& refusal) {
        std::string text = refusal.what();
        text.front() = static_cast<char>(std::toupper(text.front()));
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Lumora", (text + ".").c_str(), nullptr);
        throw;
    }
}

/// Prints the log, and shows the player what they must be told in a message box, as the refusal of a second copy is.
class DesktopJournal final : public Journal {
public:
    void record(EventType type, std::string_view name) override {
        console_.record(type, name);
        if (type == EventType::Notice)
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Lumora", std::string(name).c_str(), nullptr);
    }

private:
    ConsoleJournal console_;
};

class FrameLoop {
public:
    FrameLoop(Application& application, Engine& engine) : application_(application), engine_(engine) {}

    void run() {
        while (!closed_) {
            if (engine_.isLooping())
                runFrame();
            else
                waitInBackground();
        }
    }

private:
    void runFrame() {
        for (SDL_Event event; SDL_PollEvent(&event);)
            handle(event);

        const Clock::time_point now = Clock::now();
        engine_.update(std::chrono::duration<Seconds>(now - lastFrame_).count());
        lastFrame_ = now;
        engine_.draw();

        const auto interval = std::chrono::round<Clock::duration>(std::chrono::duration<Seconds>(frameInterval));
        nextFrame_ = std::max(nextFrame_ + interval, Clock::now());
        std::this_thread::sleep_until(nextFrame_);
    }

    void waitInBackground() {
        if (SDL_Event event; SDL_WaitEvent(&event))
            handle(event);
        lastFrame_ = nextFrame_ = Clock::now();
    }

    /// SDL reports a finger as the left mouse button too.
    void handle(const SDL_Event& event) {
        switch (event.type) {
        case SDL_QUIT: closed_ = true; break;
        case SDL_WINDOWEVENT: handleWindow(event.window); break;
        case SDL_KEYUP: engine_.keyReleased(event.key.keysym.sym == SDLK_ESCAPE ? backKey : otherKey); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: handleButton(event.button); break;
        case SDL_MOUSEMOTION:
            if (event.motion.state & SDL_BUTTON_LMASK)
                engine_.touchMove(onCanvas(event.motion.windowID, event.motion.x, event.motion.y));
            break;
        }
    }

    void handleButton(const SDL_MouseButtonEvent& event) {
        if (event.button != SDL_BUTTON_LEFT)
            return;
        const Point point = onCanvas(event.windowID, event.x, event.y);
        event.state == SDL_PRESSED ? engine_.touchDown(point) : engine_.touchUp(point);
    }

    void handleWindow(const SDL_WindowEvent& event) {
        const bool isBack = event.event == SDL_WINDOWEVENT_RESTORED || event.event == SDL_WINDOWEVENT_MAXIMIZED ||
                            event.event == SDL_WINDOWEVENT_SHOWN;
        if (event.event == SDL_WINDOWEVENT_MINIMIZED)
            application_.onBackground();
        else if (isBack && !engine_.isLooping())
            application_.onForeground();
    }

    Application& application_;
    Engine& engine_;
    bool closed_ = false;
    Clock::time_point lastFrame_ = Clock::now();
    Clock::time_point nextFrame_ = lastFrame_;
};

} // namespace

fs::path findAssetDirectory() {
    const Handle<char, SDL_free> base(checked(SDL_GetBasePath()));
    for (const char* relative : {"assets", "../assets"}) {
        if (const fs::path folder = fs::path(base.get()) / relative; fs::is_directory(folder))
            return folder.lexically_normal();
    }
    throw std::runtime_error(std::string("there is no assets folder in or beside ") + base.get());
}

void runOnDesktop(Application& application, const std::string& dataFolder) {
    const fs::path assets = findAssetDirectory();
    const Subsystem video(SDL_INIT_VIDEO);
    endOnTerminateWhatever();
    requireVisibleDriver();
    const fs::path data = userDataDirectory() / dataFolder;
    FolderLock lock = lockOrSay(data);
    DesktopJournal journal;
    const auto graphics = openWindow(application);
    const auto soundOutput = openSoundOutput(journal);
    Engine engine({*graphics, *soundOutput, journal, assets, data, std::random_device()(), &lock});
    application.onLaunch();
    FrameLoop(application, engine).run();
    // The close is answered at once, on screen and in sound, and the last changes are written behind it.
    graphics->hide();
    soundOutput->stopEffects();
    soundOutput->setMusicPaused(true);
}

} // namespace lumora::sdl
