/*
 * Draws the sign-in page in the light theme and opens the Google session page when its button is
 * pressed. rebuild() makes the whole widget tree for the current width, height and language: a
 * wide window gets a sign-in column beside a dark aside with library figures, a narrow one a
 * single dark panel. Resizes go through needsRebuild(), which asks for a new tree only when the
 * layout or the title size would change. The busy state lives in the screen and not in the button,
 * so a button made during a sign-in starts out busy. Both the screen and the narrow panel put off
 * building children until a running resize is over.
 */
#include "screens/login_screen.h"

#include "base/detached.h"
#include "core/design/app_theme.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_scroll_area.h"
#include "core/design/zq_text.h"
#include "core/design/zq_typography.h"
#include "core/loc.h"
#include "core/navigation_guard.h"
#include "models/google_connection_purpose.h"
#include "platform/display_preferences.h"
#include "platform/native_services.h"
#include "services/desktop_web_view_runtime.h"
#include "services/zarqelin_catalog_repository.h"
#include "widgets/app_loader.h"
#include "widgets/arch_echo_canvas.h"
#include "widgets/language_switcher.h"
#include "widgets/legal_document_sheet.h"
#include "core/motion/motion_math.h"
#include "widgets/onboarding/centred_column.h"
#include "widgets/onboarding/decorative_accessible.h"
#include "widgets/zarqelin_mark.h"
#include "widgets/zq_reveal.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <QTimer>

namespace {
// The login screen is drawn in the light theme whatever the setting.
constexpr bool kDark = false;

QColor panelColor() { return ZQColors::ink(kDark); }

// The four-colour Google "G", 48 x 48 units.
const char *kGoogleG =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 48">)svg"
    R"svg(<path fill="#EA4335" d="M24 9.5c3.54 0 6.71 1.22 9.21 3.6l6.85-6.85C35.9 2.38 30.47 0 24 0 14.62 0 6.51 5.38 2.56 13.22l7.98 6.19C12.43 13.72 17.74 9.5 24 9.5z"/>)svg"
    R"svg(<path fill="#4285F4" d="M46.98 24.55c0-1.57-.15-3.09-.38-4.55H24v9.02h12.94c-.58 2.96-2.26 5.48-4.78 7.18l7.73 6c4.51-4.18 7.09-10.36 7.09-17.65z"/>)svg"
    R"svg(<path fill="#FBBC05" d="M10.53 28.59c-.48-1.45-.76-2.99-.76-4.59s.27-3.14.76-4.59l-7.98-6.19C.92 16.46 0 20.12 0 24c0 3.88.92 7.54 2.56 10.78l7.97-6.19z"/>)svg"
    R"svg(<path fill="#34A853" d="M24 48c6.48 0 11.93-2.13 15.89-5.81l-7.73-6c-2.15 1.45-4.92 2.3-8.16 2.3-6.26 0-11.57-4.22-13.47-9.91l-7.98 6.19C6.51 42.62 14.62 48 24 48z"/>)svg"
    R"svg(</svg>)svg";

// The Google mark, 20 x 20, on a white tile when the button is dark.
class GoogleMark : public QWidget {
public:
    GoogleMark(bool onDark, QWidget *parent) : QWidget(parent), m_onDark(onDark)
    {
        // On the dark button the 20-pixel mark sits in the middle of a 28-pixel tile, which leaves
        // (28 - 20) / 2 = 4 pixels of white on each side.
        setFixedSize(onDark ? 28 : 20, onDark ? 28 : 20);
        markDecorative(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QRectF box(QPointF(0, 0), QSizeF(20, 20));
        if (m_onDark) {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawRoundedRect(QRectF(rect()), 7, 7);
            box.moveCenter(QRectF(rect()).center());
        }
        QSvgRenderer svg{QByteArray(kGoogleG)};
        svg.render(&p, box);
    }

private:
    bool m_onDark;
};

ZQText *text(const QString &value, std::function<ZQTextStyle()> style, QWidget *parent)
{
    return new ZQText(value, std::move(style), parent);
}

// The figures take their separators from the interface language and not from the system. A
// language other than Arabic or English falls back to Indonesian.
QLocale numberLocale()
{
    const QString lang = Loc::language();
    if (lang == QLatin1String("ar"))
        return QLocale(QLocale::Arabic);
    if (lang == QLatin1String("en"))
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return QLocale(QLocale::Indonesian, QLocale::Indonesia);
}

// A dark rounded panel.
class InkPanel : public QWidget {
public:
    explicit InkPanel(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_NoSystemBackground); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(ZQCorners::all(LoginScreen::kPanelRadius).path(QRectF(rect())), panelColor());
    }
};

// The fade from the canvas into the panel colour, from half the height to 72 %.
class AsideShade : public QWidget {
public:
    explicit AsideShade(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        markDecorative(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 0, height());
        // The clear stops use the panel's own colour with zero alpha, so only the opacity changes
        // along the fade. At a height of 1000 the canvas is uncovered down to 500, half covered at
        // 610 and hidden from 720 on, where the texts stand.
        QColor clear = panelColor();
        clear.setAlpha(0);
        g.setColorAt(0.0, clear);
        g.setColorAt(0.5, clear);
        g.setColorAt(0.72, panelColor());
        g.setColorAt(1.0, panelColor());
        p.fillPath(ZQCorners::all(LoginScreen::kPanelRadius).path(QRectF(rect())), g);
    }
};

// Keeps the canvas and its shade under the panel's laid-out content.
class AsidePanel : public InkPanel {
public:
    explicit AsidePanel(QWidget *parent) : InkPanel(parent)
    {
        m_canvas = new ArchEchoCanvas(false, this);
        markDecorative(m_canvas);
        m_shade = new AsideShade(this);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        InkPanel::resizeEvent(event);
        // The canvas and the shade are in no layout, so their size has to be set by hand on each
        // resize.
        m_canvas->setGeometry(rect());
        m_shade->setGeometry(rect());
        // The order counts: the shade goes to the bottom first and the canvas then goes below it,
        // which leaves canvas, shade, content from back to front. The other way round the canvas
        // would cover its shade.
        m_shade->lower();
        m_canvas->lower();
    }

private:
    ArchEchoCanvas *m_canvas;
    AsideShade *m_shade;
};

// The narrow layout's panel: the compact arch above the content when the
// panel is tall enough, else the content alone, centred and scrolling.
class NarrowPanel : public InkPanel {
public:
    using Factory = std::function<QWidget *(QWidget *parent)>;

