/*
 * Lets the user choose the interface language on first run and then moves on to the next page. The
 * screen starts with a suggested language, previews it after its first show without storing it,
 * and keeps the current choice in m_picked. A click on a tile goes through pick(), which updates
 * the screen and stores the language; applyPicked() brings the tiles and the button label in line
 * with m_picked. The continue button stores the choice, marks it as made and replaces this page
 * with either the introduction or the next page. The tiles paint their own border, fill and focus
 * ring.
 */
#include "screens/language_screen.h"

#include "core/app_config.h"
#include "core/design/app_theme.h"
#include "core/design/native_fonts.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_button.h"
#include "core/design/zq_icon_view.h"
#include "core/design/zq_scroll_area.h"
#include "core/design/zq_text.h"
#include "core/design/zq_typography.h"
#include "core/loc.h"
#include "core/navigator.h"
#include "services/language_gate.h"
#include "services/onboarding_gate.h"
#include "widgets/language_switcher.h"
#include "core/motion/motion_math.h"
#include "widgets/onboarding/centred_column.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
bool darkAt(const QWidget *w) { return AppTheme::isDarkAt(w); }
constexpr double kTileRadius = 18;
} // namespace

// ---- tile

LanguageTile::LanguageTile(const QString &code, const QString &label, QWidget *parent)
    : QAbstractButton(parent), m_code(code)
{
    setObjectName(QStringLiteral("language-") + code);
    setCheckable(true);
    // Exclusive choice is not left to Qt: applyPicked() tells each tile whether it is the chosen
    // one.
    setAutoExclusive(false);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setText(label);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 12, 16, 12);
    row->setSpacing(12);
    // Only the Arabic label gets the Arabic face and right-to-left text; the choice rests on the
    // tile's own code, not on the interface language.
    const bool arabic = code == QLatin1String("ar");
    m_label = new ZQText(label, [this, arabic] {
        const QColor ink = ZQColors::ink(darkAt(this));
        if (arabic)
            return ScholarlyFonts::scheherazadeNew({.color = ink, .fontSize = 20, .height = 1.6});
        // Latin labels keep their face in every interface language.
        return NativeFonts::outfit(ink, 16, 500, 1.4, std::nullopt);
    }, this);
    m_label->setWrap(false);
    // The label and the mark let the mouse through, so hover and presses over them belong to the
    // tile itself.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (arabic)
        m_label->setTextDirection(Qt::RightToLeft);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_check = new ZQIconView(QStringLiteral("check_circle_rounded"), 22, std::nullopt, this);
    m_check->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_check, 0, Qt::AlignVCenter);

    m_fill.setDuration(kFillMs);
    m_fill.setStartValue(0.0);
    m_fill.setEndValue(1.0);
    connect(&m_fill, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // A new button is unchecked, so this call starts no animation; it only gives the mark its
    // first colour, which is why m_check has to exist by now.
    setSelected(false);
    // Puts the animation at its start value of 0.0, so the first paint draws no fill.
    m_fill.setCurrentTime(0);
}

void LanguageTile::setSelected(bool selected)
{
    const bool changed = selected != isChecked();
    setChecked(selected);
    // Comes before the early return because the mark needs its colour even when the state stays
    // the same, as in the constructor's first call.
    paintCheck();
    if (!changed)
        return;
    m_fill.stop();
    m_fill.setDirection(selected ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    m_fill.start();
}

void LanguageTile::paintCheck()
{
    // Keeps the space of the mark so labels do not move.
    m_check->setColor(isChecked() ? std::optional<QColor>(ZQColors::ink(darkAt(this))) : QColor(Qt::transparent));
}

void LanguageTile::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // The tile is made before it joins a themed window: the mark takes the
    // theme's ink once it is there, and again when the theme changes.
    if (event->type() == QEvent::PaletteChange)
        paintCheck();
}

QSize LanguageTile::sizeHint() const
{
    const QSize inner = layout()->sizeHint();
    // The tile is at least 60 pixels high but grows with its content: an inner height of 48 gives
    // 60, while 64 stays 64.
    return QSize(inner.width(), std::max(60, inner.height()));
}

QSize LanguageTile::minimumSizeHint() const
{
    // The minimum height equals the preferred one, so a crowded column cannot squash the tile;
    // only its width may shrink, down to what the row needs.
    return QSize(layout()->minimumSize().width(), sizeHint().height());
}

