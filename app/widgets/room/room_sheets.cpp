/*
 * Builds the contents of the room's sheets and turns what the user does into a callback or a bool.
 * The language sheet awaits the choice it was given and then closes itself, while the two
 * questions read the value their sheet completes with and take everything but a true bool as no.
 * The font sheet maps whole slider steps to scales and reports them through its callback. The
 * language and font sheets start with sheetColumn(), which puts the grabber and the common margins
 * in place.
 */
#include "widgets/room/room_sheets.h"

#include "core/design/app_theme.h"
#include "core/design/zq_colors.h"
#include "core/design/zq_icon.h"
#include "core/design/zq_text.h"
#include "core/design/zq_typography.h"
#include "core/design/zq_text_runs.h"
#include "core/loc.h"
#include "core/text_keys.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/google_auth/auth_dialog_content.h"
#include "widgets/haptics.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The short bar at the top of a sheet.
class Grabber : public QWidget {
public:
    explicit Grabber(QWidget *parent) : QWidget(parent) { setFixedHeight(16); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ZQColors::border(AppTheme::isDarkAt(this)));
        // Six pixels above, four of bar and six below fill the fixed height of 16. In a widget 320
        // wide the bar starts at (320 - 36) / 2 = 142.
        p.drawRoundedRect(QRectF((width() - 36) / 2.0, 6, 36, 4), 2, 2);
    }
};

// Installs the layout on content itself, so a sheet calls this once, before it adds anything else.
QVBoxLayout *sheetColumn(QWidget *content)
{
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 4, 24, 20);
    column->setSpacing(8);
    column->addWidget(new Grabber(content));
    return column;
}

ZQText *sheetTitle(const QString &text, QWidget *parent)
{
    // The brightness is read when the text is made and captured by value, so the style function
    // does not go back to the parent.
    const bool dark = AppTheme::isDarkAt(parent);
    auto *title = new ZQText(text, [dark] { return AppTheme::forBrightness(dark).dialog.titleStyle; }, parent);
    title->setObjectName(QStringLiteral("sheetTitle"));
    return title;
}

ZQText *sheetHint(const QString &text, QWidget *parent)
{
    const bool dark = AppTheme::isDarkAt(parent);
    auto *hint = new ZQText(text, [dark] { return ZQTypography::body(ZQColors::secondaryText(dark)); }, parent);
    hint->setObjectName(QStringLiteral("sheetHint"));
    return hint;
}

} // namespace

// ---- answer language

OutputLanguageRow::OutputLanguageRow(OutputLanguage language, QWidget *parent)
    : QAbstractButton(parent), m_language(std::move(language))
{
    setObjectName(QStringLiteral("outputLanguage_") + m_language.code);
    setText(m_language.label);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(m_language.label);
    m_spinTimer = new QTimer(this);
    m_spinTimer->setInterval(50);
    // Each tick adds 30 degrees, so a full turn takes 12 ticks of 50 ms, or 600 ms. The remainder
    // keeps the angle below 360.
    connect(m_spinTimer, &QTimer::timeout, this, [this] {
        m_spin = (m_spin + 30) % 360;
        update();
    });
}

void OutputLanguageRow::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

// The timer runs only while the row is busy, so an idle row causes no repaints. The angle is not
// reset, and a later spin goes on from where the last one stopped.
void OutputLanguageRow::setBusy(bool busy)
{
    m_busy = busy;
    if (busy)
        m_spinTimer->start();
    else
        m_spinTimer->stop();
    update();
}

QSize OutputLanguageRow::sizeHint() const
{
    const QFontMetrics fm(ZQTypography::bodyMedium().font());
    // The 60 added to the label's width are the insets paintEvent() gives it: 16 at its start and
    // 44 on the side of the marker. Changing one place means changing the other.
    return QSize(fm.horizontalAdvance(m_language.label) + 32 + 28, 52);
}

QSize OutputLanguageRow::minimumSizeHint() const { return sizeHint(); }

