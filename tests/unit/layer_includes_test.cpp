/*
 * Reads the sources under app/ as text and reports each include that reaches from a lower layer
 * into a higher one. A layer's rank is its index in kLayers, and upwardIncludes compares the rank
 * of the including file with that of the first folder in each include. One test feeds it small
 * made-up sources to show that it finds what it should, and the other walks the real tree and
 * gathers all problems before failing.
 */
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

// The folders of app/ are layers, lowest first: a file includes headers of
// its own layer and the layers below it, never one above. Subfolders belong
// to their top folder (core/design is core).
namespace {
// The order is the rule: base is 0 and assembly is 7. A new folder has to be inserted at its rank,
// or its files are reported as outside every layer.
const QStringList kLayers{QStringLiteral("base"),     QStringLiteral("platform"), QStringLiteral("core"),
                          QStringLiteral("models"),   QStringLiteral("services"), QStringLiteral("widgets"),
                          QStringLiteral("screens"),  QStringLiteral("assembly")};

// A file lying directly in app/ has no slash, so its own name comes back, which is no layer.
QString layerOf(const QString &path) { return path.section(QLatin1Char('/'), 0, 0); }

// "file:line: layer includes higher (the include)" for every include of a
// higher layer in text, the source at path (relative to app/).
QStringList upwardIncludes(const QString &path, const QString &text)
{
    // The slash is required, so <QWidget> or "build_settings.h" never match. Spaces around the
    // hash and both quote styles are accepted.
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*[\"<]([a-z_]+)/"));
    // The path must lie in a known layer. An unknown one gives -1, and then every include of a
    // layer would count as upward.
    const int own = kLayers.indexOf(layerOf(path));
    QStringList found;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = include.match(lines.at(i));
        // Unknown folders such as nlohmann give -1 as well, which is below every layer and so is
        // never reported.
        const int included = m.hasMatch() ? kLayers.indexOf(m.captured(1)) : -1;
        // Strictly greater, so a file may include its own layer. For core (2) including screens
        // (6), 6 > 2 is reported.
        if (included > own)
            found << QStringLiteral("%1:%2: %3 includes %4 (%5)")
                         .arg(path)
                         .arg(i + 1)
                         .arg(layerOf(path), m.captured(1), lines.at(i).trimmed());
    }
    return found;
}
} // namespace

class LayerIncludesTest : public QObject {
    Q_OBJECT
private slots:
    void theCheckFindsAnIncludeOfAHigherLayer_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        const QString pragma = QStringLiteral("#pragma once\n");
        QTest::newRow("core reaching a screen")
            << "core/navigator.cpp" << pragma + "#include \"core/navigator.h\"\n#include \"screens/login_screen.h\"\n"
            << QStringList{"core/navigator.cpp:3: core includes screens (#include \"screens/login_screen.h\")"};
        QTest::newRow("a subfolder is its top layer")
            << "widgets/room/room.cpp" << QStringLiteral("#  include <screens/x.h>\n#include \"widgets/motion/y.h\"\n")
            << QStringList{"widgets/room/room.cpp:1: widgets includes screens (#  include <screens/x.h>)"};
        QTest::newRow("platform reaching core's helpers")
            << "platform/cloud_auth.h" << pragma + "#include \"core/stream.h\"\n"
            << QStringList{"platform/cloud_auth.h:2: platform includes core (#include \"core/stream.h\")"};
        QTest::newRow("down and sideways")
            << "assembly/startup.cpp"
            << "#include \"assembly/startup.h\"\n#include \"screens/a.h\"\n#include \"base/async.h\"\n#include <QWidget>\n"
            << QStringList{};
        QTest::newRow("generated and outside folders")
            << "core/build_config.cpp" << QStringLiteral("#include \"build_settings.h\"\n#include <nlohmann/json.hpp>\n")
            << QStringList{};
    }
    void theCheckFindsAnIncludeOfAHigherLayer()
    {
        QFETCH(QString, path);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        QCOMPARE(upwardIncludes(path, text), found);
    }

    void noLayerIncludesAHigherOne()
    {
        const QString root = QStringLiteral(ZQ_APP_SOURCE_DIR);
        QStringList problems;
        QSet<QString> layersSeen;
        QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp"), QStringLiteral("*.h.in")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // Cuts off the root and the slash after it, so the root must come without a trailing
            // slash.
            const QString path = file.mid(root.size() + 1);
            if (!kLayers.contains(layerOf(path))) {
                // Noted and skipped rather than failing at once, so one run lists every problem.
                problems << path + QStringLiteral(": outside every layer folder");
                continue;
            }
            // Gathers the layers that really hold files, for the count after the loop. An emptied
            // or renamed folder fails there until kLayers follows.
            layersSeen.insert(layerOf(path));
            QFile source(file);
            QVERIFY2(source.open(QIODevice::ReadOnly), qPrintable(file));
            problems << upwardIncludes(path, QString::fromUtf8(source.readAll()));
        }
        // A wrong folder would find nothing and pass.
        QCOMPARE(layersSeen.size(), kLayers.size());
        // The leading line break puts the first problem on a line of its own in the test output.
        QVERIFY2(problems.isEmpty(), qPrintable(QLatin1Char('\n') + problems.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(LayerIncludesTest)
#include "layer_includes_test.moc"
