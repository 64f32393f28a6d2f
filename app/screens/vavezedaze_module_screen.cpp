#include "screens/vavezedaze_module_screen.h"

#include "base/async.h"
#include "base/detached.h"
#include "core/design/app_theme.h"
#include "core/design/zq_button.h"
#include "core/design/zq_icon_view.h"
#include "core/design/zq_scroll_area.h"
#include "core/design/zq_text.h"
#include "core/design/zq_typography.h"
#include "core/loc.h"
#include "core/navigator.h"
#include "services/telemetry_service.h"
#include "widgets/learning/learning_palette.h"
#include "widgets/learning/slide_blocks.h"
#include "widgets/learning/vavezedaze_artwork.h"
#include "widgets/onboarding/centred_column.h"
#include "widgets/page_app_bar.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

using learning::Json;

namespace {

// A card of the study path: white (or #292929) with a thin border, or
// inverse (ink-coloured).
class PathCard : public QWidget {
public:
    PathCard(bool dark, bool inverse) : m_dark(dark), m_inverse(inverse)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(20, 20, 20, 20);
        m_column->setSpacing(0);
    }
    QVBoxLayout *column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = ZQRadius::cardBorder().path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        p.fillPath(shape, m_inverse ? learning::inverseFill(m_dark) : learning::cardFill(m_dark));
        p.setPen(QPen(learning::track(m_dark), 1));
        p.drawPath(shape);
    }

private:
    bool m_dark;
    bool m_inverse;
    QVBoxLayout *m_column;
};

// A chip of a branch: a full-width outlined box holding a short text.
class PathChip : public QWidget {
public:
    PathChip(const QString &text, bool dark) : m_dark(dark)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 12, 8);
        row->addWidget(new ZQText(text, [dark] {
            return ZQTypography::caption(learning::ink(dark)).withSize(12).withWeight(400).withHeight(1.35);
        }));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(learning::chipBorder(m_dark), 1));
        p.drawPath(ZQRadius::xsBorder().path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
    }

private:
    bool m_dark;
};

// Builds the sections of the page into one column.
struct PathSections {
    const Json &data;
    bool dark;
    QString language;
    QVBoxLayout *column;
    std::function<void()> onCta;
    QHash<QString, QStringList> *numbers;
    ZQButton *cta = nullptr;

    QColor ink() const { return learning::ink(dark); }
    QColor muted() const { return learning::muted(dark); }
    QString t(const Json &value) const { return learning::localized(value, language); }
    const Json &section(const char *name) const { return learning::member(data, name); }
    const Json &pairAt(const Json &pair, size_t i) const { return learning::element(pair, i); }

    ZQText *text(const QString &value, const ZQTextStyle &style, const char *name = nullptr) const
    {
        auto *view = new ZQText(value, [style] { return style; });
        if (name)
            view->setObjectName(QString::fromLatin1(name));
        return view;
    }
    ZQTextStyle itemTitle() const
    {
        ZQTextStyle s = ZQTypography::cardTitle(ink());
        s.size = 16;
        s.weight = 600;
        s.letterSpacing = -0.1;
        return s;
    }
    ZQTextStyle itemBody() const { return ZQTypography::body(muted()).withSize(14).withWeight(400).withHeight(1.45); }
    ZQTextStyle numberStyle() const { return ZQTypography::captionMedium(muted()).withSize(12).withWeight(600); }
    ZQTextStyle labelStyle() const
    {
        ZQTextStyle s = ZQTypography::metadataTag(muted());
        s.size = 11;
        s.weight = 600;
        s.letterSpacing = 0.8;
        return s;
    }

