/*
 * Offers the common interface texts as static functions, so no object is needed and none holds
 * state. Each call returns its own string, which does not change when the language does; a view
 * that stays open has to call again to follow the change. Functions with a parameter put it into
 * the text, the others return a fixed row.
 */
#pragma once

#include <QString>

// Named common texts, each the text-table row of the same name in the current
// language at the time of the call.
class AppCopy {
public:
    // Titles and messages are separate calls, so a dialog showing both should fetch them together,
    // or a language change in between would mix two languages.
    static QString cannotConnectMessage();
    static QString deviceNotSupportedMessage();
    static QString cannotConnectTitle();
    static QString deviceNotSupportedTitle();
    // Goes with dataFolderRefusedMessage(), which alone names the folder.
    static QString dataFolderRefusedTitle();
    // Names the refused folder; a long path may break after any slash.
    static QString dataFolderRefusedMessage(const QString &folder);
    static QString searchSavedHint();
    static QString searchSavedTooltip();
    static QString closeSearch();
    static QString addNote();
    static QString savedCollection();
    static QString bookReferenceLabel();
    static QString studySpace();
    static QString navSaved();
    static QString seeAll();
    static QString chooseField();
    static QString searchResults();
    // For callers that have no name to greet.
    static QString ahlanDefault();
    // Callers choose this themselves when a search or list comes up empty.
    static QString noAssistantsFound();
    static QString dashboardSearchHint();
    static QString continueStudy();
    static QString googleSessionPreparing();
    static QString googleSessionConnected();
    static QString appName();
    static QString privacyPolicy();
    static QString termsOfService();
    static QString termsAgreementPrefix();
    static QString continueWithGoogle();
    static QString copyContentTooltip();
    static QString cancel();
    static QString deleteAction();
    static QString deleteNoteDesc();
    static QString deleteNoteTitle();
    static QString deleteNote();
    static QString editNote();
    static QString noteContentCopied();
    static QString navSettings();
    static QString deleteAccountButton();
    static QString logoutButton();
    static QString loggingOut();
    // Also appears inside versionWithTagline().
    static QString appTagline();
    static QString aboutTitle();
    static QString language();
    static QString networkError();
    static QString recentLoginRequired();
    static QString deleteAccountSuccess();
    static QString deleteAccountBody();
    static QString deleteAccountTitle();
    static QString logoutDialogBody();
    static QString logoutDialogTitle();
    static QString close();
    static QString supportAndContact();
    static QString aiGuideline();
    static QString aboutScholarlyPrinciple();
    static QString aboutDescription();
    static QString appearance();
    static QString modeDark();
    static QString modeLight();
    static QString allCategories();
    static QString navStudies();
    static QString studyOptions();
    static QString referenceBooks();
    static QString copyFailed();
    static QString conversationCopied();
    static QString noConversationToCopy();
    static QString copyConversationAction();
    static QString loadingReferences();
    static QString answerCopied();

    // Any int is accepted and no range is checked: a negative count would show its minus sign.
    static QString savedNotesCount(int n);
    static QString assistantsAvailableCount(int n);
    // The name appears as passed; an empty one leaves its place in the greeting empty.
    static QString ahlanWithName(const QString &name);
    // "Version {0} · {1}" with the version and the tagline.
    static QString versionWithTagline(const QString &version);
};
