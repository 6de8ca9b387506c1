#pragma once
// Resources embedded in the executable (skin archives, icons), found by number and type.
#include <cstddef>
#include <string>

struct HINSTANCE__;
// The module holding the resources; the program itself.
using HINSTANCE = HINSTANCE__*;

struct ResourceData {
    const unsigned char* data = nullptr;
    size_t size = 0;
};

// Called by the files that the build generates around embedded bytes; the bytes stay valid for
// the whole run.
bool RegisterResource(int id, const char* type, const unsigned char* data, size_t size);
// False when the module holds no resource of that number and type.
bool FindResource(HINSTANCE module, int id, const std::u16string& type, ResourceData* out);
HINSTANCE ProgramModule();
