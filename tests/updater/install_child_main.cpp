// The real installation of a downloaded zip, in a process of its own that a test can kill at
// a point of its choosing: each log line of the installation is reported as one byte on
// the report descriptor, and the installation goes on only once the test has answered with a
// byte on the answer descriptor.
//   UpdateInstallChild <package.zip> <work dir/> <installation dir/> <report fd> <answer fd>
// Exit code 0 when the package was installed.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/codepage.h"
#include "updater/installer.h"

namespace {

class HandshakeView : public IUpdateView {
public:
    HandshakeView(int report, int answer) : report_(report), answer_(answer) {}
    void SetTip(const std::u16string&) override {}
    void SetTipColor(uint32_t) override {}
    void SetStartButtonText(const std::u16string&) override {}
    void SetProgress(int) override {}
    void AppendLog(const std::u16string&) override {
        char byte = 'l';
        if (write(report_, &byte, 1) != 1 || read(answer_, &byte, 1) != 1) _exit(3);
    }
    void SetInstalling(bool) override {}
    void Close() override {}

private:
    int report_;
    int answer_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) return 2;
    UpdateSession session;
    session.installDir = FromNativePath(argv[3]);
    HandshakeView view(std::atoi(argv[4]), std::atoi(argv[5]));
    InstallActions actions;
    actions.stopBrowser = [] {};
    actions.settle = std::chrono::milliseconds(0);
    return InstallZipPackage(FromNativePath(argv[1]), FromNativePath(argv[2]), session, view,
                             actions)
               ? 0
               : 1;
}
