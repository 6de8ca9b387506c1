#pragma once
// Downloading the package and installing it over the installation directory, on the
// worker thread.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "updater/update_view.h"

// What installing does outside the updater's own files, and what it trusts; the program
// passes the real ones.
struct InstallActions {
    // Returns once the browser has ended.
    std::function<void()> stopBrowser;
    std::function<void(const std::u16string& packagePath)> openPackage;
    // The wait after the browser was stopped, for its files to be let go.
    std::chrono::milliseconds settle{5000};
    // Base64 of the raw Ed25519 public key that packages must be signed with; empty when
    // the build has none, and then no signature is required.
    std::string packageKey;
};

// The package's file name: what follows the URL's last "/" (the whole URL without one),
// cut at a "?" or "#".
std::u16string PackageFileName(std::u16string_view url);

// Downloads the session's package into a new private directory below the temporary
// directory, no longer than the answer's size (or a hard cap without one), and checks it
// against the answer's facts and the build's key. A package that is no zip then stops the
// browser and is started. A zip is installed by InstallZipPackage. True when the package was
// installed or started; the private directory is removed unless it holds a started package.
bool DownloadAndInstall(UpdateSession& session, IUpdateView& view, const InstallActions& actions);

// Installs a downloaded zip that lies in `workDir` (the run's private directory, ending in
// "/"): checks every name, the room and the installation's permissions, unpacks into
// "unpacked/" there on every core and prepares the new files, all before the browser is
// stopped; then stops it and puts every item in place through a journalled transaction that
// either completes or leaves the old installation (platform/install_transaction.h). True
// when the installation holds the new version.
bool InstallZipPackage(const std::u16string& packagePath, const std::u16string& workDir,
                       UpdateSession& session, IUpdateView& view, const InstallActions& actions);
