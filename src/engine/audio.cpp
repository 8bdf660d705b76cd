/*
 * Hands sounds to the output by path and journals what begins and which loops stop. Files pass
 * through attempt, which skips those already reported missing and reports a new failure. loops_
 * remembers running loops so that their end can be journalled by file name, and LoopingSound ties
 * one such loop to a node.
 */
#include "engine/audio.h"

#include "engine/engine.h"

#include <algorithm>
#include <utility>

namespace lumora {

Audio::Audio(SoundOutput& output, Assets& assets, Journal& journal)
    : output_(output), assets_(assets), journal_(journal) {}

template <class Use>
bool Audio::attempt(const std::string& file, Use use) {
    if (assets_.isReportedMissing(file))
        return false;
    try {
        use(assets_.pathOf(file));
        return true;
    } catch (const std::exception& error) {
        assets_.reportMissing(file, error.what());
        return false;
    }
}

void Audio::preload(const std::string& file) {
    attempt(file, [this](const auto& path) { output_.loadEffect(path); });
}

// Ids begin at 1, and one spent on a failed file is not used again, which leaves 0 to mean no
// sound.
SoundId Audio::start(const std::string& file, bool looping) {
    const SoundId id = ++lastId_;
    if (!attempt(file, [&](const auto& path) { output_.playEffect(id, path, looping); }))
        return 0;
    if (looping)
        loops_[id] = file;
    journal_.record(looping ? EventType::Loop : EventType::Sound, file);
    return id;
}

void Audio::stop(SoundId id) {
    if (id == 0)
        return;
    output_.stopEffect(id);
    // For an id that is no running loop extract gives an empty handle, so only the end of a loop
    // is journalled.
    if (const auto stopped = loops_.extract(id))
        journal_.record(EventType::Stop, stopped.mapped());
}

void Audio::stopEffects() {
    output_.stopEffects();
    for (const auto& [id, file] : std::exchange(loops_, {}))
        journal_.record(EventType::Stop, file);
}

void Audio::setEffectsVolume(float volume) {
    output_.setEffectsVolume(std::clamp(volume, 0.0f, 1.0f));
}

void Audio::playMusic(const std::string& file) {
    hasMusic_ = attempt(file, [this](const auto& path) { output_.playMusic(path); });
    if (hasMusic_)
        journal_.record(EventType::Music, file);
}

void Audio::setMusicVolume(float volume) {
    output_.setMusicVolume(std::clamp(volume, 0.0f, 1.0f));
}

void Audio::setPaused(bool paused) {
    paused_ = paused;
    output_.setEffectsPaused(paused);
    output_.setMusicPaused(paused);
}

// Stopping first keeps a second start from leaving behind a loop whose id is lost.
void LoopingSound::start() {
    stop();
    id_ = audio().loop(file_);
}

void LoopingSound::stop() {
    audio().stop(std::exchange(id_, 0));
}

void LoopingSound::onCovered() {
    // Noted before stop sets id_ to 0. A file that failed to play has id 0 and is not resumed.
    resumes_ = id_ != 0;
    stop();
}

void LoopingSound::onUncovered() {
    if (resumes_)
        start();
}

} // namespace lumora
