// Decodes pictures ahead of need on a few threads of its own, which last as long as it does. The main thread takes a
// picture from it without waiting behind other pictures, and never for long on one that a thread is decoding.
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

    /// Decodes the file on the calling thread, unless a thread of this has already begun it: then waits for that one.
    /// Throws what decoding threw, or if that thread takes longer than any picture should, in which case it is left
    /// to finish on its own and another takes its place.
    DecodedPicture decode(const std::filesystem::path& file);

private:
    struct Job;
    struct Queue;

    static void work(const std::shared_ptr<Queue>& queue, Graphics& graphics, std::size_t thread);
    void startThread(std::size_t thread);

    Graphics& graphics_;
    std::shared_ptr<Queue> queue_; ///< shared with each thread, since one that is given up on may outlive this
    std::vector<std::thread> threads_;
    std::unordered_map<std::string, std::shared_ptr<Job>> jobs_; ///< by file, until they are taken
};

} // namespace lumora
