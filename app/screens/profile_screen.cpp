/*
 * Builds the settings page as one widget tree, and runs the actions started from its rows: theme,
 * language, replay, about, logo, sign-out and account deletion. Colours and texts are fixed while
 * the tree is built, so a change of theme, language, shown user or busy state goes through
 * rebuild(), which swaps in a new tree at the old scroll offset. The two account actions are
 * coroutines that share a pair of busy flags: each asks for confirmation, sets its flag, rebuilds
 * to show it, calls the auth service, then goes to the login route or clears the flag. Code that
 * resumes after a wait checks a QPointer first, because the page may be gone by then. The helper
 * widgets above the page class only draw and measure; they hold no settings.
 */
#include "screens/profile_screen.h"

#include "core/app_config.h"
#include "core/app_copy.h"
#include "core/loc.h"
#include "core/locale_scope.h"
#include "core/navigator.h"
#include "core/design/app_theme.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_button.h"
#include "core/design/zq_button_style.h"
#include "core/design/zq_card.h"
#include "core/design/zq_colors.h"
#include "core/design/zq_icon.h"
#include "core/design/zq_icon_view.h"
#include "core/design/zq_scroll_area.h"
#include "core/design/zq_text.h"
#include "core/design/zq_typography.h"
#include "core/design/zq_text_runs.h"
#include "platform/app_info.h"
#include "platform/native_services.h"
#include "core/onboarding_copy.h"
#include "screens/onboarding_screen.h"
#include "services/auth_service.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/app_snack_bar.h"
#include "widgets/haptics.h"
#include "widgets/legal_links.h"
#include "widgets/zarqelin_mark.h"
#include "widgets/zq_reveal.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QScrollArea>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QVariantAnimation>

#include <utility>

namespace {
// Picks among texts written in place instead of looked up by key. The Indonesian text also serves
// any language code other than "ar" and "en", so the argument order (id, en, ar) matters: swapping
// two compiles and shows the wrong language.
QString byLanguage(const QString &id, const QString &en, const QString &ar)
{
    const QString lang = Loc::language();
    return lang == QLatin1String("ar") ? ar : lang == QLatin1String("en") ? en : id;
}

// Takes the fill of the destructive button style, so the delete row and the warning title keep the
// same red as the button that confirms.
QColor dangerRed(bool dark) { return ZQButtons::destructive(dark).fill; }

// The line is an otherwise empty widget painted by its palette, hence autoFillBackground: without
// it a plain child widget leaves its background unpainted. The colour is set once for the given
// brightness, so a theme change needs a new divider.
QWidget *divider(bool dark)
{
    auto *line = new QWidget;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, ZQColors::borderSubtle(dark));
    line->setPalette(pal);
    return line;
}

// A whole row that reacts to the pointer: tinted while hovered.
class PressableRow : public QAbstractButton {
public:
    explicit PressableRow(QWidget *parent = nullptr) : QAbstractButton(parent)
    {
        // Asks Qt to repaint the row when the pointer enters or leaves; paintEvent reads
        // underMouse() and would otherwise keep showing an old hover state.
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::StrongFocus);
        // A button's own policy keeps it as wide and as tall as its texts on
        // one line; a row narrows to its minimum and grows as its subtitle
        // wraps.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // The four size functions hand the question to the row's layout, because QAbstractButton knows
    // nothing of the child labels put inside it. The fixed sizes apply only while no layout is
    // set. heightForWidth is what lets a wrapped subtitle push the row taller; all four must agree
    // on using the layout or the text is cut.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(200, 56); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(0, 48); }
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    int heightForWidth(int w) const override { return layout() ? layout()->totalHeightForWidth(w) : 56; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QColor ink = ZQColors::ink(AppTheme::isDarkAt(this));
        QPainter p(this);
        // A disabled row gets no tint, so the account rows don't look clickable while an action
        // runs.
        if (isEnabled() && underMouse())
            p.fillRect(rect(), ZQColors::atOpacity(ink, 0.04));
        if (m_keyboardFocus) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(ink, 2));
            // The 2-pixel pen is centred on the path, so insetting by 1 keeps the whole stroke
            // inside the widget instead of clipping its outer half.
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
        }
    }
    void focusInEvent(QFocusEvent *event) override
    {
        // The focus ring is meant for keyboard users: focus gained by Tab or Shift+Tab shows it,
        // focus gained by a click or from code does not. The flag is set before the base handler
        // runs, which asks for the repaint.
        m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
        QAbstractButton::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        m_keyboardFocus = false;
        QAbstractButton::focusOutEvent(event);
    }

private:
    bool m_keyboardFocus = false;
};

// A small turning ring shown in place of an icon while an action runs.
class BusyRing : public QWidget {
public:
    explicit BusyRing(QColor color, QWidget *parent = nullptr) : QWidget(parent), m_color(color)
    {
        setFixedSize(20, 20);
        m_turn.setStartValue(0.0);
        m_turn.setEndValue(360.0);
        m_turn.setDuration(900);
        // Loops until the widget is destroyed; the animation is a member, so it ends with the
        // ring. The 0 and 360 degree ends draw the same picture, which keeps the restart every 900
        // ms from showing as a jump.
        m_turn.setLoopCount(-1);
        connect(&m_turn, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
        m_turn.start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_color, 2, Qt::SolidLine, Qt::RoundCap));
        const double angle = m_turn.currentValue().toDouble();
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise. The minus sign makes
        // the ring turn clockwise: at 90 degrees the start is -1440. The span of 270 * 16 = 4320
        // leaves a quarter of the circle open, so that the turning can be seen. The 2-pixel inset
        // leaves room for the pen.
        p.drawArc(QRectF(2, 2, 16, 16), int(-angle * 16), 270 * 16);
    }

