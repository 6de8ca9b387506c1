#pragma once
#include <string_view>

// Whether `candidate` is a later version than `current`: dotted numbers compared part by
// part ("1.10" after "1.9", "1.01" the same as "1.1"); a missing part counts as 0, and so does
// a part that does not start with a digit.
bool IsNewerVersion(std::u16string_view candidate, std::u16string_view current);
