/*
 * Draws a card with today's date in two calendars and keeps it current. refresh() is the clock
 * side: it stores the local time in m_now, arms the midnight timer and calls rebuild() only when
 * the day differs or nothing is built yet. rebuild() is the view side: it throws away m_content
 * and lays out a new header and two date blocks from m_now, the current theme and the text scale.
 * The timer, a return to the foreground and the constructor go through refresh(), while locale and
 * brightness changes call rebuild() directly because the day need not have changed. The rounded
 * background is painted by the card itself, beneath m_content.
 */
#include "widgets/dual_calendar.h"

#include "core/hijri_date_utils.h"
#include "core/loc.h"
#include "core/local_clock.h"
#include "core/locale_scope.h"
#include "core/review_copy.h"
#include "core/text_scale.h"
#include "core/design/app_theme.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_button.h"
#include "core/design/zq_colors.h"
#include "core/design/zq_icon.h"
#include "core/design/zq_icon_view.h"
#include "core/design/zq_tabular_number.h"
#include "core/design/zq_text.h"
#include "core/design/zq_typography.h"
#include "widgets/adaptive_sheet.h"

#include <QFrame>
#include <QGuiApplication>
#include <QTimeZone>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QColor muted(bool dark) { return ZQColors::atOpacity(ZQColors::ink(dark), 0.7); }

// Makes a one pixel line, filled through the palette's Window colour. The vertical form has a
// fixed height and the horizontal one takes whatever width its layout gives.
QFrame *divider(bool vertical, bool dark, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedSize(vertical ? QSize(1, DualCalendar::kDividerHeight) : QSize(QWIDGETSIZE_MAX, 1));
    // setFixedSize() has set the minimum width to QWIDGETSIZE_MAX as well. Without this reset the
    // line would demand that whole width; now it can shrink and only its height of 1 stays fixed.
    if (!vertical)
        line->setMinimumWidth(0);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, ZQColors::borderSubtle(dark));
    line->setPalette(pal);
    return line;
}
} // namespace

DualCalendar::DualCalendar(QWidget *parent)
    : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(20, 18, 20, 20);
    // Single shot, because the distance to the next midnight is worked out afresh in each
    // refresh(), which arms the timer again.
    m_midnightTimer.setSingleShot(true);
    m_midnightTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_midnightTimer, &QTimer::timeout, this, &DualCalendar::refresh);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Timers may have been held back while the application slept.
        if (state == Qt::ApplicationActive)
            refresh();
    });
    LocaleScope::watch(this, [this] { rebuild(); });
    // Comes last, since it needs m_layout and the timer connection. m_content is still null here,
    // so this first call builds the card.
    refresh();
}

qint64 DualCalendar::msToNextMidnight(const QDateTime &now)
{
    // The next day's first valid moment (a zone may skip midnight itself).
    const QDateTime midnight = now.timeSpec() == Qt::TimeZone
        ? QDateTime(now.date().addDays(1), QTime(0, 0), now.timeZone())
        : QDateTime(now.date().addDays(1), QTime(0, 0));
    // At 23:59:30 on an ordinary day this gives 30000. The floor of 0 keeps the result valid as a
    // timer interval.
    return std::max<qint64>(0, now.msecsTo(midnight));
}

void DualCalendar::refresh()
{
    // Taken before m_now is overwritten, as it is the day the card currently shows.
    const QDate shown = m_now.date();
    m_now = zq::localNow();
    m_midnightTimer.stop();
    // QTimer takes an int, so the 64-bit distance is capped before the cast. Should the timer fire
    // slightly before midnight, the day is still the same: the card stays and the timer is armed
    // for the short remainder.
    m_midnightTimer.start(int(std::min<qint64>(msToNextMidnight(m_now), std::numeric_limits<int>::max())));
    // Coming back to the foreground mostly finds the same day: keep the card.
    if (!m_content || m_now.date() != shown)
        rebuild();
}

QString DualCalendar::methodTitle()
{
    return reviewCopy(QStringLiteral("Metode kalender"), QStringLiteral("طريقة التقويم"), QStringLiteral("Calendar method"));
}

QString DualCalendar::methodText()
{
    return reviewCopy(
        QStringLiteral("Tanggal Hijriah menggunakan perhitungan tabular, bukan penetapan rukyat. Tanggal mengikuti "
                       "waktu lokal perangkat."),
        QStringLiteral("يُحسب التاريخ الهجري حسابياً ولا يمثل إثبات الرؤية. يتبع التقويم الوقت المحلي للجهاز."),
        QStringLiteral("Hijri dates use tabular calculation, not a moon-sighting determination. Dates follow local "
                       "device time."));
}

void DualCalendar::showMethodInfo()
{
    // The builder captures nothing and uses only static texts and the sheet it is given, so it
    // does not depend on the card or on the info button that opened it.
    const AdaptiveSheetBuilder build = [](AdaptiveSheet *sheet) -> QWidget * {
        const bool dark = AppTheme::isDarkAt(sheet);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(24, 24, 24, 20);
        column->setSpacing(12);
        column->addWidget(new ZQText(methodTitle(), [dark] {
            return ScholarlyFonts::outfit({.color = ZQColors::ink(dark), .fontSize = 18, .fontWeight = 600});
        }, content));
        column->addWidget(new ZQText(methodText(), [dark] { return ZQTypography::body(ZQColors::secondaryText(dark)); },
                                     content));
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        auto *close = new ZQButton(ZQButton::Variant::Text, Loc::tr(QStringLiteral("close")), QString(), content);
        // With the sheet as context object, the connection ends when the sheet is destroyed.
        QObject::connect(close, &QPushButton::clicked, sheet, [sheet] { sheet->close(); });
        row->addWidget(close);
        column->addSpacing(4);
        column->addLayout(row);
        return content;
    };
    showAdaptiveSheet(this, build);
}

