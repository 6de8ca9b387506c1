#pragma once
// Downloading the package and installing it over the installation directory, on the
// worker thread.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "update_view.h"

// What installing does outside the updater's own files; the program passes the real ones.
struct InstallActions {
    std::function<void()> stopBrowser;
    std::function<void(const std::u16string& packagePath)> openPackage;
    // The wait after the browser was stopped, for its files to be let go.
    std::chrono::milliseconds settle{5000};
};

// The package's file name: what follows the URL's last "/" (the whole URL without one),
// cut at a "?" or "#".
std::u16string PackageFileName(std::u16string_view url);

// Downloads the session's package into the temporary directory, stops the browser and
// starts a package that is no zip, or unpacks a zip and copies every unpacked item into
// the installation directory. True when the download succeeded.
bool DownloadAndInstall(UpdateSession& session, IUpdateView& view, const InstallActions& actions);

// Copies the session's unpacked entries from the unpack directory over the installation
// directory, logging a line for each.
void CopyUnpackedEntries(const UpdateSession& session, const std::u16string& unpackDir,
                         IUpdateView& view);
