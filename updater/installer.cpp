#include "updater/installer.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "platform/ansi_text.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/install_transaction.h"
#include "updater/download_file.h"
#include "updater/format_w.h"
#include "updater/package_plan.h"
#include "updater/package_verifier.h"
#include "updater/unzip_package.h"
#include "updater/zip_reader.h"

namespace {

constexpr int kProgressStep = 5;
constexpr uint32_t kSuccessGreen = 0x0037BA0C;
// Below the run's work directory, beside the package.
constexpr char16_t kUnpackFolder[] = u"unpacked/";
constexpr mode_t kPrivate = 0700;
// No package is this large; a server that announces no size stops here.
constexpr uint64_t kLargestPackage = 2ULL << 30;

std::u16string ExtensionOf(const std::u16string& path) {
    std::size_t dot = path.rfind(u'.');
    std::u16string extension = dot == std::u16string::npos ? u"" : path.substr(dot);
    for (char16_t& c : extension) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return extension;
}

// The run's own directory for the package and what is unpacked from it: one that did not
// exist before, so that nothing left by an earlier run is installed with it, and private,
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

// Logs every line and shows the tip; true when there was any, which refuses the package.
bool Refuse(const std::vector<std::u16string>& lines, const std::u16string& tip,
            IUpdateView& view) {
    if (lines.empty()) return false;
    for (const std::u16string& line : lines) view.AppendLog(line);
    view.SetTip(tip);
    return true;
}

// Checks the package when the answer or the build asks for it, and shows a refusal with
// every reason. True when it may be installed.
bool AcceptPackage(const std::u16string& packagePath, const UpdateSession& session,
                   const InstallActions& actions, IUpdateView& view) {
    if (!PackageNeedsCheck(session.package, actions.packageKey)) return true;
    view.SetTip(u"正在校验更新文件...");
    return !Refuse(VerifyPackage(packagePath, session.package, actions.packageKey),
                   u"更新文件校验失败，请稍候再试！", view);
}

std::u16string UnzipFailureTip(int rc) {
    return u"解压更新包错误：" +
           (rc == kZipNotOpenable ? std::u16string(u"打开ZIP文件错误") : FormatZipMessage(rc));
}

// Whatever can be known without unpacking, before anything is written: the archive's
// directory, names that can share one tree, room and a writable installation.
bool CheckBeforeUnpacking(const std::u16string& packagePath, const std::u16string& unpackDir,
                          const UpdateSession& session, IUpdateView& view) {
    std::vector<ZipItemInfo> items;
    if (const int rc = ReadPackageItems(packagePath, &items); rc != kZipOk) {
        view.SetTip(UnzipFailureTip(rc));
        return false;
    }
    return !Refuse(FindNameConflicts(items), u"无法安装更新：更新包中的文件名相互冲突", view) &&
           !Refuse(FindUnwritableDirectory(items, session.installDir),
                   u"无法安装更新：安装目录不可写", view) &&
           !Refuse(FindMissingRoom(items, unpackDir, session.installDir),
                   u"无法安装更新：磁盘空间不足", view);
}

// What the journal calls the install: the package and, when the answer gave it, its version.
std::u16string IdentityOf(const std::u16string& packagePath, const UpdateSession& session) {
    const std::u16string name = packagePath.substr(packagePath.rfind(u'/') + 1);
    return session.package.version ? name + u" " + Utf8ThroughAnsi(*session.package.version) : name;
}

// The window stays while the installation directory may change.
class InstallingScope {
public:
    explicit InstallingScope(IUpdateView& view) : view_(view) { view_.SetInstalling(true); }
    ~InstallingScope() { view_.SetInstalling(false); }
    InstallingScope(const InstallingScope&) = delete;
    InstallingScope& operator=(const InstallingScope&) = delete;

private:
    IUpdateView& view_;
};

bool UnpackAndInstall(const std::u16string& packagePath, const std::u16string& unpackDir,
                      UpdateSession& session, IUpdateView& view, const InstallActions& actions) {
    InstallingScope installing(view);
    view.SetTip(u"准备解压更新包");
    view.AppendLog(u"解压：" + packagePath);
    view.AppendLog(u"到：" + unpackDir);
    if (const int rc = UnZip(packagePath, unpackDir, u"", session, view); rc != kZipOk) {
        view.SetTip(UnzipFailureTip(rc));
        return false;
    }
    view.AppendLog(FormatW(u"从更新包中解压出文件%d个", static_cast<int>(session.entries.size())));

    std::vector<InstallItem> items;
    for (const UnzipEntry& entry : session.entries) {
        const std::u16string name = InstallName(entry.name);
        items.push_back({name, entry.directory, entry.directory ? u"" : unpackDir + name,
                         static_cast<mode_t>(entry.mode)});
    }
    CInstallTransaction transaction(session.installDir, IdentityOf(packagePath, session));
    std::u16string error;
    if (!transaction.Prepare(items, &error)) {
        view.AppendLog(error);
        view.SetTip(u"安装更新失败，原来的文件没有改动");
        return false;
    }

    view.AppendLog(u"准备复制文件：");
    view.SetTip(u"正在更新，请稍等...");
    actions.stopBrowser();
    std::this_thread::sleep_for(actions.settle);
    const bool installed = transaction.Commit(
        [&](std::size_t item) {
            const UnzipEntry& entry = session.entries[item];
            view.AppendLog(FormatW(u"%s %s", entry.name, entry.status));
            view.AppendLog(FormatW(u"复制%s\n到 %s", unpackDir + items[item].name,
                                   session.installDir + items[item].name));
        },
        &error);
    if (!installed) {
        view.AppendLog(error);
        view.SetTip(u"安装更新失败，已恢复原来的文件");
        return false;
    }
    view.SetStartButtonText(u"更新成功！");
    view.SetTipColor(kSuccessGreen);
    view.SetTip(u"已经更新完成！请关闭本窗口，重新打开Pellora浏览器！");
    view.AppendLog(u"\r\n更新完成，请关闭本窗口，重新打开Pellora浏览器！");
    return true;
}

}  // namespace