private:
    QColor m_color;
    QVariantAnimation m_turn;
};

// One segment of a segmented choice: an icon or a label, filled when selected.
class Segment : public QAbstractButton {
public:
    // With an icon given, the label is not painted but still serves as tooltip and accessible
    // name; with an empty icon the label itself is drawn.
    Segment(const QString &icon, const QString &label, bool selected, QWidget *parent)
        : QAbstractButton(parent), m_icon(icon), m_selected(selected)
    {
        setText(label);
        setToolTip(Loc::text(label));
        setAccessibleName(label);
        setCheckable(true);
        setChecked(selected);
        setCursor(Qt::PointingHandCursor);
        m_fill.setDuration(200);
        connect(&m_fill, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
        m_fill.setStartValue(selected ? 1.0 : 0.0);
        m_fill.setEndValue(selected ? 1.0 : 0.0);
        m_fill.start();
    }
    QFont labelFont() const { return ScholarlyFonts::outfit({.fontSize = 14, .fontWeight = 600}).font(font()); }
    QSize sizeHint() const override
    {
        // An icon segment is always 48 wide. A label segment is its text plus 24, measured with
        // labelFont(), the same font that paintEvent draws with; measuring with another font could
        // cut the label.
        const int w = m_icon.isEmpty() ? QFontMetrics(labelFont()).horizontalAdvance(text()) + 24 : 48;
        return {w, 48};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const bool dark = AppTheme::isDarkAt(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double f = m_fill.currentValue().toDouble();
        if (f > 0) {
            QPainterPath shape;
            // The radius is larger than half the segment's height (48 - 4 = 44, so 22), and Qt
            // limits it to that half, which gives fully round ends.
            shape.addRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 28, 28);
            p.fillPath(shape, ZQColors::atOpacity(ZQColors::raised(dark), f));
        }
        const QColor color = m_selected ? ZQColors::ink(dark) : ZQColors::secondaryText(dark);
        if (!m_icon.isEmpty()) {
            ZQIcon::paint(&p, QRectF((width() - 22) / 2.0, (height() - 22) / 2.0, 22, 22), m_icon, color);
            return;
        }
        p.setFont(labelFont());
        p.setPen(color);
        p.drawText(rect(), Qt::AlignCenter, text());
        // Publishes the rectangle, colour and font of the text just painted, since a label drawn
        // by hand is not a text widget that could be asked for them. Setting a dynamic property
        // sends an event but does not by itself schedule another paint, so doing this here does
        // not loop.
        setProperty(ZQTextRuns::kProperty, QVariantList{ZQTextRuns::run(QRectF(rect()), color, labelFont())});
    }

private:
    QString m_icon;
    // Fixed at construction, and separate from the button's checked state, which a click changes.
    // The painted selection moves when the page is rebuilt and creates new segments from the
    // stored setting.
    bool m_selected;
    QVariantAnimation m_fill;
};

// Segments side by side with equal widths, or stacked when narrow.
class SegmentedChoice : public QWidget {
public:
    SegmentedChoice(bool stackable, QWidget *parent) : QWidget(parent), m_stackable(stackable)
    {
        // The vertical policy is Fixed with height-for-width, so the parent layout gives the
        // control exactly the height that heightForWidth computes for one row or for the stacked
        // form.
        QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Fixed);
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
    }
    // Segments are placed by resizeEvent, not by a layout, so add them before the control gets its
    // size. One added later stays unplaced until the next resize.
    void add(Segment *segment) { segment->setParent(this); m_segments << segment; }
    // The one place that decides the arrangement. heightForWidth and resizeEvent both ask it, so
    // the reserved height and the placed segments cannot disagree for the same width.
    bool stacked(int w) const { return m_stackable && w < ProfileScreen::kStackBelow; }
    bool hasHeightForWidth() const override { return true; }
    // The extra 8 is the 4-pixel inset above and below. Three segments need 48 + 8 = 56 side by
    // side, and 3 * 48 + 8 = 152 when stacked.
    int heightForWidth(int w) const override { return (stacked(w) ? int(m_segments.size()) * 48 : 48) + 8; }
    QSize sizeHint() const override { return {360, 56}; }
    QSize minimumSizeHint() const override
    {
        int widest = 0;
        // A stackable control may shrink to its widest segment, since it can put the others below.
        // One that can't stack needs that width for each segment, because they are all made
        // equally wide: with three segments of 48 the results are 56 and 152.
        for (Segment *s : m_segments)
            widest = std::max(widest, s->minimumSizeHint().width());
        // Taller stacked forms come from heightForWidth.
        return {m_stackable ? widest + 8 : widest * int(m_segments.size()) + 8, 56};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 28, 28);
        p.fillPath(shape, ZQColors::surfaceSubtle(AppTheme::isDarkAt(this)));
    }
    void resizeEvent(QResizeEvent *) override
    {
        const QRect inner = rect().adjusted(4, 4, -4, -4);
        const int n = int(m_segments.size());
        // With no segments the loop body never runs, so the division by n below is not reached.
        for (int i = 0; i < n; ++i) {
            if (stacked(width())) {
                m_segments[i]->setGeometry(inner.x(), inner.y() + i * 48, inner.width(), 48);
            } else {
                const int w = inner.width() / n;
                // Integer division may leave a few pixels over, and the last segment takes them.
                // At a width of 360 the inner width is 352, so w is 117 and the last one gets 352
                // - 234 = 118; otherwise a gap would show at the end of the track.
                const QRect r(inner.x() + i * w, inner.y(), i == n - 1 ? inner.width() - i * w : w, 48);
                // Positions are worked out from left to right, and visualRect mirrors them within
                // the control in a right-to-left layout, so that the first segment lands at the
                // right end. m_ltrOnly skips the mirroring.
                m_segments[i]->setGeometry(m_ltrOnly ? r : QStyle::visualRect(layoutDirection(), rect(), r));
            }
        }
        updateGeometry();
    }

