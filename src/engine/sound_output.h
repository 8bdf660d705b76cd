// What the engine asks of a sound device.
#pragma once

#include <filesystem>

namespace lumora {

/// Names one playing of an effect. Ids are never used again, and 0 is no sound.
using SoundId = unsigned;

/// As it stands this is the output of a machine without a sound device: it checks that files are there and stays
/// silent. Loading and playing throw std::runtime_error when a file cannot be used. Volumes run from 0 to 1.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;

    virtual void loadEffect(const std::filesystem::path& file);
    virtual void playEffect(SoundId, const std::filesystem::path& file, bool /*looping*/) { loadEffect(file); }
    virtual void stopEffect(SoundId) {}
    virtual void stopEffects() {}
    virtual void setEffectsPaused(bool) {}
    virtual void setEffectsVolume(float) {}

    /// Music always loops.
    virtual void playMusic(const std::filesystem::path& file) { SoundOutput::loadEffect(file); }
    virtual void setMusicPaused(bool) {}
    virtual void setMusicVolume(float) {}
};

} // namespace lumora
