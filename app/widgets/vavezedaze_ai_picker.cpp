#include "widgets/vavezedaze_ai_picker.h"

#include "core/loc.h"
#include "core/review_copy.h"
#include "core/design/app_theme.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_icon.h"
#include "core/design/zq_icon_view.h"
#include "core/design/zq_scroll_area.h"
#include "core/design/zq_text.h"
#include "core/design/zq_text_runs.h"
#include "core/design/zq_typography.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/apple_interactive_wrapper.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {
struct PositionCopy {
    const char *icon;
    const char *id;
    const char *en;
};

// By position: the text-research, concept, self-test, lecture-archive and
// sermon-preparation sub-assistants of the built-in order.
const PositionCopy kPositions[] = {
    {"manage_search_rounded", "Telusuri teks kitab dan ibarah rujukan.", "Explore source texts and book references."},
    {"lightbulb_outline", "Pahami konsep dan istilah dengan penjelasan ringkas.",
     "Understand concepts through concise explanations."},
    {"quiz_outlined", "Uji pemahaman lewat evaluasi konsep.", "Test your understanding with interactive exercises."},
    {"mic_none_outlined", "Telusuri arsip kajian dan ceramah tentang Kitab Al-Fitan karya Nu'aim bin Hammad.",
     "Explore the archive of lectures on Kitab al-Fitan by Nu'aim ibn Hammad."},
    {"edit_note_outlined", "Susun bahan dakwah dan khutbah.", "Prepare material for talks and sermons."},
};
constexpr int kPositionCount = int(std::size(kPositions));

// The drag handle at the top of the sheet: dragging it down far enough
// dismisses the sheet.
class Handle : public QWidget {
public:
    static constexpr int kDismissDrag = 48;

    Handle(AdaptiveSheet *sheet, QWidget *parent) : QWidget(parent), m_sheet(sheet)
    {
        setFixedHeight(24);
        setCursor(Qt::OpenHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_pressY = event->globalPosition().y();
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (m_pressY && event->globalPosition().y() - *m_pressY >= kDismissDrag && m_sheet) {
            m_pressY.reset();
            m_sheet->dismiss();
        }
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        m_pressY.reset();
        event->accept();
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ZQColors::border(AppTheme::isDarkAt(this)));
        p.drawRoundedRect(QRectF((width() - 36) / 2.0, 12, 36, 4), 2, 2);
    }

private:
    QPointer<AdaptiveSheet> m_sheet;
    std::optional<double> m_pressY;
};

// A row's rounded, outlined surface.
class RowSurface : public QWidget {
public:
    explicit RowSurface(QWidget *parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        const bool dark = AppTheme::isDarkAt(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = ZQCorners::all(20).path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        p.fillPath(shape, ZQColors::raised(dark));
        p.setPen(QPen(ZQColors::border(dark), 1));
        p.drawPath(shape);
    }
};

// The icon in its rounded tile, at the row's opacity.
class IconTile : public QWidget {
public:
    static constexpr int kIcon = 22;
    static constexpr int kPadding = 12;

    IconTile(const QString &icon, double opacity, QWidget *parent) : QWidget(parent), m_icon(icon), m_opacity(opacity)
    {
        setFixedSize(kIcon + 2 * kPadding, kIcon + 2 * kPadding);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const bool dark = AppTheme::isDarkAt(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(ZQCorners::all(14).path(QRectF(rect())), ZQColors::atOpacity(ZQColors::surfaceSubtle(dark), m_opacity));
        ZQIcon::paint(&p, QRectF(kPadding, kPadding, kIcon, kIcon), m_icon, ZQColors::atOpacity(ZQColors::ink(dark), m_opacity),
                      layoutDirection());
    }

private:
    QString m_icon;
    double m_opacity;
};

// The outlined "coming soon" chip of a row.
class SoonChip : public QWidget {
public:
    explicit SoonChip(QWidget *parent) : QWidget(parent)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(10, 4, 10, 4);
        auto *text = new ZQText(reviewCopy(QStringLiteral("Segera hadir"), QStringLiteral("قريبًا"), QStringLiteral("Coming soon")),
                                [this] { return ZQTypography::captionMedium(ZQColors::secondaryText(AppTheme::isDarkAt(this))); },
                                this);
        text->setWrap(false);
        layout->addWidget(text);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ZQColors::border(AppTheme::isDarkAt(this)), 1));
        p.drawPath(ZQRadius::chipBorder().path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
    }
};

} // namespace

QString VavezedazeAiPicker::iconFor(int position)
{
    return QString::fromLatin1(kPositions[std::max(0, position) % kPositionCount].icon);
}

QString VavezedazeAiPicker::descriptionFor(const SubAgentModel &sub, int position)
{
    if (Loc::isArabic())
        return sub.descriptionArabic;
    const PositionCopy &copy = kPositions[std::max(0, position) % kPositionCount];
    return Loc::language() == QLatin1String("en") ? QString::fromUtf8(copy.en) : QString::fromUtf8(copy.id);
}

