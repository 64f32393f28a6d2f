/*
 * Shows the flagship entry as a hero with library figures, and routes its actions to the picker,
 * the introduction deck or a coming-soon dialog. The card owns the data and builds a fresh
 * VavezedazeHero in rebuild() whenever the language, the remote flags or the metadata change; the
 * hero therefore fixes its texts and flag state at construction. The hero does its own geometry:
 * heightForWidth() tells the layout how tall it wants to be, and applyWidth() places the parts on
 * resize with the same arithmetic. Links to the learning module are shared by all cards through
 * g_links.
 */
#include "widgets/specialists/vavezedaze_flagship_card.h"

#include "base/detached.h"
#include "core/arabic_counted_noun.h"
#include "core/loc.h"
#include "core/review_copy.h"
#include "base/async.h"
#include "core/navigator.h"
#include "core/text_scale.h"
#include "core/design/app_theme.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_button.h"
#include "core/design/zq_flow_layout.h"
#include "core/design/zq_icon_view.h"
#include "core/design/zq_text.h"
#include "services/feature_flags_service.h"
#include "services/telemetry_service.h"
#include "widgets/apple_interactive_wrapper.h"
#include "widgets/catalog/tahqiq_khazanah_dialog.h"
#include "widgets/learning/vavezedaze_artwork.h"
#include "widgets/vavezedaze_ai_picker.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {
// Both functions are empty until setLinks() runs, so each use below tests the one it needs before
// calling it.
VavezedazeFlagshipCard::Links g_links;

const QColor kFlagshipWhite(0xFF, 0xFF, 0xFF);
const QColor kInk(0x17, 0x17, 0x17);
// Derived from kFlagshipWhite, which must stay above it: globals of one source file are
// initialised in the order they are written.
const QColor kWhite70 = ZQColors::atOpacity(kFlagshipWhite, 0.7);

int insetFor(bool wide) { return wide ? 32 : 24; }
int radiusFor(bool wide) { return wide ? 36 : 28; }

// Adds the thousands separators of the interface language: 12500 becomes 12,500 in English and
// 12.500 in Indonesian.
QString grouped(qint64 count)
{
    return QLocale(Loc::language()).toString(count);
}

// The unit word for a count as shown: in Arabic, the form the count asks
// for (dual, plural, accusative singular, else singular).
QString unitWord(const QString &key, const QString &count)
{
    if (!Loc::isArabic())
        return Loc::tr(key);
    // The form is chosen from the text as displayed and picks a suffixed key: unitBooks with a
    // dual count looks up unitBooksDual. The singular uses the bare key, the same one other
    // languages use.
    switch (ArabicCountedNoun::formAfter(count)) {
    case ArabicCountedNoun::Form::Dual:
        return Loc::tr(key + QLatin1String("Dual"));
    case ArabicCountedNoun::Form::Plural:
        return Loc::tr(key + QLatin1String("Plural"));
    case ArabicCountedNoun::Form::AccusativeSingular:
        return Loc::tr(key + QLatin1String("Accusative"));
    case ArabicCountedNoun::Form::Singular:
        break;
    }
    return Loc::tr(key);
}

// The small outlined "coming soon" chip inside the introduction button.
class SoonChip : public QWidget {
public:
    explicit SoonChip(QWidget *parent) : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 2, 8, 2);
        m_text = new ZQText(QString(), [] { return ScholarlyFonts::outfit({.color = kWhite70, .fontSize = 11, .height = 1.35}); },
                            this);
        m_text->setWrap(false);
        row->addWidget(m_text);
        m_text->setText(reviewCopy(QStringLiteral("Segera hadir"), QStringLiteral("قريبًا"), QStringLiteral("Coming soon")));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kWhite70, 1));
        p.setBrush(Qt::NoBrush);
        // A 1 px pen is centred on its path, so the outline is pulled in by half a pixel. For a 60
        // px wide chip the path runs from 0.5 to 59.5, and the stroke stays within the widget
        // instead of being clipped.
        p.drawPath(ZQRadius::chipBorder().path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
    }

private:
    ZQText *m_text;
};
} // namespace

// ---- figures

