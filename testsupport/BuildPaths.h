#pragma once
// Where a test finds the files of the build: the installation, the sources, the build folder.
#include <QString>

namespace fx::test {

// Folders of the built installation (dist/), of the sources and of the build, from the test
// environment.
QString distDir();
QString sourceDir();
QString buildDir();
// A path of the build folder (a helper program, a file), given relative to it
// (fixora_test_paths).
QString buildPath(const char* relative);

} // namespace fx::test
