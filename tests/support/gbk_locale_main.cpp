// Runs the binary's tests in the locale zh_CN.GBK. A machine without that locale gets one
// compiled by localedef into a temporary folder for the run.
#include <gtest/gtest.h>
#include <locale.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/codepage.h"

namespace {

namespace fs = std::filesystem;

constexpr char kLocale[] = "zh_CN.GBK";

bool HasLocale() {
    locale_t locale = newlocale(LC_ALL_MASK, kLocale, static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) return false;
    freelocale(locale);
    return true;
}

// Compiles the locale below `folder` and points the C library there.
bool CompileLocale(const fs::path& folder) {
    fs::create_directories(folder);
    std::string command = "localedef -c -i zh_CN -f GBK '" + (folder / kLocale).string() + "'";
    if (std::system(command.c_str()) != 0) return false;
    setenv("LOCPATH", folder.c_str(), 1);
    return HasLocale();
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();

    fs::path folder = fs::temp_directory_path() / ("pellora-locale-" + std::to_string(getpid()));
    if (!HasLocale() && !CompileLocale(folder)) {
        std::fprintf(stderr, "no %s locale, and localedef could not make one\n", kLocale);
        return 1;
    }
    setenv("LC_ALL", kLocale, 1);
    setlocale(LC_ALL, "");
    if (AnsiCodePageName() != "GBK") {
        std::fprintf(stderr, "the locale's character set is %s\n", AnsiCodePageName().c_str());
        return 1;
    }
    int result = RUN_ALL_TESTS();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return result;
}
