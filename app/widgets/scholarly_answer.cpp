#include "widgets/scholarly_answer.h"

#include "core/answer_direction.h"
#include "core/design/app_theme.h"
#include "core/design/native_fonts.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_typography.h"
#include "core/loc.h"

#include "platform/link_opener.h"
#include "platform/native_services.h"
#include "widgets/height_caching_column.h"
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QMouseEvent>
#include <QUrl>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr int kQuotePadding = 16;
constexpr int kQuoteGap = 8; // between a quote panel and the text around it
constexpr qreal kQuoteRadius = 8;
constexpr int kMarkerColorProperty = QTextFormat::UserProperty + 1;
constexpr int kMarkerStyleProperty = QTextFormat::UserProperty + 2;

// The renderer places its list markers by the face's own metrics, which puts
// them off the baseline of tall lines: the view draws them instead, and the
// lists keep their style in a property of their own.
void takeOverListMarkers(QTextDocument *document)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QTextList *list = block.textList();
        if (!list || list->format().hasProperty(kMarkerStyleProperty))
            continue;
        QTextListFormat format = list->format();
        format.setProperty(kMarkerStyleProperty, int(format.style()));
        format.setStyle(QTextListFormat::ListStyleUndefined);
        list->setFormat(format);
    }
}

QString markerText(const QTextList *list, const QTextBlock &block)
{
    const QTextListFormat format = list->format();
    switch (QTextListFormat::Style(format.property(kMarkerStyleProperty).toInt())) {
    case QTextListFormat::ListCircle:
        return QStringLiteral("\u25E6");
    case QTextListFormat::ListSquare:
        return QStringLiteral("\u25AA");
    case QTextListFormat::ListDecimal:
        return format.numberPrefix() + QString::number(list->itemNumber(block) + 1)
            + (format.numberSuffix().isEmpty() ? QStringLiteral(".") : format.numberSuffix());
    default:
        return QStringLiteral("\u2022");
    }
}
constexpr int kLongestWordCap = 240;

// Answers come from outside: a document that never loads anything.
class InertDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

ZQTextStyle baseStyle(Qt::LayoutDirection direction, const QColor &color)
{
    if (direction == Qt::RightToLeft)
        return NativeFonts::scheherazadeNew(color, 22, 1.85);
    ZQTextStyle style = ScholarlyFonts::outfit({.color = color, .fontSize = 16, .height = 1.7});
    if (!style.fallbackFamilies.contains(QStringLiteral("NativeArabic")))
        style.fallbackFamilies << QStringLiteral("NativeArabic");
    return style;
}

// Every image becomes its alternative text; Markdown gives none to an image
// without one.
void replaceImages(QTextDocument *document)
{
    struct Image {
        int position;
        int length;
        QString alt;
    };
    QList<Image> images;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat())
                images.append({fragment.position(), fragment.length(),
                               format.property(QTextFormat::ImageAltText).toString()});
        }
    }
    for (auto it = images.crbegin(); it != images.crend(); ++it) {
        QTextCursor cursor(document);
        cursor.setPosition(it->position);
        cursor.setPosition(it->position + it->length, QTextCursor::KeepAnchor);
        cursor.insertText(it->alt.repeated(it->length), QTextCharFormat());
    }
}

void styleTables(QTextFrame *frame, Qt::LayoutDirection direction, const QColor &lineColor)
{
    for (QTextFrame *child : frame->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(child)) {
            QTextTableFormat format = table->format();
            format.setLayoutDirection(direction);
            // One thin rule between cells instead of the renderer's double frame.
            format.setBorderCollapse(true);
            format.setBorder(1);
            format.setBorderBrush(lineColor);
            format.setCellSpacing(0);
            format.setCellPadding(6);
            table->setFormat(format);
            for (int row = 0; row < table->rows(); ++row) {
                for (int column = 0; column < table->columns(); ++column) {
                    QTextTableCell cell = table->cellAt(row, column);
                    QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
                    cellFormat.setVerticalAlignment(QTextCharFormat::AlignMiddle);
                    cell.setFormat(cellFormat);
                }
            }
        }
        styleTables(child, direction, lineColor);
    }
}

