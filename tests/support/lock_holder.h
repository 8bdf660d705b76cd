// Another program, which runs SQL on the settings file and so holds a lock on it from the moment it is made until it
// is let go, as a backup or sync tool does.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <utility>

namespace lumora {

class LockHolder {
public:
    /// Runs `sql`, and `atLetGo` as it lets go, where that is given: its answer is the process's exit status.
    LockHolder(const std::filesystem::path& file, const char* sql, const char* atLetGo = nullptr) {
        int ready[2], letGo[2];
        if (pipe(ready) != 0 || pipe(letGo) != 0)
            throw std::runtime_error("no pipe");
        process_ = fork();
        if (process_ == 0) {
            close(ready[0]);
            close(letGo[1]);
            sqlite3* connection = nullptr;
            const bool holds = sqlite3_open(file.c_str(), &connection) == SQLITE_OK &&
                               sqlite3_exec(connection, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
            char byte = holds ? 'y' : 'n';
            write(ready[1], &byte, 1);
            read(letGo[0], &byte, 1);
            const int ended = atLetGo ? sqlite3_exec(connection, atLetGo, nullptr, nullptr, nullptr) : SQLITE_OK;
            _exit(ended != SQLITE_OK ? ended : sqlite3_close(connection));
        }
        close(ready[1]);
        close(letGo[0]);
        letGo_ = letGo[1];
        char byte = 'n';
        read(ready[0], &byte, 1);
        close(ready[0]);
        EXPECT_EQ(byte, 'y') << sql;
    }

    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    ~LockHolder() { letGo(); }

    void letGo() {
        if (process_ <= 0)
            return;
        close(letGo_);
        int status = -1;
        waitpid(std::exchange(process_, 0), &status, 0);
        EXPECT_EQ(status, 0);
    }

private:
    pid_t process_ = 0;
    int letGo_ = -1;
};

} // namespace lumora
