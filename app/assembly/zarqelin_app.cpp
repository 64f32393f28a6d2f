#include "assembly/zarqelin_app.h"

#include "assembly/route_table.h"
#include "core/app_config.h"
#include "core/app_transition.h"
#include "core/back_input.h"
#include "core/design/app_theme.h"
#include "core/navigator.h"
#include "platform/display_preferences.h"
#include "platform/native_services.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/snack_bar_host.h"

#include <QResizeEvent>

ZarqelinApp::ZarqelinApp(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ZarqelinApp"));
    setAutoFillBackground(true);
    BackInput::install();
    RouteTable::install();
    // Theme and language changes play over the page, its sheets and its
    // messages through the transition host.
    m_transitionHost = new AppTransitionHost(this);
    m_navigator = new Navigator(m_transitionHost);
    m_transitionHost->setChild(m_navigator);
    // Above every page: sheets and dialogs, then the messages.
    m_modalLayer = new ModalLayer(m_transitionHost);
    m_snackBarHost = new SnackBarHost(m_transitionHost);
    connect(&AppConfig::themeNotifier(), &ChangeNotifier::changed, this, &ZarqelinApp::applyTheme);
    connect(&AppConfig::localeNotifier(), &ChangeNotifier::changed, this, &ZarqelinApp::applyLanguage);
    if (auto display = NativeServices::instance().display)
        connect(display.get(), &DisplayPreferences::changed, this, &ZarqelinApp::applyTheme);
    applyTheme();
    applyLanguage();
    m_navigator->pushReplacementNamed(QStringLiteral("/"));
}

void ZarqelinApp::applyTheme()
{
    m_dark = AppConfig::isDark();
    AppTheme::applyTo(this, m_dark);
}

void ZarqelinApp::applyLanguage()
{
    const QString code = AppConfig::localeNotifier().value();
    setLayoutDirection(code == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    // The interface face changes with the language.
    AppTheme::applyTo(this, m_dark);
}

void ZarqelinApp::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The navigator and every layer above it cover the whole view.
    for (QObject *child : children())
        if (auto *w = qobject_cast<QWidget *>(child); w && !w->isWindow())
            w->setGeometry(rect());
}
