#pragma once
// Another process that holds flock(2) on a file and never lets go, as a
// program that keeps the file open and locked does, until the holder goes.
// Linux only.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace zemtar_test {

class TFileLockHolder {
public:
    explicit TFileLockHolder(const std::string& file)
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        if (pipe(release_) != 0) {
            close(ready[0]);
            close(ready[1]);
            return;
        }
        child_ = fork();
        if (child_ == 0) {
            close(ready[0]);
            close(release_[1]);
            const int fd = open(file.c_str(), O_RDWR);
            const char ok = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
            if (write(ready[1], &ok, 1) != 1)
                _exit(1);
            char c;
            while (read(release_[0], &c, 1) < 0 && errno == EINTR)
                ;
            _exit(0);
        }
        close(ready[1]);
        close(release_[0]);
        char ok = 'n';
        held_ = child_ > 0 && read(ready[0], &ok, 1) == 1 && ok == 'y';
        close(ready[0]);
    }
    TFileLockHolder(const TFileLockHolder&) = delete;
    TFileLockHolder& operator=(const TFileLockHolder&) = delete;
    ~TFileLockHolder()
    {
        if (release_[1] >= 0)
            close(release_[1]);
        if (child_ > 0)
            waitpid(child_, nullptr, 0);
    }
    bool Held() const { return held_; }

private:
    pid_t child_ = -1;
    int release_[2] = {-1, -1};
    bool held_ = false;
};

} // namespace zemtar_test
