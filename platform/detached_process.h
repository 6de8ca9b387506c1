#pragma once
// Programs that outlive the process that starts them: each runs in a session of its own.
#include <string>
#include <vector>

// argv[0] is looked up in PATH when it holds no "/". False when it could not be started.
bool StartDetached(const std::vector<std::string>& argv);
