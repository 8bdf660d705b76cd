// Where the engine reports what it did: the log, failed loads and sounds. The desktop prints the log; tests and tools
// read all of it.
#pragma once

#include <string_view>

namespace lumora {

/// Notice is a message for the player, which the host shows where it can.
enum class EventType { Sound, Loop, Music, Stop, Ad, Log, Missing, Notice };

class Journal {
public:
    virtual ~Journal() = default;

    virtual void record(EventType type, std::string_view name) = 0;

    void log(std::string_view line) { record(EventType::Log, line); }
    void reportMissing(std::string_view name, std::string_view reason);
};

/// Writes the log to standard error and drops the rest.
class ConsoleJournal final : public Journal {
public:
    void record(EventType type, std::string_view name) override;
};

} // namespace lumora
