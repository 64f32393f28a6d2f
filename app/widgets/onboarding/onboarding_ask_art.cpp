#include "widgets/onboarding/onboarding_ask_art.h"

#include "core/design/zq_colors.h"
#include "core/design/zq_icon.h"
#include "core/design/zq_radius.h"
#include "core/design/zq_text_block.h"
#include "core/design/zq_typography.h"
#include "core/design/zq_text_runs.h"
#include "core/motion/motion_math.h"
#include "widgets/zarqelin_mark.h"

#include <QPainter>
#include <QTextBoundaryFinder>

using MotionMath::atOpacity;

namespace {
constexpr double kBubbleMaxFraction = 0.8;
constexpr double kBubblePadH = 16;
constexpr double kBubblePadV = 12;
constexpr double kQuestionGap = 16;
constexpr double kDotsHeight = 24;
constexpr double kDot = 8;
constexpr double kDotGap = 4;
constexpr double kCardPad = 16;
constexpr double kBrandMark = 20;
constexpr double kBrandGap = 8;
constexpr double kBar = 8;
constexpr double kPassagePad = 12;
constexpr double kPassageBorder = 2;
constexpr double kChipPadH = 12;
constexpr double kChipPadV = 7;
constexpr double kChipIcon = 16;
constexpr double kChipGap = 6;
constexpr const char *kProductName = "Zarqelin";
constexpr const char *kBookIcon = "menu_book_outlined";

// The text cut after its first n grapheme clusters.
QString firstClusters(const QString &text, int n)
{
    if (n <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1) {
        if (++count == n)
            return text.left(finder.position());
    }
    return text;
}
} // namespace

struct OnboardingAskArt::Layout {
    Geometry g;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    double bubbleTextWidth = 0;
    ZQTextStyle questionStyle;
    std::unique_ptr<ZQTextBlock> brand, explain, passage, reference;
    QPointF brandAt, explainAt, passageAt, referenceAt;
    QRectF brandMark, bookIcon, checkIcon;
    std::vector<QRectF> explainLines; // full-width slots of the bars
    std::vector<QRectF> passageLines;
};

OnboardingAskArt::OnboardingAskArt(QString question, QString explain, QString passage, QString reference,
                                   QWidget *parent)
    : OnboardingTimeline(AskArt::kDurationMs, parent), m_question(std::move(question)), m_explain(std::move(explain)),
      m_passage(std::move(passage)), m_reference(std::move(reference))
{
}

OnboardingAskArt::~OnboardingAskArt() = default;

void OnboardingAskArt::invalidateLayout() { m_layout.reset(); }

int OnboardingAskArt::clusterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString OnboardingAskArt::shownQuestion(const QString &question, double t)
{
    const int total = clusterCount(question);
    QString shown = firstClusters(question, AskArt::typedClusters(total, t));
    if (AskArt::cursorShown(total, t))
        shown += QString::fromUtf8(AskArt::kCursor);
    return shown;
}

QString OnboardingAskArt::shownQuestion() const { return shownQuestion(m_question, elapsedMs()); }