    void heading(const QString &kicker, const QString &title, const std::optional<QString> &lead) const
    {
        column->addSpacing(32);
        if (!kicker.isEmpty()) {
            column->addWidget(text(kicker.toUpper(), ZQTypography::metadataTag(muted()), "pathKicker"));
            column->addSpacing(8);
        }
        column->addWidget(text(title, ZQTypography::screenTitle(ink()), "pathTitle"));
        if (lead) {
            column->addSpacing(12);
            column->addWidget(text(*lead, ZQTypography::body(muted()), "pathLead"));
        }
        column->addSpacing(16);
    }
    void headingOf(const Json &s, bool withLead = true) const
    {
        heading(t(learning::member(s, "kicker")), t(learning::member(s, "title")),
                withLead ? std::optional<QString>(t(learning::member(s, "lead"))) : std::nullopt);
    }
    PathCard *card(bool inverse = false) const
    {
        auto *c = new PathCard(dark, inverse);
        column->addWidget(c);
        column->addSpacing(12);
        return c;
    }
    // A card with a number cell at the start and a title and body beside it.
    void numberedCard(const QString &number, const QString &title, const QString &body) const
    {
        PathCard *c = card();
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        auto *num = text(number, numberStyle(), "pathNumber");
        num->setFixedWidth(32);
        row->addWidget(num, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(text(title, itemTitle(), "pathItemTitle"));
        texts->addSpacing(4);
        texts->addWidget(text(body, itemBody(), "pathItemBody"));
        row->addLayout(texts, 1);
        c->column()->addLayout(row);
    }

    void head() const
    {
        const Json &s = section("head");
        column->addSpacing(16);
        column->addWidget(text(t(learning::member(s, "title")), ZQTypography::pageTitle(ink()), "pathPageTitle"));
        column->addSpacing(12);
        column->addWidget(text(t(learning::member(s, "lead")), ZQTypography::body(muted()), "pathLead"));
    }

    void questions() const
    {
        const Json &s = section("q");
        headingOf(s);
        const Json &groups = learning::member(s, "groups");
        for (size_t g = 0; g < (groups.is_array() ? groups.size() : 0); ++g) {
            const Json &group = groups[g];
            PathCard *c = card();
            c->column()->addWidget(text(t(pairAt(group, 0)).toUpper(), labelStyle(), "pathLabel"));
            c->column()->addSpacing(12);
            const Json &asked = pairAt(group, 1);
            for (size_t i = 0; i < (asked.is_array() ? asked.size() : 0); ++i) {
                auto *row = new QHBoxLayout;
                row->setSpacing(12);
                row->addWidget(new ZQIconView(QStringLiteral("help_outline"), 20, muted()), 0, Qt::AlignTop);
                row->addWidget(text(t(asked[i]), ZQTypography::body(ink()).withSize(14).withWeight(600).withHeight(1.4),
                                    "pathQuestion"),
                               1);
                c->column()->addLayout(row);
                if (i + 1 < asked.size())
                    c->column()->addSpacing(12);
            }
        }
    }

    void what() const
    {
        const Json &s = section("what");
        headingOf(s);
        const Json &contrast = learning::member(s, "contrast");
        PathCard *plain = card();
        plain->column()->addWidget(text(t(learning::element(contrast, 0)), ZQTypography::captionMedium(muted())));
        plain->column()->addSpacing(4);
        plain->column()->addWidget(text(t(learning::element(contrast, 1)), ZQTypography::cardTitle(ink())));
        PathCard *inverse = card(true);
        inverse->column()->addWidget(
            text(t(learning::element(contrast, 2)), ZQTypography::captionMedium(ZQColors::onInvertedMuted(dark))));
        inverse->column()->addSpacing(4);
        inverse->column()->addWidget(text(t(learning::element(contrast, 3)), ZQTypography::cardTitle(ZQColors::onInverted(dark))));
        auto *art = new VavezedazeArtwork;
        art->setObjectName(QStringLiteral("pathArtwork"));
        column->addWidget(art);
        column->addSpacing(12);
        const Json &points = learning::member(s, "points");
        for (size_t i = 0; i < (points.is_array() ? points.size() : 0); ++i) {
            PathCard *c = card();
            c->column()->addWidget(text(t(pairAt(points[i], 0)), itemTitle(), "pathItemTitle"));
            c->column()->addSpacing(4);
            c->column()->addWidget(text(t(pairAt(points[i], 1)), itemBody(), "pathItemBody"));
        }
    }

    void benefits() const
    {
        const Json &s = section("benefit");
        headingOf(s);
        const Json &items = learning::member(s, "items");
        for (size_t i = 0; i < (items.is_array() ? items.size() : 0); ++i) {
            const QString number = VavezedazeModuleScreen::benefitNumber(int(i) + 1);
            (*numbers)[QStringLiteral("benefit")] << number;
            numberedCard(number, t(pairAt(items[i], 0)), t(pairAt(items[i], 1)));
        }
    }

    void branches() const
    {
        const Json &s = section("branch");
        headingOf(s);
        const Json &items = learning::member(s, "items");
        for (size_t i = 0; i < (items.is_array() ? items.size() : 0); ++i) {
            const QString number = QString::number(i + 1);
            (*numbers)[QStringLiteral("branch")] << number;
            PathCard *c = card();
            c->column()->addWidget(text(number, numberStyle(), "pathNumber"));
            c->column()->addSpacing(4);
            c->column()->addWidget(text(t(pairAt(items[i], 0)), itemTitle(), "pathItemTitle"));
            c->column()->addSpacing(4);
            c->column()->addWidget(text(t(pairAt(items[i], 1)), itemBody(), "pathItemBody"));
            const Json &chips = pairAt(items[i], 2);
            if (chips.is_array() && !chips.empty())
                c->column()->addSpacing(12);
            for (size_t k = 0; k < (chips.is_array() ? chips.size() : 0); ++k) {
                c->column()->addWidget(new PathChip(t(chips[k]), dark));
                if (k + 1 < chips.size())
                    c->column()->addSpacing(8);
            }
        }
    }

    void differences() const
    {
        const Json &s = section("diff");
        headingOf(s);
        const Json &cols = learning::member(s, "cols");
        const Json &rows = learning::member(s, "rows");
        for (size_t i = 0; i < (rows.is_array() ? rows.size() : 0); ++i) {
            const Json &row = rows[i];
            PathCard *c = card();
            c->column()->addWidget(text(t(pairAt(row, 0)).toUpper(), labelStyle(), "pathLabel"));
            c->column()->addSpacing(12);
            c->column()->addWidget(text(t(learning::element(cols, 0)), numberStyle()));
            c->column()->addWidget(text(t(pairAt(row, 1)), itemBody()));
            c->column()->addSpacing(12);
            c->column()->addWidget(text(t(learning::element(cols, 1)), numberStyle().withColor(ink())));
            c->column()->addWidget(text(t(pairAt(row, 2)), ZQTypography::body(ink()).withSize(14).withWeight(600).withHeight(1.4)));
        }
        heading(QString(), t(learning::member(s, "unique_title")), std::nullopt);
        const Json &unique = learning::member(s, "unique");
        for (size_t i = 0; i < (unique.is_array() ? unique.size() : 0); ++i) {
            auto *row = new QHBoxLayout;
            row->setSpacing(12);
            row->addWidget(new ZQIconView(QStringLiteral("check_circle_outline"), 20, ink()), 0, Qt::AlignTop);
            row->addWidget(text(t(unique[i]), ZQTypography::body(ink()).withSize(14).withWeight(400).withHeight(1.45)), 1);
            column->addLayout(row);
            column->addSpacing(12);
        }
    }

    ZQButton *start()
    {
        const Json &s = section("start");
        headingOf(s, false);
        const Json &steps = learning::member(s, "steps");
        for (size_t i = 0; i < (steps.is_array() ? steps.size() : 0); ++i) {
            const QString number = VavezedazeModuleScreen::stepNumber(int(i) + 1);
            (*numbers)[QStringLiteral("start")] << number;
            numberedCard(number, t(pairAt(steps[i], 0)), t(pairAt(steps[i], 1)));
        }
        column->addSpacing(12);
        auto *button = new ZQButton(ZQButton::Variant::Filled, t(learning::member(s, "cta")));
        button->setObjectName(QStringLiteral("pathCta"));
        const std::function<void()> go = onCta;
        QObject::connect(button, &QPushButton::clicked, button, [go] { go(); });
        column->addWidget(button, 0, Qt::AlignLeading);
        return button;
    }
};

} // namespace

