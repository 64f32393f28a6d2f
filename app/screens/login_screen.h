#pragma once

#include "models/ai_library_metadata.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <QLabel>
#include <optional>
class QBoxLayout;
class ZQText;

// The three library figures of the login aside, formatted for the current
// language: the number of modules; the books rounded down to hundreds; the
// pages in millions with one decimal, cut (not rounded) at the tenth. The
// last two are lower bounds ("12,300+").
struct LibraryFigures {
    QString libraries;
    QString entries;
    QString pages;

    static LibraryFigures from(const AiLibraryMetadataMap &map);
    // The sums behind them, before formatting.
    static qint64 roundedBooks(qint64 totalBooks);
    static qint64 pageTenthsOfMillion(qint64 totalPages);
    bool operator==(const LibraryFigures &) const = default;
};

// The aside's figures, loaded from the library metadata: blank space while
// loading or when there is no data, the catalogue failure text when loading
// failed, else three figures side by side.
class LoginLibraryTotals : public QWidget {
    Q_OBJECT
public:
    enum class State { Loading, Empty, Failed, Shown };
    static constexpr int kBlankHeight = 44;

    LoginLibraryTotals(QColor figureColor, QColor labelColor, QWidget *parent = nullptr);
    State state() const { return m_state; }
    LibraryFigures figures() const { return m_figures; }

signals:
    void stateChanged();

private:
    QCoro::Task<void> load();
    void setState(State state);

    QColor m_figureColor;
    QColor m_labelColor;
    State m_state = State::Loading;
    LibraryFigures m_figures;
};

// The sign-in button: the Google mark and "Continue with Google", or, while
// the sign-in screen is open, a small loader and "Connecting to Google…".
class GoogleSignInButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 52;

    GoogleSignInButton(bool onInk, bool busy, QWidget *parent = nullptr);
    bool busy() const { return m_busy; }
    QString label() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_onInk;
    bool m_busy;
    bool m_pressed = false;
    bool m_hovered = false;
    ZQText *m_text = nullptr;
};

// The screen of every user without a session: the name and a language menu
// above, "Continue with Google" with the terms and privacy links, and on wide
// windows an aside with the tagline and the library figures. Always light.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 900;
    static constexpr int kContentMaxWidth = 380;
    static constexpr int kCompactTitleBelow = 700;
    static constexpr int kPanelRadius = 28;
    // Entrance delays of the title, the button and the legal line.
    static constexpr int kTitleDelayMs = 520;
    static constexpr int kButtonDelayMs = 880;
    static constexpr int kLegalDelayMs = 1000;

    explicit LoginScreen(QWidget *parent = nullptr);

    bool busy() const { return m_busy; }
    bool isWide() const { return m_wide; }
    GoogleSignInButton *signInButton() const { return m_button; }
    QLabel *legalLine() const { return m_legal; }
    // Whether the narrow panel shows the arch canvas (false in the wide layout).
    bool narrowCanvasShown() const;

    // The legal line's rich text for the current language (links "terms" and
    // "privacy"; spaces inside them are no-break spaces).
    static QString legalLineHtml(const QColor &text, const QColor &link);
    // The conjunction between the two links.
    static QString legalConjunction();
    // The narrow panel shows the canvas when it is this tall.
    static bool canvasFits(int panelHeight, double textScale);

    // Opens the Google sign-in screen once; returns when it is left.
    QCoro::Task<void> signIn();
    // Opens the legal sheets (the link actions).
    void openLink(const QString &link);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The width class or the title size differs from the built layout's.
    bool needsRebuild() const;
    void rebuild();
    void setBusy(bool busy);
    QWidget *buildHeader(QWidget *parent);
    QWidget *buildContent(bool onInk, QWidget *parent);
    QWidget *buildAside(QWidget *parent);
    // The child wrapped in its entrance (staggered by index, or after
    // delayMs), or the child itself once the screen has entered.
    QWidget *reveal(int index, std::optional<int> delayMs, QWidget *child, QWidget *parent);

    bool m_wide = false;
    bool m_built = false;
    bool m_entered = false;
    bool m_busy = false;
    bool m_rebuildPending = false;
    bool m_warmUpStarted = false;
    int m_titleSize = 0;
    QWidget *m_root = nullptr;
    QPointer<QWidget> m_narrowPanel;
    QPointer<GoogleSignInButton> m_button;
    QPointer<QLabel> m_legal;
};