bool isQuote(const QTextBlock &block) { return block.blockFormat().property(QTextFormat::BlockQuoteLevel).toInt() > 0; }

bool isCodeBlock(const QTextBlockFormat &format)
{
    return format.hasProperty(QTextFormat::BlockCodeFence) || format.hasProperty(QTextFormat::BlockCodeLanguage);
}

void styleBlock(QTextBlock block, Qt::LayoutDirection direction, const ZQTextStyle &base, const QColor &color,
                const QColor &secondaryColor, const QFont &documentFont)
{
    QTextBlockFormat blockFormat = block.blockFormat();
    const int heading = blockFormat.headingLevel();
    const int quoteLevel = blockFormat.property(QTextFormat::BlockQuoteLevel).toInt();
    const bool code = isCodeBlock(blockFormat);

    // Headings 4 to 6 keep the renderer's own look.
    const bool rendererLook = heading >= 4;
    ZQTextStyle style = base;
    QColor foreground = color;
    if (heading == 1)
        style = ZQTypography::pageTitle(color);
    else if (heading == 2)
        style = ZQTypography::screenTitle(color);
    else if (heading == 3)
        style = ZQTypography::cardTitle(color);
    else if (quoteLevel > 0) {
        style = ZQTypography::body(secondaryColor);
        foreground = secondaryColor;
    }

    blockFormat.setLayoutDirection(direction);
    blockFormat.setAlignment(Qt::AlignLeading);
    if (!rendererLook) {
        if (const std::optional<double> lineHeight = style.lineHeightPx())
            blockFormat.setLineHeight(*lineHeight, QTextBlockFormat::FixedHeight);
    }
    if (quoteLevel > 0) {
        // Inner space of the panel painted under the quote; nested quotes
        // step in. The layout drops the outer margins at the document's
        // edges, where the root frame gives the room instead.
        const QTextBlock previous = block.previous();
        const QTextBlock next = block.next();
        const int inner = kQuotePadding * quoteLevel;
        blockFormat.setIndent(0);
        blockFormat.setTextIndent(0);
        blockFormat.setLeftMargin(direction == Qt::RightToLeft ? kQuotePadding : inner);
        blockFormat.setRightMargin(direction == Qt::RightToLeft ? inner : kQuotePadding);
        blockFormat.setTopMargin(previous.isValid() && isQuote(previous) ? 0 : kQuotePadding + kQuoteGap);
        blockFormat.setBottomMargin(next.isValid() && isQuote(next) ? 0 : kQuotePadding + kQuoteGap);
    }
    QTextCursor(block).setBlockFormat(blockFormat);
    if (!rendererLook) {
        // The block's own format carries the face and colour of its list marker.
        QTextCharFormat blockChars = block.charFormat();
        blockChars.setFont(style.font(documentFont), QTextCharFormat::FontPropertiesAll);
        blockChars.clearProperty(QTextFormat::FontSizeAdjustment);
        blockChars.setForeground(foreground);
        blockChars.setProperty(kMarkerColorProperty, foreground);
        QTextCursor(block).setBlockCharFormat(blockChars);
    }

    struct Span {
        int position;
        int length;
        QTextCharFormat format;
    };
    QList<Span> spans;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat old = fragment.charFormat();
        QTextCharFormat format = old;
        if (!rendererLook) {
            QFont font = style.font(documentFont);
            font.setItalic(old.fontItalic());
            font.setStrikeOut(old.fontStrikeOut());
            font.setUnderline(old.fontUnderline());
            const QStringList families = old.fontFamilies().toStringList();
            if (!code && (old.fontFixedPitch() || families.contains(QStringLiteral("monospace")))) {
                // Inline code keeps the renderer's fixed-pitch face.
                font.setFamilies(families);
                font.setFixedPitch(true);
            }
            if (heading == 0 && old.fontWeight() >= QFont::Bold)
                font.setWeight(QFont::Bold);
            format.setFont(font, QTextCharFormat::FontPropertiesAll);
            format.clearProperty(QTextFormat::FontSizeAdjustment);
        }
        // Links read as text in the answer's colour, underlined; they are never followed.
        format.setForeground(foreground);
        if (old.isAnchor())
            format.setFontUnderline(true);
        spans.append({fragment.position(), fragment.length(), format});
    }
    for (const Span &span : std::as_const(spans)) {
        QTextCursor cursor(block);
        cursor.setPosition(span.position);
        cursor.setPosition(span.position + span.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(span.format);
    }
}

} // namespace