public:
    // Read during resizeEvent and does not trigger a new layout when changed, so set it before the
    // control is first sized.
    bool m_ltrOnly = false;

private:
    bool m_stackable;
    QList<Segment *> m_segments;
};

// Adding the content to the layout makes the card its parent, so callers pass a parentless or
// temporary-parent widget and afterwards handle only the returned card.
QWidget *card(QWidget *content)
{
    auto *c = new ZQCard;
    auto *layout = new QVBoxLayout(c);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(content);
    return c;
}
} // namespace

ProfileScreen::ProfileScreen(QWidget *parent) : QWidget(parent)
{
    // This layout must exist before the user stream is listened to, because rebuild() swaps the
    // page's root through layout() and the listener may call rebuild().
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Starts from the cached user so that the first build can show a name without waiting for the
    // stream.
    m_streamUser = AuthService().cachedCurrentUser();
    QPointer<ProfileScreen> self(this);
    m_userSubscription = AuthService().userStream().listen([self](const std::optional<UserModel> &user) {
        if (!self)
            return;
        // The stream repeats the session's user as it reads it again (and
        // passes through none on the way): the page is built again only
        // when the name or address it shows changes.
        self->m_streamUser = user;
        // Compares the values after their fallbacks, not the raw user. When the stream passes
        // through none, headerName() and headerEmail() fall back to the cached or cloud user, and
        // if that gives the same pair nothing is rebuilt. Without a root there is nothing to keep,
        // so the page is built.
        if (self->m_root && std::pair(self->headerName(), self->headerEmail()) == self->m_shownUser)
            return;
        self->rebuild();
    });
    connect(&AppConfig::themeNotifier(), &ChangeNotifier::changed, this, [this] { rebuild(); });
    LocaleScope::watch(this, [this] { rebuild(); });
    rebuild();
    // Started after the first build so that the about row already exists when the version arrives.
    // The returned task is not awaited; the coroutine catches its own failures for that reason.
    loadAppVersion();
}

ProfileScreen::~ProfileScreen() = default;

// Tries the streamed user, or the cached one if the stream has none, then the cloud account's
// display name, then a generic word in the current language. An empty name counts as missing at
// each step, so the result is not empty and the badge has a letter to show.
QString ProfileScreen::headerName() const
{
    const std::optional<UserModel> m = m_streamUser ? m_streamUser : AuthService().cachedCurrentUser();
    if (m && !m->name().isEmpty())
        return m->name();
    if (const std::optional<CloudUser> cloud = AuthService().currentUser(); cloud && !cloud->displayName.isEmpty())
        return cloud->displayName;
    return byLanguage(QStringLiteral("Pengguna"), QStringLiteral("User"), QStringLiteral("مستخدم"));
}

// Follows the same order as headerName(), but has no generic text to end with: the result can be
// empty, and buildHeader() then leaves the address line out.
QString ProfileScreen::headerEmail() const
{
    const std::optional<UserModel> m = m_streamUser ? m_streamUser : AuthService().cachedCurrentUser();
    if (m && !m->email().isEmpty())
        return m->email();
    if (const std::optional<CloudUser> cloud = AuthService().currentUser())
        return cloud->email;
    return {};
}

// Puts a zero-width space after the "@", which lets a long address wrap there instead of widening
// the page. The result is for display only: it is one invisible character longer than the real
// address and must not be compared with it or sent anywhere.
QString ProfileScreen::breakableEmail(const QString &email)
{
    return QString(email).replace(QLatin1Char('@'), QStringLiteral("@\u200B"));
}

// Takes the first grapheme, not the first QChar: a letter with a combining mark, or a character
// stored as two QChars, would otherwise be cut in half. "  siti" gives "S". A name that is empty
// or only spaces falls back to the first letter of the app's name.
QString ProfileScreen::badgeLetter(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return Loc::tr(QStringLiteral("appName")).left(1).toUpper();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype end = finder.toNextBoundary();
    return trimmed.left(end > 0 ? end : 1).toUpper();
}

// A stored value that is not a supported locale selects "id", the same fallback that byLanguage()
// uses, so one language segment is marked even then.
QString ProfileScreen::selectedLanguage()
{
    const QString value = AppConfig::localeNotifier().value();
    return AppConfig::isSupportedLocale(value) ? value : QStringLiteral("id");
}