QList<LibraryStat> LibraryStat::from(const std::optional<AiLibraryMetadata> &metadata)
{
    QList<LibraryStat> stats;
    if (!metadata)
        return stats;
    // Zero or negative counts are left out, so no figure reads as "0 books".
    if (metadata->totalBooks > 0)
        stats.append({grouped(metadata->totalBooks), unitWord(QStringLiteral("unitBooks"), grouped(metadata->totalBooks))});
    // Volumes arrive as text, so the figure is taken from its start: " 1.200+ Jilid" gives
    // "1.200+", with case ignored and the plus sign kept. Text that does not begin with a number
    // followed by "jilid" adds no figure. Being static, the pattern is compiled once.
    static const QRegularExpression volumes(QStringLiteral("^\\s*([0-9.,]+\\+?)\\s*jilid"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = volumes.match(metadata->totalVolumes);
    if (match.hasMatch())
        // As written, in every language.
        stats.append({match.captured(1), unitWord(QStringLiteral("unitVolumes"), match.captured(1))});
    if (metadata->totalPages > 0)
        stats.append({grouped(metadata->totalPages), unitWord(QStringLiteral("unitPages"), grouped(metadata->totalPages))});
    // An absent lecture count and a count of zero are treated alike: neither is listed.
    if (metadata->totalLectures && *metadata->totalLectures > 0)
        stats.append({grouped(*metadata->totalLectures),
                      unitWord(QStringLiteral("unitLectures"), grouped(*metadata->totalLectures))});
    return stats;
}

// ---- hero

VavezedazeHero::VavezedazeHero(Actions actions, QStringList stats, QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("VavezedazeHero"));
    setAttribute(Qt::WA_NoSystemBackground);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The wanted height depends on the width, because text wraps and the diagram moves beside or
    // below it. The policy announces that to the parent layout.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("heroBody"));
    // The surface starts with the narrow inset and radius, matching the initial m_wide of false.
    // The content and the diagram are plain children of the body with no layout between them;
    // applyWidth() positions both.
    m_surface = new VavezedazeHeroSurface(m_body, insetFor(false), radiusFor(false), this);
    m_content = new QWidget(m_body);
    m_diagram = new VavezedazeDiagram(m_body);
    m_diagram->setObjectName(QStringLiteral("heroDiagram"));
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *badgeRow = new QHBoxLayout;
    badgeRow->setSpacing(8);
    badgeRow->addWidget(new ZQIconView(QStringLiteral("auto_awesome_rounded"), 20, kFlagshipWhite, m_content), 0, Qt::AlignVCenter);
    m_badge = new ZQText(reviewCopy(QStringLiteral("Eksklusif di Zarqelin"), QStringLiteral("حصري في Zarqelin"),
                                    QStringLiteral("Exclusive to Zarqelin")),
                         [] { return ScholarlyFonts::outfit({.color = kWhite70, .fontSize = 14, .fontWeight = 600}); },
                         m_content);
    badgeRow->addWidget(m_badge, 1, Qt::AlignVCenter);
    column->addLayout(badgeRow);
    column->addSpacing(16);

    m_title = new ZQText(reviewCopy(QStringLiteral("AI Fikih Vavezedaze"), QStringLiteral("AI فقه التحولات"),
                                    QStringLiteral("AI Fiqh Vavezedaze")),
                         [this] {
                             // m_wide is read at each evaluation, so the title goes from 26 to 36
                             // when the hero turns wide without being created again.
                             return ScholarlyFonts::outfit(
                                 {.color = kFlagshipWhite, .fontSize = m_wide ? 36.0 : 26.0, .fontWeight = 600, .height = 1.15});
                         },
                         m_content);
    m_title->setObjectName(QStringLiteral("heroTitle"));
    column->addWidget(m_title);
    column->addSpacing(16);

    // Without figures the row and its spacing are both skipped, so no gap is left above the
    // buttons.
    if (!stats.isEmpty()) {
        auto *statsRow = new ZQFlowLayout(nullptr, 16, 8);
        for (const QString &stat : stats) {
            auto *text = new ZQText(stat, [] { return ScholarlyFonts::outfit({.color = kWhite70, .fontSize = 14}); }, m_content);
            text->setWrap(false);
            statsRow->addWidget(text);
            m_stats << text;
        }
        column->addLayout(statsRow);
        column->addSpacing(16);
    }

    auto *actionsRow = new ZQFlowLayout(nullptr, 12, 12);
    m_open = new ZQButton(ZQButton::Variant::Filled,
                          reviewCopy(QStringLiteral("Buka AI Fikih Vavezedaze"), QStringLiteral("افتح فقه التحولات"),
                                     QStringLiteral("Open Fiqh Vavezedaze")),
                          QString(), m_content);
    m_open->setObjectName(QStringLiteral("heroOpen"));
    m_open->setStyleFn([](bool dark) {
        ZQButtonStyle s = AppTheme::forBrightness(dark).filledButton;
        s.fill = kFlagshipWhite;
        s.foreground = kInk;
        s.minHeight = 48;
        return s;
    });
    connect(m_open, &QPushButton::clicked, this, [this] {
        if (m_actions.onOpen)
            m_actions.onOpen();
    });
    actionsRow->addWidget(m_open);

    // The button exists just when there is something to run; otherwise m_references stays null,
    // and users of referencesButton() must expect that.
    if (m_actions.onViewReferences) {
        m_references = new ZQButton(ZQButton::Variant::Filled, QString(), QStringLiteral("auto_stories_outlined"), m_content);
        m_references->setObjectName(QStringLiteral("heroReferences"));
        m_references->setStyleFn([](bool dark) {
            ZQButtonStyle s = AppTheme::forBrightness(dark).filledButton;
            // No padding and equal minimum sides of 48 make this icon button a square. Having no
            // text, it takes its accessible name from the tooltip below.
            s.fill = ZQColors::atOpacity(kFlagshipWhite, 0.12);
            s.foreground = kFlagshipWhite;
            s.minWidth = 48;
            s.minHeight = 48;
            s.paddingH = 0;
            s.paddingV = 0;
            s.iconSize = 22;
            return s;
        });
        const QString tip = Loc::tr(QStringLiteral("viewReferences"));
        m_references->setToolTip(tip);
        m_references->setAccessibleName(tip);
        connect(m_references, &QPushButton::clicked, this, [this] {
            if (m_actions.onViewReferences)
                m_actions.onViewReferences();
        });
        actionsRow->addWidget(m_references);
    }

    // The flag is sampled once and copied into the label style. That is enough because the card
    // builds a new hero when the flags change.
    const bool ready = introductionReady();
    auto *introFace = new QWidget;
    auto *introRow = new QHBoxLayout(introFace);
    // No side padding: on a line of its own it lines up with the buttons above.
    introRow->setContentsMargins(0, 12, 0, 12);
    introRow->setSpacing(8);
    const QString introText = reviewCopy(QStringLiteral("Mengenal Fikih Vavezedaze"),
                                         QStringLiteral("التعرّف على فقه التحولات"),
                                         QStringLiteral("Getting to know Zore ze-Rezedazoro"));
    m_introLabel = new ZQText(introText, [ready] {
        return ScholarlyFonts::outfit(
            {.color = ready ? kFlagshipWhite : kWhite70, .fontSize = 14, .fontWeight = 600, .height = 1.3});
    }, introFace);
    m_introLabel->setWrap(false);
    introRow->addWidget(m_introLabel, 0, Qt::AlignVCenter);
    if (!ready) {
        m_introChip = new SoonChip(introFace);
        introRow->addWidget(m_introChip, 0, Qt::AlignVCenter);
    }
    AppleInteractiveWrapper::Options introOptions;
    // The tap stays active while the chip is shown; the card's callback decides between the deck
    // and the coming-soon dialog.
    introOptions.onTap = [this] {
        if (m_actions.onIntro)
            m_actions.onIntro();
    };
    introOptions.borderRadius = ZQRadius::chipBorder();
    introOptions.semanticsLabel = introText;
    m_intro = new AppleInteractiveWrapper(introFace, introOptions, m_content);
    m_intro->setObjectName(QStringLiteral("heroIntro"));
    actionsRow->addWidget(m_intro);
    column->addLayout(actionsRow);
}

bool VavezedazeHero::introductionReady() { return FeatureFlagsService::current().introductionAvailable; }

// The width is the outer one, insets included. At 720 px and scale 1.5 the hero is wide; at 719
// px, or at 800 px with scale 1.6, it is narrow.
bool VavezedazeHero::isWide(int width) { return width >= kWideFrom && zq::textScale() <= kWideMaxTextScale; }

int VavezedazeHero::bodyHeight(int width, bool wide) const
{
    width = std::max(0, width);
    if (wide) {
        // After a 24 px gap the content gets three fifths, rounded down, and the diagram what
        // remains, up to its limit. An 800 px hero has 736 px inside: content 427, remainder 285,
        // diagram 280. At 720 px the inside is 656: content 379, diagram 253. applyWidth() repeats
        // this split, so the two must be changed together.
        const int content = (width - 24) * 3 / 5;
        const int diagram = std::min(kWideDiagram, width - 24 - content);
        return std::max(m_content->heightForWidth(content), diagram);
    }
    // Stacked: content, a 16 px gap, then a square diagram of at most 180 px that shrinks when the
    // inside is narrower than that.
    return m_content->heightForWidth(width) + 16 + std::min(kNarrowDiagram, width);
}

int VavezedazeHero::heightForWidth(int width) const
{
    // Wideness is worked out from the width asked about, not taken from m_wide, because a layout
    // may ask about widths the hero does not have yet.
    const bool wide = isWide(width);
    const int inset = insetFor(wide);
    return bodyHeight(width - 2 * inset, wide) + 2 * inset;
}

QSize VavezedazeHero::sizeHint() const
{
    // The hint is given for 1440 px, twice the wide threshold, with the height that belongs to
    // that width.
    const int width = 2 * kWideFrom;
    return QSize(width, heightForWidth(width));
}

QSize VavezedazeHero::minimumSizeHint() const
{
    const int inset = insetFor(m_wide);
    const QSize content = m_content->minimumSizeHint();
    // Only a width is demanded, enough for the content between both insets; the height is left to
    // heightForWidth().
    return QSize(content.width() + 2 * inset, 0);
}

void VavezedazeHero::applyWidth(int width)
{
    const bool wide = isWide(width);
    // The title size depends on m_wide, so the new value is stored before the geometry is
    // invalidated; measuring in the other order could use the old size. The guard keeps ordinary
    // resizes from requesting a new layout each time.
    if (wide != m_wide) {
        m_wide = wide;
        m_title->updateGeometry();
        m_content->updateGeometry();
        updateGeometry();
    }
    const int inset = insetFor(m_wide);
    m_surface->setInsets(inset);
    m_surface->setRadius(radiusFor(m_wide));
    m_surface->setGeometry(rect());
    // The body is the surface's inner rectangle; its parts are placed here.
    const int w = std::max(0, width - 2 * inset);
    const int h = std::max(0, height() - 2 * inset);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Geometry set by hand is not mirrored by Qt, so right-to-left is handled here. QRect::right()
    // is left + width - 1, hence the extra 1: in a 736 px body a 427 px block at 0 moves to 736 -
    // 426 - 1 = 309 and ends flush at the right edge.
    const auto mirrored = [rtl, w](QRect r) { return rtl ? QRect(w - r.right() - 1, r.top(), r.width(), r.height()) : r; };
    if (m_wide) {
        // Both parts are centred vertically, and the diagram is also centred in its column. With
        // 736 px inside, the column is 285 and the diagram 280, so it starts at 427 + 24 + 2 =
        // 453.
        const int contentWidth = (w - 24) * 3 / 5;
        const int column = w - 24 - contentWidth;
        const int diagram = std::max(0, std::min(kWideDiagram, column));
        const int contentHeight = m_content->heightForWidth(contentWidth);
        m_content->setGeometry(mirrored(QRect(0, (h - contentHeight) / 2, contentWidth, contentHeight)));
        m_diagram->setGeometry(
            mirrored(QRect(contentWidth + 24 + (column - diagram) / 2, (h - diagram) / 2, diagram, diagram)));
    } else {
        const int contentHeight = m_content->heightForWidth(w);
        const int diagram = std::min(kNarrowDiagram, w);
        // No mirroring is needed when stacked: the content spans the full width and the diagram is
        // centred, at x = 86 for a 352 px body.
        m_content->setGeometry(0, 0, w, contentHeight);
        m_diagram->setGeometry((w - diagram) / 2, contentHeight + 16, diagram, diagram);
    }
}

void VavezedazeHero::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Qt has already applied the new size when this event arrives, so width(), height() and rect()
    // are current inside applyWidth().
    applyWidth(width());
}

