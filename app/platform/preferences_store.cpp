/*
 * Typed reads on top of the virtual value(): the stored type must match, so a missing key and a
 * value of another type both give nullopt, and no text is parsed into a number or bool. The UTF-8
 * pair converts through QString in both directions.
 */
#include "platform/preferences_store.h"

#include <QStringDecoder>

std::optional<QString> PreferencesStore::getString(const QString &key) const
{
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

std::optional<bool> PreferencesStore::getBool(const QString &key) const
{
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::Bool)
        return std::nullopt;
    return v.toBool();
}

std::optional<double> PreferencesStore::getDouble(const QString &key) const
{
    const QVariant v = value(key);
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
        // An integer 3 reads as 3.0; a qint64 beyond 2^53 may lose its last digits.
        return v.toDouble();
    default:
        return std::nullopt;
    }
}

std::optional<QByteArray> PreferencesStore::utf8String(const QString &key) const
{
    const std::optional<QString> text = getString(key);
    if (!text)
        return std::nullopt;
    return text->toUtf8();
}

QCoro::Task<bool> PreferencesStore::setUtf8String(QString key, QByteArray utf8)
{
    return setString(std::move(key), textFromUtf8(utf8));
}

QCoro::Task<bool> PreferencesStore::clearRemovedData() { co_return true; }

QString PreferencesStore::textFromUtf8(QByteArrayView utf8)
{
    // With this flag the decoder passes a leading U+FEFF on as text.
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decode(utf8);
}
