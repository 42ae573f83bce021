// tests/support/InFolder.h: a test part run in another current folder, without Qt.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

// Enters the folder, and comes back to the one before when it goes out of scope: also when a
// failed check ends the test early, so that the tests after it do not run in a folder that is
// gone. Declared after the temporary folder it enters, so that it leaves before that is removed.
// The folder is named by its bytes, which Qt's text for a path could not always hold.
class InFolder {
public:
    explicit InFolder(const std::string& path) : before_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        entered_ = before_ >= 0 && ::chdir(path.c_str()) == 0;
    }
    ~InFolder()
    {
        if (before_ >= 0) {
            static_cast<void>(::fchdir(before_));
            ::close(before_);
        }
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

    bool Entered() const { return entered_; }

private:
    int before_;
    bool entered_ = false;
};
