#include "widgets/learning/slide_table.h"

#include "core/design/app_theme.h"
#include "core/design/zq_text.h"
#include "core/design/zq_typography.h"
#include "widgets/learning/learning_palette.h"
#include "widgets/learning/rich_text_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

SlideTable::SlideTable(const QStringList &head, const QList<QStringList> &rows, const Styles &styles, bool dark,
                       QWidget *parent)
    : QWidget(parent), m_columns(int(head.size())), m_head(head), m_rows(rows), m_dark(dark)
{
    setObjectName(QStringLiteral("slideTable"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_TranslucentBackground);
    for (int r = 0; r <= m_rows.size(); ++r)
        for (int c = 0; c < m_columns; ++c)
            m_cells << new RichTextView({}, this);
    setStyles(styles);
}

void SlideTable::setStyles(const Styles &styles)
{
    for (int r = 0; r <= m_rows.size(); ++r) {
        for (int c = 0; c < m_columns; ++c) {
            const QString text = r == 0 ? m_head.value(c) : m_rows.at(r - 1).value(c);
            const ZQTextStyle &style = r == 0 ? styles.head : c == 0 ? styles.first : styles.cell;
            m_cells.at(r * m_columns + c)->setRuns(richSpans(text, style, styles.arabic));
        }
    }
    updateGeometry();
    place();
}

RichTextView *SlideTable::cell(int row, int column) const
{
    if (row < 0 || column < 0 || column >= m_columns)
        return nullptr;
    return m_cells.value(row * m_columns + column);
}

QList<std::pair<int, int>> SlideTable::columnSpans(int columns, int width, bool rightToLeft)
{
    QList<std::pair<int, int>> spans;
    if (columns <= 0)
        return spans;
    const double total = 1 + kOtherShare * (columns - 1);
    double x = 0;
    for (int c = 0; c < columns; ++c) {
        const double share = c == 0 ? 1 : kOtherShare;
        const int left = int(std::lround(x));
        x += width * share / total;
        const int right = c == columns - 1 ? width : int(std::lround(x));
        spans.append(rightToLeft ? std::pair<int, int>{width - right, right - left} : std::pair<int, int>{left, right - left});
    }
    return spans;
}

QList<int> SlideTable::rowHeights(int width) const
{
    QList<int> heights;
    const QList<std::pair<int, int>> spans = columnSpans(m_columns, std::max(0, width - 2), false);
    for (int r = 0; r <= m_rows.size(); ++r) {
        int tallest = 0;
        for (int c = 0; c < m_columns; ++c)
            tallest = std::max(tallest, m_cells.at(r * m_columns + c)->heightForWidth(std::max(1, spans.at(c).second - 2 * kPadX)));
        heights << tallest + 2 * kPadY;
    }
    return heights;
}

int SlideTable::heightForWidth(int width) const
{
    if (m_columns == 0)
        return 0;
    int sum = 2; // the frame
    const QList<int> heights = rowHeights(width);
    for (int h : heights)
        sum += h;
    return sum + int(heights.size()) - 1; // a line between rows
}

QSize SlideTable::sizeHint() const
{
    const int width = 480;
    return QSize(width, heightForWidth(width));
}

QSize SlideTable::minimumSizeHint() const
{
    // Wide enough that every column holds its longest word.
    const double total = 1 + kOtherShare * (m_columns - 1);
    double needed = 0;
    for (int c = 0; c < m_columns; ++c) {
        int widest = 0;
        for (int r = 0; r <= m_rows.size(); ++r)
            widest = std::max(widest, m_cells.at(r * m_columns + c)->minimumSizeHint().width());
        const double share = c == 0 ? 1 : kOtherShare;
        needed = std::max(needed, (widest + 2 * kPadX) * total / share);
    }
    return QSize(int(std::ceil(needed)) + 2, 0);
}

void SlideTable::place()
{
    if (m_columns == 0)
        return;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QList<std::pair<int, int>> spans = columnSpans(m_columns, std::max(0, width() - 2), rtl);
    const QList<int> heights = rowHeights(width());
    int y = 1;
    for (int r = 0; r < heights.size(); ++r) {
        for (int c = 0; c < m_columns; ++c) {
            const auto [left, w] = spans.at(c);
            m_cells.at(r * m_columns + c)->setGeometry(1 + left + kPadX, y + kPadY, std::max(1, w - 2 * kPadX),
                                                     heights.at(r) - 2 * kPadY);
        }
        y += heights.at(r) + 1;
    }
}

void SlideTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void SlideTable::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        place();
}

void SlideTable::paintEvent(QPaintEvent *)
{
    if (m_columns == 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = ZQRadius::xsBorder().path(frame);
    p.save();
    p.setClipPath(shape);
    const QList<int> heights = rowHeights(width());
    p.fillRect(QRectF(0, 0, width(), 1 + heights.value(0)), ZQColors::surfaceSubtle(m_dark));
    p.setPen(QPen(ZQColors::borderSubtle(m_dark), 1));
    p.setRenderHint(QPainter::Antialiasing, false);
    int y = 1;
    for (int r = 0; r + 1 < heights.size(); ++r) {
        y += heights.at(r);
        p.drawLine(QPointF(1, y), QPointF(width() - 1, y));
        y += 1;
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QList<std::pair<int, int>> spans = columnSpans(m_columns, std::max(0, width() - 2), rtl);
    for (int c = 1; c < m_columns; ++c) {
        const int x = 1 + (rtl ? spans.at(c).first + spans.at(c).second : spans.at(c).first);
        p.drawLine(QPointF(x, 1), QPointF(x, height() - 1));
    }
    p.restore();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ZQColors::border(m_dark), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

// ---- trio

namespace {
// A rounded pill of ink holding a short tag in the page ground colour.
class TrioTag : public QWidget {
public:
    TrioTag(const QString &text, bool dark, QWidget *parent) : QWidget(parent), m_dark(dark)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 4, 12, 4);
        auto *label = new ZQText(text, [dark] { return ZQTypography::captionMedium(learning::ground(dark)); }, this);
        label->setWrap(false);
        row->addWidget(label);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(ZQRadius::chipBorder().path(QRectF(rect())), learning::ink(m_dark));
    }

private:
    bool m_dark;
};

class TrioCard : public QWidget {
public:
    TrioCard(const SlideTrio::Item &item, bool dark, QWidget *parent) : QWidget(parent), m_dark(dark)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(0);
        auto *title = new ZQText(item.title, [dark] { return ZQTypography::cardTitle(learning::ink(dark)); }, this);
        column->addWidget(title);
        column->addSpacing(4);
        auto *body = new ZQText(item.body, [dark] {
            return ZQTypography::body(learning::muted(dark)).withSize(14).withHeight(1.5);
        }, this);
        column->addWidget(body);
        if (!item.tag.isEmpty()) {
            column->addSpacing(12);
            column->addWidget(new TrioTag(item.tag, dark, this), 0, Qt::AlignLeading);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = ZQRadius::xsBorder().path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        p.fillPath(shape, learning::cardFill(m_dark));
        p.setPen(QPen(learning::track(m_dark), 1));
        p.drawPath(shape);
    }

private:
    bool m_dark;
};
} // namespace

SlideTrio::SlideTrio(const QList<Item> &items, bool dark, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("slideTrio"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const Item &item : items) {
        column->addWidget(new TrioCard(item, dark, this));
        column->addSpacing(8);
        ++m_cards;
    }
}
