// Calls a page makes to the application through the page bridge of an
// assistant tab. The input's first line names the handler, optionally with
// "@host" for a page on another host (the notebook host otherwise); the rest
// is the JSON the page sends as the call's arguments (not an array: one
// argument; not JSON at all: one text argument). The rest is also read as
// the page's transcript list.
//
// Properties: every call ends and answers; a page that is not the notebook
// gets no true answer, moves nothing and touches no clipboard; a copy is
// accepted exactly when its first argument is a text that is not blank and
// not longer than the limit, and then the clipboard holds the trimmed text;
// the same copy again at once is answered without a second copy; transcript
// messages have text and keep their order.

#include "fake_page_controller.h"
#include "fuzz_support.h"
#include "widgets/room/page_bridge.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

struct Seen {
    int copies = 0;
    QString copied;
    int refused = 0;
    int other = 0; // any signal that moves the tab
};

QJsonArray argumentsOf(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        // A scalar is not a document to Qt: read it inside an array.
        const QJsonDocument wrapped = QJsonDocument::fromJson("[" + json + "]", &error);
        if (error.error == QJsonParseError::NoError && wrapped.array().size() == 1)
            return wrapped.array();
        return QJsonArray{Fuzz::text(json)};
    }
    if (document.isArray())
        return document.array();
    return QJsonArray{document.object()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication(Fuzz::AppKind::widgets);
    Fuzz::Services services;
    const QByteArray input = Fuzz::bytes(data, size);
    const qsizetype newline = input.indexOf('\n');
    const QString head = QString::fromUtf8(newline < 0 ? input : input.left(newline));
    const QByteArray rest = newline < 0 ? QByteArray() : input.mid(newline + 1);
    const QString name = head.section(QLatin1Char('@'), 0, 0);
    const QString host = head.contains(QLatin1Char('@')) ? head.section(QLatin1Char('@'), 1)
                                                         : QStringLiteral("notebook.provider.test");
    const bool onNotebook = host == QLatin1String("notebook.provider.test");

    FakePageController page;
    page.currentUrl.setScheme(QStringLiteral("https"));
    page.currentUrl.setHost(host);
    page.currentUrl.setPath(QStringLiteral("/notebook/fixture"));
    const bool validPage = page.currentUrl.isValid();
    PageBridge bridge(&page);
    bridge.setStopConfirmation([] { return []() -> QCoro::Task<bool> { co_return true; }(); });
    bridge.attach();
    FUZZ_CHECK(page.handlers.size() == PageBridge::handlerNames().size(), QString());

    Seen seen;
    QObject::connect(&bridge, &PageBridge::answerCopied, [&](const QString &text) {
        ++seen.copies;
        seen.copied = text;
    });
    QObject::connect(&bridge, &PageBridge::callRefused, [&] { ++seen.refused; });
    for (auto signal : {&PageBridge::answerStarted, &PageBridge::dismissMenuRequested, &PageBridge::copyFailed})
        QObject::connect(&bridge, signal, [&] { ++seen.other; });
    QObject::connect(&bridge, &PageBridge::answerFinished, [&] { ++seen.other; });
    QObject::connect(&bridge, &PageBridge::answerGrew, [&] { ++seen.other; });
    QObject::connect(&bridge, &PageBridge::chatLimitReported, [&] { ++seen.other; });

    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    const QJsonArray args = argumentsOf(rest);

    if (!page.handlers.contains(name))
        return 0; // the controller answers an unknown name itself
    const QJsonValue answer = Fuzz::finish(page.callHandlerFromPage(name, args));

    if (!onNotebook || !validPage) {
        FUZZ_CHECK(answer != QJsonValue(true), head);
        FUZZ_CHECK(seen.copies == 0 && seen.other == 0, head);
        FUZZ_CHECK(clipboard->text() == QLatin1String("before"), head);
    }
    if (name == QLatin1String("zqCopiedAnswer")) {
        FUZZ_CHECK(answer.isBool(), QString());
        const QString text = !args.isEmpty() && args.at(0).isString() ? args.at(0).toString().trimmed() : QString();
        const bool accepted = onNotebook && validPage && !text.isEmpty() && text.size() <= PageBridge::kCopyLimit;
        FUZZ_CHECK(answer.toBool() == accepted, QString::number(text.size()));
        FUZZ_CHECK(seen.copies == (accepted ? 1 : 0), QString());
        if (accepted) {
            FUZZ_CHECK(seen.copied == text, QString());
            FUZZ_CHECK(clipboard->text() == text || !text.isValidUtf16(), QString());
            // The page reporting the same copy again at once: answered, not copied again.
            const QJsonValue again = Fuzz::finish(page.callHandlerFromPage(name, args));
            FUZZ_CHECK(again == QJsonValue(true) && seen.copies == 1, QString());
        }
    }
    if ((name == QLatin1String("zqStopRequested") || name == QLatin1String("zqDismissMenu")))
        FUZZ_CHECK(answer.isBool(), QString());

    // The transcript list the page hands back, read the two ways it arrives.
    const QDateTime now(QDate(2024, 5, 1), QTime(9, 30));
    for (const QVariant &list : {QVariant(Fuzz::text(rest)), QVariant(args.toVariantList())}) {
        const QList<VelmoraChatMessage> messages = PageBridge::historyMessages(list, now);
        int last = -1;
        for (const VelmoraChatMessage &m : messages) {
            FUZZ_CHECK(!m.text.isEmpty(), m.id);
            FUZZ_CHECK(m.id.startsWith(QLatin1String("history_")), m.id);
            const int index = m.id.mid(8).toInt();
            FUZZ_CHECK(index > last, m.id);
            last = index;
        }
    }
    return 0;
}
