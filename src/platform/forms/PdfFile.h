#pragma once
// A PDF file drawn whole in memory and then put in place of the old one, so
// that a failed drawing or write (a full disk) leaves an earlier file as it
// was.
#include <QPageSize>
#include <functional>
#include <string>

class QPagedPaintDevice;
class QPainter;

namespace platform::forms {

// Draws pages of `size` without margins at `dpi` dots per inch into `file`.
// `draw` paints every page with the painter, which is active on the device
// (newPage on the device between pages); it answers false, with `error` set,
// when it gives up, and may end the painter itself. False with `error` set
// when the document cannot be started, drawn, finished or written.
bool WritePdfFile(const std::string& file, QPageSize::PageSizeId size, int dpi,
                  const std::function<bool(QPagedPaintDevice&, QPainter&, std::string&)>& draw,
                  std::string& error);

} // namespace platform::forms
