/*
 * Puts the whole path into the third part and leaves the others empty.
 */
#include "location/PathParts.h"

namespace keldran {

PathParts splitPath(std::string_view path) { return PathParts{"", "", std::string(path), ""}; }

}  // namespace keldran
