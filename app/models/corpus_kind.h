#pragma once

#include <QString>

// The two ways the specialist list groups assistants.
enum class CorpusKind { discipline, scholar };

// "discipline" or "scholar".
QString corpusKindName(CorpusKind kind);
// "CorpusKind.discipline" or "CorpusKind.scholar".
QString corpusKindText(CorpusKind kind);