void ScholarlyAnswerBlock::build(QTextDocument *document, const QString &markdown, Qt::LayoutDirection direction,
                                 const QColor &color, const QColor &secondaryColor)
{
    const ZQTextStyle base = baseStyle(direction, color);
    document->setUndoRedoEnabled(false);
    document->setDocumentMargin(0);
    document->setDefaultFont(base.font(document->defaultFont()));
    QTextOption option = document->defaultTextOption();
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeading);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document->setDefaultTextOption(option);
    // Raw HTML in an answer is shown as the text it is.
    document->setMarkdown(markdown, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub
                                                                    | QTextDocument::MarkdownNoHTML));
    replaceImages(document);
    takeOverListMarkers(document);
    QColor rule = secondaryColor;
    rule.setAlphaF(0.35f);
    styleTables(document->rootFrame(), direction, rule);
    const QFont documentFont = document->defaultFont();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        styleBlock(block, direction, base, color, secondaryColor, documentFont);
        // Each paragraph keeps its shaped glyphs once laid out: otherwise
        // every paint shapes its lines again (a window resized around an
        // unchanged column, a scroll).
        block.layout()->setCacheEnabled(true);
    }
    QTextFrameFormat root = document->rootFrame()->frameFormat();
    root.setTopMargin(isQuote(document->firstBlock()) ? kQuotePadding : 0);
    root.setBottomMargin(isQuote(document->lastBlock()) ? kQuotePadding : 0);
    document->rootFrame()->setFrameFormat(root);
}