const OnboardingAskArt::Layout &OnboardingAskArt::layout() const
{
    if (m_layout)
        return *m_layout;
    auto l = std::make_unique<Layout>();
    const double W = AskArt::kColumnWidth;
    const double k = textScale();
    const Qt::LayoutDirection dir = layoutDirection();
    const bool rtl = dir == Qt::RightToLeft;
    l->direction = dir;
    // Placed left to right, mirrored for Arabic.
    auto mirror = [W, rtl](QRectF r) {
        if (rtl)
            r.moveLeft(W - r.right());
        return r;
    };

    // The question, laid out whole so nothing below moves while it is typed.
    l->questionStyle = ZQTypography::bodyMedium().withSize(14 * k);
    l->bubbleTextWidth = kBubbleMaxFraction * W - 2 * kBubblePadH;
    ZQTextBlock question(m_question + QString::fromUtf8(AskArt::kCursor), l->questionStyle, font());
    question.layout(-1, 0, Qt::AlignLeading, dir);
    if (question.size().width() > l->bubbleTextWidth)
        question.layout(l->bubbleTextWidth, 0, Qt::AlignLeading, dir);
    const QSizeF bubble(question.size().width() + 2 * kBubblePadH, question.size().height() + 2 * kBubblePadV);
    // At the end side: the right in left-to-right text.
    l->g.bubble = mirror(QRectF(W - bubble.width(), 0, bubble.width(), bubble.height()));
    double y = bubble.height() + kQuestionGap;
    l->g.dots = mirror(QRectF(0, y, 3 * kDot + 2 * kDotGap, kDotsHeight));
    y += kDotsHeight;

    const double cardTop = y;
    const double inner = W - 2 * kCardPad;
    y += kCardPad;
    l->brand = std::make_unique<ZQTextBlock>(QString::fromLatin1(kProductName),
                                             ZQTypography::captionMedium().withSize(12 * k), font());
    l->brand->layout(-1, 0, Qt::AlignLeading, Qt::LeftToRight);
    const double brandRow = std::max(kBrandMark, l->brand->size().height());
    l->brandMark = mirror(QRectF(kCardPad, y + (brandRow - kBrandMark) / 2, kBrandMark, kBrandMark));
    l->brandAt = mirror(QRectF(kCardPad + kBrandMark + kBrandGap, y + (brandRow - l->brand->size().height()) / 2,
                               l->brand->size().width(), l->brand->size().height()))
                     .topLeft();
    y += brandRow + 16;

    const ZQTextStyle tag = ZQTypography::metadataTag().withSize(11 * k);
    auto label = [&](const QString &text, QPointF &at) {
        auto block = std::make_unique<ZQTextBlock>(text.toUpper(), tag, font());
        block->layout(inner, 0, Qt::AlignLeading, dir);
        at = QPointF(kCardPad, y);
        y += block->size().height() + 8;
        return block;
    };
    l->explain = label(m_explain, l->explainAt);
    for (size_t i = 0; i < AskArt::explanationBars().size(); ++i) {
        l->explainLines.emplace_back(kCardPad, y, inner, kBar);
        y += 2 * kBar;
    }
    y += 8;
    l->passage = label(m_passage, l->passageAt);
    const double boxTop = y;
    y += kPassagePad;
    const double barsWidth = inner - 2 * kPassagePad - kPassageBorder;
    for (size_t i = 0; i < AskArt::passageBars().size(); ++i) {
        // The border sits at the end side; the bars fill the rest.
        l->passageLines.emplace_back(kCardPad + kPassagePad, y, barsWidth, kBar);
        y += 2 * kBar;
    }
    y += kPassagePad - kBar;
    l->g.passageBox = mirror(QRectF(kCardPad, boxTop, inner, y - boxTop));
    y += 12;

    l->reference = std::make_unique<ZQTextBlock>(m_reference, ZQTypography::captionMedium().withSize(12 * k),
                                                 font());
    const double chipRoom = inner - 2 * kChipPadH - 2 * kChipIcon - 2 * kChipGap;
    l->reference->layout(-1, 0, Qt::AlignLeading, dir);
    if (l->reference->size().width() > chipRoom)
        l->reference->layout(chipRoom, 1, Qt::AlignLeading, dir);
    const QSizeF ref = l->reference->size();
    const double chipH = std::max(kChipIcon, ref.height()) + 2 * kChipPadV;
    const double chipW = 2 * kChipPadH + 2 * kChipIcon + 2 * kChipGap + ref.width();
    const QRectF chip(kCardPad, y, chipW, chipH);
    l->g.referenceChip = mirror(chip);
    const double mid = chip.center().y();
    l->bookIcon = mirror(QRectF(chip.left() + kChipPadH, mid - kChipIcon / 2, kChipIcon, kChipIcon));
    l->referenceAt = mirror(QRectF(chip.left() + kChipPadH + kChipIcon + kChipGap, mid - ref.height() / 2, ref.width(),
                                   ref.height()))
                         .topLeft();
    l->checkIcon = mirror(QRectF(chip.right() - kChipPadH - kChipIcon, mid - kChipIcon / 2, kChipIcon, kChipIcon));
    y += chipH + kCardPad;

    l->g.card = QRectF(0, cardTop, W, y - cardTop);
    // Bar slots and labels in the column's direction.
    for (QRectF &r : l->explainLines)
        r = mirror(r);
    for (QRectF &r : l->passageLines)
        r = mirror(r);
    l->g.size = QSizeF(W, y);
    m_layout = std::move(l);
    return *m_layout;
}

OnboardingAskArt::Geometry OnboardingAskArt::columnGeometry() const { return layout().g; }

FittedColumn OnboardingAskArt::fitted() const
{
    return fitColumn(layout().g.size, size(), VersusArt::kMaxWidth, VersusArt::kMaxHeight);
}

