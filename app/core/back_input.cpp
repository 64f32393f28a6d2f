#include "core/back_input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace {

// The web engine's view holding widget, if any (known by class name: the
// library does not use the engine's widgets itself).
QWidget *enclosingWebView(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->inherits("QWebEngineView"))
            return w;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

// Where a back key starts: outside a web page, the widget itself.
QWidget *backKeyStart(QWidget *widget)
{
    QWidget *view = enclosingWebView(widget);
    return view ? view->parentWidget() : widget;
}

class BackInputRouter : public QObject {
public:
    using QObject::QObject;

protected:
    // Sees every object's events, also the web engine's own items, whose
    // library carries no type information for the sanitizer's type check;
    // the event is looked at before the object.
    __attribute__((no_sanitize("vptr"))) bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            if (static_cast<QMouseEvent *>(event)->button() != Qt::BackButton)
                return false;
            auto *widget = qobject_cast<QWidget *>(watched);
            if (!widget)
                return false;
            if (event->type() == QEvent::MouseButtonPress) {
                if (QWidget *start = backKeyStart(widget)) {
                    QKeyEvent back(QEvent::KeyPress, Qt::Key_Back, Qt::NoModifier);
                    QCoreApplication::sendEvent(start, &back);
                }
            }
            return true;
        }
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (!BackInput::isBackKey(*key))
                return false;
            auto *widget = qobject_cast<QWidget *>(watched);
            if (!widget)
                return false;
            QWidget *from = nullptr;
            if (QWidget *view = enclosingWebView(widget))
                from = view->parentWidget();
            else if (key->key() == Qt::Key_Left && qobject_cast<QAbstractButton *>(widget))
                from = widget->parentWidget(); // a button takes Left, with any modifier, as a focus move
            if (!from)
                return false;
            if (event->type() == QEvent::KeyPress) {
                QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                               key->count());
                QCoreApplication::sendEvent(from, &copy);
            }
            return true;
        }
        default:
            return false;
        }
    }
};

} // namespace

bool BackInput::isBackKey(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers held = event.modifiers() & ~Qt::KeypadModifier;
    switch (event.key()) {
    case Qt::Key_Back:
        return true;
    case Qt::Key_Escape:
        return held == Qt::NoModifier;
    case Qt::Key_Left:
        return held == Qt::AltModifier;
    default:
        return false;
    }
}

void BackInput::install()
{
    static QPointer<BackInputRouter> router;
    if (router || !qApp)
        return;
    router = new BackInputRouter(qApp);
    qApp->installEventFilter(router);
}
