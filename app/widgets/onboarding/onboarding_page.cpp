/*
 * Builds the pages of the introduction and switches each between two layouts. build() makes a
 * picture and a text column for the page index and puts them side by side or stacked, depending on
 * m_wide. Crossing the width limit in resizeEvent() throws both away and builds them anew, because
 * text sizes and margins are fixed when the widgets are made. previewAt() reaches into the
 * finished widgets and sets their clocks directly.
 */
#include "widgets/onboarding/onboarding_page.h"

#include "core/design/zq_colors.h"
#include "core/design/zq_scroll_area.h"
#include "core/design/zq_text.h"
#include "core/design/zq_typography.h"
#include "core/loc.h"
#include "core/onboarding_copy.h"
#include "core/motion/motion_clock.h"
#include "widgets/onboarding/centred_column.h"
#include "widgets/onboarding/decorative_accessible.h"
#include "widgets/onboarding/onboarding_ask_art.h"
#include "widgets/onboarding/onboarding_fields_art.h"
#include "widgets/onboarding/onboarding_logo_art.h"
#include "widgets/onboarding/onboarding_promise_art.h"
#include "widgets/onboarding/onboarding_versus_art.h"
#include "widgets/slide_reveal.h"
#include "widgets/slide_words.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int kNarrowMarginH = 24;
constexpr int kWideMarginH = 40;
constexpr int kWideGap = 56;
constexpr int kNarrowGap = 24;
constexpr const char *kBrandLabel = "ZARQELIN AI";

double scaleFor(bool wide) { return wide ? OnboardingPage::kWideTextScale : 1.0; }
} // namespace

// An index outside the pages is clamped, so 7 becomes 4. The width is passed in because the layout
// is chosen here, before the first resize event tells the page its real size.
OnboardingPage::OnboardingPage(int index, bool dark, int width, QWidget *parent)
    : QWidget(parent), m_index(std::clamp(index, 0, kCount - 1)), m_dark(dark), m_wide(isWideAt(width))
{
    setObjectName(QStringLiteral("onboarding-page-%1").arg(m_index));
    build();
}

// Stretch factors, which count only relative to textFlex(): page 0 shares its height 5 to 4, page
// 1 shares it 6 to 2.
int OnboardingPage::artworkFlex(int index) { return index == 0 || index == 2 ? 5 : 6; }

int OnboardingPage::textFlex(int index) { return index == 1 ? 2 : 4; }

ZQTextStyle OnboardingPage::titleStyle(bool wide)
{
    const ZQTextStyle base = Loc::isArabic() ? ZQTypography::arabicDisplay() : ZQTypography::editorialHero();
    // The wide layout enlarges twice, by a larger base size and by the scale: 36 * 1.12 = 40.32
    // against 26 when narrow.
    return base.withSize((wide ? 36 : 26) * scaleFor(wide));
}

ZQTextStyle OnboardingPage::bodyStyle(bool wide, bool dark)
{
    return ZQTypography::body(ZQColors::secondaryText(dark)).withSize(18 * scaleFor(wide)).withHeight(1.6);
}

ZQTextStyle OnboardingPage::noteStyle(bool wide, bool dark)
{
    return ZQTypography::caption(ZQColors::secondaryText(dark)).withSize(12 * scaleFor(wide));
}

ZQTextStyle OnboardingPage::labelStyle(bool wide, bool dark)
{
    return ZQTypography::metadataTag(ZQColors::secondaryText(dark)).withSize(11 * scaleFor(wide));
}

void OnboardingPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only crossing the limit rebuilds. From 870 to 890 the page is built again, from 900 to 1000
    // it is just laid out, so its widgets and their progress survive.
    if (isWideAt(width()) != m_wide) {
        // Must be set before build(), since the builders and the text styles read it.
        m_wide = isWideAt(width());
        build();
    }
    // m_content is in no layout of the page, so its size has to follow by hand.
    if (m_content)
        m_content->setGeometry(rect());
}

void OnboardingPage::build()
{
    // Deleting the container also deletes the old picture and text, which its layouts made its
    // descendants. m_artwork and m_textColumn dangle until they are set again below, and pointers
    // taken earlier from artwork() or textColumn() are invalid after a rebuild. On the first call
    // the pointer is null and the delete does nothing.
    delete m_content;
    m_content = new QWidget(this);
    m_content->setGeometry(rect());
    // Both builders return widgets without a parent. Adding them to a layout below hands them over
    // to m_content's tree.
    m_artwork = buildArtwork();
    m_textColumn = buildText();
    if (m_wide) {
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(kWideMarginH, 8, kWideMarginH, 8);
        h->setSpacing(kWideGap);
        h->addWidget(m_textColumn, 5);
        h->addWidget(m_artwork, 6);
        auto *outer = new QHBoxLayout(m_content);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(new CentredColumn(row, kMaxRowWidth));
    } else {
        auto *v = new QVBoxLayout(m_content);
        v->setContentsMargins(kNarrowMarginH, 20, kNarrowMarginH, 0);
        v->setSpacing(kNarrowGap);
        if (textFirst(m_index)) {
            v->addWidget(m_textColumn, textFlex(m_index));
            v->addWidget(m_artwork, artworkFlex(m_index));
        } else {
            v->addWidget(m_artwork, artworkFlex(m_index));
            v->addWidget(m_textColumn, textFlex(m_index));
        }
    }
    // Qt keeps a child hidden when it is created under a parent that is already visible, so a
    // rebuild during a resize would leave the page blank without this.
    m_content->show();
}

