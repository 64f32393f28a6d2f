/*
 * Draws the loading indicator in one of two forms chosen at construction: a full page with dots,
 * emblem and stepping captions, or a small column with orbiting squares. The AppLoader object owns
 * the clocks, colours, pointer position and stage index, and the private child widgets read them
 * back through a loader pointer when they paint. Clock ticks therefore carry no data; they just
 * request repaints. Text, language, palette and stage changes go through refreshTexts, which can
 * be run any number of times. Whether the wave may run is decided in syncMotion, which has to be
 * called again whenever visibility or the motion preference changes.
 */
#include "widgets/app_loader.h"

#include "core/design/zq_scroll_area.h"
#include "core/app_copy.h"
#include "core/design/app_theme.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_button.h"
#include "core/design/zq_text.h"
#include "core/design/zq_text_block.h"
#include "core/design/zq_typography.h"
#include "core/loc.h"
#include "platform/display_preferences.h"
#include "platform/native_services.h"
#include "widgets/motion/dot_field.h"
#include "core/motion/motion_clock.h"
#include "core/motion/motion_math.h"
#include "widgets/motion/orbit.h"
#include "core/motion/reduce_motion.h"
#include "widgets/soft_shadow.h"
#include "widgets/zarqelin_mark.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
// Returns a reference to a function-local static, so the test setter can assign through it. The
// value is read when startStageCycle runs, so a change does not affect a loader that is already
// built.
int &stageInterval()
{
    static int ms = AppLoader::kStageMs;
    return ms;
}

// The field of dots behind the branded content.
class DotLayer : public QWidget {
public:
    // The loader is both parent and data source. Mouse transparency leaves the pointer to the
    // widgets around it, and having no system background lets the page colour painted by the
    // loader show between the dots.
    explicit DotLayer(AppLoader *loader) : QWidget(loader), m_loader(loader)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    // Stores the flag without asking for a repaint; the next paint picks it up.
    void setHasText(bool hasText) { m_hasText = hasText; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The whole input is gathered afresh for each paint, so a change of theme, size, motion
        // preference or pointer needs nothing more than an update() on this layer.
        DotField::Input in;
        in.size = size();
        in.hasText = m_hasText;
        in.reduceMotion = platformReducesMotion();
        in.dark = AppTheme::isDarkAt(this);
        in.wave = m_loader->waveClock()->value();
        in.entrance = m_loader->entranceClock()->value();
        in.pointer = m_loader->pointer();
        const QColor accent = m_loader->accent();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (const DotField::Dot &dot : DotField::dots(in)) {
            p.setBrush(MotionMath::atOpacity(accent, dot.opacity));
            p.drawEllipse(dot.centre, dot.radius, dot.radius);
        }
    }

private:
    AppLoader *m_loader;
    bool m_hasText = false;
};

