/*
 * Answers whether the language screen can be skipped and which language it should offer first.
 * Reading and writing go through GateStore with a shared time limit; that limit and the system
 * locale can be replaced for tests.
 */
#include "services/language_gate.h"

#include "platform/preferences_store.h"
#include "services/gate_store.h"

#include <QDebug>

namespace {
int g_storeLimitMs = LanguageGate::kStoreLimitMs;
std::optional<QLocale> g_systemLocale;
} // namespace

QCoro::Task<bool> LanguageGate::chosen()
{
    PreferencesStore *store = co_await GateStore::open(g_storeLimitMs);
    if (!store) {
        qWarning("[LanguageGate] Preferences unavailable; the language counts as chosen");
        co_return true;
    }
    // An unset key reads as false here, and the stored locale then decides: its mere presence
    // counts, whatever its value.
    if (store->getBool(QString::fromLatin1(kChosenKey)).value_or(false))
        co_return true;
    co_return store->contains(QString::fromLatin1(kLocaleKey));
}

QCoro::Task<void> LanguageGate::markChosen()
{
    // The result is dropped on purpose: markTrue() has already logged a failure, and the user can
    // go on.
    co_await GateStore::markTrue(QString::fromLatin1(kChosenKey), g_storeLimitMs, QStringLiteral("[LanguageGate]"));
}

QString LanguageGate::suggestFor(const QLocale &locale)
{
    // QLocale reads old codes in their current form ("in" is Indonesian).
    switch (locale.language()) {
    case QLocale::Arabic:
        return QStringLiteral("ar");
    case QLocale::Indonesian:
        return QStringLiteral("id");
    default:
        return QStringLiteral("en");
    }
}

QString LanguageGate::suggest() { return suggestFor(systemLocale()); }

QLocale LanguageGate::systemLocale() { return g_systemLocale.value_or(QLocale::system()); }

void LanguageGate::setSystemLocaleForTests(std::optional<QLocale> locale) { g_systemLocale = std::move(locale); }

// Zero or a negative value restores the default limit.
void LanguageGate::setStoreLimitMsForTests(int ms) { g_storeLimitMs = ms > 0 ? ms : kStoreLimitMs; }

void LanguageGate::resetForTests()
{
    g_storeLimitMs = kStoreLimitMs;
    g_systemLocale.reset();
}
