#pragma once
// The Gerber-style (RS-274) file of a drawing: points as flashes, lines as a
// move and a draw, circles as a flash at the centre and a closed outline of
// 36 chords; X and Y in whole thousandths of a millimetre in the work
// coordinate system, no header, ended by "M02*". Lines end with CR LF.
#include <string>

#include "drawfiles/Drawing.h"

namespace drawfiles {

// A coordinate in thousandths of a millimetre, ties to even (12.3456 ->
// "12346", -0.0004 -> "0").
std::string GerberCoord(double mm);

std::string WriteGerber(const Drawing& drawing);

} // namespace drawfiles