ScholarlyAnswerBlock::ScholarlyAnswerBlock(const QString &markdown, Qt::LayoutDirection direction,
                                           const QColor &color, const QColor &secondaryColor, QWidget *parent)
    : QTextEdit(parent), m_markdown(markdown), m_direction(direction), m_color(color),
      m_secondaryColor(secondaryColor)
{
    auto *document = new InertDocument(this);
    build(document, markdown, direction, color, secondaryColor);

    // The size hints, measured once on the text before it is shown: as
    // narrow as the longest word (within reason) and as short as one line
    // per paragraph; by nature as wide as the text, up to 480.
    QTextOption option = document->defaultTextOption();
    const QTextOption wrapping = option;
    option.setWrapMode(QTextOption::WordWrap);
    document->setDefaultTextOption(option);
    document->setTextWidth(1);
    const int longestWord = int(std::ceil(document->idealWidth()));
    document->setDefaultTextOption(wrapping);
    document->setTextWidth(-1);
    const int natural = int(std::ceil(document->idealWidth()));
    const int shortest = int(std::ceil(document->size().height()));
    m_minimumSizeHint = QSize(std::min({longestWord, natural, kLongestWordCap}), shortest);
    const int hintWidth = std::max(1, std::min(natural, 480));

    // The view lays the text out at the width it is told, not at its own
    // width: a width a layout asked for is laid out once and kept.
    setLineWrapColumnOrWidth(hintWidth);
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    m_layoutWidth = hintWidth;
    setDocument(document);
    m_sizeHint = QSize(hintWidth, measure(hintWidth));

    setLayoutDirection(direction);
    setReadOnly(true);
    // Selectable, but links are never followed.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFocusPolicy(Qt::ClickFocus);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportMargins(0, 0, 0, 0);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    setPalette(pal);

    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

ScholarlyAnswerBlock::~ScholarlyAnswerBlock() = default;

std::optional<int> ScholarlyAnswerBlock::knownHeight(int width) const
{
    for (qsizetype i = 0; i < m_heights.size(); ++i) {
        if (m_heights[i].first == width) {
            const std::pair<int, int> entry = m_heights[i];
            m_heights.remove(i);
            m_heights.append(entry);
            return entry.second;
        }
    }
    return std::nullopt;
}

void ScholarlyAnswerBlock::layOutAt(int width) const
{
    width = std::max(1, width);
    if (width == m_layoutWidth)
        return;
    m_layoutWidth = width;
    const_cast<ScholarlyAnswerBlock *>(this)->setLineWrapColumnOrWidth(width);
}

int ScholarlyAnswerBlock::measure(int width) const
{
    if (const std::optional<int> known = knownHeight(width))
        return *known;
    layOutAt(width);
    const QTextDocument *doc = document();
    const int height = int(std::ceil(std::max(doc->size().height(), inkBottom(doc))));
    if (m_heights.size() == 4)
        m_heights.remove(0);
    m_heights.append({width, height});
    return height;
}

// Wholly outside the window's area (a hidden page counts by its place), or
// in a page still being made: what its layouts ask before the page is
// placed in a window is not what will be shown.
bool ScholarlyAnswerBlock::awayFromView() const
{
    const QWidget *top = window();
    if (!top || top == this)
        return false;
    if (!top->isVisible() && !top->testAttribute(Qt::WA_Resized) && !qobject_cast<const ScholarlyAnswer *>(top))
        return true;
    if (!m_placed)
        return false; // nothing to go by: measured
    const QRect shown(mapTo(top, QPoint(0, 0)), size());
    return !shown.intersects(top->rect());
}

int ScholarlyAnswerBlock::heightForWidth(int width) const
{
    if (const std::optional<int> known = knownHeight(width))
        return *known;
    if (!m_heights.isEmpty() && awayFromView()) {
        // The nearest width measured stands in until catchUp.
        const auto nearest = std::min_element(m_heights.cbegin(), m_heights.cend(), [width](auto a, auto b) {
            return std::abs(a.first - width) < std::abs(b.first - width);
        });
        if (!std::exchange(m_behind, true))
            emit const_cast<ScholarlyAnswerBlock *>(this)->fellBehind();
        return nearest->second;
    }
    return measure(width);
}

bool ScholarlyAnswerBlock::catchUp()
{
    if (!std::exchange(m_behind, false) || !m_placed)
        return false; // one not placed yet is measured when it is
    const int width = viewport()->width();
    if (width <= 0)
        return false;
    return measure(width) != height();
}

qreal ScholarlyAnswerBlock::inkBottom(const QTextDocument *document)
{
    // Lines have the reading face's line height, which is less than the
    // Arabic face's own height: the last line's low marks (the dots of a
    // final yaa after fa) reach below the laid-out text and would be cut
    // off by the view's edge.
    (void)document->size(); // lays the document out
    const QTextBlock last = document->lastBlock();
    const QTextLayout *layout = last.layout();
    if (!layout || layout->lineCount() == 0)
        return 0;
    const QTextLine line = layout->lineAt(layout->lineCount() - 1);
    return layout->position().y() + line.y() + line.ascent() + line.descent();
}

QSize ScholarlyAnswerBlock::sizeHint() const { return m_sizeHint; }

QSize ScholarlyAnswerBlock::minimumSizeHint() const { return m_minimumSizeHint; }

QList<QRectF> ScholarlyAnswerBlock::quotePanels() const
{
    // One panel per run of quote paragraphs: their lines and the inner space
    // around them, across the full width.
    QList<QRectF> panels;
    const QTextDocument *doc = document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (!isQuote(block) || (block.previous().isValid() && isQuote(block.previous())))
            continue;
        QTextBlock last = block;
        while (last.next().isValid() && isQuote(last.next()))
            last = last.next();
        const QTextLayout *top = block.layout();
        const QTextLayout *bottom = last.layout();
        if (!top || !bottom || bottom->lineCount() == 0)
            continue;
        const QTextLine lastLine = bottom->lineAt(bottom->lineCount() - 1);
        const qreal y0 = top->position().y() - kQuotePadding;
        const qreal y1 = bottom->position().y() + lastLine.y() + lastLine.height() + kQuotePadding;
        panels.append(QRectF(0, y0, doc->textWidth() > 0 ? doc->textWidth() : viewport()->width(), y1 - y0));
    }
    return panels;
}

