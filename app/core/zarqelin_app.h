#pragma once

#include <QWidget>

class AppTransitionHost;
class Navigator;

// The root view: follows the theme and language, sets the text direction
// (right to left exactly for "ar") and holds the navigator with the layers
// that lie over every page.
class ZarqelinApp : public QWidget {
    Q_OBJECT
public:
    explicit ZarqelinApp(QWidget *parent = nullptr);

    static ZarqelinApp *of(const QWidget *widget);
    Navigator *navigator() const { return m_navigator; }
    AppTransitionHost *transitionHost() const { return m_transitionHost; }
    bool isDark() const { return m_dark; }

    // Dark when the mode is dark, or system mode on a dark platform.
    static bool resolveDark(int themeMode, bool platformDark);

signals:
    void themeApplied(bool dark);
    void languageApplied(const QString &code);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyTheme();
    void applyLanguage();

    AppTransitionHost *m_transitionHost = nullptr;
    Navigator *m_navigator = nullptr;
    bool m_dark = false;
};
