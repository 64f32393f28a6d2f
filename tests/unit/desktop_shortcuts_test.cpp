/*
 * Sends key events to a widget wrapped in a DesktopShortcuts and checks which callbacks run.
 * Recorder supplies callbacks that append a name to a list, so a test can compare both the names
 * and their order. The press tests show the window and settle focus before a key goes out through
 * press(), while the last test sends events straight to a scope that was never shown. Between them
 * they cover exact modifier matching, held keys, first focus, nested scopes and the claiming of
 * shortcut overrides.
 */
#include "core/desktop_shortcuts.h"
#include "test_environment.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {
// Sends one key press to the focused widget the way a held key does.
void press(QWidget *target, Qt::Key key, Qt::KeyboardModifiers mods, bool repeat = false)
{
    if (!repeat) {
        QTest::keyClick(target, key, mods);
        return;
    }
    // QTest::keyClick cannot mark a press as auto-repeat, so the event is built by hand; the last
    // constructor argument is what isAutoRepeat() returns. sendEvent delivers synchronously, so an
    // event on the stack is enough.
    QKeyEvent ev(QEvent::KeyPress, key, mods, QString(), true);
    QApplication::sendEvent(target, &ev);
}
} // namespace

class DesktopShortcutsTest : public QObject {
    Q_OBJECT

