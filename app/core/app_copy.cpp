/*
 * Fetches each named text from Loc::tr at the moment of the call, handing over values for the
 * placeholders where a text has them. No result is kept here, so a widget that stores the returned
 * string must ask again after a language change. Besides the plain lookups, the folder message
 * prepares its path for wrapping and direction, the counts turn numbers into text, and the version
 * line combines two texts.
 */
#include "core/app_copy.h"

#include "core/loc.h"
#include "core/text_keys.h"

#include <QDir>

// The plain lookups share one pattern: the member and its key have the same name and no values are
// passed. A new text needs its key in TextKeys, a declaration in the class and a line here; a
// mismatched key still compiles and shows the wrong text.
QString AppCopy::cannotConnectMessage() { return Loc::tr(TextKeys::cannotConnectMessage); }
QString AppCopy::deviceNotSupportedMessage() { return Loc::tr(TextKeys::deviceNotSupportedMessage); }
QString AppCopy::cannotConnectTitle() { return Loc::tr(TextKeys::cannotConnectTitle); }
QString AppCopy::deviceNotSupportedTitle() { return Loc::tr(TextKeys::deviceNotSupportedTitle); }
QString AppCopy::dataFolderRefusedTitle() { return Loc::tr(TextKeys::dataFolderRefusedTitle); }