    NarrowPanel(Factory content, QWidget *parent) : InkPanel(parent), m_content(std::move(content))
    {
        setObjectName(QStringLiteral("login-panel"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }

    // m_mode is 0 before the first build, 1 with the arch above the content and 2 for the
    // scrolling content alone.
    bool canvasShown() const { return m_mode == 1; }

    // Without this the content's minimum height would hold the panel open, and it could not become
    // low enough to change to the scrolling form.
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        InkPanel::resizeEvent(event);
        if (height() <= 0)
            return;
        auto display = NativeServices::instance().display;
        // Without a display service the text scale counts as 1.0.
        const double scale = display ? display->textScale() : 1.0;
        const int mode = LoginScreen::canvasFits(height(), scale) ? 1 : 2;
        // A form that is already built or already waiting needs no further timer.
        if (mode == m_mode || mode == m_pending)
            return;
        // Not inside the resize: Qt holds the widget's updates off while it
        // resizes, and children made now would never paint.
        m_pending = mode;
        QTimer::singleShot(0, this, [this] {
            // Taking the value and clearing it in one step lets several timers end in one build.
            // If a first resize asks for 1 and a second for 2 before the event loop runs, the
            // first timer builds 2 and the second finds 0 and does nothing.
            const int next = std::exchange(m_pending, 0);
            if (next && next != m_mode)
                build(next);
        });
    }

private:
    void build(int mode)
    {
        m_mode = mode;
        QLayout *layout = this->layout();
        // takeAt() hands over the layout item, which does not own its widget, so both have to be
        // disposed of. The widgets go through deleteLater() so that one still handling an event is
        // not destroyed under it.
        while (QLayoutItem *item = layout->takeAt(0)) {
            if (QWidget *w = item->widget())
                w->deleteLater();
            delete item;
        }
        // The factory runs again for each build, so the content takes on the screen's present
        // title size and busy state.
        QWidget *content = m_content(nullptr);
        if (mode == 1) {
            auto *canvas = new ArchEchoCanvas(true, this);
            canvas->setObjectName(QStringLiteral("login-compact-arch"));
            canvas->setMinimumSize(0, 0);
            // The arch's own size hint is ignored, so it takes the height that the content leaves
            // over and does not push the content out.
            canvas->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
            markDecorative(canvas);
            layout->addWidget(canvas);
            auto *holder = new QWidget(this);
            auto *h = new QVBoxLayout(holder);
            h->setContentsMargins(24, 8, 24, 32);
            h->addWidget(new CentredColumn(content, LoginScreen::kContentMaxWidth, holder));
            static_cast<QVBoxLayout *>(layout)->addWidget(holder, 0);
            // Item 0 is the canvas, as the layout was emptied above. It gets all the spare height,
            // while the holder with stretch 0 keeps to what its content needs.
            static_cast<QVBoxLayout *>(layout)->setStretch(0, 1);
        } else {
            QScrollArea *scroll = zqVerticalScrollArea(this, LoginScreen::kPanelRadius);
            auto *page = new QWidget;
            auto *p = new QVBoxLayout(page);
            p->setContentsMargins(24, 24, 24, 24);
            p->addStretch(1);
            p->addWidget(new CentredColumn(content, LoginScreen::kContentMaxWidth, page));
            p->addStretch(1);
            scroll->setWidget(page);
            page->setAutoFillBackground(false); // the panel shows through
            layout->addWidget(scroll);
        }
        // Built while shown: the new children show at once.
        for (int i = 0; i < layout->count(); ++i)
            if (QWidget *w = layout->itemAt(i)->widget())
                w->show();
    }

    Factory m_content;
    int m_mode = 0;
    int m_pending = 0;
};

// Margins given for left-to-right, swapped for a right-to-left screen.
QMargins sided(int start, int top, int end, int bottom, bool rtl)
{
    // Qt mirrors the order of a layout's items but not its margins, so they are swapped here:
    // sided(28, 20, 12, 0, true) gives left 12, top 20, right 28, bottom 0.
    return rtl ? QMargins(end, top, start, bottom) : QMargins(start, top, end, bottom);
}

// Holds one child at most maxWidth wide at the start edge, as tall as the
// child needs at that width.
class StartColumn : public QWidget {
public:
    StartColumn(QWidget *child, int maxWidth, QWidget *parent) : QWidget(parent), m_child(child), m_max(maxWidth)
    {
        child->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // A layout asks for heightForWidth() only when the size policy says that the height
        // depends on the width; wrapped text would otherwise get a height meant for another width.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    QSize sizeHint() const override { return {std::min(m_child->sizeHint().width(), m_max), heightForWidth(m_max)}; }
    QSize minimumSizeHint() const override
    {
        return {std::min(m_child->minimumSizeHint().width(), m_max), 0};
    }
    bool hasHeightForWidth() const override { return true; }
    // The child is measured at the width it will really get: with a maximum of 440 and 600
    // available, it is asked for its height at 440.
    int heightForWidth(int width) const override { return m_child->heightForWidth(std::min(width, m_max)); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        const int w = std::min(width(), m_max);
        // The rectangle is given for left-to-right and mirrored when needed. A 440-wide child in a
        // 600-wide column starts at x = 0, or at x = 160 from right to left.
        m_child->setGeometry(QStyle::visualRect(layoutDirection(), rect(), QRect(0, 0, w, height())));
    }

private:
    QWidget *m_child;
    int m_max;
};

// Non-breaking spaces keep a link's words together on one line of the legal text.
QString noBreak(QString s) { return s.replace(QLatin1Char(' '), QChar(0x00A0)); }

// The title's size for the screen's height.
int titleSizeFor(int height) { return height < LoginScreen::kCompactTitleBelow ? 26 : 36; }
} // namespace

// ---- figures

qint64 LibraryFigures::roundedBooks(qint64 totalBooks) { return totalBooks / 100 * 100; }

// Integer division cuts and does not round, so a figure shown as "at least" does not exceed the
// real one. 7,380,000 pages give 73, shown as 7.3, where rounding would claim 7.4. In the same way
// roundedBooks() turns 8,467 into 8,400.
qint64 LibraryFigures::pageTenthsOfMillion(qint64 totalPages) { return totalPages / 100000; }

LibraryFigures LibraryFigures::from(const AiLibraryMetadataMap &map)
{
    qint64 books = 0;
    qint64 pages = 0;
    // Books and pages are summed over all the libraries before they are cut down, so the
    // remainders of single libraries still count towards the totals.
    for (const auto &[key, m] : map.entries()) {
        books += m.totalBooks;
        pages += m.totalPages;
    }
    const QLocale locale = numberLocale();
    LibraryFigures f;
    f.libraries = locale.toString(qlonglong(map.size()));
    f.entries = Loc::atLeast(locale.toString(qlonglong(roundedBooks(books))));
    f.pages = Loc::atLeast(locale.toString(pageTenthsOfMillion(pages) / 10.0, 'f', 1), Loc::tr(QStringLiteral("unitMillion")));
    return f;
}

LoginLibraryTotals::LoginLibraryTotals(QColor figureColor, QColor labelColor, QWidget *parent)
    : QWidget(parent), m_figureColor(figureColor), m_labelColor(labelColor)
{
    setObjectName(QStringLiteral("login-figures"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(28);
    // Has to come before load(): a QCoro task starts running at once, and a result that is ready
    // without waiting would be overwritten by the loading state.
    setState(State::Loading);
    load();
}

QCoro::Task<void> LoginLibraryTotals::load()
{
    // A rebuild of the screen deletes this widget along with the aside, possibly while the
    // catalogue is still loading, so self is checked before any member is touched.
    QPointer<LoginLibraryTotals> self(this);
    try {
        const AiLibraryMetadataMap map = co_await ZarqelinCatalogRepository::instance().loadAllMetadata();
        if (!self)
            co_return;
        // An empty catalogue gets its own state, which stays blank at the loading height and does
        // not show zeros.
        if (map.isEmpty()) {
            setState(State::Empty);
            co_return;
        }
        // The figures have to be set first, because setState() reads them while it builds the
        // cells.
        m_figures = LibraryFigures::from(map);
        setState(State::Shown);
    } catch (const std::exception &e) {
        qWarning("[LoginScreen] Library figures could not be loaded: %s", e.what());
        if (self)
            setState(State::Failed);
    }
}

// Each state starts from an empty layout and no minimum height, so that nothing of the former
// state is left over. m_figures is read only for State::Shown.
void LoginLibraryTotals::setState(State state)
{
    m_state = state;
    QLayout *layout = this->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    setMinimumHeight(0);
    switch (state) {
    case State::Loading:
    case State::Empty:
        // Loading and empty reserve a fixed height without drawing anything, which limits how far
        // the aside moves when the figures arrive.
        setMinimumHeight(kBlankHeight);
        break;
    case State::Failed: {
        const QColor c = m_labelColor;
        layout->addWidget(text(Loc::tr(QStringLiteral("catalogFailure")),
                               [c] { return ScholarlyFonts::outfit({.color = c, .fontSize = 12}); }, this));
        break;
    }
    case State::Shown: {
        const QList<std::pair<QString, QString>> items = {
            {m_figures.libraries, Loc::tr(QStringLiteral("loginStatLibraries"))},
            {m_figures.entries, Loc::tr(QStringLiteral("loginStatEntries"))},
            {m_figures.pages, Loc::tr(QStringLiteral("loginStatPages"))},
        };
        const QColor figure = m_figureColor;
        const QColor label = m_labelColor;
        for (const auto &[number, caption] : items) {
            auto *cell = new QWidget(this);
            auto *column = new QVBoxLayout(cell);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(2);
            auto *n = text(number, [figure] {
                return ScholarlyFonts::outfit({.color = figure, .fontSize = 22, .fontWeight = 600});
            }, cell);
            n->setWrap(false);
            column->addWidget(n);
            column->addWidget(text(caption, [label] { return ZQTypography::caption(label); }, cell));
            // Equal stretch gives the three cells equal shares of the width, and the top alignment
            // keeps the numbers on one line when a caption wraps.
            static_cast<QHBoxLayout *>(layout)->addWidget(cell, 1, Qt::AlignTop);
        }
        break;
    }
    }
    // Sent last, so a listener finds the new state and its widgets in place.
    emit stateChanged();
}

// ---- button

GoogleSignInButton::GoogleSignInButton(bool onInk, bool busy, QWidget *parent)
    : QWidget(parent), m_onInk(onInk), m_busy(busy)
{
    setObjectName(QStringLiteral("login-google"));
    setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    // A disabled widget gets no mouse or key input from Qt, so a busy button cannot be pressed.
    // The busy state is fixed for the button's lifetime; LoginScreen::setBusy() changes it by
    // making a new button.
    setEnabled(!busy);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(label());
    // Dark button on the light page, light button on the ink panel.
    const QColor fg = onInk ? ZQColors::ink(kDark) : ZQColors::onInverted(kDark);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(12);
    row->addStretch(1);
    if (busy) {
        AppLoader::Options o;
        o.branded = false;
        o.color = fg;
        auto *loader = new AppLoader(o, this);
        loader->setFixedSize(24, 24);
        row->addWidget(loader, 0, Qt::AlignVCenter);
    } else {
        // The mark needs its white tile only on the dark button, which is the one that is not on
        // ink.
        row->addWidget(new GoogleMark(!onInk, this), 0, Qt::AlignVCenter);
    }
    m_text = text(label(), [fg] { return ZQTypography::button(fg).withSize(15); }, this);
    m_text->setWrap(false);
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_text, 0, Qt::AlignVCenter);
    row->addStretch(1);
}

QString GoogleSignInButton::label() const
{
    return Loc::tr(m_busy ? QStringLiteral("desktopConnectingGoogle") : QStringLiteral("continueWithGoogle"));
}

QSize GoogleSignInButton::sizeHint() const { return QSize(layout()->sizeHint().width(), kHeight); }

QSize GoogleSignInButton::minimumSizeHint() const { return QSize(layout()->minimumSize().width(), kHeight); }

void GoogleSignInButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_onInk ? QColor(0xF5F5F5) : ZQColors::ink(kDark);
    // Busy outranks pressed and pressed outranks hovered, since the pointer is normally still over
    // the button during a press.
    if (m_busy)
        fill = MotionMath::atOpacity(fill, 0.72);
    else if (m_pressed)
        fill = m_onInk ? fill.darker(112) : fill.lighter(160);
    else if (m_hovered)
        fill = m_onInk ? QColor(0xFFFFFF) : QColor(0x2A2A2A);
    // The one-pixel inset leaves room for the focus line, whose centre runs half a pixel outside
    // the fill.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.fillPath(ZQCorners::all(999).path(box), fill);
    if (hasFocus()) {
        p.setPen(QPen(m_onInk ? QColor(0xF5F5F5) : ZQColors::ink(kDark), 1.5));
        p.drawPath(ZQCorners::all(999).path(box.adjusted(-0.5, -0.5, 0.5, 0.5)));
    }
}

void GoogleSignInButton::mousePressEvent(QMouseEvent *event)
{
    // Pressing another button clears the flag, so only a left press can turn into a click.
    m_pressed = event->button() == Qt::LeftButton;
    update();
    event->accept();
}

void GoogleSignInButton::mouseReleaseEvent(QMouseEvent *event)
{
    // A click needs both the press and the release on the button; letting go outside cancels it.
    // The result is taken before the flag is cleared.
    const bool click = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    update();
    event->accept();
    if (click && isEnabled())
        emit clicked();
}

void GoogleSignInButton::keyPressEvent(QKeyEvent *event)
{
    // Auto-repeat is left out so that a key held down starts one sign-in and not a series. Other
    // keys go to the base class, so moving the focus still works.
    if (!event->isAutoRepeat() && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return
                                   || event->key() == Qt::Key_Enter)) {
        emit clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void GoogleSignInButton::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    update();
}

void GoogleSignInButton::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    // The press is dropped as well, so a release that comes after the pointer has left does not
    // count as a click.
    m_pressed = false;
    update();
}

// ---- screen

LoginScreen::LoginScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LoginScreen"));
    setAutoFillBackground(true);
    AppTheme::applyTo(this, kDark);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Texts are looked up while the widgets are made and the margins depend on the direction, so a
    // change of language needs a whole new tree and not just new labels.
    Loc::watch(this, [this] {
        AppTheme::applyTo(this, kDark); // the interface face follows the language
        rebuild();
    });
}

