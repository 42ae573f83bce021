// tests/support/InFolder.h: a test part run in another current folder, without Qt.
#pragma once

#include <string>

#ifdef _WIN32
#include "pictures/readers/WideNames.h"

#include <direct.h>
#include <cstdlib>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

// Enters the folder, and comes back to the one before when it goes out of scope: also when a
// failed check ends the test early, so that the tests after it do not run in a folder that is
// gone. Declared after the temporary folder it enters, so that it leaves before that is removed.
// The folder is named by its bytes, which Qt's text for a path could not always hold (on
// Windows, the bytes of its UTF-16 name, pictures/readers/WideNames.h).
class InFolder {
public:
#ifdef _WIN32
    explicit InFolder(const std::string& path) : before_(::_wgetcwd(nullptr, 0))
    {
        const std::u16string wide = WideName(path);
        entered_ = before_ && ::_wchdir(reinterpret_cast<const wchar_t*>(wide.c_str())) == 0;
    }
    ~InFolder()
    {
        if (before_) {
            static_cast<void>(::_wchdir(before_));
            std::free(before_);
        }
    }
#else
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
#endif
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

    bool Entered() const { return entered_; }

private:
#ifdef _WIN32
    wchar_t* before_;
#else
    int before_;
#endif
    bool entered_ = false;
};