// The 84 x 84 tile with the brand mark, growing and fading in.
class EmblemTile : public QWidget {
public:
    static constexpr int kTile = 84;
    static constexpr int kMargin = 36; // room for the shadows
    EmblemTile(AppLoader *loader, QWidget *parent) : QWidget(parent), m_loader(loader)
    {
        // The widget is larger than the visible tile: 84 + 2 * 36 = 156 pixels a side. Painting is
        // clipped to the widget, so without the margin the shadows would be cut at the tile's
        // edge.
        setFixedSize(kTile + 2 * kMargin, kTile + 2 * kMargin);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleDescription(QStringLiteral("live"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const double e = m_loader->emblemProgress();
        // At zero progress nothing is painted, not even the shadow, so the emblem is absent at the
        // start of the entrance.
        if (e <= 0)
            return;
        const bool dark = AppTheme::isDarkAt(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(e);
        const QPointF centre(width() / 2.0, height() / 2.0);
        // Moving the origin to the centre and back makes the tile grow from its middle. Progress
        // 0.5 gives a scale of 0.86 + 0.07 = 0.93 at half opacity, and progress 1 gives full size.
        p.translate(centre);
        const double scale = 0.86 + 0.14 * e;
        p.scale(scale, scale);
        p.translate(-centre);
        const QRectF tile(kMargin, kMargin, kTile, kTile);
        const ZQCorners corners = ZQRadius::cardBorder();
        if (dark) {
            SoftShadow::paint(&p, corners.path(tile), QColor(0, 0, 0), 0.55, 36, QPointF(0, 14));
        } else {
            SoftShadow::paint(&p, corners.path(tile), QColor(0, 0, 0), 0.06, 6, QPointF(0, 2));
            SoftShadow::paint(&p, corners.path(tile), QColor(0, 0, 0), 0.10, 28, QPointF(0, 14));
        }
        const QColor accent = m_loader->accent();
        p.fillPath(corners.path(tile), ZQColors::raised(dark));
        p.setPen(QPen(MotionMath::atOpacity(accent, dark ? 0.14 : 0.08), 1));
        p.setBrush(Qt::NoBrush);
        // A one-pixel pen is centred on its path, so the half-pixel inset keeps the whole border
        // inside the tile's edge.
        p.drawPath(corners.path(tile.adjusted(0.5, 0.5, -0.5, -0.5)));
        // Half of 46 is 23, so subtracting it from the centre puts the mark in the middle of the
        // tile.
        ZarqelinMark::paint(&p, QRectF(tile.center() - QPointF(23, 23), QSizeF(46, 46)), accent);
    }

private:
    AppLoader *m_loader;
};

// Holds the tile's place in the column; the tile itself, with room for its
// shadows around it, is drawn centred on this place.
class EmblemSlot : public QWidget {
public:
    // The slot and the tile must share a parent, because place() uses the slot's geometry directly
    // as the tile's coordinates. The layout manages just the 84-pixel slot, so the shadow margin
    // adds no space to the column.
    EmblemSlot(QWidget *tile, QWidget *parent) : QWidget(parent), m_tile(tile)
    {
        setFixedSize(EmblemTile::kTile, EmblemTile::kTile);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void moveEvent(QMoveEvent *) override { place(); }
    void resizeEvent(QResizeEvent *) override { place(); }

private:
    void place()
    {
        // With the slot at (100, 50) the larger tile widget goes to (64, 14), which puts its
        // visible square exactly on (100, 50).
        m_tile->move(geometry().topLeft() - QPoint(EmblemTile::kMargin, EmblemTile::kMargin));
        // Lowering keeps the overhanging shadow margin beneath the title and the other widgets in
        // the column.
        m_tile->lower();
    }
    QWidget *m_tile;
};

// The compact loader's orbiting squares.
class OrbitView : public QWidget {
public:
    OrbitView(AppLoader *loader, int side) : QWidget(loader), m_loader(loader)
    {
        setFixedSize(side, side);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Motion reduction is passed to the progress calculation as well as stopping the wave in
        // syncMotion, so a paint during the change already follows the preference.
        const double t = Orbit::progress(m_loader->waveClock()->value(), platformReducesMotion());
        const double S = std::min(width(), height());
        const QColor accent = m_loader->accent();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // With the origin in the middle of the view, each rotation below turns a square around
        // that middle and not around its own centre. The save and restore pair keeps one square's
        // rotation from adding to the next.
        p.translate(width() / 2.0, height() / 2.0);
        for (const Orbit::Square &sq : Orbit::squares(S, t)) {
            p.save();
            // The square's rotation is in radians, while QPainter expects degrees.
            p.rotate(qRadiansToDegrees(sq.rotation));
            p.setBrush(MotionMath::atOpacity(accent, sq.opacity));
            p.drawRoundedRect(QRectF(sq.centre.x() - sq.width / 2, sq.centre.y() - sq.height / 2, sq.width, sq.height),
                              sq.cornerRadius, sq.cornerRadius);
            p.restore();
        }
    }

private:
    AppLoader *m_loader;
};

// The stage caption: the new text fades in rising from 18 % of its height
// below; the old one fades out sinking the same way.
class StageCaption : public QWidget {
public:
    // A cross-fade is in progress while m_previous holds text. The finished handler clears it,
    // which ends the drawing of the old caption. Stopping the animation midway does not emit
    // finished, so a restarted fade keeps the m_previous it has just been given.
    explicit StageCaption(AppLoader *loader) : QWidget(loader), m_loader(loader)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_switch.setStartValue(0.0);
        m_switch.setEndValue(1.0);
        m_switch.setDuration(AppLoader::kCaptionSwitchMs);
        QObject::connect(&m_switch, &QVariantAnimation::valueChanged, this, [this] { update(); });
        QObject::connect(&m_switch, &QVariantAnimation::finished, this, [this] {
            m_previous.clear();
            update();
        });
    }
    static ZQTextStyle style()
    {
        ScholarlyFonts::Args a;
        a.fontSize = 14;
        a.fontWeight = 400;
        a.letterSpacing = 0.05;
        return ScholarlyFonts::outfit(a);
    }
    void setText(const QString &text)
    {
        // Stage steps, palette changes and language changes all arrive here through refreshTexts.
        // Ignoring equal text keeps a repeated refresh from restarting a fade.
        if (text == m_current)
            return;
        // A hidden caption, reduced motion or an empty text switches at once. The animation need
        // not be stopped here, because the paint code shows the current text in full whenever
        // m_previous is empty.
        if (!isVisible() || platformReducesMotion() || text.isEmpty()) {
            m_current = text;
            m_previous.clear();
        } else {
            m_previous = m_current;
            m_current = text;
            m_switch.stop();
            m_switch.start();
        }
        // The new text may wrap to a different number of lines, so the layout must ask for the
        // height again.
        updateGeometry();
        update();
    }
    QString text() const { return m_current; }
    QSize sizeHint() const override
    {
        // A single space stands in for an empty caption, so the column keeps one line of height
        // and does not jump when text arrives.
        ZQTextBlock block(m_current.isEmpty() ? QStringLiteral(" ") : m_current, style(), font());
        // Before layout the widget may be very narrow; the floor of 120 pixels keeps the hint from
        // wrapping into a tall, thin block.
        block.layout(std::max(120, width()), 0, Qt::AlignHCenter, layoutDirection());
        return QSize(int(std::ceil(block.naturalWidth())), int(std::ceil(block.size().height())));
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        // Uses the same placeholder and text style as sizeHint, but the exact width offered by the
        // layout. Rounding up avoids cutting off a fractional last row of pixels.
        ZQTextBlock block(m_current.isEmpty() ? QStringLiteral(" ") : m_current, style(), font());
        block.layout(w, 0, Qt::AlignHCenter, layoutDirection());
        return int(std::ceil(block.size().height()));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor muted = m_loader->mutedColor();
        // Outside a running animation the switch counts as complete, whatever value the animation
        // last held.
        const double t = m_switch.state() == QAbstractAnimation::Running ? m_switch.currentValue().toDouble() : 1.0;
        auto draw = [&](const QString &text, double value) {
            if (text.isEmpty() || value <= 0)
                return;
            ZQTextBlock block(text, style(), font());
            block.layout(width(), 0, Qt::AlignHCenter, layoutDirection());
            p.save();
            p.setOpacity(value);
            // The value drives both opacity and offset. For a block 20 pixels high, 0.5 draws at
            // half opacity and 0.5 * 0.18 * 20 = 1.8 pixels low, and 1 draws it in its resting
            // place.
            block.draw(&p, QPointF(0, (1 - value) * 0.18 * block.size().height()), muted);
            p.restore();
        };
        if (!m_previous.isEmpty())
            draw(m_previous, MotionMath::easeInCubic(1 - t));
        // With no old text there is nothing to fade from, so the caption is drawn at full strength
        // even if the animation is running. This covers the first caption and previews.
        draw(m_current, m_previous.isEmpty() ? 1.0 : MotionMath::easeOutCubic(t));
    }

private:
    AppLoader *m_loader;
    QString m_current, m_previous;
    QVariantAnimation m_switch;
};
} // namespace

void AppLoader::setStageIntervalForTests(int ms) { stageInterval() = ms; }

// The clocks and the timer are created before the child widgets, which reach them through the
// loader. Texts are filled in before the stage cycle starts, so the first caption is already in
// place when the timer begins counting.
AppLoader::AppLoader(Options options, QWidget *parent) : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("AppLoader"));
    m_wave = new MotionClock(m_options.branded ? kBrandedWaveMs : kCompactWaveMs, this);
    m_entrance = new MotionClock(kEntranceMs, this);
    m_stageTimer = new QTimer(this);
    if (m_options.branded)
        buildBranded();
    else
        buildCompact();
    // The lambda captures this and reads the child pointers on each call. Compact loaders have no
    // dot layer, hence the null check.
    auto repaint = [this] {
        update();
        if (m_dots)
            m_dots->update();
        if (m_indicator)
            m_indicator->update();
    };
    connect(m_wave, &MotionClock::ticked, this, repaint);
    connect(m_entrance, &MotionClock::ticked, this, repaint);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &AppLoader::syncMotion);
    if (auto display = NativeServices::instance().display)
        connect(display.get(), &DisplayPreferences::changed, this, [this, repaint] {
            syncMotion();
            repaint();
        });
    Loc::watch(this, [this] { refreshTexts(); });
    refreshTexts();
    // Set-up: the wave repeats; the branded form also plays its entrance and
    // steps its captions. Motion sync then settles what may run.
    m_wave->repeat();
    if (m_options.branded) {
        m_entrance->forwardFrom(0.0);
        startStageCycle();
    }
    // The widget is not visible during construction, so this call stops the wave again and
    // showEvent restarts it. The entrance and the stage timer are not tied to visibility and count
    // from construction.
    syncMotion();
}

