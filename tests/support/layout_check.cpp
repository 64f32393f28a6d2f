#include "layout_check.h"

#include "core/app_config.h"
#include "core/design/app_theme.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWidget>

namespace {
QString sizeText(const QSize &s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

QString shortText(QString text)
{
    text = text.simplified();
    if (text.size() > 40)
        text = text.left(39) + QChar(0x2026);
    return text;
}

// "ZQButton #name "label" (in #owner)".
QString describe(const QWidget *w)
{
    QString out = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        out += QStringLiteral(" #") + w->objectName();
    QString text = w->property("text").toString();
    if (text.isEmpty())
        text = w->accessibleName();
    if (!text.isEmpty())
        out += QStringLiteral(" \"%1\"").arg(shortText(text));
    for (const QWidget *a = w->parentWidget(); a; a = a->parentWidget()) {
        if (!a->objectName().isEmpty() && !a->objectName().startsWith(QLatin1String("qt_"))) {
            out += QStringLiteral(" in #") + a->objectName();
            break;
        }
    }
    return out;
}

// The least size a layout would give the widget (Qt's own rule for layout
// items: the minimum size hint where the policy may shrink, else the size
// hint; an explicit minimum size wins).
QSize leastSize(const QWidget *w)
{
    const QSizePolicy policy = w->sizePolicy();
    const QSize hint = w->sizeHint();
    const QSize minHint = w->minimumSizeHint();
    QSize least(0, 0);
    if (policy.horizontalPolicy() != QSizePolicy::Ignored)
        least.setWidth(policy.horizontalPolicy() & QSizePolicy::ShrinkFlag ? minHint.width()
                                                                           : qMax(hint.width(), minHint.width()));
    if (policy.verticalPolicy() != QSizePolicy::Ignored)
        least.setHeight(policy.verticalPolicy() & QSizePolicy::ShrinkFlag ? minHint.height()
                                                                         : qMax(hint.height(), minHint.height()));
    least = least.boundedTo(w->maximumSize());
    if (w->minimumWidth() > 0)
        least.setWidth(w->minimumWidth());
    if (w->minimumHeight() > 0)
        least.setHeight(w->minimumHeight());
    return least.expandedTo(QSize(0, 0));
}

// The scroll area whose viewport is w, if any.
const QAbstractScrollArea *scrollAreaOfViewport(const QWidget *w)
{
    auto *area = qobject_cast<const QAbstractScrollArea *>(w ? w->parentWidget() : nullptr);
    return area && area->viewport() == w ? area : nullptr;
}

void checkWidget(QWidget *w, QWidget *root, QStringList &out)
{
    const QSize least = leastSize(w);
    if (w->width() < least.width() || w->height() < least.height())
        out << QStringLiteral("%1: %2 is smaller than its minimum %3")
                   .arg(describe(w), sizeText(w->size()), sizeText(least));
    else if (w->hasHeightForWidth() && w->sizePolicy().verticalPolicy() != QSizePolicy::Ignored) {
        const int needed = qMin(w->heightForWidth(w->width()), w->maximumHeight());
        if (needed > w->height())
            out << QStringLiteral("%1: %2 is too short, its content needs %3 px height at this width")
                       .arg(describe(w), sizeText(w->size()))
                       .arg(needed);
    }

    const QString cut = w->property("zqTextCut").toString();
    if (!cut.isEmpty())
        out << QStringLiteral("%1: text %2").arg(describe(w), cut);

    if (w == root)
        return;
    QWidget *parent = w->parentWidget();
    const QRect inside(QPoint(0, 0), parent->size());
    const QRect box = w->geometry();
    if (inside.contains(box))
        return;
    // A scroll area's content may run past its viewport where it scrolls.
    bool horizontalOk = false;
    bool verticalOk = false;
    if (const QAbstractScrollArea *area = scrollAreaOfViewport(parent)) {
        horizontalOk = area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
        verticalOk = area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
    }
    const bool horizontalOut = box.left() < 0 || box.right() > inside.right();
    const bool verticalOut = box.top() < 0 || box.bottom() > inside.bottom();
    if ((horizontalOut && !horizontalOk) || (verticalOut && !verticalOk))
        out << QStringLiteral("%1: at %2,%3 size %4 reaches outside its parent %5 (%6)")
                   .arg(describe(w))
                   .arg(box.x())
                   .arg(box.y())
                   .arg(sizeText(box.size()), describe(parent), sizeText(parent->size()));
}

void visit(QWidget *w, QWidget *root, QStringList &out)
{
    checkWidget(w, root, out);
    for (QObject *child : w->children()) {
        auto *c = qobject_cast<QWidget *>(child);
        if (!c || c->isWindow() || c->isHidden())
            continue;
        visit(c, root, out);
    }
}

void settle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}
} // namespace

namespace LayoutCheck {

QStringList problems(QWidget *root)
{
    QStringList out;
    if (!root)
        return out;
    settle();
    // Widgets that report cut text while painting are brought up to date.
    root->grab();
    visit(root, root, out);
    return out;
}

QStringList check(const Builder &build, const QString &language, bool dark, QSize size, QImage *picture)
{
    const QString previousLanguage = AppConfig::localeNotifier().value();
    const ThemeMode previousTheme = AppConfig::themeNotifier().value();
    AppConfig::localeNotifier().setValue(language);
    AppConfig::themeNotifier().setValue(dark ? ThemeMode::Dark : ThemeMode::Light);

    QStringList out;
    {
        QWidget host;
        host.setAttribute(Qt::WA_DontShowOnScreen);
        host.setAutoFillBackground(true);
        host.setLayoutDirection(language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        AppTheme::applyTo(&host, dark);
        auto *layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        if (QWidget *widget = build(&host)) {
            if (widget->parentWidget() != &host)
                widget->setParent(&host);
            layout->addWidget(widget);
        }
        // The host is the window: it must not grow to fit what it holds.
        layout->setSizeConstraint(QLayout::SetNoConstraint);
        host.setFixedSize(size);
        host.show();
        settle();
        if (picture)
            *picture = host.grab().toImage();
        const QString prefix = QStringLiteral("[%1 %2 %3] ").arg(language, dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                                                 sizeText(size));
        for (const QString &line : problems(&host))
            out << prefix + line;
    }

    AppConfig::localeNotifier().setValue(previousLanguage);
    AppConfig::themeNotifier().setValue(previousTheme);
    return out;
}

QList<QSize> standardSizes() { return {QSize(600, 900), QSize(920, 1000), QSize(1400, 1000)}; }

QStringList inEveryLanguage(const Builder &build, const QList<QSize> &sizes)
{
    QStringList out;
    for (const QString &language : {QStringLiteral("id"), QStringLiteral("en"), QStringLiteral("ar")})
        for (bool dark : {false, true})
            for (const QSize &size : sizes)
                out << check(build, language, dark, size);
    return out;
}

} // namespace LayoutCheck
