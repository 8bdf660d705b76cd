// Sound effects and the music, played by file name. A file that cannot be played is reported once and stays silent.
#pragma once

#include "engine/assets.h"
#include "engine/journal.h"
#include "engine/node.h"
#include "engine/sound_output.h"

#include <map>
#include <string>

namespace lumora {

class Audio {
public:
    Audio(SoundOutput& output, Assets& assets, Journal& journal);

    void preload(const std::string& file);
    SoundId play(const std::string& file) { return start(file, false); }
    SoundId loop(const std::string& file) { return start(file, true); }

    /// Does nothing for a sound that has already ended.
    void stop(SoundId id);
    void stopEffects();
    void setEffectsVolume(float volume);

    void playMusic(const std::string& file);
    bool isMusicPlaying() const { return hasMusic_ && !paused_; }
    void setMusicVolume(float volume);

    /// Holds the effects that are playing, and the music.
    void pause() { setPaused(true); }
    void resume() { setPaused(false); }

private:
    SoundId start(const std::string& file, bool looping);
    void setPaused(bool paused);

    template <class Use>
    bool attempt(const std::string& file, Use use);

    SoundOutput& output_;
    Assets& assets_;
    Journal& journal_;
    SoundId lastId_ = 0;
    std::map<SoundId, std::string> loops_;
    bool hasMusic_ = false;
    bool paused_ = false;
};

/// A looping effect that belongs to a scene: it ends with it, and is silent while another scene covers it.
class LoopingSound : public Node {
public:
    explicit LoopingSound(std::string file) : file_(std::move(file)) {}
    ~LoopingSound() override { stop(); }

    void start();
    void stop();

private:
    void onCovered() override;
    void onUncovered() override;

    std::string file_;
    SoundId id_ = 0;
    bool resumes_ = false;
};

} // namespace lumora
