#include "widgets/notes/note_card_list.h"

#include "core/answer_direction.h"
#include "core/design/app_theme.h"
#include "core/design/native_type.h"
#include "core/design/zq_colors.h"
#include "core/design/zq_scroll_area.h"
#include "core/loc.h"
#include "core/note_text.h"
#include "widgets/notes/bookmark_cards.h"
#include "widgets/notes/note_list_model.h"

#include <QDateTime>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextLayout>

namespace {
constexpr int kMetaGap = 8;
constexpr int kSnippetGap = 6;

QFont fontOf(const ZQTextStyle &style) { return style.font(); }

ZQTextStyle metaStyle(bool dark) { return NativeType::meta(dark); }
ZQTextStyle titleStyle(bool dark, bool rtl) { return rtl ? NativeType::arabic(dark, 20) : NativeType::title(dark, 20); }
ZQTextStyle snippetStyle(bool dark, bool rtl) { return rtl ? NativeType::arabic(dark, 18) : NativeType::body(dark, 14); }

int lineHeight(const ZQTextStyle &style)
{
    const QFontMetricsF metrics(fontOf(style));
    return int(std::ceil(std::max(metrics.height(), style.lineHeightPx().value_or(0))));
}

QString mediumDate(const QDateTime &time)
{
    const QString language = Loc::language();
    const QLocale locale(language == QLatin1String("ar") ? QStringLiteral("ar")
                         : language == QLatin1String("en") ? QStringLiteral("en_US")
                                                          : QStringLiteral("id_ID"));
    return locale.toString(time.date(), QStringLiteral("d MMM yyyy"));
}

// One line of text in rect, in the given direction and aligned to align's
// side, cut with an ellipsis, the query's matches bold and inverted.
void drawLine(QPainter &painter, const QRect &rect, const QString &text, const ZQTextStyle &style,
              const QString &query, bool dark, Qt::LayoutDirection direction, Qt::LayoutDirection align)
{
    if (text.isEmpty())
        return;
    const QFont font = fontOf(style);
    const QFontMetrics metrics(font);
    const QString shown = metrics.horizontalAdvance(text) <= rect.width()
        ? text
        : metrics.elidedText(text, Qt::ElideRight, rect.width());
    QList<QTextLayout::FormatRange> formats;
    const int kept = shown == text ? int(text.size()) : std::max(0, int(shown.size()) - 1);
    for (const auto &[start, length] : BookmarkCards::highlightRanges(text, query)) {
        if (start >= kept)
            break;
        QTextLayout::FormatRange range;
        range.start = start;
        range.length = std::min(length, kept - start);
        range.format.setFontWeight(700);
        range.format.setForeground(dark ? ZQColors::ink(false) : QColor(Qt::white));
        range.format.setBackground(dark ? QColor(Qt::white) : ZQColors::ink(false));
        formats << range;
    }
    QTextLayout layout(shown, font);
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(align == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(rect.width());
    layout.endLayout();
    painter.setPen(style.colorOr(ZQColors::ink(dark)));
    const qreal top = rect.top() + (rect.height() - line.height()) / 2.0;
    layout.draw(&painter, QPointF(rect.left(), top));
}
} // namespace

NoteCardList::NoteCardList(NoteListModel *model, QWidget *parent) : QAbstractScrollArea(parent), m_model(model)
{
    setObjectName(QStringLiteral("noteCardList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    zqUseThinScrollBar(this, 0);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(40);
    auto refresh = [this] {
        m_hovered = -1;
        updateScrollBar();
        viewport()->update();
    };
    connect(model, &QAbstractItemModel::modelReset, this, refresh);
    connect(model, &QAbstractItemModel::rowsInserted, this, refresh);
    connect(model, &QAbstractItemModel::rowsRemoved, this, refresh);
    connect(model, &QAbstractItemModel::dataChanged, this, [this] { viewport()->update(); });
}

void NoteCardList::setColumns(int columns)
{
    columns = std::clamp(columns, 1, 2);
    if (columns == m_columns)
        return;
    m_columns = columns;
    updateScrollBar();
    viewport()->update();
}

int NoteCardList::rowHeight() const
{
    const bool dark = AppTheme::isDarkAt(this);
    const int title = std::max(lineHeight(titleStyle(dark, false)), lineHeight(titleStyle(dark, true)));
    const int snippet = std::max(lineHeight(snippetStyle(dark, false)), lineHeight(snippetStyle(dark, true)));
    return 2 * kPadding + lineHeight(metaStyle(dark)) + kMetaGap + title + kSnippetGap + snippet + kSpacing;
}

QRect NoteCardList::cardRect(int index) const
{
    const int row = index / m_columns;
    const int column = index % m_columns;
    const int width = viewport()->width();
    const int cardWidth = (width - (m_columns - 1) * kSpacing) / m_columns;
    int x = column * (cardWidth + kSpacing);
    if (layoutDirection() == Qt::RightToLeft)
        x = width - x - cardWidth;
    const int y = row * rowHeight() - verticalScrollBar()->value();
    return QRect(x, y, cardWidth, rowHeight() - kSpacing);
}

int NoteCardList::indexAt(const QPoint &point) const
{
    if (!m_model)
        return -1;
    const int row = (point.y() + verticalScrollBar()->value()) / rowHeight();
    for (int column = 0; column < m_columns; ++column) {
        const int index = row * m_columns + column;
        if (index < m_model->shownCount() && cardRect(index).contains(point))
            return index;
    }
    return -1;
}

QPair<int, int> NoteCardList::visibleRange() const
{
    if (!m_model || m_model->shownCount() == 0)
        return {0, -1};
    const int h = rowHeight();
    const int firstRow = verticalScrollBar()->value() / h;
    const int lastRow = (verticalScrollBar()->value() + viewport()->height() - 1) / h;
    return {firstRow * m_columns, std::min(m_model->shownCount() - 1, (lastRow + 1) * m_columns - 1)};
}

void NoteCardList::scrollToTop() { verticalScrollBar()->setValue(0); }

QSize NoteCardList::sizeHint() const { return QSize(400, 3 * rowHeight()); }

QSize NoteCardList::minimumSizeHint() const { return QSize(200, rowHeight()); }

void NoteCardList::updateScrollBar()
{
    const int count = m_model ? m_model->shownCount() : 0;
    const int rows = (count + m_columns - 1) / m_columns;
    const int total = rows * rowHeight();
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, total - viewport()->height()));
}

void NoteCardList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBar();
}

