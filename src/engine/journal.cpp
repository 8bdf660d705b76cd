/*
 * Reports a failed load as both a Missing event and a log line with the reason, and prints log
 * lines to standard error.
 */
#include "engine/journal.h"

#include <iostream>
#include <string>

namespace lumora {

void Journal::reportMissing(std::string_view name, std::string_view reason) {
    record(EventType::Missing, name);
    log("Cannot load " + std::string(name) + ": " + std::string(reason));
}

void ConsoleJournal::record(EventType type, std::string_view name) {
    if (type == EventType::Log)
        std::cerr << std::string(name) + '\n';
}

} // namespace lumora
