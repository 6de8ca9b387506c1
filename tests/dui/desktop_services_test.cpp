/*
 * Tests the desktop helpers (message box, save-file dialog, clipboard and shell open) against real
 * Qt widgets and a real child process. Each dialog test arms WhenShown before making the blocking
 * call. The polling timer then fires inside the dialog's own event loop, finds the dialog as the
 * active modal widget and answers it, and the call under test returns whatever that answer
 * produced. SetUp makes sure an application object exists before every test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "dui/desktop/clipboard.h"
#include "dui/desktop/message_box.h"
#include "dui/desktop/save_file_dialog.h"
#include "dui/desktop/shell_open.h"
#include "tests/dui/test_app.h"

namespace {

class DesktopServicesTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }

    // Acts on the modal dialog as soon as it is up (bounded by a few seconds).
    template <class Dialog, class Action>
    static void WhenShown(Action action) {
        // The first poll runs at once and the rest every 20 ms, 250 in all, which is about five
        // seconds. If no dialog of that type appears by then, the action never runs and the timer
        // chain simply ends.
        PollFor<Dialog>(action, 0, 250);
    }

    // Each poll is a fresh timer holding its own copy of the action, so nothing outlives
    // the last poll.
    template <class Dialog, class Action>
    static void PollFor(Action action, int delayMs, int attemptsLeft) {
        QTimer::singleShot(delayMs, qApp, [action, attemptsLeft] {
            // qobject_cast yields null both when there is no modal widget and when the modal
            // widget is of another type, so either case counts as not shown yet.
            if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
                action(dialog);
            } else if (attemptsLeft > 1) {
                // Each retry lowers the budget, and the chain stops once a poll with one attempt
                // left fails, so attemptsLeft polls run in total.
                PollFor<Dialog>(action, 20, attemptsLeft - 1);
            }
        });
    }
};

TEST_F(DesktopServicesTest, MessageBoxReturnsTheAnswerGiven) {
    struct Case {
        const char* name;
        UINT flags;
        const char* press;
        int expected;
        QMessageBox::Icon icon;
    };
    // Each case pairs the flags passed in with the button text to press, the ID the call must
    // return and the icon those flags must produce.
    const Case cases[] = {
        {"ok", MB_OK, "确定", IDOK, QMessageBox::NoIcon},
        {"yes", MB_YESNO | MB_ICONQUESTION, "是", IDYES, QMessageBox::Question},
        {"no", MB_YESNO | MB_ICONQUESTION, "否", IDNO, QMessageBox::Question},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString seenText;
        // This starts as an icon that no case expects, so if the box never appeared, the icon
        // check fails instead of passing by default.
        QMessageBox::Icon seenIcon = QMessageBox::Critical;
        // The case is copied into the lambda, while seenText and seenIcon are written by reference
        // and read after MessageBox returns.
        WhenShown<QMessageBox>([&, c](QMessageBox* box) {
            seenText = box->text();
            seenIcon = box->icon();
            for (QAbstractButton* button : box->buttons()) {
                // Clicks every button whose text equals the case's press text, which closes the
                // box with that button's answer.
                if (button->text() == QString::fromUtf8(c.press)) button->click();
            }
        });
        EXPECT_EQ(MessageBox(nullptr, u"确定删除文件“ a.zip”吗？", u"提示", c.flags), c.expected);
        EXPECT_EQ(seenText, QStringLiteral("确定删除文件“ a.zip”吗？"));
        EXPECT_EQ(seenIcon, c.icon);
    }
}

TEST_F(DesktopServicesTest, SaveDialogPrefillsTheNameAndReturnsThePathOrNothing) {
    QTemporaryDir dir;
    SaveFileRequest request;
    request.title = u"保存文件";
    request.filterName = u"所有文件";
    request.filterPattern = u"*.*";
    request.fileName = u"report.pdf";
    request.initialDirectory = QDir(dir.path()).absolutePath().toStdU16String();
    QString prefilled;
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
        // The first QLineEdit child is taken as the file-name field.
        prefilled = dialog->findChild<QLineEdit*>()->text();
        // Accepting without typing keeps the prefilled name, so the result must be the initial
        // directory joined with report.pdf.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_EQ(GetSaveFileName(request),
              (QDir(dir.path()).absolutePath() + QStringLiteral("/report.pdf")).toStdU16String());
    EXPECT_EQ(prefilled, QStringLiteral("report.pdf"));

    WhenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    // Cancelling must give an empty path, not the previous one.
    EXPECT_TRUE(GetSaveFileName(request).empty());

    request.fileName = std::u16string(300, u'x');
    // Shows no dialog; a 300-character name is cut to 259 characters.
    EXPECT_EQ(PrefilledFileName(request).size(), 259u);
}

TEST_F(DesktopServicesTest, ClipboardKeepsTextAndEmptyClears) {
    SetClipboardText(u"https://item.taobao.com/item.htm?id=1");
    EXPECT_EQ(GetClipboardText(), u"https://item.taobao.com/item.htm?id=1");
    // An empty string clears the clipboard, and reading it back gives empty text.
    SetClipboardText(u"");
    EXPECT_EQ(GetClipboardText(), u"");
}

TEST_F(DesktopServicesTest, ShellOpenStartsAnExecutableWithItsParameters) {
    QTemporaryDir dir;
    QString script = dir.filePath(QStringLiteral("setup.sh"));
    QString marker = dir.filePath(QStringLiteral("ran"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The script writes its first argument into the file named by its second, so the marker
    // appears only if the script ran and the parameter string was split into two arguments.
    file.write("#!/bin/sh\necho \"$1\" > \"$2\"\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(
        ShellOpen(script.toStdU16String(), (QStringLiteral("hello ") + marker).toStdU16String()));
    // The process may finish after ShellOpen returns, so the test polls for the marker.
    EXPECT_TRUE(WaitUntil([&] { return QFile::exists(marker); }));
    // A path that does not exist and an empty path must both report failure.
    EXPECT_FALSE(ShellOpen(dir.filePath(QStringLiteral("missing.exe")).toStdU16String()));
    EXPECT_FALSE(ShellOpen(u""));
}

}  // namespace