QCoro::Task<void> ProfileScreen::loadAppVersion()
{
    QPointer<ProfileScreen> self(this);
    // The local shared pointer keeps the service alive while load() is suspended. Without a
    // service the version simply stays as it was.
    std::shared_ptr<AppInfo> info = NativeServices::instance().appInfo;
    if (!info)
        co_return;
    try {
        const AppVersionInfo v = co_await info->load();
        if (!self)
            co_return;
        // Joins version and build number with a plus sign: "2.1.0" and "34" become "2.1.0+34".
        m_appVersion = v.version + QLatin1Char('+') + v.buildNumber;
        // Only the about row shows the version: no second build of the page.
        if (auto *about = m_root ? m_root->findChild<ZQText *>(QStringLiteral("aboutRowSubtitle")) : nullptr)
            about->setText(AppCopy::versionWithTagline(m_appVersion));
        else
            rebuild();
    } catch (const std::exception &e) {
        qWarning() << "[ProfileScreen] Version not read:" << e.what();
    }
}

// The parameters are taken by value because a coroutine keeps its own copies while suspended;
// references could point at strings that the caller has already dropped. The flag adds the icon
// and also turns the title red, while the confirming button is styled as destructive either way.
QCoro::Task<bool> ProfileScreen::confirm(QString title, QString body, QString action, bool withWarningIcon)
{
    const AdaptiveSheetBuilder build = [title, body, action, withWarningIcon](AdaptiveSheet *sheet) -> QWidget * {
        const bool dark = AppTheme::isDarkAt(sheet);
        const QColor titleColor = withWarningIcon ? dangerRed(dark) : ZQColors::ink(dark);
        auto *content = new QWidget;
        content->setObjectName(QStringLiteral("confirmDialog"));
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(24, 24, 24, 20);
        column->setSpacing(12);
        auto *titleRow = new QHBoxLayout;
        titleRow->setSpacing(10);
        if (withWarningIcon)
            titleRow->addWidget(new ZQIconView(QStringLiteral("warning_amber_rounded"), 22, titleColor, content));
        titleRow->addWidget(new ZQText(title, [titleColor] {
            return ScholarlyFonts::outfit({.color = titleColor, .fontSize = 18, .fontWeight = 600});
        }, content), 1);
        column->addLayout(titleRow);
        column->addWidget(new ZQText(body, [dark] { return ZQTypography::body(ZQColors::secondaryText(dark)); }, content));
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        auto *cancel = new ZQButton(ZQButton::Variant::Text, Loc::tr(QStringLiteral("cancel")), QString(), content);
        cancel->setObjectName(QStringLiteral("cancel"));
        auto *ok = new ZQButton(ZQButton::Variant::Filled, action, QString(), content);
        ok->setObjectName(QStringLiteral("confirm"));
        ok->setStyleFn([](bool d) { return ZQButtons::destructive(d); });
        // The two buttons close the sheet with a value, and that value becomes the result of the
        // co_await below.
        QObject::connect(cancel, &QPushButton::clicked, sheet, [sheet] { sheet->close(false); });
        QObject::connect(ok, &QPushButton::clicked, sheet, [sheet] { sheet->close(true); });
        row->addWidget(cancel);
        row->addWidget(ok);
        column->addSpacing(4);
        column->addLayout(row);
        return content;
    };
    const std::optional<bool> answer = co_await showAdaptiveSheet<bool>(this, build);
    // A sheet dismissed without either button gives no answer, and that counts as a refusal.
    // Callers must check that the page still exists before they use members, since it may have
    // been destroyed while the sheet was open.
    co_return answer.value_or(false);
}

QCoro::Task<void> ProfileScreen::logout()
{
    if (m_isLoggingOut || m_isDeletingAccount)
        co_return;
    QPointer<ProfileScreen> self(this);
    const bool yes = co_await confirm(Loc::tr(QStringLiteral("logoutDialogTitle")), Loc::tr(QStringLiteral("logoutDialogBody")),
                                      Loc::tr(QStringLiteral("logoutButton")), false);
    // The flags are tested again because they are not set while the sheet is open: the other
    // account action may have started in the meantime. From here to the next co_await nothing else
    // can run in between, so the test and the setting of the flag belong together.
    if (!self || !yes || m_isLoggingOut || m_isDeletingAccount)
        co_return;
    m_isLoggingOut = true;
    rebuild();
    // Drawn before the sign-out starts: its first steps may hold this thread
    // (the web engine loads to clear its store).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    repaint();
    try {
        co_await AuthService().signOut();
    } catch (const std::exception &e) {
        qWarning() << "[ProfileScreen] Sign-out failed:" << e.what();
        // The failure is logged even if the page is gone, but its members are touched only if it
        // is still there. Clearing the flag before the rebuild is what enables the account rows
        // again.
        if (self) {
            m_isLoggingOut = false;
            rebuild();
        }
        co_return;
    }
    if (!self)
        co_return;
    // After a successful sign-out the flag stays set, so the account rows remain disabled until
    // the page is replaced.
    if (Navigator *nav = Navigator::of(this))
        nav->replaceAllNamed(QStringLiteral("/login"));
}