std::u16string PackageFileName(std::u16string_view url) {
    const std::size_t slash = url.rfind(u'/');
    std::u16string_view last = slash == std::u16string_view::npos ? url : url.substr(slash + 1);
    // A query or fragment is no part of a file name.
    return std::u16string(last.substr(0, last.find_first_of(u"?#")));
}

bool InstallZipPackage(const std::u16string& packagePath, const std::u16string& workDir,
                       UpdateSession& session, IUpdateView& view, const InstallActions& actions) {
    const std::u16string unpackDir = workDir + kUnpackFolder;
    mkdir(ToNativePath(unpackDir).c_str(), kPrivate);
    return CheckBeforeUnpacking(packagePath, unpackDir, session, view) &&
           UnpackAndInstall(packagePath, unpackDir, session, view, actions);
}

bool DownloadAndInstall(UpdateSession& session, IUpdateView& view, const InstallActions& actions) {
    view.SetTip(u"正在下载新版本文件...");
    const std::u16string workDir = MakeWorkDirectory(session.tempDir);
    const std::u16string packagePath =
        FormatW(u"%s%s", workDir, PackageFileName(session.downloadUrl));
    if (workDir.empty() || !DownloadFile(
                               session.downloadUrl, packagePath, kProgressStep,
                               [&view](int percent) { view.SetProgress(percent); }, session.caFile,
                               session.package.size.value_or(kLargestPackage))) {
        RemoveWorkDirectory(workDir);
        view.SetTip(u"下载更新文件失败");
        return false;
    }
    // Before the browser is touched: a refused package leaves everything as it was.
    if (!AcceptPackage(packagePath, session, actions, view)) {
        RemoveWorkDirectory(workDir);
        return false;
    }

    if (ExtensionOf(packagePath) != u".zip") {
        view.SetTip(u"正在更新，请稍等...");
        actions.stopBrowser();
        std::this_thread::sleep_for(actions.settle);
        view.SetTip(u"准备打开更新程序");
        actions.openPackage(packagePath);
        view.Close();
        return true;
    }
    const bool installed = InstallZipPackage(packagePath, workDir, session, view, actions);
    RemoveWorkDirectory(workDir);
    return installed;
}
