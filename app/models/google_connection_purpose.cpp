/*
 * Gives the sign-in purposes and results a text form, and reads a purpose back out of a route
 * argument.
 */
#include "models/google_connection_purpose.h"

QString toText(GoogleConnectionPurpose purpose)
{
    return purpose == GoogleConnectionPurpose::aiRoom ? QStringLiteral("GoogleConnectionPurpose.aiRoom")
                                                      : QStringLiteral("GoogleConnectionPurpose.appEntry");
}

QString toText(GoogleConnectionResult result)
{
    return result == GoogleConnectionResult::verified ? QStringLiteral("GoogleConnectionResult.verified")
                                                      : QStringLiteral("GoogleConnectionResult.deferred");
}

GoogleConnectionPurpose googleConnectionPurposeFrom(const QVariant &argument)
{
    // Compares the exact type instead of letting QVariant convert: an integer 1 reads as appEntry,
    // not aiRoom, and so does an empty variant.
    if (argument.metaType() == QMetaType::fromType<GoogleConnectionPurpose>())
        return argument.value<GoogleConnectionPurpose>();
    return GoogleConnectionPurpose::appEntry;
}
