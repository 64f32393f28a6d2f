/*
 * Opens adaptive sheets in real windows and checks their size, scrolling, dismissal, corners,
 * entrance and focus. Window stacks a ModalLayer over a page; showAdaptiveSheet(), called with the
 * page, puts a sheet on that layer and returns a coroutine, which start() turns into a Pending the
 * test can poll. A sheet ended by close() finishes with a value, one that is dismissed or loses
 * its window finishes without. Tests that show widgets create a TestEnvironment first, and those
 * that check pure geometry or curves need no window.
 */
#include "core/design/app_theme.h"
#include "core/design/zq_button.h"
#include "coro_test.h"
#include "focus_check.h"
#include "test_environment.h"
#include "widgets/adaptive_sheet.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// Content of a fixed preferred height.
class Block : public QWidget {
public:
    Block(int height, QWidget *parent = nullptr) : QWidget(parent), m_height(height) {}
    // A hint is not a minimum, so a layout may squeeze a Block below this height; a test that
    // needs the full height sets a minimum too.
    QSize sizeHint() const override { return QSize(300, m_height); }

private:
    int m_height;
};

// Content that, like wrapping text, grows taller when it gets narrower.
class Wrapping : public QWidget {
public:
    // With wideHeight 280 and narrowBelow 552, a width of 552 needs 280 px and a width of 551
    // needs 320.
    Wrapping(int wideHeight, int narrowBelow, QWidget *parent = nullptr)
        : QWidget(parent), m_wideHeight(wideHeight), m_narrowBelow(narrowBelow)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // The policy flag and the hasHeightForWidth() override say the same, so a layout gets one
        // answer whichever it consults.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width < m_narrowBelow ? m_wideHeight + 40 : m_wideHeight; }
    // Taken at width 100, which is the tall form for the limits used here. A sheet sized from the
    // hint instead of heightForWidth() would come out 40 px too high.
    QSize sizeHint() const override { return QSize(100, heightForWidth(100)); }

private:
    int m_wideHeight;
    int m_narrowBelow;
};

// The page and the layer are siblings owned by root; the pointers do not own them. The layer is
// created second and so lies above the page. Their geometry is set once by hand, so neither
// follows a later resize of root.
struct Window {
    QWidget root;
    ModalLayer *layer;
    QWidget *page;
    explicit Window(QSize size)
    {
        AppTheme::applyTo(&root, false);
        root.resize(size);
        page = new QWidget(&root);
        page->setGeometry(root.rect());
        layer = new ModalLayer(&root);
        layer->setGeometry(root.rect());
        // Shows the children that exist by now; a widget added to the page later needs its own
        // show().
        root.show();
    }
};

// A dismissed sheet finishes without a value, so value alone could not tell a dismissed sheet from
// one still open; done makes the difference.
template<typename T>
struct Pending {
    bool done = false;
    std::optional<T> value;
};

// QCoro tasks run at once up to their first suspension, so the sheet is already on the layer when
// this returns and tests can take layer->top() straight away. The continuation holds its own share
// of the Pending, which keeps the result valid even if the sheet ends after the caller has let go.
template<typename T>
std::shared_ptr<Pending<T>> start(QCoro::Task<std::optional<T>> task)
{
    auto pending = std::make_shared<Pending<T>>();
    task.then([pending](std::optional<T> v) {
        pending->done = true;
        pending->value = std::move(v);
    });
    return pending;
}
} // namespace

