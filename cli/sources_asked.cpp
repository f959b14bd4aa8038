// Which sources a command that checks asks.
#include "cli/sources_asked.h"

#include <utility>

#include "cli/result_line.h"

namespace tvcheck::cli {

SourcePlan PlanFor(const Arguments& args, const Services& services) {
  if (args.source) {
    if (auto only = ParseSources(*args.source)) {
      return MakePlan(services, std::move(*only));
    }
  }
  ConfiguredSources configured = ReadConfiguredSources();
  if (configured.warning) {
    Print(stderr, "tvcheck: 警告：" + configured.warning->toStdString() + "\n");
  }
  return MakePlan(services, std::move(configured.sources));
}

}  // namespace tvcheck::cli
