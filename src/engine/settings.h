// The values that outlive a run, kept in an SQLite file. Reads come from memory, and a flush stores every change since
// the last one, or none of them. A file that cannot be written is still read where SQLite can read it. One that is
// locked, full or cannot be written is tried again at each flush, and until then the values stay in memory. Each
// trouble is logged once.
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

    /// A key that was never set reads as 0 or false, and so does one whose stored value is not a number.
    int integer(std::string_view key) const;
    bool flag(std::string_view key) const { return integer(key) != 0; }

    /// Whether the key holds a number, stored or set in this run.
    bool contains(std::string_view key) const { return values_.contains(key); }

    /// A key is stored exactly as it is, NUL characters and all.
    void setInteger(const std::string& key, int value);
    void setFlag(const std::string& key, bool value) { setInteger(key, value ? 1 : 0); }

    void flush();

private:
    class Database;
    using Values = std::map<std::string, int, std::less<>>;

    void connect();
    std::unique_ptr<Database> openToWrite(bool maySetAside);
    void readWithoutWriting();
    void take(const Values& stored);
    void setAside(const std::string& reason);
    void complain(const std::string& line);

    Journal& journal_;
    std::filesystem::path file_;
    std::unique_ptr<Database> database_; ///< only once the file is ready for writing
    Values values_;
    std::set<std::string> unsaved_;
    bool isRead_ = false;
    bool failing_ = false;
};

} // namespace lumora
