/*
 * Builds the sign-in dialogs and turns what their sheets return into typed answers. Each dialog
 * coroutine prepares a builder that fills an AuthDialogContent with texts and two buttons, then
 * awaits askBool(), which shows the sheet and reduces its result to true, false or absent. The
 * boolean passed to addAction() is the answer that button stands for. Most texts are looked up by
 * key through Loc, while the help dialog's title, body and close label are literals picked by
 * language here.
 */
#include "widgets/google_auth/google_auth_dialogs.h"

#include "core/loc.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/google_auth/auth_dialog_content.h"

#include <QRegularExpression>

namespace {

// Indonesian is the fallback for a language that is neither Arabic nor English. The literals are
// read as UTF-8 because the Arabic ones do not fit Latin-1.
QString pick(const char *id, const char *en, const char *ar)
{
    const QString lang = Loc::language();
    if (lang == QLatin1String("ar"))
        return QString::fromUtf8(ar);
    if (lang == QLatin1String("en"))
        return QString::fromUtf8(en);
    return QString::fromUtf8(id);
}

QString tr(const char *key) { return Loc::tr(QString::fromLatin1(key)); }

// Google's English messages and button names quoted inside Arabic lines:
// each is one left-to-right phrase that a line break never splits, so no
// quotation mark is left alone at a line's end.
QString isolateQuotedLatin(const QString &text)
{
    // Matches straight or angle quotation marks with at least one Latin letter between them, so
    // «Try again» is taken and a quoted phrase purely in Arabic script is not. Neither form
    // crosses a newline, which keeps an unpaired mark from swallowing the next line.
    static const QRegularExpression quoted(QStringLiteral("\"[^\"\n]*[A-Za-z][^\"\n]*\"|\u00AB[^\u00BB\n]*[A-Za-z][^\u00BB\n]*\u00BB"));
    QString out;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = quoted.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Copies the text since the last match unchanged, then the wrapped phrase with its marks.
        // In a "B" c the match runs from 2 to 5, so the first two characters are copied and the
        // next round starts at 5.
        out += text.mid(from, m.capturedStart() - from) + Loc::ltrPhrase(m.captured());
        from = m.capturedEnd();
    }
    // The rest after the last match, or the whole text when nothing matched.
    return out + text.mid(from);
}

// The builder is taken by value so that it lives in the coroutine's own frame rather than
// depending on the caller's variable.
QCoro::Task<std::optional<bool>> askBool(QWidget *context, AdaptiveSheetBuilder builder, bool dismissible)
{
    AdaptiveSheetOptions options;
    options.barrierDismissible = dismissible;
    const std::optional<QVariant> value = co_await showAdaptiveSheetValue(context, std::move(builder), options);
    // The type is checked because toBool() would turn an empty or foreign value into a plain
    // answer, and false means something different in each dialog.
    if (!value || value->typeId() != QMetaType::Bool)
        co_return std::nullopt;
    co_return value->toBool();
}

} // namespace

QString GoogleAuthDialogs::helpTitle()
{
    return pick("Kendala saat masuk akun?", "Having trouble signing in?", "هل واجهت مشكلة في تسجيل الدخول؟");
}

// Each language gives five lines: an introduction, an empty line that becomes a gap once
// signInHelp() joins them, and three steps. Google's messages and its button name stay in English
// in the translations, so that they match the quoted wording.
QStringList GoogleAuthDialogs::helpBodyLines()
{
    const QString lang = Loc::language();
    if (lang == QLatin1String("ar"))
        return {QStringLiteral("إذا ظهرت رسالة Google مثل \"Couldn't sign you in\" أو \"This browser or app may not be secure\":"),
                QString(),
                QStringLiteral("١. اضغط على زر «Try again» داخل صفحة Google."),
                QStringLiteral("٢. أو اضغط على زر إعادة التحميل (↻) في أعلى الشاشة، ثم أعد المحاولة بحساب Google نفسه."),
                QStringLiteral("٣. تأكد من استقرار اتصال الإنترنت وعدم تفعيل VPN مقيد.")};
    if (lang == QLatin1String("en"))
        return {QStringLiteral("If Google shows \"Couldn't sign you in\" or \"This browser or app may not be secure\":"),
                QString(),
                QStringLiteral("1. Tap the \"Try again\" button on the Google page."),
                QStringLiteral("2. Or tap the reload icon (↻) at the top right, then sign in again with the same Google account."),
                QStringLiteral("3. Make sure your internet connection is stable.")};
    return {QStringLiteral("Jika muncul pesan Google seperti \"Couldn't sign you in\" atau \"This browser or app may not be secure\":"),
            QString(),
            QStringLiteral("1. Tekan tombol \"Try again\" di halaman Google."),
            QStringLiteral("2. Atau tekan tombol Muat ulang (↻) di pojok kanan atas, lalu coba masuk kembali dengan akun Google yang sama."),
            QStringLiteral("3. Pastikan koneksi internet stabil dan tidak terhalang VPN.")};
}

QString GoogleAuthDialogs::helpGotIt() { return pick("Mengerti", "Got it", "حسناً"); }

