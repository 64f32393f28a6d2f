/*
 * Spells out each corpus kind, the qualified form being built from the bare one.
 */
#include "models/corpus_kind.h"

QString corpusKindName(CorpusKind kind)
{
    return kind == CorpusKind::scholar ? QStringLiteral("scholar") : QStringLiteral("discipline");
}

QString corpusKindText(CorpusKind kind) { return QStringLiteral("CorpusKind.") + corpusKindName(kind); }