bool LoginScreen::canvasFits(int panelHeight, double textScale)
{
    // From 640 pixels the arch fits at any text scale; from 520 to 639 it fits only while the text
    // is at most 1.15 times its normal size. A 600-pixel panel shows it at 1.0 but not at 1.3.
    return panelHeight >= 640 || (panelHeight >= 520 && textScale <= 1.15);
}

bool LoginScreen::narrowCanvasShown() const
{
    // The cast relies on rebuild() being where m_narrowPanel is set, to a NarrowPanel or to null.
    // In the wide layout it is null and the answer is false.
    return m_narrowPanel && static_cast<NarrowPanel *>(m_narrowPanel.data())->canvasShown();
}

QString LoginScreen::legalConjunction()
{
    const QString lang = Loc::language();
    if (lang == QLatin1String("en"))
        return QStringLiteral(" and ");
    // The conjunction brings its own spaces, as the line's pattern has none around it. The Arabic
    // one has no space after it because it is written joined to the next word.
    if (lang == QLatin1String("ar"))
        return QStringLiteral(" و");
    return QStringLiteral(" dan ");
}

QString LoginScreen::legalLineHtml(const QColor &text, const QColor &link)
{
    // The targets are plain keys and not addresses; openLink() compares them, so the two places
    // have to agree. The label is escaped because it goes into markup.
    auto anchor = [&](const char *href, const QString &label) {
        return QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:underline;\">%3</a>")
            .arg(QLatin1String(href), link.name(), noBreak(label).toHtmlEscaped());
    };
    // One arg() call fills all the places in a single pass, so a percent sign followed by a digit
    // in a translated text is not taken for a placeholder. The text colour is written with its
    // alpha so that a muted tone stays translucent.
    return QStringLiteral("<span style=\"color:%1;\">%2 %3%4%5</span>")
        .arg(text.name(QColor::HexArgb), Loc::tr(QStringLiteral("termsAgreementPrefix")).toHtmlEscaped(),
             anchor("terms", Loc::tr(QStringLiteral("termsOfService"))), legalConjunction().toHtmlEscaped(),
             anchor("privacy", Loc::tr(QStringLiteral("privacyPolicy"))));
}