// ---- card

void VavezedazeFlagshipCard::setLinks(Links links) { g_links = std::move(links); }

VavezedazeFlagshipCard::VavezedazeFlagshipCard(AgentModel agent, std::function<void(SubAgentModel)> onPickSubAgent,
                                               std::function<void()> onViewReferences,
                                               std::optional<AiLibraryMetadata> metadata, QWidget *parent)
    : QWidget(parent), m_agent(std::move(agent)), m_onPickSubAgent(std::move(onPickSubAgent)),
      m_onViewReferences(std::move(onViewReferences)), m_metadata(std::move(metadata))
{
    setObjectName(QStringLiteral("VavezedazeFlagshipCard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout must exist before this first call, since rebuild() adds the hero to it. The two
    // registrations that follow repeat the call on later changes.
    rebuild();
    Loc::watch(this, [this] { rebuild(); });
    connect(FeatureFlagsService::notifier(), &ChangeNotifier::changed, this, &VavezedazeFlagshipCard::rebuild);
}

void VavezedazeFlagshipCard::setMetadata(std::optional<AiLibraryMetadata> metadata)
{
    // Equal figures, including none before and none now, keep the present hero and avoid a
    // needless swap.
    if (metadata == m_metadata)
        return;
    m_metadata = std::move(metadata);
    rebuild();
}

void VavezedazeFlagshipCard::rebuild()
{
    QStringList stats;
    for (const LibraryStat &stat : LibraryStat::from(m_metadata))
        stats << stat.value + QLatin1Char(' ') + stat.unit;
    VavezedazeHero::Actions actions;
    // Capturing the card is sound because the hero is its child and is destroyed no later than the
    // card.
    actions.onOpen = [this] { choose(); };
    actions.onViewReferences = m_onViewReferences;
    actions.onIntro = [this] { openIntroduction(); };
    auto *hero = new VavezedazeHero(std::move(actions), stats, this);
    if (m_hero) {
        delete layout()->replaceWidget(m_hero, hero); // the old item is ours to free
        // Deletion is deferred because the rebuild may be reached while the old hero is still
        // handling an event. It is hidden at once, as it is out of the layout but would otherwise
        // stay painted until the event loop deletes it.
        m_hero->deleteLater();
        m_hero->hide();
    } else {
        layout()->addWidget(hero);
    }
    m_hero = hero;
}

void VavezedazeFlagshipCard::choose()
{
    // A click handler cannot await, so the task runs detached. An agent without a sub-assistant
    // list gives the picker an empty one.
    zq::runDetached(showPicker(this, m_agent.subAgents.value_or(QList<SubAgentModel>{}), m_onPickSubAgent));
}

QCoro::Task<void> VavezedazeFlagshipCard::showPicker(QWidget *context, QList<SubAgentModel> subAgents,
                                                     std::function<void(SubAgentModel)> onPick)
{
    // Named std::functions: GCC 12 destroys a converted temporary argument of a coroutine twice.
    const VavezedazeAiPicker::ComingSoonTest soon = [](const SubAgentModel &sub) {
        // The flags are read when the picker runs this test, so the answer reflects their state
        // then and not when the card was built.
        return gateSubAgent(sub.id, FeatureFlagsService::current()) == SubAgentGate::comingSoon;
    };
    // Held as a QPointer because the pick comes later, and the navigator may be gone by then; the
    // pointer then reads as null instead of dangling.
    QPointer<Navigator> navigator = Navigator::of(context);
    const VavezedazeAiPicker::OnPick pick = [navigator, onPick](const SubAgentModel &sub) {
        // The assistant opens in the room under the navigator's pages: the
        // deck and the study path must not stay above it.
        if (g_links.closeLearningPages)
            g_links.closeLearningPages(navigator);
        if (onPick)
            onPick(sub);
    };
    co_await VavezedazeAiPicker::show(context, subAgents, soon, pick);
}

void VavezedazeFlagshipCard::openIntroduction()
{
    // The flag is read afresh at the tap. If it is on but no deck has been wired, the action ends
    // without opening anything.
    if (VavezedazeHero::introductionReady()) {
        if (!g_links.openIntroductionDeck)
            return;
        // The hand-over keeps what it needs by value and opens the picker on
        // the navigator: the specialist list may rebuild this card while the
        // deck is open.
        QPointer<Navigator> navigator = Navigator::of(this);
        const QList<SubAgentModel> subs = m_agent.subAgents.value_or(QList<SubAgentModel>{});
        const std::function<void(SubAgentModel)> onPick = m_onPickSubAgent;
        std::function<void()> handOver = [navigator, subs, onPick] {
            // If the navigator has gone before the deck's last step, the hand-over does nothing.
            if (navigator)
                zq::runDetached(showPicker(navigator, subs, onPick));
        };
        g_links.openIntroductionDeck(this, m_agent, std::move(handOver));
        return;
    }
    const std::optional<QString> title =
        reviewCopy(QStringLiteral("Mengenal Fikih Vavezedaze"), QStringLiteral("التعرّف على فقه التحولات"),
                   QStringLiteral("Getting to know Zore ze-Rezedazoro"));
    // With the flag off, the dialog gets the introduction's name as its title, and its task runs
    // detached like the picker's.
    zq::runDetached(TahqiqKhazanahDialog::show(this, m_agent, title));
}
