#pragma once

// The program version, recorded in config.cfg and the program log at every start.
inline constexpr char16_t kProgramVersion[] = u"1.00";
