#pragma once
// Small helpers for tests that talk to servers on 127.0.0.1.
#include <string>

// A port on 127.0.0.1 that nothing listens on (bound once, then released).
int ClosedPort();

// A directory of its own under the temporary directory, removed with its object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Ends with "/".
    const std::u16string& path() const { return path_; }

private:
    std::u16string path_;
};
