#pragma once
// The library linked into a fuzz target of the exports, as those targets
// share it between inputs.
#include <string>

namespace fuzz {

// The run's directory, taken as the library's own: its settings and help
// files follow the library's name.
const std::string& UseLibraryDirectory(const char* target);

// Back to the library's load state once its forms are released, so that
// each input runs the same from whatever came before.
void ResetLibraryState(const std::string& directory);

} // namespace fuzz