QCoro::Task<std::optional<bool>> GoogleAuthDialogs::confirmCancel(QWidget *context)
{
    AdaptiveSheetBuilder builder = [](AdaptiveSheet *sheet) -> QWidget * {
        auto *content = new AuthDialogContent(sheet);
        content->setObjectName(QStringLiteral("cancelConnectionDialog"));
        content->addTitle(tr("cancelGoogleConnectionTitle"));
        content->addText(tr("cancelGoogleConnectionDesc"));
        content->addAction(ZQButton::Variant::Text, tr("continueGoogleConnection"), false, QStringLiteral("continueSignIn"));
        content->addAction(ZQButton::Variant::Filled, tr("cancelGoogleConnectionAction"), true, QStringLiteral("connectLater"));
        return content;
    };
    // A dismissal comes back as absent, not as false, so the caller can tell it from a press on
    // the continue button.
    co_return co_await askBool(context, std::move(builder), true);
}

QCoro::Task<std::optional<bool>> GoogleAuthDialogs::confirmSameAccount(QWidget *context, QString appEmail)
{
    // Normalised for display; an address of nothing but spaces becomes empty here and so shows the
    // fallback text below.
    const QString shown = appEmail.trimmed().toLower();
    // The string is captured by value, so the builder owns its copy wherever it is moved.
    AdaptiveSheetBuilder builder = [shown](AdaptiveSheet *sheet) -> QWidget * {
        auto *content = new AuthDialogContent(sheet);
        content->setObjectName(QStringLiteral("sameAccountDialog"));
        content->addTitle(tr("confirmGoogleAccountTitle"));
        content->addText(tr("confirmGoogleAccountDesc"));
        content->addEmailBox(shown.isEmpty() ? tr("sameAccountFallback") : shown, QStringLiteral("appEmail"));
        content->addAction(ZQButton::Variant::Text, tr("checkAgain"), false, QStringLiteral("checkAgain"));
        content->addAction(ZQButton::Variant::Filled, tr("yesAlreadySignedIn"), true, QStringLiteral("yesSignedIn"));
        return content;
    };
    co_return co_await askBool(context, std::move(builder), false);
}

QCoro::Task<std::optional<GoogleAuthDialogs::MismatchAnswer>>
GoogleAuthDialogs::accountMismatch(QWidget *context, QString googleEmail, QString appEmail)
{
    // Both addresses are passed on as given, without the trimming and lower-casing that
    // confirmSameAccount() applies.
    AdaptiveSheetBuilder builder = [googleEmail, appEmail](AdaptiveSheet *sheet) -> QWidget * {
        auto *content = new AuthDialogContent(sheet);
        content->setObjectName(QStringLiteral("accountMismatchDialog"));
        content->addTitle(tr("googleAccountMismatchTitle"), QStringLiteral("warning_amber_rounded"));
        content->addText(tr("googleAccountMismatchApp"));
        content->addEmailBox(appEmail, QStringLiteral("appEmail"));
        content->addText(tr("googleAccountMismatchBrowser"));
        content->addEmailBox(googleEmail, QStringLiteral("googleEmail"));
        content->addText(tr("googleAccountMismatchMustMatch"));
        content->addAction(ZQButton::Variant::Text, tr("exit"), false, QStringLiteral("exit"));
        content->addAction(ZQButton::Variant::Filled, tr("ui_f9d6eb247c"), true, QStringLiteral("switchAccount"));
        return content;
    };
    const std::optional<bool> answer = co_await askBool(context, std::move(builder), false);
    // Absence is passed on before the answer is read, since dereferencing an empty optional is
    // undefined, and it is not folded into exit.
    if (!answer)
        co_return std::nullopt;
    // The filled button's true becomes switchAccount and the text button's false becomes exit.
    co_return *answer ? MismatchAnswer::switchAccount : MismatchAnswer::exit;
}

QCoro::Task<std::optional<bool>> GoogleAuthDialogs::signInHelp(QWidget *context)
{
    AdaptiveSheetBuilder builder = [](AdaptiveSheet *sheet) -> QWidget * {
        auto *content = new AuthDialogContent(sheet);
        content->setObjectName(QStringLiteral("signInHelpDialog"));
        content->addTitle(helpTitle());
        QString body = helpBodyLines().join(QLatin1Char('\n'));
        // Isolation is needed just for right-to-left text, where an English phrase and its
        // quotation marks could otherwise be reordered or split. It runs on the joined body, which
        // works because a match stays within one line.
        if (Loc::language() == QLatin1String("ar"))
            body = isolateQuotedLatin(body);
        content->addText(body);
        // Here the text button carries true and the filled one false, the reverse of the other
        // dialogs, so the button style does not tell the answer.
        content->addAction(ZQButton::Variant::Text, tr("tryAgain"), true, QStringLiteral("helpTryAgain"));
        content->addAction(ZQButton::Variant::Filled, helpGotIt(), false, QStringLiteral("helpGotIt"));
        return content;
    };
    co_return co_await askBool(context, std::move(builder), true);
}
