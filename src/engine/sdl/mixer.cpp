/*
 * Plays effects and music through SDL_mixer, or falls back to the base class's output when the
 * device cannot be opened. Effects are loaded on first use and kept by path until the mixer
 * closes, while one piece of music is held at a time. An effect plays on an idle channel, and the
 * id noted for that channel is how stopEffect finds it again.
 */
#include "engine/sdl/mixer.h"

#include "engine/regular_file.h"
#include "engine/sdl/handles.h"

#include <SDL_mixer.h>
#include <fcntl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace lumora::sdl {
namespace {

/// The mixer would open a file by its name, and wait for good in a FIFO. The stream closes the file with it.
SDL_RWops* openedSound(const std::filesystem::path& file) {
    RegularFile sound(file, O_RDONLY);
    std::FILE* stream = fdopen(sound.descriptor(), "rb");
    if (!stream)
        throw std::runtime_error("cannot open " + file.string());
    // The stream owns the descriptor from here, so the file object must let go of it or it would
    // be closed twice.
    sound.release();
    SDL_RWops* source = SDL_RWFromFP(stream, SDL_TRUE);
    if (!source)
        std::fclose(stream);
    return checked(source);
}

// Scales 0 to 1 onto SDL_mixer's 0 to 128, to the nearest step: 0.3 gives 38.4, so 38.
int mixerVolume(float volume) {
    return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

class Mixer final : public SoundOutput {
public:
    Mixer() {
        check(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024));
        lastPlayed_.resize(Mix_AllocateChannels(16));
    }

    ~Mixer() override {
        // Sounds are stopped and freed while the device is still open, since SDL_mixer must not
        // free them after it closes.
        Mix_HaltChannel(everyChannel);
        music_.reset();
        effects_.clear();
        Mix_CloseAudio();
        Mix_Quit();
    }

    void loadEffect(const std::filesystem::path& file) override { effect(file); }

    void playEffect(SoundId id, const std::filesystem::path& file, bool looping) override {
        Mix_Chunk* chunk = effect(file);
        const int channel = freeChannel();
        // Volume belongs to the channel, and one just added does not have the current setting yet.
        Mix_Volume(channel, effectsVolume_);
        check(Mix_PlayChannel(channel, chunk, looping ? -1 : 0));
        lastPlayed_[channel] = id;
    }

    void stopEffect(SoundId id) override {
        // Reusing a channel overwrites its id, so an id whose channel has gone to another sound is
        // not found and stops nothing.
        if (const auto found = std::ranges::find(lastPlayed_, id); found != lastPlayed_.end())
            Mix_HaltChannel(static_cast<int>(found - lastPlayed_.begin()));
    }

    void stopEffects() override { Mix_HaltChannel(everyChannel); }
    void setEffectsPaused(bool paused) override { paused ? Mix_Pause(everyChannel) : Mix_Resume(everyChannel); }

    void setEffectsVolume(float volume) override {
        effectsVolume_ = mixerVolume(volume);
        Mix_Volume(everyChannel, effectsVolume_);
    }

    void playMusic(const std::filesystem::path& file) override {
        // The new piece is loaded before reset frees the old one, so a failed load leaves the old
        // music in place.
        music_.reset(checked(Mix_LoadMUS_RW(openedSound(file), 1)));
        check(Mix_PlayMusic(music_.get(), -1));
    }

    void setMusicPaused(bool paused) override { paused ? Mix_PauseMusic() : Mix_ResumeMusic(); }
    void setMusicVolume(float volume) override { Mix_VolumeMusic(mixerVolume(volume)); }

private:
    static constexpr int everyChannel = -1;

    Mix_Chunk* effect(const std::filesystem::path& file) {
        // A failed load leaves an empty entry, which the next call tries to fill again.
        auto& chunk = effects_[file.string()];
        if (!chunk) {
            // The mixer's own message for a file that is not there does not say so.
            SoundOutput::loadEffect(file);
            chunk.reset(checked(Mix_LoadWAV_RW(openedSound(file), 1)));
        }
        return chunk.get();
    }

    /// Adds a channel when all are busy, so that no sound ever cuts off another.
    int freeChannel() {
        const auto count = static_cast<int>(lastPlayed_.size());
        for (int channel = 0; channel < count; ++channel) {
            // A paused channel still counts as playing, so its sound is not replaced.
            if (!Mix_Playing(channel))
                return channel;
        }
        Mix_AllocateChannels(count + 1);
        lastPlayed_.push_back(0);
        return count;
    }

    // As a member, this starts SDL's audio before the constructor body opens the device and, being
    // declared first, ends it last.
    Subsystem audio_{SDL_INIT_AUDIO};
    std::map<std::string, Handle<Mix_Chunk, Mix_FreeChunk>> effects_;
    Handle<Mix_Music, Mix_FreeMusic> music_;
    std::vector<SoundId> lastPlayed_; ///< by channel
    int effectsVolume_ = MIX_MAX_VOLUME;
};

} // namespace

std::unique_ptr<SoundOutput> openSoundOutput(Journal& journal) {
    try {
        return std::make_unique<Mixer>();
    } catch (const std::exception& error) {
        journal.log(std::string("Playing without sound: ") + error.what());
        return std::make_unique<SoundOutput>();
    }
}

} // namespace lumora::sdl