// Follows the same path as logout(), but carries a failure out of the catch block as text, so that
// the check for the page comes once, before both outcomes.
QCoro::Task<void> ProfileScreen::deleteAccount()
{
    if (m_isLoggingOut || m_isDeletingAccount)
        co_return;
    QPointer<ProfileScreen> self(this);
    const bool yes = co_await confirm(Loc::tr(QStringLiteral("deleteAccountTitle")),
                                      Loc::tr(QStringLiteral("deleteAccountBody")),
                                      Loc::tr(QStringLiteral("deleteAccountButton")), true);
    if (!self || !yes || m_isLoggingOut || m_isDeletingAccount)
        co_return;
    m_isDeletingAccount = true;
    rebuild();
    QString failure;
    try {
        co_await AuthService().deleteAccount();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
        // An empty string means success below, so an exception without a message needs some text,
        // or it would be reported as a deleted account.
        if (failure.isEmpty())
            failure = QStringLiteral("unknown");
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        qWarning().noquote() << "[ProfileScreen] Account deletion failed:" << failure;
        m_isDeletingAccount = false;
        rebuild();
        // The kind of failure is recognised by a fragment of the message. A session that is too
        // old asks the user to sign in again; anything else is shown as a network error.
        AppSnackBar::error(this, Loc::tr(failure.contains(QLatin1String("requires-recent-login"))
                                             ? QStringLiteral("recentLoginRequired")
                                             : QStringLiteral("networkError")));
        co_return;
    }
    AppSnackBar::success(this, Loc::tr(QStringLiteral("deleteAccountSuccess")));
    if (Navigator *nav = Navigator::of(this))
        nav->replaceAllNamed(QStringLiteral("/login"));
}

void ProfileScreen::replayIntroduction()
{
    // With the replay flag set, the introduction returns here when it ends, so the "/login" target
    // only fills the parameter. The page is pushed over this one, which keeps its state.
    if (Navigator *nav = Navigator::of(this))
        nav->pushPage(new OnboardingScreen(QStringLiteral("/login"), true), QStringLiteral("/onboarding"));
}

void ProfileScreen::showAboutModal()
{
    QPointer<ProfileScreen> self(this);
    // The text is copied before the sheet opens, so a version that arrives later does not change
    // an open sheet.
    const QString version = AppCopy::versionWithTagline(m_appVersion);
    const AdaptiveSheetBuilder build = [self, version](AdaptiveSheet *sheet) -> QWidget * {
        const bool dark = AppTheme::isDarkAt(sheet);
        auto *content = new QWidget;
        content->setObjectName(QStringLiteral("aboutDialog"));
        content->setLayoutDirection(Loc::isArabic() ? Qt::RightToLeft : Qt::LeftToRight);
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(24, 24, 24, 20);
        column->setSpacing(10);
        column->addWidget(new ZQText(Loc::tr(QStringLiteral("aboutTitle")), [dark] {
            return ScholarlyFonts::outfit({.color = ZQColors::ink(dark), .fontSize = 20, .fontWeight = 600});
        }, content));
        column->addWidget(new ZQText(version, [dark] { return ZQTypography::caption(ZQColors::secondaryText(dark)); }, content));
        column->addWidget(new ZQText(Loc::tr(QStringLiteral("aboutDescription")),
                                     [dark] { return ZQTypography::body(ZQColors::ink(dark)); }, content));
        column->addWidget(new ZQText(Loc::tr(QStringLiteral("aboutScholarlyPrinciple")),
                                     [dark] { return ZQTypography::caption(ZQColors::secondaryText(dark)); }, content));
        column->addWidget(divider(dark));
        // Each entry's key has two uses: it names the row widget and looks up its label, so
        // renaming a translation key also renames the widget.
        const struct {
            const char *key;
            const char *icon;
            LegalLinks::Document doc;
        } docs[] = {{"termsOfService", "article_outlined", LegalLinks::Document::terms},
                    {"privacyPolicy", "security_outlined", LegalLinks::Document::privacy},
                    {"aiGuideline", "menu_book_outlined", LegalLinks::Document::guideline},
                    {"supportAndContact", "headset_mic_outlined", LegalLinks::Document::contact}};
        for (const auto &d : docs) {
            auto *row = new PressableRow(content);
            row->setObjectName(QString::fromLatin1(d.key));
            row->setCursor(Qt::PointingHandCursor);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(4, 10, 4, 10);
            line->setSpacing(12);
            line->addWidget(new ZQIconView(QString::fromLatin1(d.icon), 20, ZQColors::ink(dark), row));
            line->addWidget(new ZQText(Loc::text(Loc::tr(QString::fromLatin1(d.key))),
                                       [dark] { return ZQTypography::bodyMedium(ZQColors::ink(dark)); }, row), 1);
            line->addWidget(new ZQIconView(QStringLiteral("chevron_right_rounded"), 18, ZQColors::secondaryText(dark), row));
            const LegalLinks::Document doc = d.doc;
            // The sheet closes first, then the document opens with the page as its context,
            // because the sheet is going away. The page is held weakly, as it may be destroyed
            // while the sheet is still up. The document is copied into the lambda since the table
            // lives only as long as the builder runs.
            QObject::connect(row, &QAbstractButton::clicked, sheet, [sheet, self, doc] {
                sheet->close();
                if (self)
                    LegalLinks::open(self, doc);
            });
            column->addWidget(row);
        }
        auto *close = new ZQButton(ZQButton::Variant::Filled, Loc::tr(QStringLiteral("close")), QString(), content);
        QObject::connect(close, &QPushButton::clicked, sheet, [sheet] { sheet->close(); });
        column->addSpacing(6);
        column->addWidget(close);
        return content;
    };
    showAdaptiveSheet(this, build);
}