QWidget *OnboardingPage::buildArtwork()
{
    const double k = scaleFor(m_wide);
    QWidget *art = nullptr;
    switch (m_index) {
    case 0:
        art = new OnboardingLogoArt;
        break;
    case 1:
        art = new OnboardingVersusArt(OnboardingCopy::p2Left(), QStringLiteral("Zarqelin"), OnboardingCopy::p2Rows());
        break;
    case 2:
        art = new OnboardingFieldsArt(OnboardingCopy::p3Fields(), OnboardingCopy::p3Exclusive());
        break;
    case 3:
        art = new OnboardingAskArt(OnboardingCopy::p4Question(), OnboardingCopy::p4Explain(),
                                   OnboardingCopy::p4Passage(), OnboardingCopy::p4Reference());
        break;
    // The index is clamped in the constructor, so only the last page, 4, gets here.
    default: {
        auto *promises = new OnboardingPromiseArt(OnboardingCopy::p5Promises());
        promises->setTextScale(k);
        art = promises;
        break;
    }
    }
    // The cast gives null for a picture that is not an OnboardingTimeline, so the scale is set
    // only where that method exists.
    if (auto *timeline = qobject_cast<OnboardingTimeline *>(art))
        timeline->setTextScale(k);
    art->setObjectName(QStringLiteral("onboarding-art"));
    markDecorative(art);
    art->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return art;
}

QWidget *OnboardingPage::buildText()
{
    const bool wide = m_wide;
    const bool dark = m_dark;
    auto *content = new QWidget;
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    // Taken once so that all word blocks derive their fonts from the page's own font.
    const QFont base = font();
    auto words = [&](const QString &text, const ZQTextStyle &style, int index) {
        auto *w = new SlideWords(text, style.font(base), style.color, index);
        // The line height is optional in a style; without one the widget keeps its default.
        if (style.height)
            w->setLineHeight(*style.height);
        w->setObjectName(QStringLiteral("onboarding-words"));
        return w;
    };
    auto block = [&](const QString &text, ZQTextStyle style, int index) {
        // The inner lambda holds its own copy of the style, because the label may call it after
        // this function has returned.
        auto *label = new ZQText(text, [style] { return style; });
        return new SlideReveal(index, label);
    };

    // With the stretch at the end this centres the text vertically beside the picture. In the
    // narrow layout only the end stretch exists, so the text stays at the top of its share.
    if (wide)
        v->addStretch(1);
    switch (m_index) {
    case 0:
        v->addWidget(block(QString::fromLatin1(kBrandLabel), labelStyle(wide, dark), 0));
        v->addSpacing(12);
        v->addWidget(words(OnboardingCopy::p1Title(), titleStyle(wide), 1));
        v->addSpacing(16);
        v->addWidget(words(OnboardingCopy::p1Body(), bodyStyle(wide, dark), 2));
        break;
    case 1:
        v->addWidget(words(OnboardingCopy::p2Title(), titleStyle(wide), 0));
        break;
    case 2:
        v->addWidget(words(OnboardingCopy::p3Title(), titleStyle(wide), 0));
        v->addSpacing(16);
        v->addWidget(words(OnboardingCopy::p3Body(), bodyStyle(wide, dark), 1));
        break;
    case 3:
        v->addWidget(words(OnboardingCopy::p4Title(), titleStyle(wide), 0));
        v->addSpacing(16);
        v->addWidget(words(OnboardingCopy::p4Body(), bodyStyle(wide, dark), 1));
        v->addSpacing(16);
        v->addWidget(block(OnboardingCopy::p4Note(), noteStyle(wide, dark), 2));
        break;
    default:
        v->addWidget(words(OnboardingCopy::p5Title(), titleStyle(wide), 0));
        v->addSpacing(16);
        v->addWidget(words(OnboardingCopy::p5Body(), bodyStyle(wide, dark), 1));
        v->addSpacing(16);
        v->addWidget(block(OnboardingCopy::p5Note(), noteStyle(wide, dark), 2));
        break;
    }
    v->addStretch(1);

    // The scroll area lets a text taller than its share of the page scroll instead of being cut
    // off.
    QScrollArea *scroll = zqVerticalScrollArea(nullptr);
    scroll->setObjectName(QStringLiteral("onboarding-text"));
    scroll->setWidget(content);
    return scroll;
}

void OnboardingPage::previewAt(int ms)
{
    for (auto *timeline : findChildren<OnboardingTimeline *>())
        timeline->previewAt(ms);
    // These clocks take a fraction of their own duration, not milliseconds: 200 ms into a clock of
    // 400 ms sets 0.5. Clocks of different lengths thus show the same moment.
    for (auto *words : findChildren<SlideWords *>())
        words->clock()->setValue(double(ms) / words->clock()->durationMs());
    for (auto *reveal : findChildren<SlideReveal *>())
        reveal->clock()->setValue(double(ms) / reveal->clock()->durationMs());
}
