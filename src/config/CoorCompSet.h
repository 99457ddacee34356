#pragma once
// The X coordinate-compensation table opened in the configuration dialog's
// table editor without its button: the table as its button opens it, the
// current cell at row 1, column 1, and the cell editor left as it was. OK
// then saves the X table. No window of the program offers it.
namespace config {

class frmVECONFIG;

void CoorCompSet(frmVECONFIG& d);

} // namespace config