void ScholarlyAnswerBlock::paintEvent(QPaintEvent *event)
{
    // Shown before its turn came, or laid out at another width for a layout's question.
    if (const int width = viewport()->width(); width > 0 && m_layoutWidth != width) {
        layOutAt(width);
        if (std::exchange(m_behind, false) && measure(width) != height())
            updateGeometry();
    }
    // Block quotes sit on a rounded panel under the text.
    const QList<QRectF> panels = quotePanels();
    if (!panels.isEmpty()) {
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor fill = AppTheme::isDarkAt(this) ? QColor(0x35, 0x35, 0x35) : QColor(0xED, 0xED, 0xED);
        const qreal offset = -verticalScrollBar()->value();
        for (const QRectF &panel : panels) {
            QPainterPath path;
            path.addRoundedRect(panel.translated(0, offset), kQuoteRadius, kQuoteRadius);
            painter.fillPath(path, fill);
        }
    }
    QTextEdit::paintEvent(event);

    // List markers sit on the first line's baseline, before the item's text
    // in the block's direction.
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(0, -verticalScrollBar()->value());
    for (const ListMarker &marker : listMarkers()) {
        if (!marker.shape.isEmpty()) {
            // Bullets are drawn as shapes: a face's bullet glyph can be any size.
            painter.setPen(marker.text == QLatin1String("\u25E6") ? QPen(marker.color, 1.2) : QPen(Qt::NoPen));
            painter.setBrush(marker.text == QLatin1String("\u25E6") ? QBrush(Qt::NoBrush) : QBrush(marker.color));
            if (marker.text == QLatin1String("\u25AA"))
                painter.drawRect(marker.shape);
            else
                painter.drawEllipse(marker.shape);
            continue;
        }
        painter.setFont(marker.font);
        painter.setPen(marker.color);
        painter.setLayoutDirection(marker.direction);
        painter.drawText(marker.origin, marker.text);
    }
}

QList<ScholarlyAnswerBlock::ListMarker> ScholarlyAnswerBlock::listMarkers() const
{
    QList<ListMarker> markers;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        QTextList *list = block.textList();
        const QTextLayout *layout = block.layout();
        if (!list || !layout || layout->lineCount() == 0)
            continue;
        const QTextCharFormat format = block.charFormat();
        ListMarker marker;
        // The Arabic reading face draws a bullet far too large: right-to-left
        // items take their marker from the Latin face at the body size.
        const bool rightToLeft = block.blockFormat().layoutDirection() == Qt::RightToLeft;
        marker.font = rightToLeft ? NativeFonts::outfit(std::nullopt, 16).font(format.font()) : format.font();
        marker.color = format.property(kMarkerColorProperty).value<QColor>();
        marker.text = markerText(list, block);
        marker.direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
        const QFontMetricsF metrics(marker.font);
        const qreal gap = metrics.horizontalAdvance(QLatin1Char(' '));
        const QTextLine line = layout->lineAt(0);
        const QRectF text = line.naturalTextRect().translated(layout->position());
        const qreal baseline = layout->position().y() + line.y() + line.ascent();
        const bool bullet = !list->format().property(kMarkerStyleProperty).isValid()
            || QTextListFormat::Style(list->format().property(kMarkerStyleProperty).toInt())
                != QTextListFormat::ListDecimal;
        if (bullet) {
            // A disc a third of the x-height's face size, centred on the x-height.
            const qreal size = std::max(4.0, marker.font.pixelSize() * 0.32);
            const qreal x = rightToLeft ? text.right() + gap : text.left() - gap - size;
            marker.shape = QRectF(x, baseline - metrics.xHeight() / 2 - size / 2, size, size);
        }
        const qreal width = metrics.horizontalAdvance(marker.text);
        const qreal x = rightToLeft ? text.right() + gap : text.left() - gap - width;
        marker.origin = QPointF(x, baseline);
        markers.append(marker);
    }
    return markers;
}

