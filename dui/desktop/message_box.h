#pragma once
// A modal message box; blocks the calling (UI) thread until the user answers.
#include <string>

#include "dui/core/win_types.h"

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;

// The buttons and icon come from the flags; returns IDOK, IDCANCEL, IDYES or IDNO. Closing the
// box counts as its cancelling answer (No for Yes/No).
int MessageBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT flags);
