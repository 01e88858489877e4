#pragma once
// What a fuzz target keeps for the whole run.
#include <string>

namespace fuzz {

// A directory of the run's own, made on first use and removed at exit; in
// memory where the system has it, since every write there is much quicker.
const std::string& RunDirectory(const char* target);

} // namespace fuzz
