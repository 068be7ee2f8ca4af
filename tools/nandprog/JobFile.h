// The JSON job file: parsed and checked whole before anything runs. Relative paths are
// taken from the job file's folder.
#pragma once
#include <stdexcept>
#include <string>

#include "sim/host/JobRunner.h"

namespace nandprog {

// A job file that cannot run; key names the offending key ("sockets.3.faults[0].page"),
// empty for the file as a whole.
struct JobFileError : std::runtime_error {
    JobFileError(std::string k, const std::string& text) : std::runtime_error(text), key(std::move(k)) {}
    std::string key;
};

// Parses and validates the job file (module path and progress are left to the caller).
sim::JobSpec ParseJobFile(const std::string& path);
// The same for job text whose relative paths start at base_dir.
sim::JobSpec ParseJobText(const std::string& text, const std::string& base_dir);

}  // namespace nandprog
