#pragma once

#include <ostream>

#include "platform/engine/media/Color.h"

namespace vesko::engine {

// Readable pixels in failure messages.
inline void PrintTo(Color32 a_c, std::ostream* a_os) {
    *a_os << "(" << int(a_c.r) << ", " << int(a_c.g) << ", " << int(a_c.b) << ", " << int(a_c.a) << ")";
}

}  // namespace vesko::engine