bool LoginScreen::needsRebuild() const
{
    // Only three things count: nothing built yet, the wide limit crossed, or the title size
    // changed. Other resizes are left to the layouts, which avoids making the tree again for each
    // step of a drag.
    return !m_built || (width() >= kWideFrom) != m_wide || titleSizeFor(height()) != m_titleSize;
}

void LoginScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!needsRebuild())
        return;
    // A hidden screen has nothing on display yet, so it is built at once and is complete when it
    // is first shown.
    if (!isVisible()) {
        rebuild();
        return;
    }
    // Qt holds a widget's updates off while it resizes, and children made
    // then would never paint: rebuild right after.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        m_rebuildPending = false;
        // Asked again because the window may have gone back to its former size, or a change of
        // language may have rebuilt the tree, before the timer ran.
        if (needsRebuild())
            rebuild();
    });
}

void LoginScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // One warm-up is enough, however often the screen is shown.
    if (m_warmUpStarted)
        return;
    m_warmUpStarted = true;
    // From here the next page is Google's sign-in: the web engine loads off
    // the interface thread now, after this screen's first frame, so that the
    // press finds it ready.
    QTimer::singleShot(0, this, [] { zq::runDetached(DesktopWebViewRuntime::warmUp()); });
}

QWidget *LoginScreen::reveal(int index, std::optional<int> delayMs, QWidget *child, QWidget *parent)
{
    // Once a rebuild has finished, children are returned without the wrapper, so a resize or a
    // change of language does not play the entrance again.
    if (m_entered)
        return child;
    return new ZQReveal(index, delayMs, child, parent);
}

