#include "fuzz_support.h"

#include "fake_clock.h"
#include "fake_cloud_app.h"
#include "fake_preferences_store.h"
#include "platform/native_services.h"
#include "test_hosts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // A fatal message is a fault the fuzzer must see; the rest is the
    // readers' own account of what they refused.
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "Qt fatal: %s\n", qPrintable(message));
        std::abort();
    }
}

} // namespace

void Fuzz::ensureApplication(AppKind kind)
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // One time zone, so that a finding replays the same anywhere.
    qputenv("TZ", "UTC");
    qInstallMessageHandler(quiet);
    static int argc = 1;
    static char name[] = "zq_fuzz";
    static char *argv[] = {name, nullptr};
    switch (kind) {
    case AppKind::core:
        new QCoreApplication(argc, argv);
        break;
    case AppKind::gui:
        new QGuiApplication(argc, argv);
        break;
    case AppKind::widgets:
        new QApplication(argc, argv);
        break;
    }
}

Fuzz::Services::Services(std::function<void()> reset) : m_reset(std::move(reset))
{
    if (m_reset)
        m_reset();
    NativeServices::reset();
    NativeServices &services = NativeServices::instance();
    preferences = std::make_shared<FakePreferencesStore>();
    finish(preferences->load());
    services.preferences = preferences;
    auto cloud = std::make_shared<FakeCloudApp>();
    finish(cloud->initializeDefault());
    services.cloudApp = cloud;
    // A fixed instant: what a reader stamps with "now" is the same in every read.
    auto clock = std::make_shared<FakeClock>();
    clock->freeze(QDateTime(QDate(2024, 5, 1), QTime(9, 30)));
    services.clock = clock;
    TestHosts::install();
}

Fuzz::Services::~Services()
{
    if (m_reset)
        m_reset();
    NativeServices::reset();
    preferences.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QString Fuzz::text(const QByteArray &bytes)
{
    if (bytes.size() >= 2 && uchar(bytes.at(0)) == 0xFF && uchar(bytes.at(1)) == 0xFE) {
        const QByteArray units = bytes.mid(2);
        return QString(reinterpret_cast<const QChar *>(units.constData()), units.size() / 2);
    }
    return QString::fromUtf8(bytes);
}

QString Fuzz::scratchFolder()
{
    static const std::unique_ptr<QTemporaryDir> folder = [] {
        // Millions of inputs each write and remove files: in memory, not on disk.
        const QString base =
            QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        // A run that found something ends at once, its folder left behind:
        // the folders of processes that are gone go first.
        const QFileInfoList earlier =
            QDir(base).entryInfoList({QStringLiteral("zq_fuzz-*")}, QDir::Dirs | QDir::NoSymLinks | QDir::Hidden);
        for (const QFileInfo &old : earlier) {
            const qint64 pid = old.fileName().section(QLatin1Char('-'), 1, 1).toLongLong();
            if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
                QDir(old.absoluteFilePath()).removeRecursively();
        }
        return std::make_unique<QTemporaryDir>(base + QStringLiteral("/zq_fuzz-")
                                               + QString::number(QCoreApplication::applicationPid())
                                               + QStringLiteral("-XXXXXX"));
    }();
    if (!folder->isValid())
        fail("a scratch folder can be made", folder->errorString());
    return folder->path();
}

void Fuzz::fail(const char *property, const QString &detail)
{
    std::fprintf(stderr, "\n*** property failed: %s\n%s\n", property, qPrintable(detail.left(2000)));
    std::fflush(stderr);
    std::abort();
}
