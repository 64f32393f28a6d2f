/*
 * Paints a scrolling grid of note cards on one viewport, with no widget for each card. Every
 * position follows from rowHeight(), the column count and the scroll value, which drawing and hit
 * testing share. Model signals only mark the stored card contents stale; the next paintEvent()
 * reads them again through faceAt() and starts a cross-fade where they differ. That same paint
 * creates the motion entry of each card coming into view, works out its progress from the clock,
 * and collects the moving area that the frame timer repaints until all is at rest.
 */
#include "widgets/notes/note_card_list.h"

#include "core/answer_direction.h"
#include "core/design/app_theme.h"
#include "core/design/native_type.h"
#include "core/design/zq_colors.h"
#include "core/design/zq_scroll_area.h"
#include "core/loc.h"
#include "core/note_text.h"
#include "core/motion/reduce_motion.h"
#include "widgets/notes/bookmark_cards.h"
#include "widgets/notes/note_card_motion.h"
#include "widgets/notes/note_list_model.h"
#include "widgets/zq_reveal.h"

#include <QDateTime>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextLayout>

namespace {
constexpr int kMetaGap = 8;
constexpr int kChangesPerFrame = 4;
constexpr int kSnippetGap = 6;

QFont fontOf(const ZQTextStyle &style) { return style.font(); }

// Blends each channel linearly, alpha included: 100 towards 200 at 0.25 gives 125.
QColor mixed(const QColor &from, const QColor &to, double t)
{
    auto channel = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()),
                  channel(from.alpha(), to.alpha()));
}

ZQTextStyle metaStyle(bool dark) { return NativeType::meta(dark); }
// The Arabic face is chosen by the text's own direction, which can differ from that of the
// interface.
ZQTextStyle titleStyle(bool dark, bool rtl) { return rtl ? NativeType::arabic(dark, 20) : NativeType::title(dark, 20); }
ZQTextStyle snippetStyle(bool dark, bool rtl) { return rtl ? NativeType::arabic(dark, 18) : NativeType::body(dark, 14); }

// Takes the taller of the font's height and the style's line height, rounded up so no fraction of
// a pixel is cut off: 22.4 and 24 give 24. A style without a line height counts as 0.
int lineHeight(const ZQTextStyle &style)
{
    const QFontMetricsF metrics(fontOf(style));
    return int(std::ceil(std::max(metrics.height(), style.lineHeightPx().value_or(0))));
}

// Any language other than Arabic or English gets Indonesian month names.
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
    // The last character of a shortened text is the ellipsis, which has no counterpart in the full
    // text. If 10 characters are shown, 9 are kept, so a match at 7 with length 5 is highlighted
    // for 2 characters only.
    const int kept = shown == text ? int(text.size()) : std::max(0, int(shown.size()) - 1);
    // Matches are sought in the full text, so one cut by the ellipsis still gets its visible part
    // marked. They come in ascending order, so the first one past the kept part ends the loop.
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
    // Centres the line in its row: a 24-pixel line in a 30-pixel row starts 3 pixels down.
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
    m_clock.start();
    // Frames run only while a card on screen moves.
    m_frame.setInterval(16);
    m_frame.setTimerType(Qt::PreciseTimer);
    // Repaints only the area that the last paint found moving.
    connect(&m_frame, &QTimer::timeout, this, [this] { viewport()->update(m_moving); });
    // Rows may now stand for other notes, so the hovered index is dropped first. The scroll range
    // follows the new row count.
    auto refresh = [this] {
        setHovered(-1);
        markFacesStale();
        updateScrollBar();
        viewport()->update();
    };
    connect(model, &QAbstractItemModel::modelReset, this, refresh);
    connect(model, &QAbstractItemModel::rowsInserted, this, refresh);
    connect(model, &QAbstractItemModel::rowsRemoved, this, refresh);
    // The number of cards is unchanged here, so hover and scroll range can stay as they are.
    connect(model, &QAbstractItemModel::dataChanged, this, [this] {
        markFacesStale();
        viewport()->update();
    });
}