// Builds one date column: label, day, month and year from top to bottom. It parents the block to
// m_content and reads m_dark, so rebuild() must have set both before calling it. The parts are
// named after the block: "hijri" gives "hijriDay", "hijriMonth" and "hijriYear".
QWidget *DualCalendar::buildBlock(const QString &name, const QString &label, int day, const QString &month,
                                  const QString &yearLine)
{
    const bool dark = m_dark;
    auto *block = new QWidget(m_content);
    block->setObjectName(name);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *labelText = new ZQText(label, [dark] { return ZQTypography::caption(muted(dark)); }, block);
    // Tabular figures: the number keeps its width as the days go by.
    auto *dayText = new ZQTabularNumber(QString::number(day), [dark] {
        return ScholarlyFonts::outfit({.color = ZQColors::ink(dark), .fontSize = 32, .fontWeight = 600, .height = 1.2});
    }, block);
    dayText->setObjectName(name + QStringLiteral("Day"));
    auto *monthText = new ZQText(month, [dark] {
        return ScholarlyFonts::outfit({.color = ZQColors::ink(dark), .fontSize = 14, .fontWeight = 600});
    }, block);
    monthText->setObjectName(name + QStringLiteral("Month"));
    auto *yearText = new ZQText(yearLine, [dark] { return ZQTypography::caption(muted(dark)); }, block);
    yearText->setObjectName(name + QStringLiteral("Year"));
    column->addWidget(labelText);
    column->addSpacing(4);
    column->addWidget(dayText);
    column->addWidget(monthText);
    column->addWidget(yearText);
    // Takes up spare height, so two blocks of unequal height side by side still line up at the
    // top.
    column->addStretch(1);
    return block;
}

void DualCalendar::rebuild()
{
    // Stored for paintEvent(), buildBlock() and the comparison in changeEvent(). The text styles
    // copy the value, so a change of brightness reaches them only through another rebuild.
    m_dark = AppTheme::isDarkAt(this);
    if (m_content) {
        // Never rebuilt from inside its own content: gone at once.
        m_layout->removeWidget(m_content);
        // Deleting the container also deletes the header, blocks and divider, which are its
        // children; no other member points into it.
        delete m_content;
    }
    m_content = new QWidget(this);
    m_layout->addWidget(m_content);
    const bool dark = m_dark;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new ZQIconView(QStringLiteral("calendar_month_outlined"), 18, muted(dark), m_content));
    auto *label = new ZQText(reviewCopy(QStringLiteral("Kalender"), QStringLiteral("التقويم"), QStringLiteral("Calendar")),
                             [dark] { return ZQTypography::caption(muted(dark)); }, m_content);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    header->addWidget(label, 1);
    auto *info = new QToolButton(m_content);
    info->setObjectName(QStringLiteral("calendarInfo"));
    info->setAutoRaise(true);
    info->setCursor(Qt::PointingHandCursor);
    info->setToolTip(methodTitle());
    info->setAccessibleName(methodTitle());
    info->setIcon(ZQIcon::icon(QStringLiteral("info_outline"), muted(dark), 18));
    info->setIconSize(QSize(18, 18));
    info->setFixedSize(32, 32);
    connect(info, &QToolButton::clicked, this, &DualCalendar::showMethodInfo);
    header->addWidget(info);
    column->addLayout(header);

    // Both calendars are derived from the one stored date, so the two blocks cannot show different
    // days even if midnight passes during the build.
    const QDate today = m_now.date();
    const CalendarDateParts h = HijriDateUtils::hijriParts(today);
    const CalendarDateParts g = HijriDateUtils::gregorianParts(today);
    QWidget *hijri = buildBlock(QStringLiteral("hijri"),
                                reviewCopy(QStringLiteral("Hijriah"), QStringLiteral("هجري"), QStringLiteral("Hijri")),
                                h.day, h.month, QString::number(h.year) + QLatin1Char(' ') + h.era);
    QWidget *gregorian = buildBlock(QStringLiteral("gregorian"),
                                    reviewCopy(QStringLiteral("Masehi"), QStringLiteral("ميلادي"), QStringLiteral("Gregorian")),
                                    g.day, g.month, QString::number(g.year) + QLatin1Char(' ') + g.era);
    // A scale of 1.5 already stacks the dates, while 1.4 keeps them side by side.
    m_stacked = stacksAt(zq::textScale());
    if (m_stacked) {
        column->addWidget(hijri);
        column->addWidget(divider(false, dark, m_content));
        column->addWidget(gregorian);
    } else {
        auto *row = new QHBoxLayout;
        row->setSpacing(16);
        row->addWidget(hijri, 1);
        row->addWidget(divider(true, dark, m_content), 0, Qt::AlignVCenter);
        row->addWidget(gregorian, 1);
        column->addLayout(row);
    }
    // A child created after its parent became visible starts hidden, so it is shown explicitly.
    // The update() then repaints the card's own background, which may need the new brightness.
    m_content->show();
    update();
}

void DualCalendar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half pixel inset centres the one pixel outline on whole pixels: on a card 300 wide the
    // path runs from 0.5 to 299.5, so the stroke covers 0 to 1 and 299 to 300 and is not clipped.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCorner, kCorner);
    p.fillPath(shape, m_dark ? ZQColors::raised(true) : QColor(Qt::white));
    p.setPen(QPen(ZQColors::borderSubtle(m_dark), 1));
    p.drawPath(shape);
}

void DualCalendar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Only a real switch between light and dark rebuilds the card; other palette changes leave the
    // content in place.
    if (event->type() == QEvent::PaletteChange && AppTheme::isDarkAt(this) != m_dark)
        rebuild();
}
