// A scroll area the keyboard drives on its own: the keys a plain scroll area
// leaves alone, and End that keeps to the bottom while content below grows.
#include "core/design/app_theme.h"
#include "core/design/zq_scroll_area.h"
#include "test_environment.h"

#include <QKeySequence>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {
// Content of a given height, which it may change later (as text laid out a
// screenful at a time does).
class Tall : public QWidget {
public:
    explicit Tall(int height) : m_height(height) {}
    void grow(int by)
    {
        m_height += by;
        updateGeometry();
    }
    QSize sizeHint() const override { return QSize(300, m_height); }
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    int m_height;
};

struct Stage {
    TestEnvironment env;
    QWidget root;
    QScrollArea *area = nullptr;
    Tall *content = nullptr;
    Stage()
    {
        AppTheme::applyTo(&root, false);
        root.resize(400, 300);
        area = zqVerticalScrollArea(&root, 0);
        area->setGeometry(root.rect());
        content = new Tall(2000);
        area->setWidget(content);
        zqKeyboardScrolling(area);
        root.show();
        root.activateWindow();
        area->setFocus(Qt::OtherFocusReason);
    }
    QScrollBar *bar() const { return area->verticalScrollBar(); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(root.windowHandle(), key, modifiers);
    }
};
} // namespace

class KeyboardScrollingTest : public QObject {
    Q_OBJECT
private slots:
    void theKeysScrollTheArea_data()
    {
        QTest::addColumn<QKeySequence>("keys"); // one or two presses
        QTest::addColumn<QString>("expected");  // "top", "bottom" or "page"
        QTest::newRow("end") << QKeySequence(Qt::Key_End) << "bottom";
        QTest::newRow("ctrl+end") << QKeySequence(Qt::CTRL | Qt::Key_End) << "bottom";
        QTest::newRow("end, then home") << QKeySequence(Qt::Key_End, Qt::Key_Home) << "top";
        QTest::newRow("end, then ctrl+home") << QKeySequence(QKeyCombination(Qt::Key_End), Qt::CTRL | Qt::Key_Home) << "top";
        QTest::newRow("space") << QKeySequence(Qt::Key_Space) << "page";
        QTest::newRow("space, then shift+space") << QKeySequence(QKeyCombination(Qt::Key_Space), Qt::SHIFT | Qt::Key_Space) << "top";
    }
    void theKeysScrollTheArea()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(QString, expected);
        Stage stage;
        QVERIFY(QTest::qWaitForWindowActive(&stage.root));
        QVERIFY(stage.bar()->maximum() > stage.bar()->pageStep());
        for (int i = 0; i < keys.count(); ++i)
            stage.press(keys[i].key(), keys[i].keyboardModifiers());
        const int value = stage.bar()->value();
        if (expected == QLatin1String("top"))
            QCOMPARE(value, 0);
        else if (expected == QLatin1String("bottom"))
            QCOMPARE(value, stage.bar()->maximum());
        else
            QCOMPARE(value, stage.bar()->pageStep());
    }

    // Content that grows below after End keeps the view at the bottom,
    // until something scrolls elsewhere.
    void endKeepsToTheBottomWhileContentGrows()
    {
        Stage stage;
        QVERIFY(QTest::qWaitForWindowActive(&stage.root));
        stage.press(Qt::Key_End);
        const int first = stage.bar()->maximum();
        QCOMPARE(stage.bar()->value(), first);
        stage.content->grow(800);
        QTRY_COMPARE(stage.bar()->maximum(), first + 800);
        QCOMPARE(stage.bar()->value(), stage.bar()->maximum());

        stage.press(Qt::Key_Up);
        const int above = stage.bar()->value();
        QVERIFY(above < stage.bar()->maximum());
        stage.content->grow(800);
        QTRY_COMPARE(stage.bar()->maximum(), first + 1600);
        QCOMPARE(stage.bar()->value(), above);
    }
};

QTEST_MAIN(KeyboardScrollingTest)
#include "keyboard_scrolling_test.moc"
