/*
 * Keeps switches in the order they were appended, duplicates included, and joins them into one
 * blank-separated string.
 */
#include "engine/cef_command_line.h"

void CefCommandLine::AppendSwitch(const std::u16string& name) { switches_.emplace_back(name, u""); }

void CefCommandLine::AppendSwitchWithValue(const std::u16string& name,
                                           const std::u16string& value) {
    switches_.emplace_back(name, value);
}

std::u16string CefCommandLine::ToString() const {
    std::u16string text;
    for (const auto& [name, value] : switches_) {
        if (!text.empty()) text += u' ';
        text += u"--" + name;
        // ("lang", "zh-CN") gives "--lang=zh-CN"; an empty value gives a bare "--no-sandbox".
        if (!value.empty()) text += u'=' + value;
    }
    return text;
}
