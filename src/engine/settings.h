// The values that outlive a run, kept in an SQLite file. Reads come from memory, and a flush stores every change since
// the last one, or none of them. If the file cannot be used the reason is logged and the values stay in memory.
#pragma once

#include "engine/journal.h"

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace lumora {

class Settings {
public:
    Settings(const std::filesystem::path& directory, Journal& journal);
    ~Settings();

    /// A key that was never set reads as 0 or false.
    int integer(std::string_view key) const;
    bool flag(std::string_view key) const { return integer(key) != 0; }

    void setInteger(const std::string& key, int value);
    void setFlag(const std::string& key, bool value) { setInteger(key, value ? 1 : 0); }

    void flush();

private:
    class Database;

    void open(const std::filesystem::path& file);
    void setAside(const std::filesystem::path& file, const std::string& reason);

    Journal& journal_;
    std::unique_ptr<Database> database_;
    std::map<std::string, int, std::less<>> values_;
    std::set<std::string> unsaved_;
    bool failing_ = false;
};

} // namespace lumora
