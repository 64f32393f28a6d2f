/*
 * Checks a registry of animated scenes from several sides: which ids it holds, which ops a scene
 * builds, how single ops look at given moments, and what ends up painted. A slot gets a scene
 * through sceneFor or def, calls build() for its op list, and then asks stateAt for an op's state
 * at a time in seconds, or lets a view or painter work from the scene. The language setting is
 * shared state that a list takes its texts from while it is being built, so a slot sets the
 * language first and builds afterwards. Positions are in a scene space 100 units wide and 56 high,
 * whatever the pixel size.
 */
#include "core/app_config.h"
#include "core/design/app_theme.h"
#include "widgets/learning/scene_kit.h"
#include "widgets/learning/scene_op.h"
#include "widgets/learning/scene_painter.h"
#include "widgets/learning/scene_player_view.h"
#include "widgets/learning/scenes/scene_library.h"
#include "test_environment.h"

#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTest>
#include <cmath>

using namespace scene;

namespace {
constexpr double kPi = std::numbers::pi;
// The tolerance is absolute. QCOMPARE on doubles works with a relative one, which leaves no room
// when the expected value is zero, so computed values that can be zero or nearly zero are compared
// here instead.
bool near(double a, double b, double eps = 1e-9) { return std::abs(a - b) <= eps; }

QStringList allIds()
{
    QStringList ids;
    // Padded to two digits, so 1 gives m01 and 32 gives m32. The padding also makes the numeric
    // order the same as the string order, which the comparison with the registry's keys needs.
    for (int k = 1; k <= 32; ++k)
        ids << QStringLiteral("m%1").arg(k, 2, 10, QLatin1Char('0'));
    return ids;
}

const SceneDef &def(const char *id)
{
    // The id must be a registered one, since the result is dereferenced. Ids that may be missing
    // go to sceneFor directly, where null can be tested. The reference is to the registry's own
    // object, not to a copy.
    const SceneDef *d = sceneFor(QString::fromLatin1(id));
    Q_ASSERT(d);
    return *d;
}

struct WarningCatcher {
    // Static because Qt's message handler is a plain function pointer: the lambda below can't
    // capture an instance. Two catchers alive at the same time would therefore share this list.
    static inline QStringList caught;
    QtMessageHandler previous;
    WarningCatcher()
    {
        // The list outlives the catcher, so without this a data row would start with the messages
        // of the row before it.
        caught.clear();
        // Warnings and anything graver are kept, debug and info messages are dropped. Nothing is
        // passed on to the previous handler, so while a catcher lives its messages show up only
        // through the list.
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
            if (type != QtDebugMsg && type != QtInfoMsg)
                caught << msg;
        });
    }
    // Runs as well when a failed check returns early from the slot, so the handler can't stay
    // installed for the next test.
    ~WarningCatcher() { qInstallMessageHandler(previous); }
};

// Indices of the ops drawn at t.
QSet<int> drawnAt(const OpList &ops, double t)
{
    // An op has no id of its own here: it is known by its position in the built list, so the
    // indices hold only as long as the scene keeps its order.
    QSet<int> drawn;
    for (int k = 0; k < ops.size(); ++k)
        if (stateAt(ops[k], t).visible)
            drawn << k;
    return drawn;
}
} // namespace

class SceneLibraryTest : public QObject {
    Q_OBJECT
private slots:
    void theRegistryHoldsExactlyTheThirtyTwoScenes()
    {
        // Compares order and count too, so an extra scene fails just as a missing one does.
        QCOMPARE(scenesMengenal().keys(), allIds());
        for (const QString &id : allIds())
            QVERIFY2(sceneFor(id), qPrintable(id));
        // Near misses of real ids: one past either end, a capital letter, a space before or after,
        // too few or too many digits. The lookup has to match exactly, without trimming or folding
        // case.
        for (const char *missing : {"m00", "m33", "M01", "", " m01", "m1", "m001", "m01 "})
            QVERIFY2(!sceneFor(QString::fromLatin1(missing)), missing);
        QCOMPARE(sceneFor(QStringLiteral("m01"))->duration, 2.2);
        QCOMPARE(sceneFor(QStringLiteral("m32"))->duration, 3.2);
        // The same scene object on every call: built once.
        QCOMPARE(sceneFor(QStringLiteral("m05")), sceneFor(QStringLiteral("m05")));
    }

