#pragma once
// The catalogue's names of the element types.
#include <cstdint>
#include <string_view>

namespace kernel {

// The catalogue message that names an element of this type ("Circle" for
// "CI"); 0 for a type without one (a curve, an unknown text).
int16_t ElemTypeNameMessage(std::string_view type);

} // namespace kernel