VavezedazeModuleScreen::VavezedazeModuleScreen(std::function<void()> onAsk, QWidget *parent)
    : LearningPage(QStringLiteral("VavezedazeModuleScreen"), parent), m_onAsk(std::move(onAsk))
{
    m_bar = new PageAppBar(this);
    m_bar->setFill([](bool dark) { return learning::ground(dark); });
    m_bar->titleView()->setStyle([this] { return ZQTypography::cardTitle(learning::ink(AppTheme::isDarkAt(this))); });
    m_bar->setOnBack([this] { close(); });
    column()->addWidget(m_bar);

    addBody(QStringLiteral("pathFailure"));
    m_scroll = zqVerticalScrollArea(body(), 0);
    m_scroll->setObjectName(QStringLiteral("pathScroll"));
    m_scroll->setWidgetResizable(true);
    // The keys scroll the path: the page itself holds them only while the
    // path is not there yet, and is no stop for Tab.
    zqKeyboardScrolling(m_scroll);
    setFocusPolicy(Qt::ClickFocus);
    bodyStack()->addWidget(m_scroll);

    Loc::watch(this, [this] {
        failureText()->setText(Loc::tr(QStringLiteral("moduleLoadFailed")));
        rebuild();
    });
    zq::runDetached(loadFile(QString::fromLatin1(kModuleFile)));
}

