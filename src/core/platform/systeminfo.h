#pragma once

#include <QString>

/// Who is at the machine, as the activity log records it.
namespace SystemInfo {
/// The login name (USER, then LOGNAME, then USERNAME, then the account of the process);
/// empty only when none is known.
QString userName();
/// The machine's host name.
QString computerName();
} // namespace SystemInfo