void OnboardingAskArt::paintEvent(QPaintEvent *)
{
    const Layout &l = layout();
    const FittedColumn fit = fitted();
    if (fit.scale <= 0)
        return;
    const double t = elapsedMs();
    const OnboardingPalette c = colors();
    const bool dark = isDark();
    const bool rtl = l.direction == Qt::RightToLeft;

    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.translate(fit.box.topLeft());
    p.scale(fit.scale, fit.scale);
    QVariantList runs;
    auto note = [&](const ZQTextBlock &text, const QPointF &at, const QColor &colour) {
        runs << ZQTextRuns::drawn(p, QRectF(at, text.size()), colour, text.font());
    };

    // 1. The question bubble, growing at the end side as it is typed.
    const double bubbleOpacity = obPhase(t, 200, 600);
    if (bubbleOpacity > 0) {
        ZQTextBlock shown(shownQuestion(), l.questionStyle, font());
        shown.layout(-1, 0, Qt::AlignLeading, l.direction);
        if (shown.size().width() > l.bubbleTextWidth)
            shown.layout(l.bubbleTextWidth, 0, Qt::AlignLeading, l.direction);
        const QSizeF text = shown.size();
        const double w = std::max(text.width(), 0.0) + 2 * kBubblePadH;
        const double h = std::max(text.height(), l.g.bubble.height() - 2 * kBubblePadV) + 2 * kBubblePadV;
        QRectF bubble(rtl ? l.g.bubble.left() : l.g.bubble.right() - w, l.g.bubble.top(), w, h);
        p.save();
        p.setOpacity(bubbleOpacity);
        p.setPen(Qt::NoPen);
        p.setBrush(c.primary);
        p.drawPath(ZQRadius::cardBorder().path(bubble));
        shown.draw(&p, bubble.topLeft() + QPointF(kBubblePadH, kBubblePadV), c.inverse);
        note(shown, bubble.topLeft() + QPointF(kBubblePadH, kBubblePadV), c.inverse);
        p.restore();
    }

    // 2. Three dots while the answer is on its way.
    const double dots = AskArt::dotsOpacity(t);
    if (dots > 0) {
        p.save();
        p.setOpacity(dots);
        p.setPen(Qt::NoPen);
        p.setBrush(c.secondary);
        for (int i = 0; i < 3; ++i) {
            const int slot = rtl ? 2 - i : i;
            const double x = l.g.dots.left() + slot * (kDot + kDotGap);
            const double y = l.g.dots.center().y() - kDot / 2 - AskArt::dotLift(i, t);
            p.drawEllipse(QRectF(x, y, kDot, kDot));
        }
        p.restore();
    }

    // 3. The answer card.
    const double a = AskArt::answerOpacity(t);
    if (a <= 0) {
        setProperty(ZQTextRuns::kProperty, runs);
        return;
    }
    p.save();
    p.setOpacity(a);
    p.translate(0, AskArt::answerShift(t));
    p.setPen(QPen(c.cardOutline, 1));
    p.setBrush(dark ? QColor(0x292929) : QColor(Qt::white));
    p.drawPath(ZQRadius::cardBorder().path(l.g.card.adjusted(0.5, 0.5, -0.5, -0.5)));

    ZarqelinMark::paint(&p, l.brandMark, c.primary);
    l.brand->draw(&p, l.brandAt, c.primary);
    l.explain->draw(&p, l.explainAt, c.secondary);
    l.passage->draw(&p, l.passageAt, c.secondary);
    note(*l.brand, l.brandAt, c.primary);
    note(*l.explain, l.explainAt, c.secondary);
    note(*l.passage, l.passageAt, c.secondary);

    const QColor barColor = atOpacity(c.secondary, 0.28);
    auto drawBar = [&](const QRectF &slot, double width, bool fromRight) {
        if (width <= 0)
            return;
        const double w = width * slot.width();
        const QRectF bar(fromRight ? slot.right() - w : slot.left(), slot.top(), w, kBar);
        p.setPen(Qt::NoPen);
        p.setBrush(barColor);
        p.drawPath(ZQRadius::chipBorder().path(bar));
    };
    for (size_t i = 0; i < l.explainLines.size(); ++i) {
        const AskArt::Bar &b = AskArt::explanationBars()[i];
        drawBar(l.explainLines[i], AskArt::barWidth(b.fraction, b.startMs, t), rtl);
    }

    // The passage box: Arabic text, so its lines run from the right.
    const QPainterPath box = ZQRadius::xsBorder().path(l.g.passageBox);
    p.setPen(Qt::NoPen);
    p.setBrush(ZQColors::surfaceSubtle(dark));
    p.drawPath(box);
    p.save();
    p.setClipPath(box);
    const QRectF border = rtl ? QRectF(l.g.passageBox.left(), l.g.passageBox.top(), kPassageBorder, l.g.passageBox.height())
                              : QRectF(l.g.passageBox.right() - kPassageBorder, l.g.passageBox.top(), kPassageBorder,
                                       l.g.passageBox.height());
    p.fillRect(border, c.primary);
    p.restore();
    for (size_t i = 0; i < l.passageLines.size(); ++i) {
        const AskArt::Bar &b = AskArt::passageBars()[i];
        drawBar(l.passageLines[i], AskArt::barWidth(b.fraction, b.startMs, t), true);
    }

    const double ref = AskArt::referenceOpacity(t);
    if (ref > 0) {
        p.save();
        p.setOpacity(p.opacity() * ref);
        p.setPen(QPen(c.chipOutline, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(ZQRadius::chipBorder().path(l.g.referenceChip.adjusted(0.5, 0.5, -0.5, -0.5)));
        ZQIcon::paint(&p, l.bookIcon, QString::fromLatin1(kBookIcon), c.primary);
        l.reference->draw(&p, l.referenceAt, c.primary);
        note(*l.reference, l.referenceAt, c.primary);
        paintMark(p, OnboardingMark::Kind::Check, l.checkIcon, c.primary, AskArt::referenceCheck(t));
        p.restore();
    }
    p.restore();
    setProperty(ZQTextRuns::kProperty, runs);
}