    struct Recorder {
        QStringList calls;
        // The lambdas are matched to the Callbacks fields by position, so their order must follow
        // that struct. They capture this, so a Recorder has to outlive the shortcuts it feeds; the
        // tests declare it first for that reason.
        DesktopShortcuts::Callbacks all()
        {
            return {[this] { calls << "find"; }, [this] { calls << "closeTab"; }, [this] { calls << "newTab"; },
                    [this] { calls << "settings"; }, [this] { calls << "refresh"; }, [this] { calls << "escape"; }};
        }
    };

private slots:
    void keysRunTheirCallbacks_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<QString>("expected");
        // Held as int because the columns are int; an enum value would not match the column type
        // when streamed into a row.
        const int ctrl = Qt::ControlModifier, meta = Qt::MetaModifier;
        QTest::newRow("ctrl F") << int(Qt::Key_F) << ctrl << false << "find";
        QTest::newRow("cmd F") << int(Qt::Key_F) << meta << false << "find";
        QTest::newRow("ctrl W") << int(Qt::Key_W) << ctrl << false << "closeTab";
        QTest::newRow("cmd W") << int(Qt::Key_W) << meta << false << "closeTab";
        QTest::newRow("ctrl T") << int(Qt::Key_T) << ctrl << false << "newTab";
        QTest::newRow("ctrl comma") << int(Qt::Key_Comma) << ctrl << false << "settings";
        QTest::newRow("cmd comma") << int(Qt::Key_Comma) << meta << false << "settings";
        QTest::newRow("ctrl R") << int(Qt::Key_R) << ctrl << false << "refresh";
        QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << false << "escape";
        // Auto-repeat is judged per key: a held Escape still runs its callback, while a held
        // Ctrl+F in the next row runs nothing.
        QTest::newRow("escape held") << int(Qt::Key_Escape) << 0 << true << "escape";
        QTest::newRow("ctrl F held") << int(Qt::Key_F) << ctrl << true << "";
        // The modifiers must match exactly. Ctrl alone or Meta alone runs find, but adding Shift,
        // or holding both together, matches nothing.
        QTest::newRow("ctrl shift F") << int(Qt::Key_F) << int(Qt::ControlModifier | Qt::ShiftModifier) << false << "";
        QTest::newRow("ctrl cmd F") << int(Qt::Key_F) << int(Qt::ControlModifier | Qt::MetaModifier) << false << "";
        QTest::newRow("plain F") << int(Qt::Key_F) << 0 << false << "";
        QTest::newRow("alt F") << int(Qt::Key_F) << int(Qt::AltModifier) << false << "";
        QTest::newRow("ctrl escape") << int(Qt::Key_Escape) << ctrl << false << "";
    }
    void keysRunTheirCallbacks()
    {
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(bool, repeat);
        QFETCH(QString, expected);
        TestEnvironment env;
        Recorder r;
        QWidget window;
        // A focusable control that does not type text (a line edit would take
        // Meta+F as the letter f before any shortcut sees it).
        auto *field = new QWidget;
        field->setFocusPolicy(Qt::StrongFocus);
        // The window has no layout, so this child gets its size by hand below. It is deleted with
        // the window, which goes before the Recorder.
        auto *shortcuts = new DesktopShortcuts(field, r.all(), &window);
        window.resize(300, 100);
        shortcuts->resize(300, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        field->setFocus();
        press(field, Qt::Key(key), Qt::KeyboardModifiers(mods), repeat);
        // An empty expected string means no call at all. It has to become an empty list, since a
        // list holding one empty string would never equal it.
        QCOMPARE(r.calls, expected.isEmpty() ? QStringList() : QStringList{expected});
    }

    void takesFocusWhenFirstShown()
    {
        TestEnvironment env;
        Recorder r;
        // A plain QWidget has no focus policy and cannot take focus by itself, so focus has to
        // land on the scope.
        DesktopShortcuts shortcuts(new QWidget, r.all());
        shortcuts.resize(200, 100);
        shortcuts.show();
        QVERIFY(QTest::qWaitForWindowActive(&shortcuts));
        // Focus can arrive slightly after the window becomes active, so the check is polled.
        QTRY_VERIFY(shortcuts.hasFocus());
        press(&shortcuts, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(r.calls, QStringList{"find"});
    }

    void nestedScopesLeaveUnboundKeysToTheOuterOne()
    {
        TestEnvironment env;
        Recorder outer, inner;
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        auto *field = new QLineEdit;
        DesktopShortcuts::Callbacks innerCallbacks;
        // The inner scope binds only find and escape; its other callbacks stay empty, which is
        // what lets their keys travel on to the outer scope.
        innerCallbacks.onFind = [&] { inner.calls << "find"; };
        innerCallbacks.onEscape = [&] { inner.calls << "escape"; };
        layout->addWidget(new DesktopShortcuts(field, innerCallbacks));
        DesktopShortcuts root(content, outer.all());
        root.resize(200, 100);
        root.show();
        QVERIFY(QTest::qWaitForWindowActive(&root));
        field->setFocus();
        for (Qt::Key key : {Qt::Key_F, Qt::Key_W, Qt::Key_T, Qt::Key_Comma, Qt::Key_R})
            press(field, key, Qt::ControlModifier);
        press(field, Qt::Key_Escape, Qt::NoModifier);
        // Six keys are sent from the field. Ctrl+F and Escape stop at the inner scope and the
        // other four reach the root. The root binds find and escape too, so their absence from its
        // list shows the inner scope consumed them.
        QCOMPARE(inner.calls, (QStringList{"find", "escape"}));
        QCOMPARE(outer.calls, (QStringList{"closeTab", "newTab", "settings", "refresh"}));
    }

    void shortcutOverrideIsClaimedOnlyForBoundKeys()
    {
        TestEnvironment env;
        DesktopShortcuts::Callbacks callbacks;
        callbacks.onEscape = [] {};
        callbacks.onFind = [] {};
        DesktopShortcuts shortcuts(new QWidget, callbacks);
        // Qt sends ShortcutOverride before it matches shortcuts; a widget that accepts it receives
        // the key as an ordinary press instead.
        QKeyEvent find(QEvent::ShortcutOverride, Qt::Key_F, Qt::ControlModifier);
        // A new event starts out accepted, so without this call the check below would pass even if
        // nobody claimed the key.
        find.ignore();
        QApplication::sendEvent(&shortcuts, &find);
        QVERIFY(find.isAccepted());
        // Ctrl+W is a known shortcut, but this set has no callback for it, so the scope must leave
        // the event unaccepted.
        QKeyEvent close(QEvent::ShortcutOverride, Qt::Key_W, Qt::ControlModifier);
        close.ignore();
        QApplication::sendEvent(&shortcuts, &close);
        QVERIFY(!close.isAccepted());
    }
};

QTEST_MAIN(DesktopShortcutsTest)
#include "desktop_shortcuts_test.moc"
