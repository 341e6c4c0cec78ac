#pragma once
// The suite's version, the project's (top CMakeLists.txt), as "3.3.3".
#include <QString>

namespace fx::os {

// This one unit is compiled with the version, so that a new version recompiles it alone.
QString versioneProgramma();

} // namespace fx::os
