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
    std::function<void()> stopBrowser;
    std::function<void(const std::u16string& packagePath)> openPackage;
    // The wait after the browser was stopped, for its files to be let go.
    std::chrono::milliseconds settle{5000};
    // Base64 of the raw Ed25519 public key that packages must be signed with; empty when
    // the build has none, and then no signature is required.
    std::string packageKey;
    // A PEM file of the certificates trusted for an https package instead of the system's;
    // empty: the system's.
    std::u16string caFile;
};

// The package's file name: what follows the URL's last "/" (the whole URL without one),
// cut at a "?" or "#".
std::u16string PackageFileName(std::u16string_view url);

// Downloads the session's package into a new private directory below the temporary
// directory and checks it against the answer's facts and the build's key; only a package
// that passes stops the browser. Then starts a package that is no zip, or unpacks a zip
// into that directory and copies every unpacked item into the installation directory.
// True when the download succeeded and the package passed; a package that fails is
// deleted with its directory.
bool DownloadAndInstall(UpdateSession& session, IUpdateView& view, const InstallActions& actions);

// Copies the session's unpacked entries from the unpack directory over the installation
// directory, logging a line for each.
void CopyUnpackedEntries(const UpdateSession& session, const std::u16string& unpackDir,
                         IUpdateView& view);
