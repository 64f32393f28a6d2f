#pragma once

#include "models/legal_document.h"

// The shipped legal texts. "{operator}", "{supportEmail}" and
// "{businessAddress}" stand for the build's operator settings.
namespace LegalTexts {
// The base sections, keyed by document name.
QHash<QString, QList<LegalSection>> indonesian();
// One (title, body) pair per base section, in the base order.
QHash<QString, QList<LegalTables::Pair>> english();
QHash<QString, QList<LegalTables::Pair>> arabic();
} // namespace LegalTexts
