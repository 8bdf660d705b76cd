// Decodes pictures ahead of need on a few threads of its own, which last as long as it does, in place of one thread a
// picture. The main thread never waits long for a picture, even one whose decoding does not end.
#pragma once

#include "engine/graphics.h"

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace lumora {

class Decoder {
public:
    explicit Decoder(Graphics& graphics) : graphics_(graphics) {}
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder();

    /// Begins to decode the file on a thread of this, unless it has already been begun.
    void prefetch(const std::filesystem::path& file);

    /// Waits for the file to be decoded, if it was asked for, and otherwise decodes it on the calling thread. Throws
    /// what decoding threw, or if it takes longer than any picture should: then a thread that is at it is left to
    /// finish on its own, and another takes its place.
    DecodedPicture decode(const std::filesystem::path& file);

private:
    struct Job;
    struct Queue;

    static void work(const std::shared_ptr<Queue>& queue, Graphics& graphics, std::size_t thread);
    void startThread(std::size_t thread);
    void giveUp(Job& job); ///< with the queue's lock held

    Graphics& graphics_;
    std::shared_ptr<Queue> queue_; ///< shared with each thread, since one that is given up on may outlive this
    std::vector<std::thread> threads_;
    std::unordered_map<std::string, std::shared_ptr<Job>> jobs_; ///< by file, until they are taken
};

} // namespace lumora
