#include "widgets/onboarding/decorative_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QSet>
#include <QWidget>

namespace {
constexpr const char *kProperty = "zqDecorative";

// An interface that reports the view as invisible and without children.
class DecorativeAccessible : public QAccessibleWidget {
public:
    explicit DecorativeAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        return s;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text) const override { return {}; }
};

QSet<const QObject *> &decorativeWidgets()
{
    static QSet<const QObject *> widgets;
    return widgets;
}

// Asked about every object of the process, also objects of libraries built
// without type information (the web engine's): only their address is looked at.
QAccessibleInterface *decorativeFactory(const QString &, QObject *object)
{
    if (!object || !decorativeWidgets().contains(object))
        return nullptr;
    return new DecorativeAccessible(static_cast<QWidget *>(object));
}
} // namespace

void markDecorative(QWidget *widget)
{
    static const bool installed = [] {
        QAccessible::installFactory(decorativeFactory);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(kProperty, true);
    if (decorativeWidgets().contains(widget))
        return;
    decorativeWidgets().insert(widget);
    QObject::connect(widget, &QObject::destroyed, [widget] { decorativeWidgets().remove(widget); });
}

bool isMarkedDecorative(const QWidget *widget) { return widget->property(kProperty).toBool(); }
