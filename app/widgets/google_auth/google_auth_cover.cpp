/*
 * Paints the page colour and holds one AppLoader, either directly or inside a scroll area. A
 * resize compares the form wanted for the new height and text scale with the present one and
 * rebuilds the loader when they differ. The language watcher goes through m_loader, so it reaches
 * the current loader after a rebuild too.
 */
#include "widgets/google_auth/google_auth_cover.h"

#include "core/design/app_theme.h"
#include "core/design/zq_scroll_area.h"
#include "core/loc.h"
#include "platform/display_preferences.h"
#include "platform/native_services.h"
#include "widgets/app_loader.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
double textScale()
{
    // Without a display service the text counts as unscaled.
    const auto display = NativeServices::instance().display;
    return display ? display->textScale() : 1.0;
}
} // namespace

GoogleAuthCover::GoogleAuthCover(GoogleConnectionPurpose purpose, QWidget *parent)
    : QWidget(parent), m_purpose(purpose)
{
    setObjectName(QStringLiteral("cover"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The real height is not known yet, so this is a first guess that resizeEvent() corrects.
    rebuild(true);
    Loc::watch(this, [this] {
        if (m_loader) {
            m_loader->setTitle(title(m_purpose));
            m_loader->setMessage(message(m_purpose));
        }
    });
}

QString GoogleAuthCover::title(GoogleConnectionPurpose purpose)
{
    return Loc::tr(purpose == GoogleConnectionPurpose::aiRoom ? QStringLiteral("verifyingSessionTitle")
                                                              : QStringLiteral("checkoutPleaseWait"));
}

QString GoogleAuthCover::message(GoogleConnectionPurpose purpose)
{
    if (purpose == GoogleConnectionPurpose::aiRoom)
        return Loc::tr(QStringLiteral("verifyingSessionSubtitle"));
    // These texts are chosen here and not looked up by key; a language other than Arabic or
    // English gets the Indonesian one.
    const QString lang = Loc::language();
    if (lang == QLatin1String("ar"))
        return QStringLiteral("جارٍ تجهيز صفحة تسجيل الدخول…");
    if (lang == QLatin1String("en"))
        return QStringLiteral("Preparing sign-in…");
    return QStringLiteral("Menyiapkan halaman masuk…");
}

// At a text scale of 1.5 the limit is 510, so a cover 509 high gets the compact loader.
bool GoogleAuthCover::brandedAt(int height, double scale) { return height >= kBrandedMinHeight * scale; }

AppLoader *GoogleAuthCover::loader() const { return m_loader; }

bool GoogleAuthCover::branded() const { return m_loader && m_loader->branded(); }

void GoogleAuthCover::rebuild(bool branded)
{
    // Deleting the frame also takes it out of the layout and, in the compact form, destroys the
    // loader inside it. It happens at once, so the old and new frames never share the layout.
    if (m_frame)
        delete m_frame.data();
    AppLoader::Options options;
    options.title = title(m_purpose);
    options.message = message(m_purpose);
    options.branded = branded;
    auto *loader = new AppLoader(options);
    m_loader = loader;
    if (branded) {
        m_frame = loader;
    } else {
        QScrollArea *scroll = zqVerticalScrollArea(this, 0);
        scroll->setWidget(loader);
        scroll->setWidgetResizable(true);
        // This must follow setWidget(), which turns background filling on; with it off, the
        // cover's own page colour can show through.
        loader->setAutoFillBackground(false);
        m_frame = scroll;
    }
    layout()->addWidget(m_frame);
}

void GoogleAuthCover::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wanted = brandedAt(height(), textScale());
    if (wanted != branded())
        rebuild(wanted);
}

void GoogleAuthCover::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ZQColors::page(AppTheme::isDarkAt(this)));
}
