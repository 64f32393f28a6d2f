#pragma once

#include <QByteArray>
#include <QHash>

class QRawFont;

// What an OpenType feature of a font does to single glyphs, read from the
// font's glyph substitution table. Qt 6.4 has no way to ask the shaper for a
// feature such as tabular figures ("tnum"), so views that need one apply its
// single substitutions to the glyphs Qt laid out.
namespace OpenTypeFeatures {

// Glyph index to glyph index for every single substitution (lookup type 1,
// also behind an extension lookup) of the features tagged `tag` in a GSUB
// table. Empty for a table without that feature or one that is malformed.
QHash<quint32, quint32> singleSubstitutions(const QByteArray &gsub, const char (&tag)[5]);

// The same for a font; the answer is kept per face.
QHash<quint32, quint32> singleSubstitutions(const QRawFont &font, const char (&tag)[5]);

} // namespace OpenTypeFeatures
