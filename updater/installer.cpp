#include "updater/installer.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "updater/download_file.h"
#include "updater/format_w.h"
#include "updater/package_verifier.h"
#include "updater/unzip_package.h"
#include "updater/zip_reader.h"

namespace {

constexpr int kProgressStep = 5;
constexpr uint32_t kSuccessGreen = 0x0037BA0C;
// Below the run's work directory, beside the package.
constexpr char16_t kUnpackFolder[] = u"unpacked/";
constexpr mode_t kPrivate = 0700;

std::u16string ExtensionOf(const std::u16string& path) {
    std::size_t dot = path.rfind(u'.');
    std::u16string extension = dot == std::u16string::npos ? u"" : path.substr(dot);
    for (char16_t& c : extension) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return extension;
}

// Ignores failures: the deferred copy repeats every copy after the updater has ended.
void CopyFile(const std::u16string& source, const std::u16string& target) {
    std::error_code ignored;
    std::filesystem::copy_file(ToNativePath(source), ToNativePath(target),
                               std::filesystem::copy_options::overwrite_existing, ignored);
}

// The run's own directory for the package and what is unpacked from it: one that did not
// exist before, so that nothing left by an earlier run goes out with the copy, and private,
// so that no other user of a shared temporary directory can place or swap files in it.
// Ends in "/"; empty when it cannot be made.
std::u16string MakeWorkDirectory(const std::u16string& tempDir) {
    std::string pattern = ToNativePath(
        FormatW(u"%sUpZip_Update_%ld_XXXXXX", tempDir, static_cast<long>(GetTickCount() % 10000)));
    if (!mkdtemp(pattern.data())) return {};
    return FromNativePath(pattern) + u"/";
}

void RemoveWorkDirectory(const std::u16string& workDir) {
    std::error_code ignored;
    if (!workDir.empty()) std::filesystem::remove_all(ToNativePath(workDir), ignored);
}

// Checks the package when the answer or the build asks for it, and shows a refusal with
// every reason. True when it may be installed.
bool AcceptPackage(const std::u16string& packagePath, const UpdateSession& session,
                   const InstallActions& actions, IUpdateView& view) {
    if (!PackageNeedsCheck(session.package, actions.packageKey)) return true;
    view.SetTip(u"正在校验更新文件...");
    const std::vector<std::u16string> failures =
        VerifyPackage(packagePath, session.package, actions.packageKey);
    if (failures.empty()) return true;
    for (const std::u16string& line : failures) view.AppendLog(line);
    view.SetTip(u"更新文件校验失败，请稍候再试！");
    return false;
}

}  // namespace

std::u16string PackageFileName(std::u16string_view url) {
    const std::size_t slash = url.rfind(u'/');
    std::u16string_view last = slash == std::u16string_view::npos ? url : url.substr(slash + 1);
    // A query or fragment is no part of a file name.
    return std::u16string(last.substr(0, last.find_first_of(u"?#")));
}

void CopyUnpackedEntries(const UpdateSession& session, const std::u16string& unpackDir,
                         IUpdateView& view) {
    for (const UnzipEntry& entry : session.entries) {
        std::u16string name = entry.name;
        for (char16_t& c : name) {
            if (c == u'\\') c = u'/';
        }
        const std::u16string source = unpackDir + name;
        if (!PathExists(source)) {
            view.AppendLog(FormatW(u"%s 文件不存在", entry.name));
            continue;
        }
        view.AppendLog(FormatW(u"%s %s", entry.name, entry.status));
        if (name.empty()) continue;
        const std::u16string target = session.installDir + name;
        const std::size_t slash = name.rfind(u'/');
        if (slash != std::u16string::npos && slash > 0) {
            const std::u16string directory = session.installDir + name.substr(0, slash);
            if (!PathExists(directory)) CreateDirectory(directory);
        }
        CopyFile(source, target);
        view.AppendLog(FormatW(u"复制%s\n到 %s", source, target));
    }
}

bool DownloadAndInstall(UpdateSession& session, IUpdateView& view, const InstallActions& actions) {
    view.SetTip(u"正在下载新版本文件...");
    const std::u16string workDir = MakeWorkDirectory(session.tempDir);
    const std::u16string packagePath =
        FormatW(u"%s%s", workDir, PackageFileName(session.downloadUrl));
    if (workDir.empty() ||
        !DownloadFile(
            session.downloadUrl, packagePath, kProgressStep,
            [&view](int percent) { view.SetProgress(percent); }, actions.caFile)) {
        RemoveWorkDirectory(workDir);
        view.SetTip(u"下载更新文件失败");
        return false;
    }
    // Before the browser is touched: a refused package leaves everything as it was.
    if (!AcceptPackage(packagePath, session, actions, view)) {
        RemoveWorkDirectory(workDir);
        return false;
    }

    view.SetTip(u"正在更新，请稍等...");
    actions.stopBrowser();
    std::this_thread::sleep_for(actions.settle);

    if (ExtensionOf(packagePath) != u".zip") {
        view.SetTip(u"准备打开更新程序");
        actions.openPackage(packagePath);
        view.Close();
        return true;
    }

    const std::u16string unpackDir = workDir + kUnpackFolder;
    view.SetUnpackDirectory(unpackDir);
    mkdir(ToNativePath(unpackDir).c_str(), kPrivate);

    view.SetTip(u"准备解压更新包");
    view.AppendLog(u"解压：" + packagePath);
    view.AppendLog(u"到：" + unpackDir);
    const int rc = UnZip(packagePath, unpackDir, u"", session, view);
    if (rc != kZipOk) {
        view.SetTip(u"解压更新包错误：" + (rc == kZipNotOpenable
                                               ? std::u16string(u"打开ZIP文件错误")
                                               : FormatZipMessage(rc)));
        return true;
    }

    view.AppendLog(FormatW(u"从更新包中解压出文件%d个", static_cast<int>(session.entries.size())));
    view.AppendLog(u"准备复制文件：");
    CopyUnpackedEntries(session, unpackDir, view);

    view.SetStartButtonText(u"更新成功！");
    view.SetTipColor(kSuccessGreen);
    view.SetTip(u"已经更新完成！请关闭本窗口，重新打开Pellora浏览器！");
    view.AppendLog(u"\r\n更新完成，请关闭本窗口，重新打开Pellora浏览器！");
    return true;
}
