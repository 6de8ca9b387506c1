// The peer of the browser in BrowserStartBench: the least a Qt WebEngine program needs to show
// one page. The bench gives it the browser's engine switches and platform through the
// environment. Usage: MinimalWebView <url>
#include <QApplication>
#include <QUrl>
#include <QWebEngineView>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: MinimalWebView <url>\n");
        return 2;
    }
    QApplication application(argc, argv);
    QWebEngineView view;
    // The browser's frame is 1280x760.
    view.resize(1280, 760);
    view.load(QUrl(QString::fromLocal8Bit(argv[1])));
    view.show();
    return application.exec();
}
