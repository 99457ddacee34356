#pragma once
// The printout pages of the deviation curve on the system printer or into a
// PDF file (written whole under a temporary name and renamed, so a failed
// job leaves an earlier file as it was).
#include <functional>
#include <string>

#include "preview/devcurve/DevDialogs.h"
#include "preview/devcurve/DevSurface.h"

namespace preview {

// Composes `copies` pages with `compose`, one per copy; false with `error`
// when the job could not start, a page failed or the file was not written.
bool PrintDevPages(const DevPrintChoice& choice, const QString& fontFamily,
                   const std::function<void(DevSurface&)>& compose, std::string& error);

} // namespace preview