VavezedazeAiPicker::VavezedazeAiPicker(QList<SubAgentModel> subAgents, ComingSoonTest isComingSoon, AdaptiveSheet *sheet)
    : QWidget(nullptr), m_sheet(sheet), m_subAgents(std::move(subAgents))
{
    setObjectName(QStringLiteral("VavezedazeAiPicker"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_handle = new Handle(m_sheet, this);
    outer->addWidget(m_handle);
    m_scroll = zqVerticalScrollArea(this, 24);
    m_scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the rows, and the list follows
    outer->addWidget(m_scroll, 1);

    m_list = new QWidget;
    auto *column = new QVBoxLayout(m_list);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(0);
    m_title = new ZQText(reviewCopy(QStringLiteral("AI Fikih Vavezedaze"), QStringLiteral("الذكاء الاصطناعي لفقه التحولات"),
                                    QStringLiteral("Fiqh Vavezedaze AI")),
                         [] { return ZQTypography::screenTitle(); }, m_list);
    column->addWidget(m_title);
    column->addSpacing(8);
    m_subtitle = new ZQText(reviewCopy(QStringLiteral("Pilih AI sesuai kebutuhan penelusuran Anda."),
                                       QStringLiteral("اختر الأداة المناسبة لغرض بحثك."),
                                       QStringLiteral("Choose an AI for your research purpose.")),
                            [this] { return ZQTypography::body(ZQColors::secondaryText(AppTheme::isDarkAt(this))); },
                            m_list);
    column->addWidget(m_subtitle);
    column->addSpacing(24);
    for (int i = 0; i < m_subAgents.size(); ++i) {
        const bool soon = isComingSoon && isComingSoon(m_subAgents.at(i));
        m_soon << soon;
        if (i > 0)
            column->addSpacing(kRowGap);
        column->addWidget(buildRow(m_subAgents.at(i), i, soon));
    }
    column->addStretch(1);
    m_scroll->setWidget(m_list);
    m_list->setAutoFillBackground(false); // the sheet's own surface shows through
}

QWidget *VavezedazeAiPicker::buildRow(const SubAgentModel &sub, int position, bool soon)
{
    auto *surface = new RowSurface;
    auto *row = new QHBoxLayout(surface);
    row->setContentsMargins(14, 14, 16, 14);
    row->setSpacing(14);
    // A row that is coming soon draws its icon and texts faded.
    const double opacity = soon ? kSoonOpacity : 1.0;
    auto *tile = new IconTile(iconFor(position), opacity, surface);
    row->addWidget(tile, 0, Qt::AlignVCenter);
    auto *texts = new QWidget(surface);
    // Faded on purpose: the row's chip says why.
    texts->setProperty(ZQTextRuns::kInactiveProperty, soon);
    auto *column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const QString name = Loc::isArabic() ? sub.nameArabic : Loc::text(sub.storedName);
    auto *nameView = new ZQText(name, [texts, opacity] {
        return ScholarlyFonts::outfit({.color = ZQColors::atOpacity(ZQColors::ink(AppTheme::isDarkAt(texts)), opacity),
                                       .fontSize = 14, .fontWeight = 600, .height = 1.4});
    }, texts);
    nameView->setObjectName(QStringLiteral("pickerName"));
    column->addWidget(nameView);
    auto *description = new ZQText(descriptionFor(sub, position), [texts, opacity] {
        return ScholarlyFonts::outfit({.color = ZQColors::atOpacity(ZQColors::tertiaryText(AppTheme::isDarkAt(texts)), opacity),
                                       .fontSize = 12, .height = 1.35});
    }, texts);
    description->setObjectName(QStringLiteral("pickerDescription"));
    column->addWidget(description);
    row->addWidget(texts, 1);
    if (soon) {
        row->addWidget(new SoonChip(surface), 0, Qt::AlignVCenter);
    } else {
        row->addWidget(new ZQIconView(QStringLiteral("arrow_forward_rounded"), 20, {}, surface), 0, Qt::AlignVCenter);
    }

    AppleInteractiveWrapper::Options options;
    QPointer<AdaptiveSheet> sheet = m_sheet;
    options.onTap = [sheet, position] {
        if (sheet)
            sheet->close(position);
    };
    options.pressedScale = 0.98;
    options.borderRadius = ZQCorners::all(20);
    options.semanticsLabel = name;
    auto *wrapper = new AppleInteractiveWrapper(surface, options, m_list);
    wrapper->setObjectName(QStringLiteral("pickerRow_") + sub.id);
    m_rows << wrapper;
    return wrapper;
}

int VavezedazeAiPicker::maxHeight() const
{
    int cap = m_sheet ? m_sheet->screenSize().height() : 0;
    if (m_sheet && m_sheet->parentWidget())
        cap = std::min(cap, int(m_sheet->parentWidget()->height() * kHeightShare));
    return cap > 0 ? cap : QWIDGETSIZE_MAX;
}

int VavezedazeAiPicker::heightForWidth(int width) const
{
    const int content = m_handle->height() + m_list->heightForWidth(width);
    return std::min(content, maxHeight());
}

QSize VavezedazeAiPicker::sizeHint() const
{
    const int width = m_sheet ? m_sheet->screenSize().width() : kMaxWidth;
    return QSize(width, heightForWidth(width));
}

QCoro::Task<void> VavezedazeAiPicker::show(QWidget *context, QList<SubAgentModel> subAgents, ComingSoonTest isComingSoon,
                                           OnPick onPick)
{
    const QList<SubAgentModel> subs = subAgents;
    AdaptiveSheetOptions options;
    options.isScrollControlled = true;
    options.atBottom = true;
    // Named before the await: GCC 12 destroys temporaries of an awaited call twice.
    AdaptiveSheetBuilder build = [subs, isComingSoon](AdaptiveSheet *sheet) {
        return new VavezedazeAiPicker(subs, isComingSoon, sheet);
    };
    const std::optional<QVariant> picked = co_await showAdaptiveSheet(context, std::move(build), options);
    if (!picked || !picked->canConvert<int>())
        co_return;
    const int index = picked->toInt();
    if (index >= 0 && index < subs.size() && onPick)
        onPick(subs.at(index));
}
