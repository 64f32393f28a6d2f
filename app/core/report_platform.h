#pragma once

#include <QString>

// The platform this build runs on, as reports name it.
namespace ReportPlatform {
// Lower-case name for the error log: "linux", "macos", "windows".
QString name();
// Display form for report payloads: "Linux", "macOS", "Windows".
QString label();
} // namespace ReportPlatform
