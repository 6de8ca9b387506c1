#pragma once
// The engine's switches as the program adds them, and the text the engine reads them from.
#include <string>
#include <utility>
#include <vector>

class CefCommandLine {
public:
    void AppendSwitch(const std::u16string& name);
    void AppendSwitchWithValue(const std::u16string& name, const std::u16string& value);
    // "--name" or "--name=value", separated by blanks. The engine splits this text on blanks,
    // so no value may hold one.
    std::u16string ToString() const;

private:
    std::vector<std::pair<std::u16string, std::u16string>> switches_;
};