void ProfileScreen::showLogoPhilosophy()
{
    const AdaptiveSheetBuilder build = [](AdaptiveSheet *sheet) -> QWidget * {
        const bool dark = AppTheme::isDarkAt(sheet);
        auto *content = new QWidget;
        content->setObjectName(QStringLiteral("logoPhilosophy"));
        content->setLayoutDirection(Loc::isArabic() ? Qt::RightToLeft : Qt::LeftToRight);
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(24, 28, 24, 24);
        column->setSpacing(12);
        column->addWidget(new ZarqelinMark(88, std::nullopt, content), 0, Qt::AlignHCenter);
        column->addWidget(new ZQText(Loc::tr(QStringLiteral("brandPhilosophyTitle")), [dark] {
            return ScholarlyFonts::outfit({.color = ZQColors::ink(dark), .fontSize = 20, .fontWeight = 600});
        }, content));
        column->addWidget(new ZQText(Loc::tr(QStringLiteral("logoPhilosophyLead")),
                                     [dark] { return ZQTypography::body(ZQColors::secondaryText(dark)); }, content));
        // The texts come from numbered keys: for i = 3 the card shows "03", "logoPart3" and
        // "logoPart3Sub". Adding a card needs both keys in each language as well as a higher
        // limit.
        for (int i = 1; i <= 4; ++i) {
            auto *box = new ZQCard(content);
            box->setCorners(ZQCorners{16, 16, 16, 16});
            box->setFill(QColor(Qt::transparent));
            auto *row = new QHBoxLayout(box);
            row->setContentsMargins(16, 14, 16, 14);
            row->setSpacing(14);
            row->addWidget(new ZQText(QStringLiteral("0%1").arg(i), [dark] {
                return ScholarlyFonts::outfit({.color = ZQColors::secondaryText(dark), .fontSize = 14, .fontWeight = 600});
            }, box), 0, Qt::AlignTop);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(2);
            texts->addWidget(new ZQText(Loc::tr(QStringLiteral("logoPart%1").arg(i)),
                                        [dark] { return ZQTypography::cardTitle(ZQColors::ink(dark)); }, box));
            texts->addWidget(new ZQText(Loc::tr(QStringLiteral("logoPart%1Sub").arg(i)),
                                        [dark] { return ZQTypography::body(ZQColors::secondaryText(dark)); }, box));
            row->addLayout(texts, 1);
            column->addWidget(box);
        }
        column->addWidget(new ZQText(Loc::tr(QStringLiteral("brandPhilosophy")),
                                     [dark] { return ZQTypography::caption(ZQColors::secondaryText(dark)); }, content));
        return content;
    };
    showAdaptiveSheet(this, build, AdaptiveSheetOptions{.isScrollControlled = false});
}

QWidget *ProfileScreen::buildHeader()
{
    const bool dark = m_dark;
    const QString name = headerName();
    const QString email = headerEmail();
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(14);
    auto *badge = new ZQText(badgeLetter(name), [dark] {
        return ScholarlyFonts::outfit({.color = ZQColors::onInverted(dark), .fontSize = 20, .fontWeight = 600});
    });
    badge->setObjectName(QStringLiteral("badge"));
    badge->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    auto *badgeBox = new ZQCard(header);
    badgeBox->setFill(ZQColors::ink(dark));
    badgeBox->setBorder(QColor(Qt::transparent));
    badgeBox->setCorners(ZQCorners{14, 14, 14, 14});
    badgeBox->setFixedSize(48, 48);
    auto *badgeLayout = new QVBoxLayout(badgeBox);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    badgeLayout->addWidget(badge);
    row->addWidget(badgeBox, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *nameText = new ZQText(name, [dark] { return ZQTypography::cardTitle(ZQColors::ink(dark)).withSize(18); }, header);
    nameText->setObjectName(QStringLiteral("headerName"));
    texts->addWidget(nameText);
    if (!email.isEmpty()) {
        auto *emailText = new ZQText(breakableEmail(email),
                                     [dark] { return ZQTypography::body(ZQColors::secondaryText(dark)); }, header);
        emailText->setObjectName(QStringLiteral("headerEmail"));
        // An address reads from left to right in Arabic too; without this its parts could appear
        // reordered around the "@" and the dots.
        emailText->setTextDirection(Qt::LeftToRight);
        if (Loc::isArabic())
            emailText->setAlignment(Qt::AlignRight);
        texts->addWidget(emailText);
    }
    row->addLayout(texts, 1);
    // Enters once: a page built again (a busy action, a language) shows it in place.
    if (std::exchange(m_headerEntered, true))
        return header;
    return new ZQReveal(0, std::nullopt, header);
}

QWidget *ProfileScreen::buildAppearanceCard()
{
    const bool dark = m_dark;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(12);
    // Captures the column and content by reference, so it may be called only inside this function,
    // and each call adds its row at the current end of the column.
    const auto heading = [&](const QString &icon, const QString &text) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(new ZQIconView(icon, 20, ZQColors::ink(dark), content));
        row->addWidget(new ZQText(text, [dark] { return ZQTypography::bodyMedium(ZQColors::ink(dark)); }, content), 1);
        column->addLayout(row);
    };
    heading(QStringLiteral("palette_outlined"), Loc::tr(QStringLiteral("appearance")));
    auto *theme = new SegmentedChoice(true, content);
    theme->setObjectName(QStringLiteral("themeChoice"));
    const ThemeMode mode = AppConfig::themeNotifier().value();
    const struct {
        ThemeMode mode;
        QString icon;
        QString label;
    } modes[] = {{ThemeMode::System, QStringLiteral("brightness_auto_outlined"),
                  byLanguage(QStringLiteral("Otomatis"), QStringLiteral("System"), QStringLiteral("تلقائي"))},
                 {ThemeMode::Light, QStringLiteral("light_mode_outlined"), Loc::tr(QStringLiteral("modeLight"))},
                 {ThemeMode::Dark, QStringLiteral("dark_mode_outlined"), Loc::tr(QStringLiteral("modeDark"))}};
    for (const auto &m : modes) {
        auto *segment = new Segment(m.icon, m.label, m.mode == mode, theme);
        segment->setObjectName(QStringLiteral("theme_") + AppConfig::themeModeName(m.mode));
        const ThemeMode chosen = m.mode;
        // The handler only stores the choice. The page is drawn anew by the theme notifier that
        // the constructor listens to, so no segment is updated here. The mode is copied because
        // the loop's table is gone by the time of a click.
        connect(segment, &QAbstractButton::clicked, this, [chosen] {
            Haptics::selectionClick();
            AppConfig::setThemeMode(chosen);
        });
        theme->add(segment);
    }
    column->addWidget(theme);
    column->addWidget(divider(dark));
    heading(QStringLiteral("translate_rounded"), Loc::tr(QStringLiteral("language")));
    auto *languages = new SegmentedChoice(false, content);
    languages->setObjectName(QStringLiteral("languageChoice"));
    languages->m_ltrOnly = true; // ID, EN, AR in this order in every language
    const QString selected = selectedLanguage();
    for (const QString &code : {QStringLiteral("id"), QStringLiteral("en"), QStringLiteral("ar")}) {
        auto *segment = new Segment(QString(), code.toUpper(), code == selected, languages);
        segment->setObjectName(QStringLiteral("language_") + code);
        connect(segment, &QAbstractButton::clicked, this, [code] {
            Haptics::selectionClick();
            // The lambda captures nothing and takes the code as a parameter, which the coroutine
            // keeps in its own frame. A capture would live in the lambda object, which is
            // destroyed when the click handler returns, while setLocale() may still be pending.
            // Failures are caught inside because the task is not awaited.
            auto change = [](QString code) -> QCoro::Task<void> {
                try {
                    co_await AppConfig::setLocale(code);
                } catch (const std::exception &e) {
                    qWarning() << "[ProfileScreen] Language not changed:" << e.what();
                }
            };
            change(code);
        });
        languages->add(segment);
    }
    column->addWidget(languages);
    return card(content);
}