// A loader destroyed while visible does not get its own hideEvent override called, so the filter
// is removed here too. Removing a filter that is not installed does nothing. The application
// object must still exist at this point.
AppLoader::~AppLoader() { qApp->removeEventFilter(this); }

void AppLoader::buildBranded()
{
    // Without tracking, Qt reports moves over this widget just while a button is held, and the
    // dots could not follow a free pointer.
    setMouseTracking(true);
    auto *dots = new DotLayer(this);
    m_dots = dots;
    auto *scroll = zqVerticalScrollArea(this);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins(32, 16, 32, 16);
    outer->setSpacing(0);
    outer->addStretch(1);
    // The tile is a child of the content but is not added to the layout; the slot positions it.
    // The loader is passed separately because it is not the tile's parent.
    auto *tile = new EmblemTile(this, content);
    m_indicator = tile;
    outer->addWidget(new EmblemSlot(tile, content), 0, Qt::AlignHCenter);
    m_title = new ZQText;
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    outer->addSpacing(28);
    outer->addWidget(m_title);
    outer->addSpacing(8);
    // Adding the caption to the layout moves it from the loader to the content widget, so it
    // relies on its stored loader pointer and not on parentWidget().
    m_caption = new StageCaption(this);
    outer->addWidget(m_caption);
    // The button exists just when a callback was given at construction; there is no later step
    // that adds it.
    if (m_options.onCancel) {
        outer->addSpacing(28);
        m_cancel = new ZQButton(ZQButton::Variant::Text);
        outer->addWidget(m_cancel, 0, Qt::AlignHCenter);
    }
    // Equal stretches above and below centre the column when there is spare height. When there is
    // too little, the scroll area takes over.
    outer->addStretch(1);
    scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget turns it on
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    // The dots lie behind the column over the whole area.
    dots->lower();
}

