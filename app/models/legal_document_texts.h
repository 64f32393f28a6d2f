#pragma once

#include "models/legal_document.h"

#include <span>

// The shipped legal texts. "{operator}", "{supportEmail}" and
// "{businessAddress}" stand for the build's operator settings.
namespace LegalTexts {
// One translated section as the text files write it.
struct PairRow {
    const char *title;
    const char *body;
};
// The rows as (title, body) pairs, in order.
QList<LegalTables::Pair> pairs(std::span<const PairRow> rows);

// The base sections, keyed by document name.
QHash<QString, QList<LegalSection>> indonesian();
// One (title, body) pair per base section, in the base order.
QHash<QString, QList<LegalTables::Pair>> english();
QHash<QString, QList<LegalTables::Pair>> arabic();
} // namespace LegalTexts
