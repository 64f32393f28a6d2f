#pragma once

#include <QWidget>

class AppTransitionHost;
class ModalLayer;
class Navigator;
class SnackBarHost;

// The root view: follows the theme and language, sets the text direction
// (right to left exactly for "ar") and holds the navigator with the layers
// that lie over every page (the modal layer, then the message host).
class ZarqelinApp : public QWidget {
    Q_OBJECT
public:
    explicit ZarqelinApp(QWidget *parent = nullptr);

    Navigator *navigator() const { return m_navigator; }
    AppTransitionHost *transitionHost() const { return m_transitionHost; }
    ModalLayer *modalLayer() const { return m_modalLayer; }
    SnackBarHost *snackBarHost() const { return m_snackBarHost; }
    bool isDark() const { return m_dark; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyTheme();
    void applyLanguage();

    AppTransitionHost *m_transitionHost = nullptr;
    Navigator *m_navigator = nullptr;
    ModalLayer *m_modalLayer = nullptr;
    SnackBarHost *m_snackBarHost = nullptr;
    bool m_dark = false;
};
