#include "cef_command_line.h"

#include <algorithm>

void CefCommandLine::AppendSwitch(const std::u16string& name) { switches_.emplace_back(name, u""); }

void CefCommandLine::AppendSwitchWithValue(const std::u16string& name,
                                           const std::u16string& value) {
    switches_.emplace_back(name, value);
}

bool CefCommandLine::HasSwitch(const std::u16string& name) const {
    return std::any_of(switches_.begin(), switches_.end(),
                       [&name](const auto& entry) { return entry.first == name; });
}

std::u16string CefCommandLine::GetSwitchValue(const std::u16string& name) const {
    for (const auto& [key, value] : switches_) {
        if (key == name) return value;
    }
    return {};
}

std::u16string CefCommandLine::ToString() const {
    std::u16string text;
    for (const auto& [name, value] : switches_) {
        if (!text.empty()) text += u' ';
        text += u"--" + name;
        if (!value.empty()) text += u'=' + value;
    }
    return text;
}
