// Which sources a command that checks asks: the one --source names, else
// those of the settings file; TMDB only with the user's key.
#ifndef TVCHECK_CLI_SOURCES_ASKED_H_
#define TVCHECK_CLI_SOURCES_ASKED_H_

#include <optional>

#include "check/source_check.h"
#include "cli/arguments.h"
#include "frontend/check_plan.h"

namespace tvcheck::cli {

// The plan for the services; a bad value in the settings file is said on
// stderr and passed over. Nothing, said on stderr, when TMDB is to be asked
// alone and there is no key for it: a usage error.
std::optional<SourcePlan> PlanFor(const Arguments& args,
                                  const Services& services);

}  // namespace tvcheck::cli

#endif  // TVCHECK_CLI_SOURCES_ASKED_H_