QWidget *LoginScreen::buildHeader(QWidget *parent)
{
    auto *header = new QWidget(parent);
    header->setObjectName(QStringLiteral("login-header"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new ZarqelinMark(26, std::nullopt, header), 0, Qt::AlignVCenter);
    auto *name = text(Loc::tr(QStringLiteral("appName")),
                      [] { return ZQTypography::brandLogo(ZQColors::ink(kDark)).withSize(20); }, header);
    name->setMaxLines(1);
    // The name gives up its own width and takes what the mark and the language switcher leave, so
    // a long name cannot widen the window.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(name, 1, Qt::AlignVCenter);
    row->addWidget(new LanguageSwitcher(header), 0, Qt::AlignVCenter);
    return header;
}

QWidget *LoginScreen::buildContent(bool onInk, QWidget *parent)
{
    auto *content = new QWidget(parent);
    content->setObjectName(QStringLiteral("login-content"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QColor titleColor = onInk ? ZQColors::onInverted(kDark) : ZQColors::ink(kDark);
    // Copied because the style function may run again later and must keep the size this title was
    // built with.
    const int size = m_titleSize;
    auto *title = text(Loc::tr(QStringLiteral("loginTitle")), [titleColor, size] {
        return ScholarlyFonts::newsreader(titleColor, 600, size, 1.2, -0.6);
    }, content);
    title->setObjectName(QStringLiteral("login-title"));
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(reveal(0, kTitleDelayMs, title, content));
    column->addSpacing(28);

    auto *button = new GoogleSignInButton(onInk, m_busy, content);
    // Each build points m_button at its newest button, which is the one that setBusy() replaces.
    m_button = button;
    connect(button, &GoogleSignInButton::clicked, this, [this] { signIn(); });
    column->addWidget(reveal(0, kButtonDelayMs, button, content));
    column->addSpacing(18);

    auto *legal = new QLabel(content);
    legal->setObjectName(QStringLiteral("login-legal"));
    const QColor muted = onInk ? ZQColors::onInvertedMuted(kDark) : ZQColors::secondaryText(kDark);
    const QColor link = onInk ? ZQColors::onInverted(kDark) : ZQColors::ink(kDark);
    legal->setText(legalLineHtml(muted, link));
    legal->setTextFormat(Qt::RichText);
    legal->setWordWrap(true);
    legal->setAlignment(Qt::AlignHCenter);
    legal->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // QLabel sends linkActivated only when it does not open links itself; with this set to true,
    // openLink() would not be called.
    legal->setOpenExternalLinks(false);
    QFont f = ScholarlyFonts::outfit({.fontSize = 12}).font(font());
    legal->setFont(f);
    connect(legal, &QLabel::linkActivated, this, &LoginScreen::openLink);
    m_legal = legal;
    column->addWidget(reveal(0, kLegalDelayMs, legal, content));
    return content;
}

QWidget *LoginScreen::buildAside(QWidget *parent)
{
    auto *panel = new AsidePanel(parent);
    panel->setObjectName(QStringLiteral("login-aside"));
    auto *outer = new QVBoxLayout(panel);
    outer->setContentsMargins(32, 32, 32, 32);
    outer->addStretch(1);
    auto *content = new QWidget(panel);
    content->setObjectName(QStringLiteral("login-aside-content"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QColor on = ZQColors::onInverted(kDark);
    const QColor muted = ZQColors::onInvertedMuted(kDark);
    auto *tagline = text(Loc::tr(QStringLiteral("appTagline")),
                         [on] { return ScholarlyFonts::newsreader(on, 500, 36, 1.15, -0.8); }, content);
    column->addWidget(reveal(0, std::nullopt, tagline, content));
    column->addSpacing(16);
    auto *body = text(Loc::tr(QStringLiteral("loginAsideBody")),
                      [muted] { return ScholarlyFonts::outfit({.color = muted, .fontSize = 15, .height = 1.55}); },
                      content);
    auto *bodyColumn = new StartColumn(body, 440, content);
    column->addWidget(reveal(1, std::nullopt, bodyColumn, content));
    column->addSpacing(24);
    auto *figures = new QWidget(content);
    auto *figuresColumn = new QVBoxLayout(figures);
    figuresColumn->setContentsMargins(0, 0, 0, 0);
    figuresColumn->setSpacing(20);
    auto *divider = new QWidget(figures);
    divider->setFixedHeight(1);
    // The divider has no paint code of its own: Qt fills its single pixel row with the palette's
    // Window colour, set below to the text colour at 16 % opacity.
    divider->setAutoFillBackground(true);
    QPalette pal = divider->palette();
    pal.setColor(QPalette::Window, ZQColors::atOpacity(on, 0.16));
    divider->setPalette(pal);
    figuresColumn->addWidget(divider);
    figuresColumn->addWidget(new LoginLibraryTotals(on, muted, figures));
    column->addWidget(reveal(2, std::nullopt, figures, content));
    outer->addWidget(content);
    return panel;
}

void LoginScreen::rebuild()
{
    m_built = true;
    // Layout kind and title size are stored before anything is made, because buildContent() reads
    // the size, setBusy() reads the kind, and needsRebuild() compares both with the next size.
    m_wide = width() >= kWideFrom;
    m_titleSize = titleSizeFor(height());
    const bool rtl = Loc::isArabic();
    if (m_root) {
        layout()->removeWidget(m_root);
        // deleteLater() waits for the event loop, so the old tree is hidden now; otherwise it
        // would still show along with the new one until then.
        m_root->hide();
        m_root->deleteLater();
    }
    // Cleared in both cases, so that after a change to the wide layout narrowCanvasShown() does
    // not ask a panel about to be deleted.
    m_narrowPanel = nullptr;
    auto *root = new QWidget(this);
    m_root = root;
    if (m_wide) {
        auto *row = new QHBoxLayout(root);
        row->setContentsMargins(sided(0, 0, 16, 16, rtl));
        row->setSpacing(16);
        auto *left = new QWidget(root);
        auto *leftColumn = new QVBoxLayout(left);
        leftColumn->setContentsMargins(sided(28, 20, 12, 0, rtl));
        leftColumn->setSpacing(0);
        leftColumn->addWidget(buildHeader(left));
        QScrollArea *scroll = zqVerticalScrollArea(left, 0);
        auto *page = new QWidget;
        auto *p = new QVBoxLayout(page);
        p->setContentsMargins(24, 24, 24, 24);
        p->addStretch(1);
        p->addWidget(new CentredColumn(buildContent(false, page), kContentMaxWidth, page));
        p->addStretch(1);
        scroll->setWidget(page);
        leftColumn->addWidget(scroll, 1);
        // The two sides share the width 5 to 6. A root 1132 wide loses 16 of margin and 16 of gap,
        // and the remaining 1100 become 500 for the sign-in column and 600 for the aside.
        row->addWidget(left, 5);
        auto *asideHolder = new QWidget(root);
        auto *asideColumn = new QVBoxLayout(asideHolder);
        asideColumn->setContentsMargins(0, 16, 0, 0);
        asideColumn->addWidget(buildAside(asideHolder));
        row->addWidget(asideHolder, 6);
    } else {
        auto *column = new QVBoxLayout(root);
        column->setContentsMargins(12, 0, 12, 12);
        column->setSpacing(0);
        auto *header = buildHeader(root);
        header->setContentsMargins(sided(12, 16, 4, 12, rtl));
        column->addWidget(header);
        // The panel calls this back after its first resize and each time its form changes, so the
        // narrow content does not exist yet when rebuild() returns. The panel is a descendant of
        // this screen, so the captured pointer lasts as long as it is needed.
        auto *panel = new NarrowPanel([this](QWidget *parent) { return buildContent(true, parent); }, root);
        m_narrowPanel = panel;
        column->addWidget(panel, 1);
    }
    layout()->addWidget(root);
    root->show();
    m_entered = true;
}

void LoginScreen::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    // Stored before the button is looked at: with no button yet, the next buildContent() still
    // makes one in the right state.
    m_busy = busy;
    // Only the button changes: replace it in place.
    GoogleSignInButton *old = m_button;
    if (!old)
        return;
    // The parent is taken from the button itself, as the entrance wrapper and not the content may
    // be holding it.
    QWidget *holder = old->parentWidget();
    const bool onInk = !m_wide;
    auto *fresh = new GoogleSignInButton(onInk, busy, holder);
    connect(fresh, &GoogleSignInButton::clicked, this, [this] { signIn(); });
    // replaceWidget() hands back the old layout item, which the caller has to delete. The old
    // button is not deleted with it and is disposed of below, after any click it is still
    // handling.
    if (QLayout *l = holder->layout())
        delete l->replaceWidget(old, fresh);
    old->hide();
    old->deleteLater();
    fresh->show();
    m_button = fresh;
}

QCoro::Task<void> LoginScreen::signIn()
{
    if (m_busy)
        co_return;
    setBusy(true);
    // A successful sign-in can remove this screen while the pushed page is awaited, so the busy
    // state is reset only if the screen still exists.
    QPointer<LoginScreen> self(this);
    try {
        co_await NavigationGuard::safePushNamed(this, QStringLiteral("/google_session_auth"),
                                                QVariant::fromValue(GoogleConnectionPurpose::appEntry));
    } catch (...) {
        // The button is made usable again before the exception is passed on, so that a failed push
        // does not leave the page stuck in its busy state.
        if (self)
            setBusy(false);
        throw;
    }
    if (self)
        setBusy(false);
}

void LoginScreen::openLink(const QString &link)
{
    // Accepts the two keys written by legalLineHtml(); any other link does nothing.
    if (link == QLatin1String("terms"))
        LegalDocumentSheet::showTermsOfService(this);
    else if (link == QLatin1String("privacy"))
        LegalDocumentSheet::showPrivacyPolicy(this);
}