    void durationsAndLabels_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("label");
        // The expected values are written out here and not read from the library, so a changed
        // duration or label fails until this table is changed with it. The id also names the data
        // row, which lets a single scene be run alone.
        const struct {
            const char *id;
            double s;
            const char *label;
        } rows[] = {
            {"m01", 2.2, "Satu garis menjadi gelombang, tangga, lalu Lengkung Empat Bagian"},
            {"m02", 3.6, "Kisi titik yang kacau lalu ditenangkan oleh kabar wahyu"},
            {"m03", 2.0, "Gerbang lengkung terbuka"},
            {"m04", 1.2, "Empat petak kosong menunggu diisi"},
            {"m05", 3.0, "Seorang tamu asing masuk ke majelis dan duduk di hadapan Nabi"},
            {"m06", 2.6, "Islam, Iman, Ihsan dan padanannya Syariah, Akidah, Tazkiyah"},
            {"m07", 1.8, "Gembok mengunci waktu Kiamat"},
            {"m08", 3.0, "Tatanan terbalik dan perlombaan meninggikan bangunan"},
            {"m09", 2.4, "Empat bagian menyatu dan kata dinakum digarisbawahi"},
            {"m10", 2.2, "Keempat segmen menyala berurutan"},
            {"m11", 2.0, "Empat kepingan busur saling mengunci"},
            {"m12", 3.2, "Empat bukti menyalakan empat segmen bernomor"},
            {"m13", 2.4, "Empat bagian melahirkan empat cabang ilmu"},
            {"m14", 3.0, "Waktu kiamat dikunci; tanda-tandanya ditunjukkan sebagai rambu"},
            {"m15", 1.2, "Gelombang menyatu dengan Lengkung Empat Bagian"},
            {"m16", 2.4, "Dua sumbu bersilang membentuk kompas"},
            {"m17", 2.0, "Pintu terbuka menyinari kata fid-din"},
            {"m18", 3.0, "Wahyu menimbang peristiwa zaman lalu memilah yang selamat dan yang berbahaya"},
            {"m19", 3.0, "Wacana sensasional bergetar tajam, Fikih Vavezedaze tenang"},
            {"m20", 3.2, "Tiga ciri: lengkung agama, kompas sikap, dan kalender ramalan yang dicoret"},
            {"m21", 2.2, "Lima titik membentuk Peta Segi Lima"},
            {"m22", 2.3, "Zoom ke tanda besar lalu mundur melihat kelima simpul"},
            {"m23", 2.8, "Lima simpul bernama membentuk peta lima cabang ilmu"},
            {"m24", 1.2, "Kompas Lingkar Pelindung"},
            {"m25", 3.0, "Lima amal saleh menyala menjadi lentera yang mengusir gelap"},
            {"m26", 2.2, "Provokasi berhenti di depan perisai dan menjadi garis tenang"},
            {"m27", 2.2, "Kubah hangat menaungi keluarga dari angin di luar"},
            {"m28", 2.2, "Dua titik kembali ke tengah menyatu di jalan tengah"},
            {"m29", 2.0, "Lima titik asisten dengan lima simbol berbeda"},
            {"m30", 1.2, "Lima asisten terikat pada sumber kitab"},
            {"m31", 3.0, "Lima kartu bernama untuk lima asisten, bertumpu pada sumber kitab"},
            {"m32", 3.2, "Lengkung menyala lalu tiga langkah: pilih jalur, tanya Al-Bayan, amalkan satu langkah"},
        };
        for (const auto &row : rows)
            QTest::newRow(row.id) << QString::fromLatin1(row.id) << row.s << QString::fromUtf8(row.label);
    }
    void durationsAndLabels()
    {
        QFETCH(QString, id);
        QFETCH(double, duration);
        QFETCH(QString, label);
        const SceneDef *d = sceneFor(id);
        QVERIFY(d);
        QCOMPARE(d->duration, duration);
        QCOMPARE(d->label, label);
        // Rounded to the nearest millisecond: 2.2 s must give 2200. Cutting the fraction off could
        // lose a millisecond when the product lands just under a whole number.
        QCOMPARE(d->durationMs(), int(std::lround(duration * 1000)));
        // The largest scene of the library has 34 ops.
        QVERIFY(d->build().size() <= 34);
        QVERIFY(!d->build().isEmpty());
    }

    void m02HasItsOpsInOrder()
    {
        // The list is checked by index: 0 to 15 are the grid dots, 16 to 20 the line, its
        // traveller and the centre, 21 to 24 the short spokes, 25 to 30 three branches with their
        // tips, and 31 to 33 the closing line, disc and spark. The two slots after this one use
        // the same numbers, so an op inserted in the middle of the scene moves them all.
        TestEnvironment env;
        const OpList ops = def("m02").build();
        // Comes first because a failure returns here, before the fixed indices below could reach
        // past the end of a shorter list.
        QCOMPARE(ops.size(), 34);
        const auto u = [](int k, double c) { return kit::scatter(k, c); };
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b) {
                // Row a, column b, counted along the rows. For a = 1 and b = 2 this is op 6,
                // expected at x = 38 + 16 = 54 and y = 16 + 8 = 24, with 0.025 * 6 = 0.15 for its
                // time.
                const int k = 4 * a + b;
                const Op &o = ops[k];
                QCOMPARE(o.kind, Sk::disc);
                QCOMPARE(o.x, 38.0 + 8 * b);
                QCOMPARE(o.y, 16.0 + 8 * a);
                QCOMPARE(o.r, 1.0);
                QVERIFY(near(o.at, 0.025 * k));
                QCOMPARE(o.dur, 0.3);
                // The scatter value is centred by taking off 0.5 and then stretched, more in x
                // than in y. A value of 0.75 would give 0.25 * 28 = 7 sideways and 0.25 * 20 = 5
                // in height. Each axis has its own second argument, so the two offsets don't
                // follow one another.
                QVERIFY(near(o.mx, (u(k, 78.233) - 0.5) * 28));
                QVERIFY(near(o.my, (u(k, 156.466) - 0.5) * 20));
                QCOMPARE(o.mt, 0.5);
                QCOMPARE(o.md, 0.7);
                QCOMPARE(o.sh, 1.3);
                QCOMPARE(o.st, 0.5);
                QCOMPARE(o.sd, 0.7);
                QCOMPARE(o.i, k);
                QCOMPARE(o.out, 1.9);
            }
        // Also demands the draw flag, so a line that has the right ends but lacks it fails. Tone
        // and out are not covered and are checked separately where they matter.
        const auto isLine = [](const Op &o, double x, double y, double x2, double y2, double at, double dur) {
            return o.kind == Sk::line && near(o.x, x) && near(o.y, y) && near(o.x2, x2, 1e-9) && near(o.y2, y2, 1e-9)
                && near(o.at, at) && near(o.dur, dur) && o.draw;
        };
        QVERIFY(isLine(ops[16], 0, 28, 44, 28, 1.2, 0.6));
        QCOMPARE(ops[16].tone, 0.7);
        QCOMPARE(ops[17].kind, Sk::disc);
        QCOMPARE(ops[17].x, 2.0);
        QCOMPARE(ops[17].r, 1.6);
        QCOMPARE(ops[17].at, 1.2);
        QCOMPARE(ops[17].dur, 0.2);
        QCOMPARE(ops[17].mx, 42.0);
        QCOMPARE(ops[17].mt, 1.2);
        QCOMPARE(ops[17].md, 0.7);
        QCOMPARE(ops[18].kind, Sk::glow);
        QCOMPARE(ops[18].x, 46.0);
        QCOMPARE(ops[18].r, 8.0);
        QCOMPARE(ops[18].at, 1.5);
        QCOMPARE(ops[18].dur, 0.4);
        QCOMPARE(ops[18].tone, 0.9);
        QCOMPARE(ops[19].kind, Sk::disc);
        QCOMPARE(ops[19].r, 1.8);
        QCOMPARE(ops[19].at, 1.9);
        QCOMPARE(ops[20].kind, Sk::ring);
        QCOMPARE(ops[20].r, 9.0);
        QCOMPARE(ops[20].at, 2.0);
        QCOMPARE(ops[20].dur, 0.5);
        QCOMPARE(ops[20].tone, 0.7);
        QVERIFY(ops[20].draw);
        for (int k = 0; k < 4; ++k) {
            // Quarter turns around the centre (50, 28), from radius 9, the ring's own, out to 12.
            // For k = 1 the spoke runs from (50, 37) to (50, 40), the point where the line of op
            // 31 sets off. Cosine and sine of these angles aren't exactly zero in floating point,
            // hence the tolerance in isLine.
            const double a = k * kPi / 2;
            QVERIFY(isLine(ops[21 + k], 50 + 9 * std::cos(a), 28 + 9 * std::sin(a), 50 + 12 * std::cos(a),
                           28 + 12 * std::sin(a), 2.3, 0.2));
        }
        const double ends[3] = {28, 50, 72};
        for (int c = 0; c < 3; ++c) {
            // Branches and tips alternate, so branch c is op 25 + 2c and its tip the op after it:
            // the last pair is 29 and 30. A tip is timed 0.3 after its branch, 2.9 against 2.6 for
            // the first.
            const Op &branch = ops[25 + 2 * c];
            QVERIFY(isLine(branch, 50, 28, ends[c], 8, 2.6 + 0.1 * c, 0.35));
            QCOMPARE(branch.tone, 0.6);
            QCOMPARE(branch.out, 3.1);
            const Op &tip = ops[26 + 2 * c];
            QCOMPARE(tip.kind, Sk::disc);
            QCOMPARE(tip.x, ends[c]);
            QCOMPARE(tip.y, 8.0);
            QCOMPARE(tip.r, 1.2);
            QVERIFY(near(tip.at, 2.9 + 0.1 * c));
            QCOMPARE(tip.out, 3.1);
        }
        QVERIFY(isLine(ops[31], 50, 40, 50, 52, 3.1, 0.3));
        QCOMPARE(ops[32].kind, Sk::disc);
        QCOMPARE(ops[32].y, 52.0);
        QCOMPARE(ops[32].r, 1.4);
        QCOMPARE(ops[32].at, 3.3);
        QCOMPARE(ops[33].kind, Sk::spark);
        QCOMPARE(ops[33].r, 5.0);
        QCOMPARE(ops[33].at, 3.3);
        QCOMPARE(ops[33].dur, 0.3);
    }

    void m02MovesAsThePartTells()
    {
        TestEnvironment env;
        const OpList ops = def("m02").build();
        // The grid fills row by row: dot 5 is not there at 0.125 s, dot 4 is.
        QVERIFY(!stateAt(ops[5], 0.125).visible);
        // Dot 5 is timed for 0.025 * 5 = 0.125 exactly and is not yet visible at that very moment,
        // while dot 4, timed for 0.1, already is. An op thus becomes visible after its start time,
        // not on it.
        QVERIFY(stateAt(ops[4], 0.125).visible);
        // Still in its grid place before the burst, at its scattered place after it.
        for (int k = 0; k < 16; ++k) {
            // By 0.45 the last dot, timed for 0.375, has appeared, and the burst at 0.5 has not
            // begun. It lasts 0.7, so 1.25 is just past its end at 1.2.
            const OpState before = stateAt(ops[k], 0.45);
            QCOMPARE(before.x, ops[k].x);
            QCOMPARE(before.y, ops[k].y);
            const OpState after = stateAt(ops[k], 1.25);
            QVERIFY(near(after.x, ops[k].x + ops[k].mx, 1e-9));
            QVERIFY(near(after.y, ops[k].y + ops[k].my, 1e-9));
            // Trembling in between.
            const OpState mid = stateAt(ops[k], 0.85);
            // 0.85 lies 0.35 into a movement of 0.7, which is half of it. Without the tremble the
            // dot would be at this eased share of its way.
            const double m = easeInOutCubic(0.5);
            // One axis being off the smooth path is enough, as the tremble may happen to pass
            // through zero on the other at this instant.
            QVERIFY(!near(mid.x, ops[k].x + ops[k].mx * m, 1e-3) || !near(mid.y, ops[k].y + ops[k].my * m, 1e-3));
            // The dots are still there at 1.9, the value of their out, and gone 0.3 later: leaving
            // starts at that time and takes a moment.
            QVERIFY(stateAt(ops[k], 1.9).visible);
            QVERIFY(!stateAt(ops[k], 2.2).visible);
        }
        // The messenger travels the line to (44, 28).
        QCOMPARE(stateAt(ops[17], 1.25).x, 2.0 + 42 * easeInOutCubic(0.05 / 0.7));
        // The movement starts at 1.2 and lasts 0.7, so 1.55 is its middle. From 1.9 on the disc
        // rests at 2 + 42 = 44 and stays there to the end of the scene at 3.6.
        QVERIFY(near(stateAt(ops[17], 1.55).x, 2 + 42 * easeInOutCubic(0.5)));
        QCOMPARE(stateAt(ops[17], 1.9).x, 44.0);
        QCOMPARE(stateAt(ops[17], 3.6).x, 44.0);
        // The branches grow and go.
        QVERIFY(!stateAt(ops[25], 2.6).visible);
        // The third branch, timed for 2.8, is present shortly before the branches' out at 3.1. By
        // 3.4 the first one has gone.
        QVERIFY(stateAt(ops[29], 3.05).visible);
        QVERIFY(!stateAt(ops[25], 3.4).visible);
        // Scatter: the same on every run.
        const OpList again = def("m02").build();
        // A second build has to give the same offsets. A random generator that carries its state
        // from one build to the next would fail here.
        for (int k = 0; k < 16; ++k) {
            QCOMPARE(again[k].mx, ops[k].mx);
            QCOMPARE(again[k].my, ops[k].my);
        }
    }

    void m02EndsOnItsEmblemUnderReducedMotion()
    {
        TestEnvironment env;
        // Set before the view is made and activated, because the scene time is read straight after
        // setActive, with no turn of the event loop in between.
        env.display->reduce = true;
        ScenePlayerView view(QStringLiteral("m02"));
        view.setActive(true);
        QCOMPARE(view.sceneTime(), 3.6);
        // What remains at the end: the dots 0 to 15 left from 1.9 on, and the branches with their
        // tips, 25 to 30, from 3.1 on. The others have no leaving time that falls inside the
        // scene.
        QSet<int> wanted{16, 17, 18, 19, 20, 21, 22, 23, 24, 31, 32, 33};
        QCOMPARE(drawnAt(view.ops(), view.sceneTime()), wanted);
    }

    void everySceneBuildsAndPaintsWithoutWarnings_data()
    {
        QTest::addColumn<QString>("id");
        for (const QString &id : allIds())
            QTest::newRow(qPrintable(id)) << id;
    }
    void everySceneBuildsAndPaintsWithoutWarnings()
    {
        QFETCH(QString, id);
        TestEnvironment env;
        // Made after the environment and destroyed before it, so messages from setting up or
        // taking down the environment are not held against the scene.
        WarningCatcher warnings;
        for (const char *language : {"id", "en", "ar"}) {
            AppConfig::localeNotifier().setValue(QString::fromLatin1(language));
            for (bool dark : {false, true}) {
                // A new root for each theme, coloured before the view is created under it. The
                // root owns the view, so leaving the loop body deletes both.
                QWidget root;
                AppTheme::applyTo(&root, dark);
                auto *view = new ScenePlayerView(id, &root);
                for (QSize size : {QSize(200, 112), QSize(400, 224), QSize(1000, 560)}) {
                    view->resize(size);
                    for (double f : {0.0, 0.3, 0.6, 1.0}) {
                        // The moments are shares of the scene's length, which makes them fit
                        // scenes of any duration: 0.3 of a 2 s scene is 0.6 s, and 1.0 is its
                        // final picture.
                        view->previewAt(f * view->def().duration);
                        QImage image(size, QImage::Format_ARGB32_Premultiplied);
                        // The image starts as plain paper, and render is told to draw children but
                        // no window background. A pixel of another colour must therefore come from
                        // the painting itself.
                        image.fill(paperColor(dark));
                        view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
                        if (f == 1.0 && size.width() == 400) {
                            // Something of the scene is on the paper.
                            bool inked = false;
                            // Looks at every second pixel in both directions and stops at the
                            // first that differs from the paper. An empty final frame is the one
                            // case that scans the whole grid.
                            for (int y = 0; y < size.height() && !inked; y += 2)
                                for (int x = 0; x < size.width() && !inked; x += 2)
                                    inked = image.pixelColor(x, y) != paperColor(dark);
                            QVERIFY(inked);
                        }
                    }
                }
            }
        }
        // Checked once at the end, so the failure text joins the messages from all languages,
        // themes, sizes and moments of this scene.
        QVERIFY2(warnings.caught.isEmpty(), qPrintable(warnings.caught.join('\n')));
    }

    void textsStayInsideTheSceneSpace_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        for (const char *language : {"id", "en", "ar"})
            for (int width : {440, 640, 1000})
                QTest::addRow("%s %d", language, width) << QString::fromLatin1(language) << width;
    }
    void textsStayInsideTheSceneSpace()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        TestEnvironment env;
        AppConfig::localeNotifier().setValue(language);
        // Pixels per scene unit: 4.4 at a width of 440. The texts are measured at several scales
        // because font metrics need not grow evenly with the size.
        const double s = width / 100.0;
        // Only handed over for measuring; nothing is painted on it, so its own size has no bearing
        // on the limits below.
        QImage device(10, 10, QImage::Format_ARGB32_Premultiplied);
        const ScenePainter painter = ScenePainter::styled(nullptr, 0, false);
        QStringList outside;
        for (auto it = scenesMengenal().cbegin(); it != scenesMengenal().cend(); ++it)
            for (const Op &op : it.value().build()) {
                if (op.kind != Sk::text)
                    continue;
                // Measures the place where a moving text comes to rest, as the m02 motion test
                // shows for dots. Places it passes on the way are not covered.
                const QRectF box = painter.textBox(op.text, QPointF(op.x + op.mx, op.y + op.my), op.size, s, &device);
                // Half a unit is kept free at the sides, 2.2 px at a width of 440, while a text
                // may reach right up to the top and bottom edges.
                if (box.left() < 0.5 || box.right() > 99.5 || box.top() < 0 || box.bottom() > 56)
                    outside << QStringLiteral("%1 \"%2\": %3..%4 x %5..%6")
                                   .arg(it.key(), op.text)
                                   .arg(box.left(), 0, 'f', 1)
                                   .arg(box.right(), 0, 'f', 1)
                                   .arg(box.top(), 0, 'f', 1)
                                   .arg(box.bottom(), 0, 'f', 1);
            }
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join('\n')));
    }

    // Borrows the nine rows of the slot above, so both tests must go on fetching the same two
    // columns.
    void textsShownTogetherDoNotOverlap_data() { textsStayInsideTheSceneSpace_data(); }
    void textsShownTogetherDoNotOverlap()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        TestEnvironment env;
        AppConfig::localeNotifier().setValue(language);
        const double s = width / 100.0;
        QImage device(10, 10, QImage::Format_ARGB32_Premultiplied);
        const ScenePainter painter = ScenePainter::styled(nullptr, 0, false);
        QStringList overlaps;
        for (auto it = scenesMengenal().cbegin(); it != scenesMengenal().cend(); ++it) {
            QList<std::pair<QString, QRectF>> shown;
            for (const Op &op : it.value().build())
                if (op.kind == Sk::text && stateAt(op, it.value().duration).visible)
                    shown << std::pair(op.text, painter.textBox(op.text, QPointF(op.x + op.mx, op.y + op.my), op.size, s, &device));
            for (int a = 0; a < shown.size(); ++a)
                for (int b = a + 1; b < shown.size(); ++b)
                    if (shown[a].second.intersects(shown[b].second))
                        overlaps << QStringLiteral("%1: \"%2\" and \"%3\"").arg(it.key(), shown[a].first, shown[b].first);
        }
        QVERIFY2(overlaps.isEmpty(), qPrintable(overlaps.join('\n')));
    }

    void textsFollowTheLanguageOfTheBuild()
    {
        TestEnvironment env;
        AppConfig::localeNotifier().setValue(QStringLiteral("ar"));
        const OpList arabic = def("m06").build();
        QStringList texts;
        for (const Op &op : arabic)
            if (op.kind == Sk::text)
                texts << op.text;
        QCOMPARE(texts.size(), 6);
        for (const QString &t : texts)
            QVERIFY2(isArabicText(t), qPrintable(t));
        AppConfig::localeNotifier().setValue(QStringLiteral("en"));
        QCOMPARE(arabic[9].text, texts[0]); // a built list keeps its texts
        QStringList english;
        for (const Op &op : def("m06").build())
            if (op.kind == Sk::text)
                english << op.text;
        QCOMPARE(english, (QStringList{QStringLiteral("Islam"), QStringLiteral("Iman"), QStringLiteral("Ihsan"),
                                       QStringLiteral("Shari‘ah"), QStringLiteral("Creed"), QStringLiteral("Purification")}));
        AppConfig::localeNotifier().setValue(QStringLiteral("fr"));
        QVERIFY(def("m06").build()[9].text == QStringLiteral("Islam"));
        // Tells which language an unsupported one falls back to. The word Islam just above is the
        // same in Indonesian and English; this caption is not, and it comes out in Indonesian.
        QCOMPARE(def("m07").build().last().text, QStringLiteral("Waktu Kiamat"));
        AppConfig::localeNotifier().setValue(QStringLiteral("en"));
        QCOMPARE(def("m07").build().last().text, QStringLiteral("The Hour"));
    }

    void everyTextIsArabicInArabicButTheStepNumbers()
    {
        TestEnvironment env;
        AppConfig::localeNotifier().setValue(QStringLiteral("ar"));
        QStringList latin;
        for (auto it = scenesMengenal().cbegin(); it != scenesMengenal().cend(); ++it)
            for (const Op &op : it.value().build())
                if (op.kind == Sk::text && !isArabicText(op.text))
                    latin << it.key() + QLatin1Char(' ') + op.text;
        // The digits are the one exception, and the registry's order puts them at the end in step
        // order. A text left untranslated would appear here with its scene id.
        QCOMPARE(latin, (QStringList{QStringLiteral("m32 1"), QStringLiteral("m32 2"), QStringLiteral("m32 3")}));
        // The Arabic-only words stay in every language.
        AppConfig::localeNotifier().setValue(QStringLiteral("id"));
        bool found = false;
        for (const Op &op : def("m09").build())
            found = found || op.text == QStringLiteral("«دِينَكُمْ»");
        QVERIFY(found);
    }

    void m22CaptionStandsBesideItsVertex()
    {
        TestEnvironment env;
        for (const char *language : {"id", "en", "ar"}) {
            AppConfig::localeNotifier().setValue(QString::fromLatin1(language));
            const OpList ops = def("m22").build();
            const QPointF vertex = kit::pentaPt(3, 20);
            // Points into ops, so the list has to outlive it. With several texts the last would
            // win.
            const Op *caption = nullptr;
            for (const Op &op : ops)
                if (op.kind == Sk::text)
                    caption = &op;
            QVERIFY(caption);
            QCOMPARE(caption->at, 0.8);
            QCOMPARE(caption->out, 1.4);
            QVERIFY(near(caption->y, vertex.y()));
            QVERIFY(caption->x < vertex.x() - 12); // left of the grown ring
            QVERIFY(stateAt(*caption, 1.2).visible);
            // The zoom ring stays inside the scene space.
            const Op &ring = ops[6];
            QCOMPARE(ring.kind, Sk::ring);
            QVERIFY(ring.y + ring.r2 < 56);
            // Reserves 12 units to the right of the caption's position, which must end before the
            // left edge of the ring at its larger radius.
            QVERIFY(caption->x + 12 < ring.x - ring.r2);
            QVERIFY(!stateAt(*caption, 1.8).visible);
        }
    }

    void m05GuestWearsItsCapAbove()
    {
        TestEnvironment env;
        const OpList ops = def("m05").build();
        // The guest's four ops follow the first eleven, which puts the guest at index 11 and the
        // cap at 12. Another op added earlier in the scene shifts both.
        QCOMPARE(ops.size(), 11 + 4);
        const Op &guest = ops[11];
        const Op &cap = ops[12];
        QCOMPARE(cap.kind, Sk::arc);
        const OpState g = stateAt(guest, 3.0), c = stateAt(cap, 3.0);
        QVERIFY(near(g.x, 59.8, 1e-9));
        QCOMPARE(c.x, g.x);
        // The y axis points down, so a piece lies above the guest when even its bottom edge has
        // the smaller y. The cap must also share the guest's x after the walk, or it would be left
        // behind.
        for (const Piece &piece : piecesOf(cap, c, 0.4))
            QVERIFY(piece.path.boundingRect().bottom() < g.y);
        QCOMPARE(stateAt(guest, 0.5).x, 100.0);
    }
};

// The test class is declared in a .cpp, so its moc output has to be included here, after the class
// is complete.
QTEST_MAIN(SceneLibraryTest)
#include "scene_library_test.moc"