void NoteCardList::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange
        || event->type() == QEvent::PaletteChange) {
        updateScrollBar();
        viewport()->update();
    }
}

bool NoteCardList::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave && m_hovered != -1) {
        m_hovered = -1;
        viewport()->update();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void NoteCardList::leaveEvent(QEvent *event)
{
    QAbstractScrollArea::leaveEvent(event);
    m_hovered = -1;
    viewport()->update();
}

void NoteCardList::mouseMoveEvent(QMouseEvent *event)
{
    const int hovered = indexAt(event->position().toPoint());
    if (hovered != m_hovered) {
        m_hovered = hovered;
        viewport()->setCursor(hovered >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        viewport()->update();
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void NoteCardList::mouseReleaseEvent(QMouseEvent *event)
{
    QAbstractScrollArea::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !m_model)
        return;
    const int index = indexAt(event->position().toPoint());
    if (index >= 0)
        emit noteActivated(m_model->noteAt(index));
}

void NoteCardList::paintEvent(QPaintEvent *)
{
    if (!m_model)
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const bool dark = AppTheme::isDarkAt(this);
    const auto [first, last] = visibleRange();
    for (int i = first; i <= last; ++i)
        paintCard(painter, cardRect(i), i, dark);
}

Qt::LayoutDirection NoteCardList::titleDirectionOf(const QString &title)
{
    // Only the beginning shows: its words decide, as for the reader's title.
    return NoteText::directionByWords(title.left(80));
}

Qt::LayoutDirection NoteCardList::snippetDirectionOf(const QString &snippet)
{
    // The paragraph it comes from runs in its first letter's direction.
    return answerDirection(snippet);
}

void NoteCardList::paintCard(QPainter &painter, const QRect &rect, int index, bool dark) const
{
    const QModelIndex mi = m_model->index(index);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), kCorner, kCorner);
    painter.fillPath(path, ZQColors::raised(dark));
    painter.setPen(QPen(index == m_hovered ? ZQColors::border(dark) : ZQColors::borderSubtle(dark), 1));
    painter.drawPath(path);

    const Qt::LayoutDirection ambient = layoutDirection();
    const QString query = m_model->query();
    const QRect inner = rect.adjusted(kPadding, kPadding, -kPadding, -kPadding);

    const ZQTextStyle meta = metaStyle(dark).withColor(ZQColors::secondaryText(dark));
    const int metaHeight = lineHeight(meta);
    const QString kind = mi.data(NoteListModel::KindRole).toString();
    const QString date = mediumDate(mi.data(NoteListModel::DateRole).toDateTime());
    const QString metaText = kind + QStringLiteral("  \u2022  ") + (ambient == Qt::RightToLeft ? Loc::ltr(date) : date);
    drawLine(painter, QRect(inner.left(), inner.top(), inner.width(), metaHeight), metaText, meta, QString(), dark,
             NoteText::directionByWords(metaText.left(80)), ambient);

    // The title and the snippet each run in their own direction, aligned to
    // its start, as the reader shows them.
    const QString title = mi.data(NoteListModel::TitleRole).toString();
    const Qt::LayoutDirection titleDirection = titleDirectionOf(title);
    const ZQTextStyle titleFace = titleStyle(dark, titleDirection == Qt::RightToLeft).withColor(ZQColors::ink(dark));
    const int titleHeight = std::max(lineHeight(titleStyle(dark, false)), lineHeight(titleStyle(dark, true)));
    const int titleTop = inner.top() + metaHeight + kMetaGap;
    drawLine(painter, QRect(inner.left(), titleTop, inner.width(), titleHeight), title, titleFace, query, dark,
             titleDirection, titleDirection);

    const QString snippet = mi.data(NoteListModel::SnippetRole).toString();
    const Qt::LayoutDirection snippetDirection = snippetDirectionOf(snippet);
    const ZQTextStyle snippetFace =
        snippetStyle(dark, snippetDirection == Qt::RightToLeft).withColor(ZQColors::secondaryText(dark));
    const int snippetHeight = std::max(lineHeight(snippetStyle(dark, false)), lineHeight(snippetStyle(dark, true)));
    drawLine(painter, QRect(inner.left(), titleTop + titleHeight + kSnippetGap, inner.width(), snippetHeight), snippet,
             snippetFace, query, dark, snippetDirection, snippetDirection);
}