void LanguageTile::paintEvent(QPaintEvent *)
{
    const bool dark = darkAt(this);
    const double t = m_fill.currentValue().toDouble();
    const double border = isChecked() ? 1.5 : 1.0;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A stroke is centred on its path, so the box is moved in by half the border width. With the
    // 1.5 border that is 0.75 on each side, and the line stays within the widget.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, kTileRadius, kTileRadius);
    // The fill follows the animated value, while the border follows the checked state at once. The
    // half-strength hover tint is used only when the animated value is zero, so the two tints do
    // not stack.
    if (t > 0)
        p.fillPath(shape, MotionMath::atOpacity(ZQColors::surfaceSubtle(dark), t));
    else if (m_hovered)
        p.fillPath(shape, MotionMath::atOpacity(ZQColors::surfaceSubtle(dark), 0.5));
    p.setPen(QPen(isChecked() ? ZQColors::ink(dark) : ZQColors::border(dark), border));
    p.drawPath(shape);
    if (hasFocus()) {
        // Inside the border, with a gap: the chosen tile's border is ink too.
        p.setPen(QPen(ZQColors::ink(dark), 2));
        p.drawRoundedRect(box.adjusted(4, 4, -4, -4), kTileRadius - 4, kTileRadius - 4);
    }
}

void LanguageTile::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void LanguageTile::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

// ---- screen

QString LanguageScreen::continueLabel(const QString &code)
{
    // The labels are fixed here and not looked up through Loc, because the button has to follow
    // the picked code, which pick() shows before the interface language has changed.
    if (code == QLatin1String("en"))
        return QStringLiteral("Continue");
    if (code == QLatin1String("ar"))
        return QStringLiteral("متابعة");
    return QStringLiteral("Lanjutkan");
}

