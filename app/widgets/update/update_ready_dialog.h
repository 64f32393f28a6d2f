#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class AdaptiveSheet;
class UpdateService;
class ZQButton;
class ZQText;

// The modal offer of a downloaded and verified update: badge, title, version,
// description, the release notes and two buttons, install and later. The
// barrier does not close it; "later" closes it and changes nothing.
class UpdateReadyDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarrierAlpha = 166; // black at 65 %
    static constexpr int kMaxWidth = 440;
    static constexpr int kBadge = 56;
    static constexpr int kInstallHeight = 46;
    static constexpr int kLaterHeight = 40;
    static constexpr int kNotesLines = 3;

    UpdateReadyDialog(UpdateService *service, AdaptiveSheet *sheet);

    // Opens the dialog over context's window; completes when it has closed.
    static QCoro::Task<void> show(QWidget *context, UpdateService *service);

    QString version() const { return m_version; }
    QWidget *versionPill() const { return m_pill; }
    ZQText *versionView() const { return m_versionText; }
    QWidget *notesBox() const { return m_notesBox; }
    ZQText *notesView() const { return m_notes; }
    ZQButton *installButton() const { return m_install; }
    ZQButton *laterButton() const { return m_later; }

    // The install button: closes the dialog once the installation starts,
    // otherwise reports the refusal and stays.
    QCoro::Task<void> install();

private:
    void applyTexts();
    void applyState();

    QPointer<UpdateService> m_service;
    QPointer<AdaptiveSheet> m_sheet;
    QString m_version;
    ZQText *m_title = nullptr;
    QWidget *m_pill = nullptr;
    ZQText *m_versionText = nullptr;
    ZQText *m_description = nullptr;
    QWidget *m_notesBox = nullptr;
    ZQText *m_notes = nullptr;
    ZQButton *m_install = nullptr;
    ZQButton *m_later = nullptr;
};
