/*
 * Drives a gate widget that either builds its web content or shows a panel with a message, a
 * download button and a retry button. The choice follows
 * DesktopWebViewRuntime::unavailableMessage, which the panel tests set before they construct the
 * gate. Each test gets a new environment and link opener from init(), and builder() counts how
 * often content is really built. Retry tests shape the fake runtime in env->web with a delay or a
 * hang, then poll until checking or preparation ends.
 */
#include "widgets/desktop_web_view_gate.h"

#include "core/build_config.h"
#include "core/loc.h"
#include "fake_link_opener.h"
#include "platform/native_services.h"
#include "services/desktop_web_view_runtime.h"
#include "test_environment.h"

#include <QLabel>

#include "core/design/zq_text.h"
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class DesktopWebViewGateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Shared with NativeServices, so a test can read the opened addresses and change the result
    // while the gate uses the same object.
    std::shared_ptr<FakeLinkOpener> opener;
    int builds = 0;

    DesktopWebViewGate::Builder builder()
    {
        // The lambda captures this to count calls, and it gives the label the parent it receives,
        // so the label is deleted with that parent.
        return [this](QWidget *parent) {
            ++builds;
            auto *content = new QLabel(QStringLiteral("web content"), parent);
            content->setObjectName(QStringLiteral("content"));
            return content;
        };
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        opener = std::make_shared<FakeLinkOpener>();
        NativeServices::instance().linkOpener = opener;
        builds = 0;
    }
    void cleanup() { env.reset(); }

    void withoutMessageTheGateIsItsContent()
    {
        DesktopWebViewGate gate(builder());
        QCOMPARE(builds, 1);
        QVERIFY(!gate.isShowingPanel());
        QVERIFY(gate.content());
        QCOMPARE(gate.content()->objectName(), QStringLiteral("content"));
        // One layout item and zero margins mean the gate adds nothing around its content.
        QCOMPARE(gate.layout()->count(), 1);
        QCOMPARE(gate.layout()->contentsMargins(), QMargins());
        QVERIFY(!gate.findChild<QPushButton *>());
    }

    void withMessageThePanelReplacesTheContent()
    {
        DesktopWebViewRuntime::unavailableMessage = QStringLiteral("Ruang web belum siap pada waktunya. Tutup dan buka kembali aplikasi.");
        DesktopWebViewGate gate(builder());
        QCOMPARE(builds, 0);
        QVERIFY(gate.isShowingPanel());
        QVERIFY(!gate.content());
        QCOMPARE(gate.messageLabel()->text(), *DesktopWebViewRuntime::unavailableMessage);
        // Masked so that vertical alignment flags do not affect the comparison.
        QCOMPARE(gate.messageLabel()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        QCOMPARE(gate.downloadButton()->text(), Loc::tr(QStringLiteral("downloadWebView2")));
        QCOMPARE(gate.retryButton()->text(), QStringLiteral("Coba kembali setelah pemasangan"));
        QVERIFY(gate.retryButton()->isEnabled());
        QCOMPARE(gate.messageLabel()->parentWidget()->maximumWidth(), 480);
    }

    void retryChecksAgainButThePanelStays()
    {
        DesktopWebViewRuntime::unavailableMessage = QStringLiteral("x");
        // Keeps the preparation open long enough for the checking state to be observed after the
        // click.
        env->web->delayMs = 80;
        DesktopWebViewGate gate(builder());
        gate.retryButton()->click();
        QVERIFY(gate.isChecking());
        QCOMPARE(gate.retryButton()->text(), QStringLiteral("Memeriksa…"));
        QVERIFY(!gate.retryButton()->isEnabled());
        gate.retryButton()->click(); // disabled: no second preparation
        QTRY_VERIFY_WITH_TIMEOUT(!gate.isChecking(), 3000);
        // Two clicks gave one preparation, because click() does nothing on a disabled button.
        QCOMPARE(env->web->prepareCalls, 1);
        QCOMPARE(gate.retryButton()->text(), QStringLiteral("Coba kembali setelah pemasangan"));
        QVERIFY(gate.retryButton()->isEnabled());
        QVERIFY(gate.isShowingPanel()); // the message asks for a restart
        QCOMPARE(builds, 0);
    }

    void aFailedOrHangingRetryEndsChecking()
    {
        DesktopWebViewRuntime::unavailableMessage = QStringLiteral("x");
        // The fake runtime never finishes here, so the retry limit is the only thing that can end
        // checking; 30 ms keeps the wait short. The setter is static and outlasts this gate, so
        // the normal limit is put back at the end.
        DesktopWebViewGate::setRetryLimitMsForTests(30);
        env->web->hang = true;
        DesktopWebViewGate gate(builder());
        gate.retryButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!gate.isChecking(), 3000);
        DesktopWebViewGate::setRetryLimitMsForTests(DesktopWebViewGate::kRetryLimitMs);
    }

    void aGateClosedDuringRetryIsLeftAlone()
    {
        DesktopWebViewRuntime::unavailableMessage = QStringLiteral("x");
        env->web->delayMs = 30;
        QPointer<DesktopWebViewGate> gate = new DesktopWebViewGate(builder());
        gate->retryButton()->click();
        // Deleted while the 30 ms preparation is still running. The wait below keeps the test
        // alive until that preparation ends, so whatever follows it runs with the gate already
        // gone.
        delete gate.data();
        QTRY_VERIFY_WITH_TIMEOUT(!DesktopWebViewRuntime::isPreparing(), 3000);
    }

    void downloadOpensTheRuntimePageOrSaysWhyNot()
    {
        DesktopWebViewRuntime::unavailableMessage = QStringLiteral("x");
        DesktopWebViewGate gate(builder());
        QSignalSpy notices(&gate, &DesktopWebViewGate::notice);
        gate.downloadButton()->click();
        QCOMPARE(opener->opened, QList<QUrl>{BuildConfig::instance().webViewDownloadUrl});
        QCOMPARE(notices.size(), 0);

        // The first click opened the page and gave no notice. With the opener now reporting
        // failure, the second click must emit exactly one, carrying the localized text as its
        // first argument.
        opener->result = false;
        gate.downloadButton()->click();
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.at(0).at(0).toString(), Loc::tr(QStringLiteral("browserOpenFailed")));
        QVERIFY(gate.isShowingPanel());
    }
};

QTEST_MAIN(DesktopWebViewGateTest)
#include "desktop_web_view_gate_test.moc"
