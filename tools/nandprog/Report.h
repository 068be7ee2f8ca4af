// The job's report: the event log, a table per socket and the modelled time of each
// operation for people; one JSON document for programs.
#pragma once
#include <nlohmann/json.hpp>
#include <ostream>

#include "sim/host/JobRunner.h"

namespace nandprog {

void PrintReport(const sim::JobReport& report, std::ostream& out);
nlohmann::json ReportJson(const sim::JobReport& report);
// A job that could not start (bad job file, unknown command): the error alone.
nlohmann::json ErrorJson(const std::string& key, const std::string& text);

}  // namespace nandprog
