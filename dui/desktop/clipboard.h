#pragma once
// The desktop clipboard's text. UI thread only.
#include <string>

// An empty text leaves the clipboard empty.
void SetClipboardText(const std::u16string& text);
std::u16string GetClipboardText();