QString AppCopy::dataFolderRefusedMessage(const QString &folder)
{
    // The path is prepared for display only. Once the break characters are in, it no longer names
    // the folder on disk, so it must not be used to open anything.
    QString path = QDir::toNativeSeparators(folder);
    // U+200B is a zero-width space: invisible, but a place where a line may wrap. "/home/data"
    // becomes "/", break, "home/", break, "data". This comes before the direction wrapping below,
    // so that the wrapping encloses the finished path.
    path.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    // A path reads left to right inside Arabic text.
    return Loc::tr(TextKeys::dataFolderRefusedMessage, {Loc::isArabic() ? Loc::ltr(path) : path});
}
QString AppCopy::searchSavedHint() { return Loc::tr(TextKeys::searchSavedHint); }
QString AppCopy::searchSavedTooltip() { return Loc::tr(TextKeys::searchSavedTooltip); }
QString AppCopy::closeSearch() { return Loc::tr(TextKeys::closeSearch); }
QString AppCopy::addNote() { return Loc::tr(TextKeys::addNote); }
QString AppCopy::savedCollection() { return Loc::tr(TextKeys::savedCollection); }
QString AppCopy::bookReferenceLabel() { return Loc::tr(TextKeys::bookReferenceLabel); }
QString AppCopy::studySpace() { return Loc::tr(TextKeys::studySpace); }
QString AppCopy::navSaved() { return Loc::tr(TextKeys::navSaved); }
QString AppCopy::seeAll() { return Loc::tr(TextKeys::seeAll); }
QString AppCopy::chooseField() { return Loc::tr(TextKeys::chooseField); }
QString AppCopy::searchResults() { return Loc::tr(TextKeys::searchResults); }
// Takes no name. The choice between this greeting and ahlanWithName() is the caller's, since
// neither falls back to the other.
QString AppCopy::ahlanDefault() { return Loc::tr(TextKeys::ahlanDefault); }
// A separate text from assistantsAvailableCount(), which does not switch to this one when the
// count is 0.
QString AppCopy::noAssistantsFound() { return Loc::tr(TextKeys::noAssistantsFound); }
QString AppCopy::dashboardSearchHint() { return Loc::tr(TextKeys::dashboardSearchHint); }
QString AppCopy::continueStudy() { return Loc::tr(TextKeys::continueStudy); }
QString AppCopy::googleSessionPreparing() { return Loc::tr(TextKeys::googleSessionPreparing); }
QString AppCopy::googleSessionConnected() { return Loc::tr(TextKeys::googleSessionConnected); }
QString AppCopy::appName() { return Loc::tr(TextKeys::appName); }
QString AppCopy::privacyPolicy() { return Loc::tr(TextKeys::privacyPolicy); }
QString AppCopy::termsOfService() { return Loc::tr(TextKeys::termsOfService); }
QString AppCopy::termsAgreementPrefix() { return Loc::tr(TextKeys::termsAgreementPrefix); }
QString AppCopy::continueWithGoogle() { return Loc::tr(TextKeys::continueWithGoogle); }
QString AppCopy::copyContentTooltip() { return Loc::tr(TextKeys::copyContentTooltip); }
QString AppCopy::cancel() { return Loc::tr(TextKeys::cancel); }
// The word delete is reserved in C++ and could not be a member name on its own.
QString AppCopy::deleteAction() { return Loc::tr(TextKeys::deleteAction); }
QString AppCopy::deleteNoteDesc() { return Loc::tr(TextKeys::deleteNoteDesc); }
QString AppCopy::deleteNoteTitle() { return Loc::tr(TextKeys::deleteNoteTitle); }
QString AppCopy::deleteNote() { return Loc::tr(TextKeys::deleteNote); }
QString AppCopy::editNote() { return Loc::tr(TextKeys::editNote); }
QString AppCopy::noteContentCopied() { return Loc::tr(TextKeys::noteContentCopied); }
QString AppCopy::navSettings() { return Loc::tr(TextKeys::navSettings); }
QString AppCopy::deleteAccountButton() { return Loc::tr(TextKeys::deleteAccountButton); }
QString AppCopy::logoutButton() { return Loc::tr(TextKeys::logoutButton); }
QString AppCopy::loggingOut() { return Loc::tr(TextKeys::loggingOut); }
// versionWithTagline() calls this too, so a change to this text also shows in the version line.
QString AppCopy::appTagline() { return Loc::tr(TextKeys::appTagline); }
QString AppCopy::aboutTitle() { return Loc::tr(TextKeys::aboutTitle); }
QString AppCopy::language() { return Loc::tr(TextKeys::language); }
QString AppCopy::networkError() { return Loc::tr(TextKeys::networkError); }
QString AppCopy::recentLoginRequired() { return Loc::tr(TextKeys::recentLoginRequired); }
QString AppCopy::deleteAccountSuccess() { return Loc::tr(TextKeys::deleteAccountSuccess); }
QString AppCopy::deleteAccountBody() { return Loc::tr(TextKeys::deleteAccountBody); }
QString AppCopy::deleteAccountTitle() { return Loc::tr(TextKeys::deleteAccountTitle); }
QString AppCopy::logoutDialogBody() { return Loc::tr(TextKeys::logoutDialogBody); }
QString AppCopy::logoutDialogTitle() { return Loc::tr(TextKeys::logoutDialogTitle); }
QString AppCopy::close() { return Loc::tr(TextKeys::close); }
QString AppCopy::supportAndContact() { return Loc::tr(TextKeys::supportAndContact); }
QString AppCopy::aiGuideline() { return Loc::tr(TextKeys::aiGuideline); }
QString AppCopy::aboutScholarlyPrinciple() { return Loc::tr(TextKeys::aboutScholarlyPrinciple); }
QString AppCopy::aboutDescription() { return Loc::tr(TextKeys::aboutDescription); }
QString AppCopy::appearance() { return Loc::tr(TextKeys::appearance); }
QString AppCopy::modeDark() { return Loc::tr(TextKeys::modeDark); }
QString AppCopy::modeLight() { return Loc::tr(TextKeys::modeLight); }
QString AppCopy::allCategories() { return Loc::tr(TextKeys::allCategories); }
QString AppCopy::navStudies() { return Loc::tr(TextKeys::navStudies); }
QString AppCopy::studyOptions() { return Loc::tr(TextKeys::studyOptions); }
QString AppCopy::referenceBooks() { return Loc::tr(TextKeys::referenceBooks); }
QString AppCopy::copyFailed() { return Loc::tr(TextKeys::copyFailed); }
QString AppCopy::conversationCopied() { return Loc::tr(TextKeys::conversationCopied); }
QString AppCopy::noConversationToCopy() { return Loc::tr(TextKeys::noConversationToCopy); }
QString AppCopy::copyConversationAction() { return Loc::tr(TextKeys::copyConversationAction); }
QString AppCopy::loadingReferences() { return Loc::tr(TextKeys::loadingReferences); }
QString AppCopy::answerCopied() { return Loc::tr(TextKeys::answerCopied); }

// QString::number writes plain digits without grouping, whatever the language: 1200 gives "1200".
// No singular or plural is chosen here; the same key serves 1 and 12.
QString AppCopy::savedNotesCount(int n) { return Loc::tr(TextKeys::savedNotesCount, {QString::number(n)}); }

// Formatted like the notes count, so 0 is passed on as "0".
QString AppCopy::assistantsAvailableCount(int n)
{
    return Loc::tr(TextKeys::assistantsAvailableCount, {QString::number(n)});
}

// The name goes in as given, neither trimmed nor checked for being empty.
QString AppCopy::ahlanWithName(const QString &name) { return Loc::tr(TextKeys::ahlanWithName, {name}); }

// The order of the list matters: the version fills {0} and the tagline {1}. The tagline is looked
// up within the same call, so it follows the current language as well. Version "1.2" gives
// "Version 1.2 · " followed by the tagline where the row has that form.
QString AppCopy::versionWithTagline(const QString &version)
{
    return Loc::tr(TextKeys::versionWithTagline, {version, appTagline()});
}