LanguageScreen::LanguageScreen(QString next, QWidget *parent)
    : QWidget(parent), m_next(std::move(next)), m_picked(LanguageGate::suggest())
{
    setObjectName(QStringLiteral("LanguageScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The page scrolls when the window is too low for the tiles and the button.
    QScrollArea *scroll = zqVerticalScrollArea(this, 0);
    // Tab goes to the tiles and the button, and the page follows them.
    scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(scroll);

    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(24, 32, 24, 32);
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto centred = [](ZQText *t) {
        t->setAlignment(Qt::AlignHCenter);
        return t;
    };
    auto *brand = centred(new ZQText(QStringLiteral("ZARQELIN AI"), [this] {
        // Latin text: the spaced caps stay spaced under the Arabic interface too.
        ZQTextStyle s = NativeFonts::outfit(ZQColors::tertiaryText(darkAt(this)), 12, 600, 1.4, 2.0);
        s.letterSpacing = 2.0;
        return s;
    }, column));
    brand->setObjectName(QStringLiteral("language-brand"));
    layout->addWidget(brand);
    layout->addSpacing(20);
    // The prompts are literals in three languages, so a reader can recognise one of them whatever
    // the interface language is. Each also sets its own text direction, so the Arabic interface
    // does not turn the Latin lines round.
    auto *title = centred(new ZQText(QStringLiteral("Pilih bahasa"), [this] {
        ZQTextStyle s = NativeFonts::outfit(ZQColors::ink(darkAt(this)), 28, 600, 1.25, -0.5);
        s.letterSpacing = -0.5;
        return s;
    }, column));
    title->setTextDirection(Qt::LeftToRight);
    layout->addWidget(title);
    layout->addSpacing(6);
    auto *english = centred(new ZQText(QStringLiteral("Choose your language"), [this] {
        return NativeFonts::outfit(ZQColors::secondaryText(darkAt(this)), 16, 400, 1.4, std::nullopt);
    }, column));
    english->setTextDirection(Qt::LeftToRight);
    layout->addWidget(english);
    auto *arabic = centred(new ZQText(QStringLiteral("اختر اللغة"), [this] {
        return ScholarlyFonts::scheherazadeNew(
            {.color = ZQColors::secondaryText(darkAt(this)), .fontSize = 18, .height = 1.6});
    }, column));
    arabic->setTextDirection(Qt::RightToLeft);
    layout->addWidget(arabic);
    layout->addSpacing(28);

    for (const LanguageOption &option : LanguageSwitcher::languages()) {
        auto *tile = new LanguageTile(option.code, option.label, column);
        // The code is copied into the lambda, since option refers to a list element that is only
        // valid during the loop.
        connect(tile, &QAbstractButton::clicked, this, [this, code = option.code] { pick(code); });
        m_tiles << tile;
        layout->addWidget(tile);
        layout->addSpacing(12);
    }
    layout->addSpacing(16);
    m_continue = new ZQButton(ZQButton::Variant::Filled, QString(), QString(), column);
    m_continue->setObjectName(QStringLiteral("language-continue"));
    m_continue->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_continue->setStyleFn([](bool dark) {
        ZQButtonStyle s = AppTheme::forBrightness(dark).filledButton;
        // Raises a lower theme height to 52 and leaves a higher one alone: 48 becomes 52, 56 stays
        // 56.
        s.minHeight = std::max(s.minHeight, 52);
        return s;
    });
    connect(m_continue, &QPushButton::clicked, this, [this] { continueToNext(); });
    layout->addWidget(m_continue);

    // Equal stretches above and below centre the column when the page is taller than its content;
    // when it is not, they shrink to nothing and the page scrolls.
    pageLayout->addStretch(1);
    pageLayout->addWidget(new CentredColumn(column, kMaxWidth, page));
    pageLayout->addStretch(1);
    scroll->setWidget(page);
    // Has to come after the tiles and the button are made, as it goes through m_tiles and sets the
    // text of m_continue.
    applyPicked();
    // The continue label and the tiles' faces follow the previewed language.
    Loc::watch(this, [this] { applyPicked(); });
}

LanguageTile *LanguageScreen::tile(const QString &code) const
{
    for (LanguageTile *t : m_tiles)
        if (t->code() == code)
            return t;
    // A code without a tile gives null, so callers have to check the result.
    return nullptr;
}

void LanguageScreen::applyPicked()
{
    // Each tile is told its state, so choosing one also clears the one chosen before. The tiles
    // and the label are both derived from m_picked, which must be set first.
    for (LanguageTile *t : m_tiles)
        t->setSelected(t->code() == m_picked);
    m_continue->setText(continueLabel(m_picked));
}

void LanguageScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget can be shown more than once; the preview belongs to the first time only, so that a
    // later show does not start it again.
    if (m_previewed)
        return;
    m_previewed = true;
    // After the first frame: the whole interface previews the suggestion,
    // without storing it and without the transition.
    QTimer::singleShot(0, this, [this] {
        // m_picked is read when the timer fires and not when it is set, so a tile chosen in
        // between is the one previewed. Nothing is sent if that language is already active.
        if (Loc::language() != m_picked)
            AppConfig::localeNotifier().setValue(m_picked);
    });
}

// The code is taken by value so that it lives in the coroutine's own frame while the storing is
// awaited. No member is used after that wait, so the screen may be gone by then. Since m_busy is
// not set here, another tile can be picked in the meantime.
QCoro::Task<void> LanguageScreen::pick(QString code)
{
    if (m_busy || !AppConfig::isSupportedLocale(code))
        co_return;
    // The screen changes before the language is stored, so the tiles and the label do not wait for
    // storage. If storing fails, the pick still stands and continueToNext() tries to store it
    // again.
    m_picked = code;
    applyPicked();
    try {
        co_await AppConfig::setLocale(code);
    } catch (const std::exception &e) {
        qWarning("[LanguageScreen] Storing the language failed: %s", e.what());
    }
}

QCoro::Task<void> LanguageScreen::continueToNext()
{
    if (m_busy)
        co_return;
    // It is not cleared again: from here on a second press does nothing and pick() ignores the
    // tiles.
    m_busy = true;
    QPointer<LanguageScreen> self(this);
    // Both values are copied before the first wait, and the screen is not read again until self
    // has been checked.
    const QString picked = m_picked;
    const QString next = m_next;
    try {
        // The suggestion is only previewed, so a user who continues without touching a tile would
        // otherwise leave without a stored language. A failure is logged and does not keep the
        // user here.
        co_await AppConfig::setLocale(picked);
    } catch (const std::exception &e) {
        qWarning("[LanguageScreen] Storing the language failed: %s", e.what());
    }
    co_await LanguageGate::markChosen();
    const bool seen = co_await OnboardingGate::seen();
    if (!self)
        co_return;
    Navigator *navigator = Navigator::of(this);
    // While the calls above were awaited another page may have come on top; replacing then would
    // remove the wrong page.
    if (!navigator || navigator->currentPage() != this)
        co_return;
    // When the introduction was not seen, it takes this page's place and receives next as its
    // argument, so the destination is not lost.
    if (seen)
        navigator->pushReplacementNamed(next);
    else
        navigator->pushReplacementNamed(QStringLiteral("/onboarding"), next);
}