QWidget *ProfileScreen::buildGeneralCard()
{
    const bool dark = m_dark;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    // Builds one row with its action and a divider below it. The leading widget may come without a
    // parent, since the row adopts it. An empty subtitle creates no label at all, so code that
    // looks for one by name must allow for its absence.
    const auto tile = [&](const QString &name, QWidget *leading, const QString &title, const QString &subtitle,
                          std::function<void()> action) {
        auto *row = new PressableRow(content);
        row->setObjectName(name);
        row->setCursor(Qt::PointingHandCursor);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(16, 12, 16, 12);
        line->setSpacing(14);
        leading->setParent(row);
        line->addWidget(leading, 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(new ZQText(Loc::text(title), [dark] { return ZQTypography::bodyMedium(ZQColors::ink(dark)); }, row));
        if (!subtitle.isEmpty()) {
            auto *sub = new ZQText(subtitle, [dark] { return ZQTypography::caption(ZQColors::secondaryText(dark)); }, row);
            // loadAppVersion() finds the about row's subtitle by this name, "aboutRow" plus
            // "Subtitle".
            sub->setObjectName(name + QStringLiteral("Subtitle"));
            texts->addWidget(sub);
        }
        line->addLayout(texts, 1);
        line->addWidget(new ZQIconView(QStringLiteral("chevron_right_rounded"), 18, ZQColors::secondaryText(dark), row));
        connect(row, &QAbstractButton::clicked, this, std::move(action));
        column->addWidget(row);
        column->addWidget(divider(dark));
    };
    const auto icon = [dark](const char *name) { return new ZQIconView(QString::fromLatin1(name), 20, ZQColors::ink(dark)); };
    tile(QStringLiteral("replayRow"), icon("slideshow_outlined"), OnboardingCopy::replayTitle(),
         OnboardingCopy::replaySubtitle(), [this] { replayIntroduction(); });
    tile(QStringLiteral("aiHelpRow"), icon("help_outline"), Loc::tr(QStringLiteral("aiHelpTitle")),
         Loc::tr(QStringLiteral("aiHelpSubtitle")), [this] { emit aiHelpRequested(); });
    tile(QStringLiteral("aboutRow"), icon("info_outline"), Loc::tr(QStringLiteral("aboutTitle")),
         AppCopy::versionWithTagline(m_appVersion), [this] { showAboutModal(); });
    tile(QStringLiteral("logoRow"), new ZarqelinMark(22), Loc::tr(QStringLiteral("logoPhilosophyRow")),
         Loc::tr(QStringLiteral("logoPhilosophyRowSub")), [this] { showLogoPhilosophy(); });

    // Sign-out: never shows the busy ring, only its label changes.
    auto *row = new PressableRow(content);
    row->setObjectName(QStringLiteral("logoutRow"));
    // Either running action disables both account rows, here and in buildDangerCard(), so sign-out
    // and deletion can't overlap. The state is read once per build: a change of the flags shows
    // only after rebuild().
    const bool enabled = !m_isLoggingOut && !m_isDeletingAccount;
    row->setEnabled(enabled);
    if (enabled)
        row->setCursor(Qt::PointingHandCursor);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(16, 12, 16, 12);
    line->setSpacing(14);
    line->addWidget(new ZQIconView(QStringLiteral("logout_rounded"), 20, ZQColors::ink(dark), row));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *label = new ZQText(Loc::tr(m_isLoggingOut ? QStringLiteral("loggingOut") : QStringLiteral("logoutButton")),
                             [dark] { return ZQTypography::bodyMedium(ZQColors::ink(dark)); }, row);
    label->setObjectName(QStringLiteral("logoutLabel"));
    texts->addWidget(label);
    texts->addWidget(new ZQText(Loc::tr(QStringLiteral("logoutSub")),
                                [dark] { return ZQTypography::caption(ZQColors::secondaryText(dark)); }, row));
    line->addLayout(texts, 1);
    connect(row, &QAbstractButton::clicked, this, [this] { logout(); });
    column->addWidget(row);
    return card(content);
}

QWidget *ProfileScreen::buildDangerCard()
{
    const bool dark = m_dark;
    const QColor red = dangerRed(dark);
    // Created without a parent; card() takes it over. As this row is the whole content of its
    // card, no column is needed around it.
    auto *row = new PressableRow;
    row->setObjectName(QStringLiteral("deleteRow"));
    const bool enabled = !m_isLoggingOut && !m_isDeletingAccount;
    row->setEnabled(enabled);
    if (enabled)
        row->setCursor(Qt::PointingHandCursor);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(16, 14, 16, 14);
    line->setSpacing(14);
    // The ring replaces the icon at the same size of 20, so the label doesn't move when deletion
    // starts.
    if (m_isDeletingAccount) {
        auto *ring = new BusyRing(red, row);
        ring->setObjectName(QStringLiteral("deleteBusy"));
        line->addWidget(ring);
    } else {
        line->addWidget(new ZQIconView(QStringLiteral("delete_outline"), 20, red, row));
    }
    line->addWidget(new ZQText(Loc::tr(QStringLiteral("deleteAccountButton")),
                               [red] { return ZQTypography::bodyMedium(red); }, row), 1);
    connect(row, &QAbstractButton::clicked, this, [this] { deleteAccount(); });
    return card(row);
}

// Replaces the whole tree. The brightness is read first because the build functions below take it
// from m_dark, and the outer layout from the constructor must already exist. Pointers to widgets
// inside the page are stale after each call.
void ProfileScreen::rebuild()
{
    m_dark = AppTheme::isDarkAt(this);
    int scrollY = 0;
    if (m_root) {
        // Read before m_scroll is given the new scroll area further down; later the old offset
        // would be lost and the page would jump to the top.
        scrollY = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
        layout()->removeWidget(m_root);
        m_root->hide();
        // Deletion waits for the event loop because the rebuild may have been started by a click
        // on a widget inside this very tree, whose signal is still being delivered. Hiding it and
        // taking it out of the layout keeps the old tree from showing beside the new one until
        // then.
        m_root->deleteLater();
    }
    const bool dark = m_dark;
    // Remembers the pair that this build shows. The stream listener compares against it, so it has
    // to be refreshed here, whatever caused the rebuild.
    m_shownUser = {headerName(), headerEmail()};
    m_root = new QWidget(this);
    auto *rootColumn = new QVBoxLayout(m_root);
    rootColumn->setContentsMargins(0, 0, 0, 0);
    rootColumn->setSpacing(0);
    auto *bar = new QWidget(m_root);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(20, 18, 20, 10);
    auto *title = new ZQText(Loc::tr(QStringLiteral("navSettings")),
                             [dark] { return ZQTypography::screenTitle(ZQColors::ink(dark)); }, bar);
    title->setObjectName(QStringLiteral("appBarTitle"));
    barRow->addWidget(title, 1);
    rootColumn->addWidget(bar);

    m_scroll = zqVerticalScrollArea(m_root, 0);
    // The page scrolls: its length must not become the screen's preferred height.
    m_scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    auto *page = new QWidget;
    auto *centre = new QHBoxLayout(page);
    centre->setContentsMargins(16, 8, 16, 32);
    auto *content = new QWidget(page);
    content->setMaximumWidth(kMaxWidth);
    centre->addWidget(content, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addSpacing(18);
    column->addWidget(buildAppearanceCard());
    column->addSpacing(16);
    column->addWidget(buildGeneralCard());
    column->addSpacing(16);
    column->addWidget(buildDangerCard());
    column->addStretch(1);
    m_scroll->setWidget(page);
    rootColumn->addWidget(m_scroll, 1);
    layout()->addWidget(m_root);
    m_root->show();
    // Restored once the new tree is in place and shown. The scroll bar limits the value to its
    // current range, so a shorter page ends at its bottom instead of past it.
    if (scrollY > 0)
        m_scroll->verticalScrollBar()->setValue(scrollY);
    // Sent last, when the new widgets exist under their names and the old tree is out of the
    // layout, so listeners can look them up at once.
    emit rebuilt();
}

void ProfileScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Reacts only when the palette change turns light into dark or back. rebuild() stores the new
    // brightness in m_dark, so further palette events of the same change find no difference and
    // don't build the page again.
    if (event->type() == QEvent::PaletteChange && AppTheme::isDarkAt(this) != m_dark)
        rebuild();
}