QCoro::Task<void> VavezedazeModuleScreen::show(QWidget *context, std::function<void()> onAsk)
{
    const std::function<QWidget *()> make = [onAsk] { return new VavezedazeModuleScreen(onAsk); };
    co_await pushOnce(context, QString::fromLatin1(kRouteName), make, {}, QStringLiteral("VavezedazeModule"));
}

QString VavezedazeModuleScreen::benefitNumber(int position) { return learning::twoDigitNumber(position); }

QString VavezedazeModuleScreen::stepNumber(int position) { return QLatin1Char('0') + QString::number(position); }

QStringList VavezedazeModuleScreen::numbers(const QString &section) const { return m_numbers.value(section); }

void VavezedazeModuleScreen::showFile(const QByteArray &bytes)
{
    Json data = learning::parseObject(bytes);
    if (!data.is_object()) {
        showFailure(QStringLiteral("not a JSON object"));
        return;
    }
    showData(std::move(data));
}

void VavezedazeModuleScreen::showFailure(const QString &why)
{
    qWarning().noquote() << "[VavezedazeModule] The study path could not be shown:" << why;
    m_state = State::Failed;
    showFailurePanel();
    emit stateChanged();
}

void VavezedazeModuleScreen::showData(Json data)
{
    m_data = std::move(data);
    m_state = State::Ready;
    rebuild();
    bodyStack()->setCurrentWidget(m_scroll);
    takeKeys();
    emit stateChanged();
}

void VavezedazeModuleScreen::rebuild()
{
    if (m_state != State::Ready)
        return;
    const QString language = Loc::language();
    m_bar->setTitle(learning::localized(learning::member(learning::member(m_data, "head"), "kicker"), language));
    const int scrolled = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("pathList"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_numbers.clear();
    QPointer<VavezedazeModuleScreen> self(this);
    m_builtDark = AppTheme::isDarkAt(this);
    PathSections sections{m_data, m_builtDark, language, column,
                          [self] {
                              if (!self)
                                  return;
                              // Closes first: the picker then opens over the deck below.
                              const std::function<void()> ask = self->m_onAsk;
                              self->close();
                              if (ask)
                                  ask();
                          },
                          &m_numbers};
    sections.head();
    sections.questions();
    sections.what();
    sections.benefits();
    sections.branches();
    sections.differences();
    m_cta = sections.start();
    auto *holder = new QWidget;
    auto *outer = new QVBoxLayout(holder);
    outer->setContentsMargins(16, 16, 16, 48);
    outer->setSpacing(0);
    outer->addWidget(new CentredColumn(list, kMaxWidth, holder));
    outer->addStretch(1);
    delete m_scroll->takeWidget();
    m_scroll->setWidget(holder);
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

void VavezedazeModuleScreen::showEvent(QShowEvent *event)
{
    LearningPage::showEvent(event);
    takeKeys();
}

void VavezedazeModuleScreen::takeKeys()
{
    // The path gets the keys that the page had, not those of another page.
    QWidget *focused = window()->focusWidget();
    if (m_state == State::Ready && isVisible() && (focused == this || !focused))
        m_scroll->setFocus(Qt::OtherFocusReason);
}

void VavezedazeModuleScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VavezedazeModuleScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The sections carry the brightness they were built for.
    if (event->type() == QEvent::PaletteChange && m_state == State::Ready && AppTheme::isDarkAt(this) != m_builtDark)
        rebuild();
}
