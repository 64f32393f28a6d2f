#include "widgets/onboarding/decorative_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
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

// Asked about every object that is queried, also the web engine's own items,
// whose library carries no type information for the sanitizer's type check.
__attribute__((no_sanitize("vptr"))) QAccessibleInterface *decorativeFactory(const QString &, QObject *object)
{
    if (object && object->isWidgetType() && object->property(kProperty).toBool())
        return new DecorativeAccessible(static_cast<QWidget *>(object));
    return nullptr;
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
}

bool isMarkedDecorative(const QWidget *widget) { return widget->property(kProperty).toBool(); }