void ScholarlyAnswerBlock::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    const int width = viewport()->width();
    if (width <= 0)
        return;
    m_placed = true;
    if (m_layoutWidth != width && awayFromView()) {
        // Laid out at this width when its turn comes, or when it is shown.
        if (!std::exchange(m_behind, true))
            emit fellBehind();
        return;
    }
    layOutAt(width);
    if (measure(width) != height())
        updateGeometry();
}

void ScholarlyAnswerBlock::wheelEvent(QWheelEvent *event)
{
    // Nothing to scroll here; the page around it scrolls.
    event->ignore();
}

void ScholarlyAnswerBlock::setOpensLinks(bool opens)
{
    m_opensLinks = opens;
    viewport()->setMouseTracking(opens);
}

bool ScholarlyAnswerBlock::openWebLink(const QString &href)
{
    const QUrl url(href, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    const std::shared_ptr<LinkOpener> opener = NativeServices::instance().linkOpener;
    return opener && opener->openUrl(url);
}

void ScholarlyAnswerBlock::mousePressEvent(QMouseEvent *event)
{
    if (viewport()->width() > 0)
        layOutAt(viewport()->width());
    m_pressedAnchor = m_opensLinks && event->button() == Qt::LeftButton ? anchorAt(event->position().toPoint())
                                                                        : QString();
    m_pressPos = event->position().toPoint();
    QTextEdit::mousePressEvent(event);
}

void ScholarlyAnswerBlock::mouseMoveEvent(QMouseEvent *event)
{
    QTextEdit::mouseMoveEvent(event);
    if (m_opensLinks && event->buttons() == Qt::NoButton)
        viewport()->setCursor(anchorAt(event->position().toPoint()).isEmpty() ? Qt::IBeamCursor
                                                                               : Qt::PointingHandCursor);
}

void ScholarlyAnswerBlock::mouseReleaseEvent(QMouseEvent *event)
{
    QTextEdit::mouseReleaseEvent(event);
    const QString pressed = std::exchange(m_pressedAnchor, QString());
    if (pressed.isEmpty() || event->button() != Qt::LeftButton || textCursor().hasSelection())
        return;
    const bool moved = (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance();
    if (!moved && anchorAt(event->position().toPoint()) == pressed)
        openWebLink(pressed);
}

void ScholarlyAnswerBlock::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        viewport()->update();
}

namespace {
// Time one turn may spend on views still to make or to lay out again.
constexpr qint64 kTurnBudgetNs = 4'000'000;
int g_firstScreenPx = 0;

// How many pixels a block takes at most, roughly: more characters to a
// line than the reading column holds, so that the views made at once
// cover the first screen.
int roughHeight(const QString &markdown, Qt::LayoutDirection direction)
{
    const int perLine = direction == Qt::RightToLeft ? 90 : 110;
    const int lineHeight = direction == Qt::RightToLeft ? 40 : 27;
    int lines = 0;
    for (const QStringView line : QStringView(markdown).split(QLatin1Char('\n')))
        lines += 1 + int(line.size()) / perLine;
    return lines * lineHeight + ScholarlyAnswer::kBlockSpacing;
}

// The height of the tallest window shown, or of the screen.
int firstScreenPx()
{
    if (g_firstScreenPx > 0)
        return g_firstScreenPx;
    int tallest = 0;
    for (const QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            tallest = std::max(tallest, window->height());
    }
    if (tallest > 0)
        return tallest;
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().height() : 1080;
}
} // namespace

ScholarlyAnswer::ScholarlyAnswer(QString text, QColor color, QColor secondaryColor, QWidget *parent)
    : QWidget(parent), m_text(std::move(text)), m_color(color), m_secondaryColor(secondaryColor)
{
    // It paints nothing of its own: growing, it repaints only what it gained.
    setAttribute(Qt::WA_StaticContents);
    auto *column = new HeightCachingColumn(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_work.setSingleShot(true);
    m_work.setInterval(1); // a turn of its own, after what the last one caused
    connect(&m_work, &QTimer::timeout, this, &ScholarlyAnswer::work);
    rebuild();
    // The faces follow the interface language.
    Loc::watch(this, [this] { rebuild(); });
}

void ScholarlyAnswer::setFirstScreenPxForTests(int px) { g_firstScreenPx = px; }

void ScholarlyAnswer::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    rebuild();
}

void ScholarlyAnswer::setOpensLinks(bool opens)
{
    m_opensLinks = opens;
    for (ScholarlyAnswerBlock *block : blocks())
        block->setOpensLinks(opens);
}

void ScholarlyAnswer::setColors(const QColor &color, const QColor &secondaryColor)
{
    if (color == m_color && secondaryColor == m_secondaryColor)
        return;
    m_color = color;
    m_secondaryColor = secondaryColor;
    rebuild();
}

QList<ScholarlyAnswerBlock *> ScholarlyAnswer::blocks() const
{
    // Group by group, each in order.
    return findChildren<ScholarlyAnswerBlock *>();
}

void ScholarlyAnswer::rebuild()
{
    m_work.stop();
    m_pending.clear();
    auto *column = static_cast<QVBoxLayout *>(layout());
    while (QLayoutItem *item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Given more room than the blocks need, the answer leaves it below them.
    column->addStretch(1);
    const int firstScreen = firstScreenPx();
    int covered = 0;
    QVBoxLayout *group = nullptr;
    for (const QString &block : answerDisplayBlocks(m_text)) {
        if (block.trimmed().isEmpty())
            continue;
        const Qt::LayoutDirection direction = answerDirection(block);
        if (covered < firstScreen) {
            if (!group)
                group = addGroup();
            addBlock(group, {block, direction});
            covered += roughHeight(block, direction);
        } else {
            m_pending.append({block, direction});
        }
    }
    if (!m_pending.isEmpty())
        m_work.start();
}

QVBoxLayout *ScholarlyAnswer::addGroup()
{
    // The blocks come in groups, so that a layout pass for a new group
    // leaves the others as they are.
    auto *group = new QWidget(this);
    // It paints nothing of its own: growing, it repaints only what it gained.
    group->setAttribute(Qt::WA_StaticContents);
    auto *column = new HeightCachingColumn(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *answerColumn = static_cast<QVBoxLayout *>(layout());
    answerColumn->insertWidget(answerColumn->count() - 1, group); // before the closing stretch
    return column;
}

void ScholarlyAnswer::addBlock(QVBoxLayout *group, const Pending &block)
{
    const QString shown = block.direction == Qt::LeftToRight && !isFenceLine(block.markdown.section(QLatin1Char('\n'), 0, 0))
        ? isolateArabicPhrases(block.markdown)
        : block.markdown;
    auto *view = new ScholarlyAnswerBlock(shown, block.direction, m_color, m_secondaryColor, group->parentWidget());
    view->setOpensLinks(m_opensLinks);
    view->ensurePolished(); // now, within this turn's share, not when it is shown
    connect(view, &ScholarlyAnswerBlock::fellBehind, &m_work, qOverload<>(&QTimer::start));
    group->addWidget(view);
    group->addSpacing(kBlockSpacing);
    // Measured now at the answer's width, so the layout that places it has
    // the height at hand.
    if (testAttribute(Qt::WA_Resized) && width() > 0)
        view->heightForWidth(width());
}

void ScholarlyAnswer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_work.start(); // what waited while the answer was hidden

}

void ScholarlyAnswer::work()
{
    // Nothing is made or laid out for a page nobody sees; showing it resumes.
    if (!isVisible())
        return;
    QElapsedTimer clock;
    clock.start();
    // Views already placed and left behind first: they may be on screen soon.
    for (ScholarlyAnswerBlock *block : blocks()) {
        if (block->isBehind() && block->catchUp())
            block->updateGeometry();
        if (clock.nsecsElapsed() >= kTurnBudgetNs) {
            m_work.start();
            return;
        }
    }
    QVBoxLayout *group = m_pending.isEmpty() ? nullptr : addGroup();
    while (!m_pending.isEmpty()) {
        addBlock(group, m_pending.takeFirst());
        if (clock.nsecsElapsed() >= kTurnBudgetNs)
            break;
    }
    if (!m_pending.isEmpty())
        m_work.start();
    else
        emit completed();
}