// Which rows exist is settled here from the options and stays fixed. Later setters can change or
// hide an existing title, but they do not insert rows.
void AppLoader::buildCompact()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    const bool hasTitle = m_options.title.has_value();
    // The orbit is 48 pixels with a title and 24 without one.
    auto *orbit = new OrbitView(this, hasTitle ? 48 : 24);
    m_indicator = orbit;
    layout->addWidget(orbit, 0, Qt::AlignHCenter);
    if (hasTitle) {
        layout->addSpacing(20);
        m_title = new ZQText;
        m_title->setAlignment(Qt::AlignHCenter);
        layout->addWidget(m_title);
    }
    if (m_options.message) {
        layout->addSpacing(6);
        m_message = new ZQText;
        m_message->setAlignment(Qt::AlignHCenter);
        layout->addWidget(m_message);
    }
    if (m_options.onCancel) {
        layout->addSpacing(24);
        m_cancel = new ZQButton(ZQButton::Variant::Text);
        layout->addWidget(m_cancel, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
}

// Reapplies texts, styles and colours to whichever widgets were built; null pointers mark the
// parts that the chosen form lacks. It runs after language, palette, option and stage changes, so
// everything in it must tolerate repetition.
void AppLoader::refreshTexts()
{
    const bool compact = !m_options.branded;
    if (m_title) {
        // The branded form creates its title widget even without a title, so an absent one is
        // hidden and a later setTitle can bring it back.
        m_title->setVisible(m_options.title.has_value());
        m_title->setText(m_options.title ? Loc::text(*m_options.title) : QString());
        if (compact) {
            m_title->setStyle([] {
                ScholarlyFonts::Args a;
                a.fontSize = 16;
                a.fontWeight = 600;
                return ScholarlyFonts::outfit(a);
            });
        } else {
            m_title->setStyle([] {
                if (Loc::isArabic())
                    return ZQTypography::arabicReading().withSize(22).withWeight(600);
                return ScholarlyFonts::newsreader(std::nullopt, 600, 22, std::nullopt, -0.35);
            });
        }
        m_title->setColor(titleColor());
    }
    if (m_message) {
        m_message->setText(m_options.message.value_or(QString()));
        m_message->setStyle([] {
            ScholarlyFonts::Args a;
            a.fontSize = 14;
            return ScholarlyFonts::outfit(a);
        });
        m_message->setColor(mutedColor());
    }
    if (m_caption)
        static_cast<StageCaption *>(m_caption)->setText(caption());
    if (m_cancel) {
        m_cancel->setText(Loc::tr(QStringLiteral("cancel")));
        const int minWidth = compact ? 80 : 88;
        // The minimum width is copied into the style function, while the muted colour is asked
        // from the loader when the function runs.
        m_cancel->setStyleFn([this, minWidth](bool isDark) {
            ZQButtonStyle s = AppTheme::forBrightness(isDark).textButton;
            s.foreground = mutedColor();
            s.minWidth = minWidth;
            s.minHeight = 44;
            ScholarlyFonts::Args a;
            a.fontSize = 14;
            a.fontWeight = 400;
            s.label = ScholarlyFonts::outfit(a);
            return s;
        });
        // Every refresh connects the click again, so without this a second refresh would make one
        // click call onCancel twice. The null receiver drops all connections to clicked, including
        // those made outside this class, so other code cannot rely on its own connection
        // surviving.
        disconnect(m_cancel, &QAbstractButton::clicked, nullptr, nullptr);
        connect(m_cancel, &QAbstractButton::clicked, this, [this] {
            if (m_options.onCancel)
                m_options.onCancel();
        });
    }
    // Counts just an explicit title or message; the built-in stage captions do not set the flag.
    if (m_dots)
        static_cast<DotLayer *>(m_dots)->setHasText(m_options.title || m_options.message);
    if (m_indicator)
        m_indicator->setAccessibleName(accessibleLabel());
    update();
}

void AppLoader::setTitle(std::optional<QString> title)
{
    // Applies when a compact loader has no title widget and the title appears or disappears. The
    // value is kept in the options, and accessibleLabel uses it when it is next asked.
    if (!m_options.branded && title.has_value() != m_options.title.has_value() && !m_title) {
        m_options.title = std::move(title);
        return; // the compact column was laid out without a title
    }
    m_options.title = std::move(title);
    refreshTexts();
}

void AppLoader::setMessage(std::optional<QString> message)
{
    // The stage list follows the message, but the index and the timer are left as they are. If the
    // list shrinks to one text, caption() clamps the index and the next timeout stops the timer.
    m_options.message = std::move(message);
    refreshTexts();
}

void AppLoader::setColor(std::optional<QColor> color)
{
    // An empty optional returns the accent to the theme's ink colour.
    m_options.color = color;
    refreshTexts();
    if (m_dots)
        m_dots->update();
    if (m_indicator)
        m_indicator->update();
}

// A message of its own becomes the sole stage: "  Indexing  " gives one entry, "Indexing", and no
// stepping. No message gives the three built-in texts. A message equal to the translated default,
// or a blank one, keeps three stages but takes the first place itself. The list therefore has at
// least one entry.
QStringList AppLoader::resolveStages(const std::optional<QString> &message)
{
    const std::optional<QString> m = message ? std::optional<QString>(message->trimmed()) : std::nullopt;
    if (m && !m->isEmpty() && *m != Loc::tr(QStringLiteral("loadingReferences")).trimmed())
        return {*m};
    const QString lang = Loc::language();
    QStringList list;
    if (lang == QLatin1String("en"))
        list = {QStringLiteral("Loading reference books…"), QStringLiteral("Preparing study session…"),
                QStringLiteral("Syncing AI assistant…")};
    else if (lang == QLatin1String("ar"))
        list = {QStringLiteral("جارٍ تحميل كتب المراجع…"), QStringLiteral("تهيئة جلسة المطالعة…"),
                QStringLiteral("مزامنة المساعد الذكي…")};
    else
        list = {AppCopy::loadingReferences(), QStringLiteral("Menyiapkan sesi belajar…"),
                QStringLiteral("Menyelaraskan asisten AI…")};
    // Each language branch fills three entries, so index 0 exists.
    if (m)
        list[0] = *m;
    return list;
}

// Call this after the loader is shown, because a later syncMotion, such as the one in showEvent,
// starts the wave again when motion is allowed. For a branded loader at 6000 ms, the wave is at
// (6000 % 5027) / 5027, about 0.19, the entrance is capped at 1, and the stage is 6000 / 2400 = 2.
void AppLoader::previewAt(int ms)
{
    // The timer and clocks stop first, or their next tick would overwrite the values set below.
    m_stageTimer->stop();
    m_wave->stop();
    m_entrance->stop();
    const int period = m_wave->durationMs();
    m_wave->setValue(double(ms % period) / period);
    if (m_options.branded)
        m_entrance->setValue(std::min(1.0, double(ms) / kEntranceMs));
    // Uses the real stage length, not the test interval. The upper bound keeps late times on the
    // last caption.
    m_stageIndex = std::clamp(ms / kStageMs, 0, std::max(0, int(stages().size()) - 1));
    if (m_caption) {
        // No cross-fade in a still.
        auto *caption = static_cast<StageCaption *>(m_caption);
        // Clearing first drops any old text held for a fade. It also gets past the equal-text
        // check, which would otherwise leave a running fade in place.
        caption->setText(QString());
        caption->setText(this->caption());
    }
    refreshTexts();
}

QString AppLoader::caption() const
{
    const QStringList list = stages();
    // Clamping matters when a new message has shortened the list below the current index. The list
    // is not empty, so the upper bound is at least 0.
    return list.value(std::clamp(m_stageIndex, 0, int(list.size()) - 1));
}

bool AppLoader::stageTimerActive() const { return m_stageTimer->isActive(); }

// Steps forward once and stays on the last caption. With three stages and the normal interval, the
// second appears at 2400 ms and the third at 4800 ms, and the timeout at 7200 ms stops the timer.
// The index is not reset here.
void AppLoader::startStageCycle()
{
    m_stageTimer->stop();
    // An earlier connection would remain after stop(), and two of them would advance two stages
    // per timeout.
    disconnect(m_stageTimer, nullptr, this, nullptr);
    if (stages().size() <= 1)
        return;
    m_stageTimer->setInterval(stageInterval());
    connect(m_stageTimer, &QTimer::timeout, this, [this] {
        // The list is resolved again at each timeout, so a message changed in the meantime counts
        // at once.
        if (m_stageIndex < stages().size() - 1) {
            ++m_stageIndex;
            refreshTexts();
        } else {
            m_stageTimer->stop();
        }
    });
    m_stageTimer->start();
}

// A colour from the options is used unchanged in light and dark themes; just the fallback depends
// on the brightness.
QColor AppLoader::accent() const { return m_options.color.value_or(ZQColors::ink(AppTheme::isDarkAt(this))); }
QColor AppLoader::mutedColor() const { return ZQColors::secondaryText(AppTheme::isDarkAt(this)); }
QColor AppLoader::titleColor() const { return ZQColors::ink(AppTheme::isDarkAt(this)); }

double AppLoader::emblemProgress() const
{
    if (platformReducesMotion())
        return 1.0;
    // The emblem uses the first 55 % of the entrance, 0.55 * 1700 = 935 ms, and then stays
    // complete while the dots read the rest. The clamp holds the result at 1 after that point.
    return MotionMath::easeOutCubic(MotionMath::clamp01(m_entrance->value() / 0.55));
}

QString AppLoader::accessibleLabel() const
{
    return m_options.title ? Loc::text(*m_options.title) : Loc::tr(QStringLiteral("loadingProcess"));
}

// Can be called at any time. A running wave is left alone, since starting it again could disturb
// its phase.
void AppLoader::syncMotion()
{
    const bool reduce = platformReducesMotion();
    if (!reduce && isVisible()) {
        if (!m_wave->isRunning())
            m_wave->repeat();
        return;
    }
    if (m_wave->isRunning())
        m_wave->stop();
    // The dots read the entrance clock directly, so it is moved to its end here; emblemProgress
    // has its own shortcut for reduced motion.
    if (reduce && m_options.branded)
        m_entrance->setValue(1.0);
}

void AppLoader::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The filter sits on the application because moves over child widgets do not all reach the
    // loader. Compact loaders have no dots to react. Installing the same filter again does not add
    // a second one, so repeated shows are harmless.
    if (m_options.branded)
        qApp->installEventFilter(this);
    syncMotion();
}