// The column count is a divisor in cardRect() and updateScrollBar(), so zero must not get through.
// A request for 3 becomes 2.
void NoteCardList::setColumns(int columns)
{
    columns = std::clamp(columns, 1, 2);
    if (columns == m_columns)
        return;
    m_columns = columns;
    updateScrollBar();
    viewport()->update();
}

// Uses the taller of the left-to-right and right-to-left styles for each text, so every row has
// the same height whatever its notes contain. indexAt() and visibleRange() depend on this, since
// they find rows by plain division. The spacing below the card is included, and cardRect() takes
// it off again.
int NoteCardList::rowHeight() const
{
    const bool dark = AppTheme::isDarkAt(this);
    const int title = std::max(lineHeight(titleStyle(dark, false)), lineHeight(titleStyle(dark, true)));
    const int snippet = std::max(lineHeight(snippetStyle(dark, false)), lineHeight(snippetStyle(dark, true)));
    return 2 * kPadding + lineHeight(metaStyle(dark)) + kMetaGap + title + kSnippetGap + snippet + kSpacing;
}

// Gives viewport coordinates, so the scroll value is already subtracted. For example, if the
// spacing were 12, a width of 412 with two columns would give cards 200 wide. Index 3 would then
// be row 1, column 1 at x 212, or at x 0 when mirrored for right-to-left.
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

// Division finds the row, but each card is still tested, so a point in the gap between cards gives
// -1.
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

// An empty list returns a last index below the first, so loops over the range do nothing. The last
// row is taken from the bottom visible pixel: with rows of 100, a viewport of 300 and no scrolling
// it is row 2, not 3. With two columns that ends at index 5, or sooner if there are fewer cards.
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

void NoteCardList::setClock(Clock clock) { m_testClock = std::move(clock); }

qint64 NoteCardList::now() const { return m_testClock ? m_testClock() : m_clock.elapsed(); }

// A card without a motion entry counts as fully entered.
double NoteCardList::entranceOf(int index) const
{
    const auto it = m_motion.constFind(index);
    if (it == m_motion.cend() || platformReducesMotion())
        return 1.0;
    return NoteCardMotion::entrance(index, double(now() - it->enteredAt));
}

// A negative start time means no hover change is running, so the end value holds. Otherwise the
// value moves from where it was when the change began: from 0.6 towards 0, halfway gives 0.3.
double NoteCardList::hoverOf(const Motion &m, qint64 now)
{
    const double target = m.hover ? 1.0 : 0.0;
    if (m.hoverAt < 0)
        return target;
    return m.hoverFrom + (target - m.hoverFrom) * NoteCardMotion::change(double(now - m.hoverAt));
}

// What a card shows is read again only after the notes changed; frames in
// between draw what was read.
void NoteCardList::markFacesStale()
{
    for (Motion &m : m_motion)
        m.stale = true;
}

void NoteCardList::setHovered(int index)
{
    if (index == m_hovered)
        return;
    const qint64 t = now();
    // Both the card left and the card entered start a change; -1 stands for no card and is
    // skipped.
    for (int i : {m_hovered, index}) {
        auto it = m_motion.find(i);
        if (i < 0 || it == m_motion.end())
            continue;
        // Must come before the two assignments below, because hoverOf() reads the old target and
        // start time. Storing the current value lets a change reversed midway continue from there
        // without a jump.
        it->hoverFrom = hoverOf(*it, t);
        it->hover = i == index;
        it->hoverAt = t;
    }
    m_hovered = index;
    viewport()->update();
}

QSize NoteCardList::sizeHint() const { return QSize(400, 3 * rowHeight()); }

QSize NoteCardList::minimumSizeHint() const { return QSize(200, rowHeight()); }

// Rounds the rows up: 5 cards in 2 columns need 3 rows. With rows of 100 and a viewport of 120 the
// range ends at 180. When everything fits, the range is 0 to 0. Qt pulls the scroll value back
// inside a range that shrinks.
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
        markFacesStale();
        // The pictures hold text already drawn in the old colours, font or direction. A card whose
        // content compares equal would keep its picture, so marking it stale is not enough.
        for (Motion &m : m_motion) {
            m.picture = QPixmap();
            m.previousPicture = QPixmap();
        }
        updateScrollBar();
        viewport()->update();
    }
}