void OutputLanguageRow::paintEvent(QPaintEvent *)
{
    const bool dark = AppTheme::isDarkAt(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel is taken off each side so that the antialiased edge stays inside the widget.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_selected || underMouse()) {
        p.setPen(Qt::NoPen);
        p.setBrush(ZQColors::surfaceSubtle(dark));
        p.drawRoundedRect(area, 14, 14);
    }
    if (m_keyboardFocus) {
        p.setPen(QPen(ZQColors::ink(dark), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The marker sits 16 from the row's end, which is the left side in a right-to-left layout. In
    // a row 300 wide it starts at 264 and ends at 284; the label stops 44 from that edge, 8 before
    // the marker.
    const QRect marker = rtl ? QRect(16, (height() - 20) / 2, 20, 20) : QRect(width() - 36, (height() - 20) / 2, 20, 20);
    const QRect label = rect().adjusted(rtl ? 44 : 16, 0, rtl ? -16 : -44, 0);
    const ZQTextStyle style = ZQTypography::bodyMedium(ZQColors::ink(dark));
    p.setFont(style.font());
    p.setPen(ZQColors::ink(dark));
    // The Arabic label reads right to left whatever the interface language.
    // Placed at the row's start whatever the label's own direction.
    QTextOption option;
    option.setTextDirection(m_language.code == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    // AlignAbsolute keeps Qt from swapping left and right for a right-to-left text, so only the
    // layout direction decides the side. The Arabic label in an English interface thus still
    // starts at the left.
    option.setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft));
    p.drawText(QRectF(label), m_language.label, option);
    // Leaves the label's box, colour and font on the row as a property, refreshed at each paint
    // from the values just drawn.
    setProperty(ZQTextRuns::kProperty, QVariantList{ZQTextRuns::run(QRectF(label), ZQColors::ink(dark), style.font())});
    if (m_busy) {
        p.setPen(QPen(ZQColors::ink(dark), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise. The minus sign
        // therefore makes a growing angle turn clockwise, and the span of 270 degrees leaves a
        // quarter of the circle open.
        p.drawArc(QRectF(marker).adjusted(2, 2, -2, -2), -m_spin * 16, 270 * 16);
    } else if (m_selected) {
        ZQIcon::paint(&p, QRectF(marker), QStringLiteral("check_rounded"), ZQColors::ink(dark));
    }
}

void OutputLanguageRow::focusInEvent(QFocusEvent *event)
{
    // Focus that comes from a click gives no ring; only Tab and Shift+Tab set the flag.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void OutputLanguageRow::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

OutputLanguageSheet::OutputLanguageSheet(AdaptiveSheet *sheet, std::optional<QString> currentCode,
                                         OutputLanguageChoice choose)
    : QWidget(sheet), m_sheet(sheet), m_selected(std::move(currentCode)), m_choose(std::move(choose))
{
    setObjectName(QStringLiteral("outputLanguageSheet"));
    QVBoxLayout *column = sheetColumn(this);
    column->addWidget(sheetTitle(Loc::tr(TextKeys::outputLanguage), this));
    column->addWidget(sheetHint(Loc::tr(TextKeys::outputLanguageHint), this));
    column->addSpacing(8);
    for (const OutputLanguage &language : OutputLanguage::builtIn()) {
        auto *row = new OutputLanguageRow(language, this);
        // Without a current code no row gets the check.
        row->setSelected(m_selected && *m_selected == language.code);
        // The constructor's parameter choose hides the method of the same name, hence this->. The
        // language is captured by value because the loop's reference ends with the loop.
        connect(row, &QAbstractButton::clicked, this, [this, language] { this->choose(language); });
        m_rows << row;
        column->addWidget(row);
    }
}

QCoro::Task<void> OutputLanguageSheet::choose(OutputLanguage language)
{
    if (m_pending)
        co_return;
    // Set before the wait and not cleared afterwards, so a second tap returns at the test above
    // and one sheet makes one choice.
    m_pending = language.code;
    for (OutputLanguageRow *row : m_rows) {
        row->setEnabled(false);
        row->setBusy(row->language().code == language.code);
    }
    // Either widget may be destroyed while the choice runs, so both are tested after the wait.
    QPointer<OutputLanguageSheet> self(this);
    QPointer<AdaptiveSheet> sheet(m_sheet);
    // The copy lives in the coroutine's frame. It keeps the callable and what it has captured
    // alive for the whole wait, even if this widget is deleted meanwhile.
    const OutputLanguageChoice choice = m_choose;
    if (choice) {
        const OutputLanguage chosen = language;
        QCoro::Task<bool> attempt = choice(chosen);
        const bool applied = co_await std::move(attempt);
        Q_UNUSED(applied);
    }
    if (self && sheet)
        sheet->close();
}

QCoro::Task<void> showOutputLanguageSheet(QWidget *context, std::optional<QString> currentCode,
                                          OutputLanguageChoice choose)
{
    // The builder holds its own copies of the code and the callback for the time when the sheet
    // asks for its content. The value the sheet closes with is dropped, because the choice has
    // already gone out through the callback.
    AdaptiveSheetBuilder builder = [currentCode, choose](AdaptiveSheet *sheet) -> QWidget * {
        return new OutputLanguageSheet(sheet, currentCode, choose);
    };
    const std::optional<QVariant> closed = co_await showAdaptiveSheetValue(context, std::move(builder));
    Q_UNUSED(closed);
}

// ---- stop generating and clear history

AdaptiveSheetOptions stopGeneratingDialogOptions()
{
    AdaptiveSheetOptions options;
    // 0.42 * 255 is 107.1, so the alpha is 107.
    options.barrierColor = QColor(0, 0, 0, qRound(0.42 * 255));
    options.entrance = SheetEntrance{220, 0.94};
    options.maxWidth = 360; // a small card, not a sheet-wide panel
    options.outlineWidth = 0.8;
    options.barrierLabel = Loc::tr(TextKeys::stopGeneratingKeep); // what a click outside does
    return options;
}

QCoro::Task<bool> showStopGeneratingDialog(QWidget *context)
{
    AdaptiveSheetBuilder builder = [](AdaptiveSheet *sheet) -> QWidget * {
        auto *content = new AuthDialogContent(sheet);
        content->setObjectName(QStringLiteral("stopGeneratingDialog"));
        content->setMaximumWidth(360);
        content->addTitle(Loc::tr(TextKeys::stopGeneratingTitle));
        content->addAction(ZQButton::Variant::Text, Loc::tr(TextKeys::stopGeneratingKeep), false,
                           QStringLiteral("keepGenerating"));
        ZQButton *stop = content->addAction(ZQButton::Variant::Filled, Loc::tr(TextKeys::stopGeneratingConfirm), true,
                                            QStringLiteral("stopGenerating"));
        stop->setDefault(true);
        // The focus is set on the next turn of the event loop rather than during the build, when
        // the dialog is not yet on screen. The button is the timer's context, so nothing runs if
        // it has been deleted by then.
        QTimer::singleShot(0, stop, [stop] { stop->setFocus(Qt::OtherFocusReason); });
        return content;
    };
    const std::optional<QVariant> value =
        co_await showAdaptiveSheetValue(context, std::move(builder), stopGeneratingDialogOptions());
    // A dismissal may bring no value or one of another type. The type is tested because QVariant
    // would also convert a non-empty string to true.
    const bool confirmed = value && value->typeId() == QMetaType::Bool && value->toBool();
    if (confirmed)
        Haptics::selectionClick();
    co_return confirmed;
}

QCoro::Task<bool> confirmClearChatHistory(QWidget *context)
{
    // Unlike the stop dialog, this one makes no button the default and moves no focus to the
    // delete button.
    AdaptiveSheetBuilder builder = [](AdaptiveSheet *sheet) -> QWidget * {
        auto *content = new AuthDialogContent(sheet);
        content->setObjectName(QStringLiteral("clearChatDialog"));
        content->addTitle(Loc::tr(TextKeys::clearChatHistoryTitle), QStringLiteral("delete_outline"));
        content->addText(Loc::tr(TextKeys::clearChatHistoryDesc));
        content->addAction(ZQButton::Variant::Text, Loc::tr(TextKeys::cancel), false, QStringLiteral("cancelClear"));
        content->addAction(ZQButton::Variant::Elevated, Loc::tr(TextKeys::deleteAction), true,
                           QStringLiteral("confirmClear"));
        return content;
    };
    const std::optional<QVariant> value = co_await showAdaptiveSheetValue(context, std::move(builder));
    co_return value && value->typeId() == QMetaType::Bool && value->toBool();
}

// ---- reading font size

double FontScaleSheet::valueAt(int step)
{
    // Steps outside the slider's range are pulled to its ends. Step 2 gives 0.85 + 0.75 * 2 / 5 =
    // 1.15; the product is already a double, so nothing is lost to integer division.
    const int s = std::clamp(step, 0, kSteps);
    return kMin + (kMax - kMin) * s / kSteps;
}

int FontScaleSheet::nearestStep(double scale)
{
    // The inverse of valueAt(), rounded to the nearest step: 1.2 gives 2.33 and so step 2, and 2.0
    // is first clamped to 1.6 and gives step 5. NaN and infinity count as 1.0, which is step 1.
    const double v = std::isfinite(scale) ? std::clamp(scale, kMin, kMax) : 1.0;
    return static_cast<int>(std::lround((v - kMin) / (kMax - kMin) * kSteps));
}

FontScaleSheet::FontScaleSheet(double scale, std::function<void(double)> onChanged, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fontScaleSheet"));
    const bool dark = AppTheme::isDarkAt(parent);
    QVBoxLayout *column = sheetColumn(this);
    column->addWidget(sheetTitle(Loc::tr(TextKeys::studyOptions), this));
    column->addWidget(sheetHint(Loc::tr(TextKeys::readingFontSizeHint), this));
    column->addSpacing(8);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *small = new ZQText(QStringLiteral("A"), [dark] { return ZQTypography::body(ZQColors::ink(dark)).withSize(14); },
                             this);
    auto *large = new ZQText(QStringLiteral("A"), [dark] { return ZQTypography::body(ZQColors::ink(dark)).withSize(22); },
                             this);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("fontScaleSlider"));
    m_slider->setRange(0, kSteps);
    m_slider->setPageStep(1);
    m_slider->setTickPosition(QSlider::NoTicks);
    // Set before the signal is connected below, so placing the handle does not report a scale.
    m_slider->setValue(nearestStep(scale));
    m_slider->setAccessibleName(Loc::tr(TextKeys::fontSizeLabel));
    // The start value (perhaps off the grid) is left alone until the user moves the slider.
    connect(m_slider, &QSlider::valueChanged, this, [onChanged](int step) {
        if (onChanged)
            onChanged(valueAt(step));
    });
    row->addWidget(small, 0, Qt::AlignVCenter);
    row->addWidget(m_slider, 1);
    row->addWidget(large, 0, Qt::AlignVCenter);
    column->addLayout(row);
}
