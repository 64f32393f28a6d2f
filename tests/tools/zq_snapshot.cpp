// Renders one route of the real application offscreen to a PNG:
//   zq_snapshot --route NAME [--arg TEXT] --lang id|en|ar --theme light|dark
//               --size WxH [--wait MS] --out FILE.png
#include "core/app_config.h"
#include "core/app_frame.h"
#include "core/async.h"
#include "core/navigator.h"
#include "core/zarqelin_app.h"
#include "test_environment.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>

namespace {
QCoro::Task<int> render(QCommandLineParser &args)
{
    TestEnvironment env;
    const QString lang = args.value(QStringLiteral("lang"));
    const QString theme = args.value(QStringLiteral("theme"));
    env.preferences->values.insert(QStringLiteral("app_locale"), lang);
    env.preferences->values.insert(QStringLiteral("app_theme_mode"), theme);
    co_await AppConfig::init();
    Navigator::setTransitionMsForTests(1);

    const QStringList size = args.value(QStringLiteral("size")).split(QLatin1Char('x'));
    const int w = size.value(0).toInt() > 0 ? size.value(0).toInt() : 920;
    const int h = size.value(1).toInt() > 0 ? size.value(1).toInt() : 1000;

    AppFrame frame;
    frame.resize(w, h);
    auto *app = new ZarqelinApp();
    frame.setApplication(app);
    frame.show();
    const QString route = args.value(QStringLiteral("route"));
    if (route != QLatin1String("/")) {
        const QVariant arg = args.isSet(QStringLiteral("arg")) ? QVariant(args.value(QStringLiteral("arg"))) : QVariant();
        app->navigator()->pushReplacementNamed(route, arg);
    }
    co_await zq::delay(args.isSet(QStringLiteral("wait")) ? args.value(QStringLiteral("wait")).toInt() : 300);
    const QString out = args.value(QStringLiteral("out"));
    if (!frame.grab().save(out)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        co_return 1;
    }
    co_return 0;
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication a(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    for (const char *name : {"route", "arg", "lang", "theme", "size", "wait", "out"})
        p.addOption(QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(name), QStringLiteral("value")));
    p.process(a);
    if (!p.isSet(QStringLiteral("out"))) {
        std::fprintf(stderr, "--out FILE.png is required\n");
        return 2;
    }
    int code = 1;
    QTimer::singleShot(0, [&] {
        render(p).then([&](int c) {
            code = c;
            a.quit();
        });
    });
    a.exec();
    return code;
}
