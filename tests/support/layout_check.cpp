#include "layout_check.h"

#include "core/app_config.h"
#include "core/design/app_theme.h"
#include "core/design/zq_text_runs.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QFontInfo>
#include <QGraphicsEffect>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>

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

// ---- contrast ----

double channel(double c)
{
    c /= 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &c)
{
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// The colour a text of this colour shows on ground.
QColor over(const QColor &ink, const QColor &ground)
{
    const double a = ink.alphaF();
    return QColor::fromRgbF(float(ink.redF() * a + ground.redF() * (1 - a)),
                            float(ink.greenF() * a + ground.greenF() * (1 - a)),
                            float(ink.blueF() * a + ground.blueF() * (1 - a)));
}

// The texts a view draws: declared by the view, else read from Qt's own text
// views (a subclass that paints itself must declare what it draws).
QList<ZQTextRuns::Run> textRunsOf(const QWidget *w)
{
    if (w->property(ZQTextRuns::kProperty).isValid())
        return ZQTextRuns::of(w);
    const QMetaObject *meta = w->metaObject();
    for (const QMetaObject *base = meta; base; base = base->superClass())
        if (base == &QLabel::staticMetaObject || base == &QLineEdit::staticMetaObject
            || base == &QAbstractButton::staticMetaObject) {
            if (!QByteArray(meta->className()).startsWith('Q'))
                return {};
            break;
        }
    if (auto *label = qobject_cast<const QLabel *>(w)) {
        if (label->text().isEmpty())
            return {};
        return {{QRectF(label->contentsRect()), label->palette().color(label->foregroundRole()), label->font()}};
    }
    if (auto *edit = qobject_cast<const QLineEdit *>(w)) {
        if (!edit->text().isEmpty())
            return {{QRectF(edit->rect()), edit->palette().color(QPalette::Text), edit->font()}};
        if (!edit->placeholderText().isEmpty())
            return {{QRectF(edit->rect()), edit->palette().color(QPalette::PlaceholderText), edit->font()}};
        return {};
    }
    if (auto *button = qobject_cast<const QAbstractButton *>(w)) {
        if (button->text().isEmpty())
            return {};
        return {{QRectF(button->rect()), button->palette().color(button->foregroundRole()), button->font()}};
    }
    return {};
}

// A running fade or slide paints the view through an effect: not yet its
// settled look. An option faded on purpose because it cannot be used yet is
// not held to the contrast either.
bool leftOut(const QWidget *w, const QWidget *root)
{
    for (const QWidget *a = w; a; a = a->parentWidget()) {
        if (a->graphicsEffect() && a->graphicsEffect()->isEnabled())
            return true;
        if (a->property(ZQTextRuns::kInactiveProperty).toBool())
            return true;
        if (a == root)
            break;
    }
    return false;
}

QString colorName(const QColor &c) { return c.name(QColor::HexRgb).toUpper(); }

// Measures every text of a painted tree against the picture of it.
class ContrastCheck {
public:
    ContrastCheck(QWidget *root, QImage picture) : m_root(root), m_picture(std::move(picture))
    {
        m_scale = m_picture.devicePixelRatio();
    }

    void check(QWidget *w, QStringList &out)
    {
        const QList<ZQTextRuns::Run> runs = textRunsOf(w);
        if (runs.isEmpty() || !w->isEnabled() || leftOut(w, m_root))
            return;
        const QPoint offset = w->mapTo(m_root, QPoint(0, 0));
        const QRect shown = visibleRect(w);
        for (const ZQTextRuns::Run &run : runs) {
            const QRect box = run.area.translated(offset).toAlignedRect() & shown;
            if (box.isEmpty() || run.color.alpha() == 0)
                continue;
            const std::optional<QColor> ground = groundUnder(w, box, run.color);
            if (!ground)
                continue;
            const QColor ink = over(run.color, *ground);
            const double ratio = LayoutCheck::contrastRatio(ink, *ground);
            const double needed = LayoutCheck::requiredContrast(run.font);
            // Two decimals, as the ratio is written.
            if (std::round(ratio * 100) >= std::round(needed * 100))
                continue;
            out << QStringLiteral("%1: text contrast %2:1 (%3 on %4, %5 px) is below %6:1")
                       .arg(describe(w))
                       .arg(ratio, 0, 'f', 2)
                       .arg(colorName(ink), colorName(*ground))
                       .arg(QFontInfo(run.font).pixelSize())
                       .arg(needed, 0, 'f', 1);
        }
    }

private:
    // The part of w its ancestors up to the root leave visible, in root
    // coordinates.
    QRect visibleRect(const QWidget *w) const
    {
        QRect r(w->mapTo(m_root, QPoint(0, 0)), w->size());
        for (const QWidget *a = w->parentWidget(); a; a = a->parentWidget()) {
            r &= QRect(a->mapTo(m_root, QPoint(0, 0)), a->size());
            if (a == m_root)
                break;
        }
        return r;
    }

    // A view's own picture (with its children), for what it covers.
    const QImage &pictureOf(QWidget *w)
    {
        auto it = m_covers.find(w);
        if (it == m_covers.end()) {
            QImage image((QSizeF(w->size()) * m_scale).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(m_scale);
            image.fill(Qt::transparent);
            // A masked view paints only its mask; render places the region's
            // corner at the offset given.
            const QRegion region = w->mask().isEmpty() ? QRegion(w->rect()) : QRegion(w->rect()) & w->mask();
            w->render(&image, region.boundingRect().topLeft(), region, QWidget::DrawChildren);
            it = m_covers.insert(w, image);
        }
        return it.value();
    }

    // Pixels of box (root coordinates) that a view stacked above w paints.
    QImage coverOver(QWidget *w, const QRect &box)
    {
        QImage cover(box.size(), QImage::Format_Alpha8);
        cover.fill(0);
        for (QWidget *a = w; a && a != m_root; a = a->parentWidget()) {
            const QObjectList siblings = a->parentWidget() ? a->parentWidget()->children() : QObjectList();
            for (qsizetype i = siblings.indexOf(a) + 1; i > 0 && i < siblings.size(); ++i) {
                auto *s = qobject_cast<QWidget *>(siblings.at(i));
                if (!s || s->isWindow() || s->isHidden())
                    continue;
                const QRect area(s->mapTo(m_root, QPoint(0, 0)), s->size());
                const QRect overlap = area & box;
                if (overlap.isEmpty())
                    continue;
                const QImage &painted = pictureOf(s);
                for (int y = overlap.top(); y <= overlap.bottom(); ++y)
                    for (int x = overlap.left(); x <= overlap.right(); ++x) {
                        const QPoint at = ((QPointF(x, y) - area.topLeft()) * m_scale).toPoint();
                        if (painted.valid(at) && qAlpha(painted.pixel(at)) > 0)
                            cover.scanLine(y - box.top())[x - box.left()] = 1;
                    }
            }
        }
        return cover;
    }

    // The colour most of the box shows where nothing covers the text, the
    // text's own strokes left aside. None when all of it is covered.
    std::optional<QColor> groundUnder(QWidget *w, const QRect &box, const QColor &ink)
    {
        const QImage cover = coverOver(w, box);
        QHash<QRgb, int> colours;
        int seen = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                if (cover.constScanLine(y - box.top())[x - box.left()])
                    continue;
                const QPoint at = (QPointF(x, y) * m_scale).toPoint();
                if (!m_picture.valid(at))
                    continue;
                ++colours[m_picture.pixel(at) | 0xFF000000u];
                ++seen;
            }
        }
        if (seen < 4)
            return std::nullopt;
        // Near colours (a gradient, the soft edge of a stroke) count together;
        // the most frequent colour of the leading group stands for it.
        struct Group {
            int count = 0;
            QRgb top = 0;
            int topCount = 0;
        };
        QHash<int, Group> groups;
        for (auto it = colours.cbegin(); it != colours.cend(); ++it) {
            const QRgb px = it.key();
            Group &g = groups[(qRed(px) >> 3) << 10 | (qGreen(px) >> 3) << 5 | (qBlue(px) >> 3)];
            g.count += it.value();
            if (it.value() > g.topCount) {
                g.top = px;
                g.topCount = it.value();
            }
        }
        QList<Group> ranked = groups.values();
        std::sort(ranked.begin(), ranked.end(), [](const Group &a, const Group &b) {
            return a.count != b.count ? a.count > b.count : a.top < b.top;
        });
        // Large bold text can fill much of its box: its own colour is not
        // what lies under it.
        for (const Group &g : ranked) {
            if (ink.alpha() == 255 && LayoutCheck::contrastRatio(QColor(g.top), ink) < 1.1)
                continue;
            return QColor(g.top);
        }
        return QColor(ranked.first().top);
    }

    QWidget *m_root;
    QImage m_picture;
    qreal m_scale = 1;
    QHash<QWidget *, QImage> m_covers;
};

void visit(QWidget *w, QWidget *root, QStringList &out, ContrastCheck *contrast)
{
    checkWidget(w, root, out);
    if (contrast)
        contrast->check(w, out);
    for (QObject *child : w->children()) {
        auto *c = qobject_cast<QWidget *>(child);
        if (!c || c->isWindow() || c->isHidden())
            continue;
        visit(c, root, out, contrast);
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
    // Widgets that report cut text (and the texts they draw) while painting
    // are brought up to date; the picture is what the contrast is read from.
    ContrastCheck contrast(root, root->grab().toImage());
    visit(root, root, out, &contrast);
    return out;
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double requiredContrast(const QFont &font)
{
    const QFontInfo info(font);
    const bool large = info.pixelSize() >= 18 || (info.weight() >= QFont::Bold && info.pixelSize() >= 14);
    return large ? 3.0 : 4.5;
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