void AppLoader::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    qApp->removeEventFilter(this);
    syncMotion();
}

void AppLoader::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // The dots are repainted explicitly, since with the wave stopped no tick would remove the
    // pointer's effect.
    if (m_pointer) {
        m_pointer.reset();
        if (m_dots)
            m_dots->update();
    }
}

bool AppLoader::eventFilter(QObject *watched, QEvent *event)
{
    // Pointer moves anywhere over the loader, whichever child is under it.
    if (event->type() == QEvent::MouseMove && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        if (w == this || isAncestorOf(w)) {
            // The event's own position is relative to the watched child, so it goes through global
            // coordinates to reach the loader's.
            const QPointF local = mapFromGlobal(static_cast<QMouseEvent *>(event)->globalPosition());
            // A child holding a pressed button keeps receiving moves outside the loader. Those are
            // skipped and the last inside position stays.
            if (rect().contains(local.toPoint())) {
                m_pointer = local;
                if (m_dots)
                    m_dots->update();
            }
        }
    }
    // The filter just observes; returning true would take the moves away from the widgets they
    // belong to.
    return false;
}

void AppLoader::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Title and message colours were handed over as plain values, so they must be computed again
    // when the palette changes.
    if (event->type() == QEvent::PaletteChange)
        refreshTexts();
}

void AppLoader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The dot layer is in no layout, so its size has to follow the loader by hand.
    if (m_dots)
        m_dots->setGeometry(rect());
}

void AppLoader::paintEvent(QPaintEvent *)
{
    // The compact form paints no background, which leaves whatever lies behind it visible.
    if (!m_options.branded)
        return;
    QPainter p(this);
    p.fillRect(rect(), ZQColors::page(AppTheme::isDarkAt(this)));
}
