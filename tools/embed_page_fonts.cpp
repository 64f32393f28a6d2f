// Build step: writes the fonts part of the main page script from a template
// and WOFF2 files, each embedded as a base64 data address.
//   embed_page_fonts <template> <output> <family>|<weight>|<file.woff2> ...
#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonValue>
#include <QJsonArray>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace {
int fail(const QString &why)
{
    std::fprintf(stderr, "embed_page_fonts: %s\n", qPrintable(why));
    return 1;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 4)
        return fail(QStringLiteral("usage: embed_page_fonts <template> <output> <family>|<weight>|<file> ..."));
    QFile templ(QString::fromLocal8Bit(argv[1]));
    if (!templ.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read ") + templ.fileName());
    QString script = QString::fromUtf8(templ.readAll());

    QString faces;
    for (int i = 3; i < argc; ++i) {
        const QStringList spec = QString::fromLocal8Bit(argv[i]).split(QLatin1Char('|'));
        if (spec.size() != 3)
            return fail(QStringLiteral("bad font spec ") + QString::fromLocal8Bit(argv[i]));
        QFile font(spec.at(2));
        if (!font.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read ") + font.fileName());
        const QByteArray data = font.readAll();
        if (!data.startsWith("wOF2"))
            return fail(font.fileName() + QStringLiteral(" is not a WOFF2 file"));
        faces += QStringLiteral("@font-face{font-family:\"%1\";font-style:normal;font-weight:%2;font-display:swap;"
                                "src:url(data:font/woff2;base64,%3) format(\"woff2\");}\n")
                     .arg(spec.at(0), spec.at(1), QString::fromLatin1(data.toBase64()));
    }
    // A JSON string is a valid JavaScript string literal.
    const QByteArray literal = QJsonDocument(QJsonArray{faces}).toJson(QJsonDocument::Compact);
    script.replace(QStringLiteral("@ZQ_FONT_FACES@"), QString::fromUtf8(literal.mid(1, literal.size() - 2)));

    const QString outPath = QString::fromLocal8Bit(argv[2]);
    QFile existing(outPath);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == script.toUtf8())
        return 0;
    existing.close();
    QSaveFile out(outPath);
    if (!out.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write ") + outPath);
    out.write(script.toUtf8());
    return out.commit() ? 0 : fail(QStringLiteral("cannot write ") + outPath);
}
