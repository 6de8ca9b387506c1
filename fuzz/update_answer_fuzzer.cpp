// The update server's answer. Only an answer that offers an update may set the package
// URL, and then it is never empty; every answer ends in one of the known tips.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "updater/update_check.h"

namespace {

void Require(bool property) {
    if (!property) std::abort();
}

class TipView : public IUpdateView {
public:
    void SetTip(const std::u16string& text) override { tip = text; }
    void SetTipColor(uint32_t) override {}
    void SetStartButtonText(const std::u16string& text) override { button = text; }
    void SetProgress(int) override {}
    void AppendLog(const std::u16string&) override { ++lines; }
    void SetInstalling(bool) override {}
    void Close() override {}

    std::u16string tip;
    std::u16string button;
    int lines = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UpdateSession session;
    session.downloadUrl = u"unchanged";
    TipView view;
    const bool found = ReadUpdateAnswer(std::string(reinterpret_cast<const char*>(data), size),
                                        session, view) == CheckOutcome::kUpdate;
    if (found) {
        Require(!session.downloadUrl.empty() && view.tip == u"发现新版本，请更新！" &&
                view.button == u"立即更新" && view.lines == 1);
    } else {
        Require(session.downloadUrl == u"unchanged" && view.button.empty());
        Require(view.tip.empty() ||
                view.tip == u"网络错误，查询更新返回Json数据异常，请稍候再试！" ||
                view.tip == u"当前版本已经是最新的了！" ||
                view.tip == u"服务器返回数据未包含任何更新信息，请稍候再试！");
    }
    return 0;
}