class AdaptiveSheetTest : public QObject {
    Q_OBJECT
private slots:
    void geometry_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("content");
        QTest::addColumn<QRect>("dialog");
        // The width is capped at 560 and the height at 760, then the rest is halved: (1200 - 560)
        // / 2 = 320 and (1000 - 760) / 2 = 120.
        QTest::newRow("tall window caps the height") << QSize(1200, 1000) << 2000 << QRect(320, 120, 560, 760);
        // Below the cap the margins decide: 500 - 2 * 24 = 452 wide. The content's 300 px fit, so
        // the top is at (900 - 300) / 2 = 300.
        QTest::newRow("narrow window keeps 24 at the sides") << QSize(500, 900) << 300 << QRect(24, 300, 452, 300);
        // Here the margins limit the height instead: 500 - 2 * 24 = 452, while the width stays at
        // 560.
        QTest::newRow("short window keeps 24 above and below") << QSize(900, 500) << 2000 << QRect(170, 24, 560, 452);
        QTest::newRow("small content") << QSize(1000, 800) << 200 << QRect(220, 300, 560, 200);
    }
    void geometry()
    {
        QFETCH(QSize, window);
        QFETCH(int, content);
        QFETCH(QRect, dialog);
        QCOMPARE(AdaptiveSheetGeometry::dialogRect(window, content), dialog);
        QVERIFY(AdaptiveSheetGeometry::cappedSize(window).width() <= 560);
        QVERIFY(AdaptiveSheetGeometry::cappedSize(window).height() <= 760);
    }

    void sizesInAWindow()
    {
        TestEnvironment env;
        Window w(QSize(500, 1000));
        // Guarded, since the sheet takes the content over and destroys it in its own time.
        QPointer<QWidget> content;
        auto pending = start(showAdaptiveSheet(w.page, [&](AdaptiveSheet *) {
            content = new Block(1500);
            return content.data();
        }));
        QVERIFY(!pending->done);
        AdaptiveSheet *sheet = w.layer->top();
        QVERIFY(sheet);
        // The window would leave 1000 - 48 = 952 px of height, so the 760 cap decides, and the
        // 1500 px of content have to scroll.
        QCOMPARE(sheet->geometry(), QRect(24, 120, 452, 760));
        // Content lays out as if the sheet were the screen, inside a scroll view.
        QCOMPARE(AdaptiveSheet::screenSizeOf(content), QSize(452, 760));
        // Two steps up, because QScrollArea puts its widget inside a viewport.
        QVERIFY(qobject_cast<QScrollArea *>(content->parentWidget()->parentWidget()));
        // Outside a sheet the window's size counts as the screen size.
        QCOMPARE(AdaptiveSheet::screenSizeOf(w.page), QSize(500, 1000));
        sheet->dismiss();
        QTRY_VERIFY(pending->done);
    }

    void contentThatFitsGetsNoScrollBar_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("fits: whole, without a bar") << 280 << false;
        QTest::newRow("taller than the window: scrolls") << 900 << true;
    }
    void contentThatFitsGetsNoScrollBar()
    {
        QFETCH(int, height);
        QFETCH(bool, scrolls);
        TestEnvironment env;
        Window w(QSize(600, 900)); // the sheet is 552 wide
        QPointer<QWidget> content;
        auto pending = start(showAdaptiveSheet(w.page, [&](AdaptiveSheet *) {
            // One more "line" as soon as a scroll bar takes room beside it.
            content = new Wrapping(height, 552);
            return content.data();
        }));
        AdaptiveSheet *sheet = w.layer->top();
        // Gives the layout time to settle, so that a bar appearing late is caught as well.
        QTest::qWait(50);
        auto *scroll = qobject_cast<QScrollArea *>(content->parentWidget()->parentWidget());
        QVERIFY(scroll);
        QCOMPARE(scroll->verticalScrollBar()->isVisible(), scrolls);
        if (!scrolls) {
            QCOMPARE(content->width(), 552);
            QCOMPARE(sheet->height(), height);
            QVERIFY(content->height() >= content->heightForWidth(content->width()));
        }
        sheet->dismiss();
        QTRY_VERIFY(pending->done);
    }

    void barrierOfAModalDialogDoesNotDismiss()
    {
        TestEnvironment env;
        Window w(QSize(800, 800));
        auto pending = start(showAdaptiveSheet(w.page, [](AdaptiveSheet *) { return new Block(120); },
                                               {.barrierDismissible = false}));
        // The 560 x 120 sheet sits at (120, 340), so this point is on the barrier.
        QTest::mouseClick(w.layer, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(w.layer, Qt::Key_Escape);
        QTest::qWait(20);
        QVERIFY(!pending->done);
        QCOMPARE(w.layer->count(), 1);
        // Only the user's ways out are blocked; closing from code still works and delivers its
        // value.
        w.layer->top()->close(7);
        QTRY_VERIFY(pending->done);
        QCOMPARE(pending->value, std::optional<QVariant>(7));
    }

    void scrollControlledContentIsNotWrapped()
    {
        TestEnvironment env;
        Window w(QSize(800, 800));
        QWidget *content = nullptr;
        auto pending = start(showAdaptiveSheet(w.page, [&](AdaptiveSheet *) { return content = new Block(100); },
                                               {.backgroundColor = QColor(Qt::transparent), .isScrollControlled = true}));
        // The content is a direct child of the sheet, with no scroll area between, and its hint of
        // 100 px sets the sheet's height.
        QCOMPARE(content->parentWidget(), w.layer->top());
        QCOMPARE(w.layer->top()->height(), 100);
        w.layer->top()->close();
        QTRY_VERIFY(pending->done);
        QVERIFY(pending->value.has_value()); // closed by the content, with an empty value
    }

    void contentClosesWithAValue()
    {
        TestEnvironment env;
        Window w(QSize(800, 800));
        auto pending = start(showAdaptiveSheet<int>(w.page, [](AdaptiveSheet *sheet) {
            auto *content = new Block(120);
            // Deferred to the event loop, so the sheet is closed after the builder has returned
            // its content, not while it is still being built. Using the sheet as context drops the
            // call if the sheet is destroyed first.
            QTimer::singleShot(0, sheet, [sheet] { sheet->close(42); });
            return content;
        }));
        QTRY_VERIFY(pending->done);
        QCOMPARE(pending->value, std::optional<int>(42));
        // The result may arrive before the sheet has left the layer, hence the polling. An empty
        // layer hides itself, as it would otherwise go on covering the page.
        QTRY_COMPARE(w.layer->count(), 0);
        QTRY_VERIFY(w.layer->isHidden());
    }

    void clickOutsideDismisses()
    {
        TestEnvironment env;
        Window w(QSize(800, 800));
        auto pending = start(showAdaptiveSheet<QString>(w.page, [](AdaptiveSheet *) { return new Block(200); }));
        AdaptiveSheet *sheet = w.layer->top();
        // A click on the sheet itself does nothing.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(20, 20));
        // Lets a dismissal that was merely posted take effect before the check.
        QCoreApplication::processEvents();
        QVERIFY(!pending->done);
        QTest::mouseClick(w.layer, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(pending->done);
        QVERIFY(!pending->value.has_value());
    }

    void escapeDismissesTheTopSheet()
    {
        TestEnvironment env;
        Window w(QSize(800, 800));
        auto lower = start(showAdaptiveSheet(w.page, [](AdaptiveSheet *) { return new Block(300); }));
        auto upper = start(showAdaptiveSheet(w.page, [](AdaptiveSheet *) { return new Block(100); }));
        QCOMPARE(w.layer->count(), 2);
        QTest::keyClick(w.layer, Qt::Key_Escape);
        QTRY_VERIFY(upper->done);
        QVERIFY(!lower->done);
        // Waits until the upper sheet is off the layer, so that the second Escape goes to the
        // lower one.
        QTRY_COMPARE(w.layer->count(), 1);
        QTest::keyClick(w.layer, Qt::Key_Escape);
        QTRY_VERIFY(lower->done);
    }

    void aDialogTakesTheCornerRadiusItAsksFor_data()
    {
        QTest::addColumn<int>("asked"); // 0: none asked for
        // Measured from the pixel's centre at 7.5, the distance to the arc's centre is (24 - 7.5)
        // * 1.414 = 23.3 for a 24 corner and (28 - 7.5) * 1.414 = 29.0 for a 28 one.
        QTest::addColumn<bool>("cornerPixelIsBarrier");
        // The pixel 7 px in from both edges lies inside a 24 corner (by
        // 0.7 px) and outside a 28 one (by 1 px).
        QTest::newRow("default 24") << 0 << false;
        QTest::newRow("28") << 28 << true;
    }
    void aDialogTakesTheCornerRadiusItAsksFor()
    {
        QFETCH(int, asked);
        QFETCH(bool, cornerPixelIsBarrier);
        // Zero becomes "no radius given", so that row tests the default and not square corners.
        const std::optional<int> radius = asked ? std::optional<int>(asked) : std::nullopt;
        TestEnvironment env;
        Window w(QSize(800, 800));
        auto pending = start(showAdaptiveSheet(w.page, [](AdaptiveSheet *) { return new Block(200); },
                                               {.backgroundColor = QColor(Qt::white), .cornerRadius = radius}));
        AdaptiveSheet *sheet = w.layer->top();
        QCOMPARE(sheet->cornerRadius(), radius.value_or(AdaptiveSheetGeometry::kCorner));
        const QImage picture = w.root.grab().toImage();
        const QColor corner = picture.pixelColor(sheet->geometry().topLeft() + QPoint(7, 7));
        const QColor inside = picture.pixelColor(sheet->geometry().center());
        QCOMPARE(inside, QColor(Qt::white));
        // The sheet is pure white with lightness 255. The threshold of 200 leaves room for a
        // smoothed edge pixel and still tells it from the darkened page.
        QVERIFY2((corner.lightness() < 200) == cornerPixelIsBarrier, qPrintable(corner.name()));
        sheet->dismiss();
        QTRY_VERIFY(pending->done);
    }

    void theEntranceCurve_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<double>("scale");
        QTest::newRow("start") << 0.0 << 0.0 << 0.94;
        // Ease-out cubic (0.215, 0.61, 0.355, 1) is well past half at half time.
        QTest::newRow("half") << 0.5 << 0.8751 << 0.94 + 0.06 * 0.8751;
        QTest::newRow("end") << 1.0 << 1.0 << 1.0;
        // Progress beyond 1 is clamped, so the dialog does not grow past its full size.
        QTest::newRow("past the end") << 1.5 << 1.0 << 1.0;
    }
    void theEntranceCurve()
    {
        QFETCH(double, t);
        QFETCH(double, opacity);
        QFETCH(double, scale);
        const SheetEntrance entrance{220, 0.94};
        QVERIFY2(std::abs(entrance.opacityAt(t) - opacity) < 0.01, qPrintable(QString::number(entrance.opacityAt(t))));
        // The tolerance is tighter because the scale covers just 0.06: an opacity error of 0.01
        // would move it by 0.0006.
        QVERIFY2(std::abs(entrance.scaleAt(t) - scale) < 0.001, qPrintable(QString::number(entrance.scaleAt(t))));
    }

    // The barrier and the dialog come in together; once in, the dialog is
    // drawn as usual (no effect left on it).
    void anEntranceFadesTheDialogAndItsBarrierIn()
    {
        TestEnvironment env;
        Window w(QSize(800, 800));
        // A plain child widget does not fill its background, and the barrier's darkening can be
        // measured only over a known white.
        w.page->setAutoFillBackground(true);
        QPalette pal = w.page->palette();
        pal.setColor(QPalette::Window, Qt::white);
        w.page->setPalette(pal);
        const QColor barrier(0, 0, 0, 107);
        auto pending = start(showAdaptiveSheet(w.page, [](AdaptiveSheet *) { return new Block(200); },
                                               {.backgroundColor = QColor(Qt::red), .barrierColor = barrier,
                                                .entrance = SheetEntrance{220, 0.94}}));
        AdaptiveSheet *sheet = w.layer->top();
        SheetEntranceEffect *effect = sheet->entranceEffect();
        QVERIFY(effect);
        QCOMPARE(sheet->graphicsEffect(), effect);
        QCOMPARE(sheet->entrance()->durationMs, 220);
        QCOMPARE(sheet->entrance()->fromScale, 0.94);

        // The animation is running too, but no event loop turns between setting the progress and
        // grabbing the picture, so it cannot move the value. The root is grabbed rather than the
        // sheet because the barrier lies outside the sheet.
        effect->setProgress(0.0);
        QImage picture = w.root.grab().toImage();
        QCOMPARE(picture.pixelColor(5, 5), QColor(Qt::white)); // no barrier yet
        QCOMPARE(picture.pixelColor(sheet->geometry().center()), QColor(Qt::white)); // nor dialog

        effect->setProgress(0.5);
        picture = w.root.grab().toImage();
        const int halfway = picture.pixelColor(5, 5).red();
        // On the dialog's curve the barrier would be at 0.875 of its opacity, giving about 255 -
        // 94 = 161. The check accepts anything strictly between no barrier and a full one at 148.
        QVERIFY2(halfway < 255 && halfway > 255 - 107, qPrintable(QString::number(halfway)));
        // At half time the dialog is mostly faded in.
        QVERIFY(picture.pixelColor(sheet->geometry().center()).red() > 200);
        QVERIFY(picture.pixelColor(sheet->geometry().center()).green() < 100);

        // Removing a graphics effect deletes it, so the effect pointer must not be used from here
        // on.
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->graphicsEffect(), 3000);
        picture = w.root.grab().toImage();
        QVERIFY(std::abs(picture.pixelColor(5, 5).red() - (255 - 107)) <= 1); // white under black at 42 %
        QCOMPARE(picture.pixelColor(sheet->geometry().center()), QColor(Qt::red));
        sheet->dismiss();
        QTRY_VERIFY(pending->done);
    }

    void reducedMotionShowsTheDialogAtOnce()
    {
        TestEnvironment env;
        // Set before the sheet opens, so that it applies to the entrance from the start.
        env.display->reduce = true;
        Window w(QSize(800, 800));
        auto pending = start(showAdaptiveSheet(w.page, [](AdaptiveSheet *) { return new Block(200); },
                                               {.entrance = SheetEntrance{220, 0.94}}));
        AdaptiveSheet *sheet = w.layer->top();
        // Checked without polling: the barrier has to be at full strength as soon as the sheet is
        // there.
        QCOMPARE(sheet->barrierOpacity(), 1.0);
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->graphicsEffect(), 1000);
        sheet->dismiss();
        QTRY_VERIFY(pending->done);
    }

    // A sheet over a sheet: closing the upper one gives the focus back to
    // the control of the lower one that had it, closing that one to the page.
    void theFocusGoesBackSheetBySheet()
    {
        TestEnvironment env;
        Window w(QSize(800, 800));
        auto *field = new ZQButton(ZQButton::Variant::Outlined, QStringLiteral("Behind"), QString(), w.page);
        field->setGeometry(10, 10, 120, 48);
        field->show();
        w.root.activateWindow();
        // QApplication::focusWidget() reports a widget only while one of the application's windows
        // is active, so the focus checks depend on this.
        QVERIFY(QTest::qWaitForWindowActive(&w.root));
        // Focused as if by mouse, so the visible focus expected at the end has to come from the
        // key pressed in the sheet.
        field->setFocus(Qt::MouseFocusReason);
        QPointer<QPushButton> lowerButton;
        auto lower = start(showAdaptiveSheet(w.page, [&](AdaptiveSheet *) {
            auto *box = new QWidget;
            auto *column = new QVBoxLayout(box);
            column->addWidget(lowerButton = new QPushButton(QStringLiteral("Lower")));
            return box;
        }));
        // Sent to the window and not to a widget, so the key goes wherever the focus really is.
        QTest::keyClick(w.root.windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), lowerButton.data());
        auto upper = start(showAdaptiveSheet(w.page, [](AdaptiveSheet *) { return new Block(100); }));
        // The upper sheet has nothing to focus, so the layer takes the focus itself, away from the
        // button below.
        QCOMPARE(QApplication::focusWidget(), w.layer);
        w.layer->top()->dismiss();
        QTRY_VERIFY(upper->done);
        QCOMPARE(QApplication::focusWidget(), lowerButton.data());
        w.layer->top()->dismiss();
        QTRY_VERIFY(lower->done);
        QCOMPARE(QApplication::focusWidget(), field);
        // The keyboard moved in the sheet: the focus shows where it went back.
        QString why;
        QVERIFY2(FocusCheck::showsFocus(&w.root, field, &why), qPrintable(why));
    }

    // With nothing in it to take the focus, a long sheet still scrolls by
    // the keys.
    void theKeysScrollASheetWithNothingToFocus()
    {
        TestEnvironment env;
        Window w(QSize(500, 600));
        auto pending = start(showAdaptiveSheet(w.page, [](AdaptiveSheet *) {
            auto *content = new Block(2000);
            // Without a minimum the scroll area could shrink the content to its own height,
            // leaving nothing to scroll.
            content->setMinimumHeight(2000);
            return content;
        }));
        w.root.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.root));
        AdaptiveSheet *sheet = w.layer->top();
        QVERIFY(ModalLayer::tabStops(sheet).isEmpty()); // its scroll area is no stop
        QScrollBar *bar = sheet->scrollFrame()->verticalScrollBar();
        // The sheet is 600 - 48 = 552 px high, so roughly 2000 - 552 = 1448 px are left to scroll.
        // A range longer than one page makes sure that Page Down moves a full step and that End
        // then goes further.
        QTRY_VERIFY(bar->maximum() > bar->pageStep());
        QCOMPARE(QApplication::focusWidget(), w.layer);
        QTest::keyClick(w.root.windowHandle(), Qt::Key_PageDown);
        QCOMPARE(bar->value(), bar->pageStep());
        QTest::keyClick(w.root.windowHandle(), Qt::Key_End);
        QCOMPARE(bar->value(), bar->maximum());
        QTest::keyClick(w.root.windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(pending->done);
    }

    // Two ways to finish without a value: there is no layer to show the sheet on, or the window is
    // destroyed while the sheet is open.
    void withoutLayerOrWhenTheWindowGoes()
    {
        TestEnvironment env;
        QWidget lonely;
        auto none = start(showAdaptiveSheet(&lonely, [](AdaptiveSheet *) { return new Block(10); }));
        QTRY_VERIFY(none->done);
        QVERIFY(!none->value);

        // On the heap, so that it can be destroyed in the middle of the test.
        auto *w = new Window(QSize(800, 800));
        auto pending = start(showAdaptiveSheet(w->page, [](AdaptiveSheet *) { return new Block(10); }));
        // Takes the layer and the sheet with it. The waiting coroutine has to be resumed all the
        // same, or its caller would hang.
        delete w;
        QTRY_VERIFY(pending->done);
        QVERIFY(!pending->value);
    }
};

QTEST_MAIN(AdaptiveSheetTest)
#include "adaptive_sheet_test.moc"
