#include "services/update/update_errors.h"

#include "base/async.h"
#include "platform/cloud_documents.h"

QString updateErrorTypeName(std::exception_ptr error)
{
    if (!error)
        return QStringLiteral("none");
    try {
        std::rethrow_exception(error);
    } catch (const UpdateStateError &) {
        return QStringLiteral("UpdateStateError");
    } catch (const UpdateFormatError &) {
        return QStringLiteral("UpdateFormatError");
    } catch (const UpdateHttpError &) {
        return QStringLiteral("UpdateHttpError");
    } catch (const UpdateNetworkError &) {
        return QStringLiteral("UpdateNetworkError");
    } catch (const UpdateFileSystemError &) {
        return QStringLiteral("UpdateFileSystemError");
    } catch (const CloudDocumentsError &) {
        return QStringLiteral("CloudDocumentsError");
    } catch (const TimeoutError &) {
        return QStringLiteral("TimeoutError");
    } catch (const OwnerGoneError &) {
        return QStringLiteral("OwnerGoneError");
    } catch (const std::exception &) {
        return QStringLiteral("std::exception");
    } catch (...) {
        return QStringLiteral("unknown");
    }
}