// Hover is tracked on the viewport, and its Leave event arrives here. leaveEvent() handles the
// list's own, and clearing twice costs nothing because setHovered() returns early when the index
// is the same.
bool NoteCardList::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave)
        setHovered(-1);
    return QAbstractScrollArea::viewportEvent(event);
}

void NoteCardList::leaveEvent(QEvent *event)
{
    QAbstractScrollArea::leaveEvent(event);
    setHovered(-1);
}

// Shown again (the notes arrived, a search found some again), the cards
// come in afresh; a window brought back from the task bar is not that.
void NoteCardList::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    if (!event->spontaneous())
        m_motion.clear();
}

// Stops the timer along with forgetting the motion, since a hidden list has no frames to draw. The
// next paint starts it again if a card moves.
void NoteCardList::hideEvent(QHideEvent *event)
{
    QAbstractScrollArea::hideEvent(event);
    if (!event->spontaneous()) {
        m_motion.clear();
        m_frame.stop();
    }
}

// Mouse tracking is on, so this runs without a button held. The cursor is changed only when the
// card under it changes.
void NoteCardList::mouseMoveEvent(QMouseEvent *event)
{
    const int hovered = indexAt(event->position().toPoint());
    if (hovered != m_hovered) {
        viewport()->setCursor(hovered >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setHovered(hovered);
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

// The card under the release point is the one activated. indexAt() has already checked the index
// against the shown count, so noteAt() gets a valid row.
void NoteCardList::mouseReleaseEvent(QMouseEvent *event)
{
    QAbstractScrollArea::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !m_model)
        return;
    const int index = indexAt(event->position().toPoint());
    if (index >= 0)
        emit noteActivated(m_model->noteAt(index));
}

void NoteCardList::paintEvent(QPaintEvent *event)
{
    if (!m_model)
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const bool dark = AppTheme::isDarkAt(this);
    const bool still = platformReducesMotion();
    const qint64 t = now();
    const auto [first, last] = visibleRange();
    // Cards a screenful or more out of view forget their motion: coming back,
    // they come in again.
    const int margin = (viewport()->height() / std::max(1, rowHeight()) + 1) * m_columns;
    // With a viewport of 600, rows of 150 and two columns the margin is (4 + 1) * 2 = 10 cards on
    // either side. Entries beyond the shown count go too, so a shorter list keeps no motion for
    // cards it lost.
    for (auto it = m_motion.begin(); it != m_motion.end();) {
        if (it.key() < first - margin || it.key() > last + margin || it.key() >= m_model->shownCount())
            it = m_motion.erase(it);
        else
            ++it;
    }
    // The kind label and the date depend on the language, so a switch must mark the cards before
    // the loop below reads them.
    if (Loc::language() != m_faceLanguage) {
        m_faceLanguage = Loc::language();
        markFacesStale();
    }
    bool moving = false;
    // Rebuilt on every paint for the timer's next update. The loop therefore visits all visible
    // cards, even those outside the dirty region, or a moving card left out would stop being
    // repainted.
    m_moving = QRegion();
    const QRegion dirty = event->region();
    int changes = 0;
    for (int i = first; i <= last; ++i) {
        const QRect rect = cardRect(i);
        auto it = m_motion.find(i);
        if (it == m_motion.end()) {
            Motion entering;
            entering.enteredAt = t;
            entering.hover = i == m_hovered;
            // A card coming into view takes its current content outright: it has an entrance but
            // no cross-fade.
            entering.face = faceAt(i);
            it = m_motion.insert(i, std::move(entering));
        } else if (it->stale && !still && changes >= kChangesPerFrame) {
            // Many cards changed at once: the rest start their change in the
            // next frames, so no frame lays out every card twice.
            moving = true;
            // Keeps the waiting card in the repainted area so that its turn comes. Ten changed
            // cards start as 4, 4 and 2 over three paints.
            m_moving += rect;
        } else if (it->stale) {
            Face face = faceAt(i);
            it->stale = false;
            // A card whose content turns out equal starts no fade and uses up none of the frame's
            // allowance.
            if (!(it->face == face)) {
                // The old content is moved out before the new one replaces it. Its picture goes
                // along, so the outgoing side needs no second drawing, and the emptied picture
                // makes paintCard() draw the new one when it is needed.
                it->previous = std::move(it->face);
                it->face = std::move(face);
                it->changedAt = t;
                it->previousPicture = std::exchange(it->picture, QPixmap());
                ++changes;
            }
        }
        Motion &m = *it;
        const double entrance = still ? 1.0 : NoteCardMotion::entrance(i, double(t - m.enteredAt));
        double change = 1.0;
        // Once the time is up, or when motion is reduced, the start time returns to -1, which
        // means no change is running.
        if (m.changedAt >= 0 && !still && t - m.changedAt < NoteCardMotion::kChangeMs)
            change = NoteCardMotion::change(double(t - m.changedAt));
        else
            m.changedAt = -1;
        double hover = m.hover ? 1.0 : 0.0;
        if (m.hoverAt >= 0 && !still && t - m.hoverAt < NoteCardMotion::kChangeMs)
            hover = hoverOf(m, t);
        else
            m.hoverAt = -1;
        // Hover is left out because it alters only the border, so the texts can still be drawn
        // directly.
        const bool cardMoves = entrance < 1 || m.changedAt >= 0;
        if (cardMoves || m.hoverAt >= 0) {
            moving = true;
            // Reaches below the card because an entering card is painted lower than its final
            // place.
            m_moving += rect.adjusted(0, 0, 0, int(std::ceil(ZQReveal::kRise)));
        }
        // Skips only the drawing. The motion has been recorded above, so a card not yet visible
        // still gets its next frame.
        if (entrance <= 0 || !dirty.intersects(rect.adjusted(0, 0, 0, int(std::ceil(ZQReveal::kRise)))))
            continue;
        painter.save();
        painter.setOpacity(NoteCardMotion::opacityAt(entrance));
        // Whole pixels, so the pictures land on the pixel grid.
        painter.translate(0, std::round(NoteCardMotion::riseAt(entrance)));
        paintCard(painter, rect, m, change, hover, dark, cardMoves);
        painter.restore();
    }
    // The timer runs only while something moves. With reduced motion it stays off, and all stale
    // cards are updated in this one paint.
    if (moving && !still) {
        if (!m_frame.isActive())
            m_frame.start();
    } else {
        m_frame.stop();
    }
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

// Takes a snapshot of everything the card shows. The query is part of it, so content that fades
// out keeps the highlights of its own search.
NoteCardList::Face NoteCardList::faceAt(int index) const
{
    const QModelIndex mi = m_model->index(index);
    Face face;
    const QString kind = mi.data(NoteListModel::KindRole).toString();
    const QString date = mediumDate(mi.data(NoteListModel::DateRole).toDateTime());
    face.meta = kind + QStringLiteral("  \u2022  ") + (layoutDirection() == Qt::RightToLeft ? Loc::ltr(date) : date);
    face.metaDirection = NoteText::directionByWords(face.meta.left(80));
    face.title = mi.data(NoteListModel::TitleRole).toString();
    face.snippet = mi.data(NoteListModel::SnippetRole).toString();
    face.query = m_model->query();
    return face;
}

// Allocates device pixels but paints in logical ones: 200 by 100 at a ratio of 2 is a 400 by 200
// picture. It has to be cleared first, since a new pixmap's content is undefined, and it stays
// transparent because paintCard() draws the background itself.
QPixmap NoteCardList::textPicture(const QSize &size, const Face &face, bool dark) const
{
    const qreal ratio = viewport()->devicePixelRatioF();
    QPixmap picture(size * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintTexts(p, QRect(QPoint(0, 0), size), face, dark);
    return picture;
}

// The card, its border eased by hover; while it changes, what it showed
// fades out as what it shows fades in. A moving card blends pictures of its
// texts; a card at rest draws them directly and keeps no picture.
void NoteCardList::paintCard(QPainter &painter, const QRect &rect, Motion &m, double change, double hover, bool dark,
                             bool moving) const
{
    QPainterPath path;
    // The half-pixel inset centres the 1-pixel border on whole pixels and keeps it inside the
    // card.
    path.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), kCorner, kCorner);
    painter.fillPath(path, ZQColors::raised(dark));
    painter.setPen(QPen(mixed(ZQColors::borderSubtle(dark), ZQColors::border(dark), hover), 1));
    painter.drawPath(path);
    if (!moving) {
        m.picture = QPixmap();
        m.previousPicture = QPixmap();
        paintTexts(painter, rect, m.face, dark);
        return;
    }
    const qreal ratio = viewport()->devicePixelRatioF();
    // A picture is drawn again if it is missing, or if the card's size or the screen's pixel ratio
    // no longer matches it.
    auto fits = [&](const QPixmap &p) { return !p.isNull() && p.size() == rect.size() * ratio; };
    if (!fits(m.picture))
        m.picture = textPicture(rect.size(), m.face, dark);
    // No content change is running, so the card is only entering and one picture is enough.
    if (m.changedAt < 0) {
        painter.drawPixmap(rect.topLeft(), m.picture);
        return;
    }
    if (!fits(m.previousPicture))
        m.previousPicture = textPicture(rect.size(), m.previous, dark);
    const double opacity = painter.opacity();
    // The two shares are multiplied by the entrance opacity already set: at 0.8 and a change of
    // 0.25, the old texts get 0.6 and the new ones 0.2.
    painter.setOpacity(opacity * (1 - change));
    painter.drawPixmap(rect.topLeft(), m.previousPicture);
    painter.setOpacity(opacity * change);
    painter.drawPixmap(rect.topLeft(), m.picture);
    painter.setOpacity(opacity);
}

// The heights and gaps used here must add up as they do in rowHeight(), or the texts would no
// longer fit the card.
void NoteCardList::paintTexts(QPainter &painter, const QRect &rect, const Face &face, bool dark) const
{
    const Qt::LayoutDirection ambient = layoutDirection();
    const QString &query = face.query;
    const QRect inner = rect.adjusted(kPadding, kPadding, -kPadding, -kPadding);

    const ZQTextStyle meta = metaStyle(dark).withColor(ZQColors::secondaryText(dark));
    const int metaHeight = lineHeight(meta);
    // The empty query keeps search highlights out of this line. It runs in its own direction but
    // is aligned to the interface's side, unlike the two lines below it.
    drawLine(painter, QRect(inner.left(), inner.top(), inner.width(), metaHeight), face.meta, meta, QString(), dark,
             face.metaDirection, ambient);

    // The title and the snippet each run in their own direction, aligned to
    // its start, as the reader shows them.
    const QString &title = face.title;
    const Qt::LayoutDirection titleDirection = titleDirectionOf(title);
    const ZQTextStyle titleFace = titleStyle(dark, titleDirection == Qt::RightToLeft).withColor(ZQColors::ink(dark));
    // Reserves the taller of the two faces whichever is used, so the snippet starts at the same
    // height in each card.
    const int titleHeight = std::max(lineHeight(titleStyle(dark, false)), lineHeight(titleStyle(dark, true)));
    const int titleTop = inner.top() + metaHeight + kMetaGap;
    drawLine(painter, QRect(inner.left(), titleTop, inner.width(), titleHeight), title, titleFace, query, dark,
             titleDirection, titleDirection);

    const QString &snippet = face.snippet;
    const Qt::LayoutDirection snippetDirection = snippetDirectionOf(snippet);
    const ZQTextStyle snippetFace =
        snippetStyle(dark, snippetDirection == Qt::RightToLeft).withColor(ZQColors::secondaryText(dark));
    const int snippetHeight = std::max(lineHeight(snippetStyle(dark, false)), lineHeight(snippetStyle(dark, true)));
    drawLine(painter, QRect(inner.left(), titleTop + titleHeight + kSnippetGap, inner.width(), snippetHeight), snippet,
             snippetFace, query, dark, snippetDirection, snippetDirection);
}
