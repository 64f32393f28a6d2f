#pragma once

#include "models/google_connection_purpose.h"

#include <QPointer>
#include <QWidget>

class AppLoader;
class QScrollArea;

// The loading cover over the sign-in web view: the page colour with the
// application loader, branded when there is room for it (340 times the text
// scale high), else compact inside a scroll view.
class GoogleAuthCover : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBrandedMinHeight = 340;

    explicit GoogleAuthCover(GoogleConnectionPurpose purpose, QWidget *parent = nullptr);

    // The loader's title and message for a purpose, in the current language.
    static QString title(GoogleConnectionPurpose purpose);
    static QString message(GoogleConnectionPurpose purpose);
    // Whether a cover of this height shows the branded loader.
    static bool brandedAt(int height, double textScale);

    AppLoader *loader() const;
    bool branded() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild(bool branded);

    GoogleConnectionPurpose m_purpose;
    QPointer<AppLoader> m_loader;
    QPointer<QWidget> m_frame; // the loader, or the scroll view around it
};
