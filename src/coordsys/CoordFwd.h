#pragma once
// The names the coordinate-system headers pass by reference: the measuring
// cycle they run on, the dispatcher's table their finishes join, the
// element records they judge, and the folder's own state, host and tables.

namespace measuring {
class CommandCycle;
}
namespace commands {
class CommandFinishTable;
}
namespace kernel {
struct ElemRecord;
}

namespace coordsys {

struct CoordState;
class CoordHost;
class CoordTable;
class TipTable;

} // namespace coordsys
