/*
 * Collects the schema steps that take a database from a given version up to the format's own
 * version, from either the file's list or the server's list, and gives none at all when any
 * version in between has no step.
 */
#include "DatabaseFormat.h"

#include <algorithm>

namespace {

// The steps of `steps` from `fromVersion + 1` to `toVersion`, in order;
// empty when one is missing.
std::vector<SchemaStep> stepsBetween(const std::vector<SchemaStep> &steps, int fromVersion, int toVersion)
{
    std::vector<SchemaStep> result;
    // When fromVersion is at or past toVersion the loop never runs (5 to 5 gives an empty list),
    // so a current database looks the same as a gap.
    for (int next = fromVersion + 1; next <= toVersion; ++next) {
        const auto step = std::find_if(steps.begin(), steps.end(),
                                       [next](const SchemaStep &s) { return s.version == next; });
        // Returning the steps found so far would stop short of toVersion, so one gap empties the
        // whole result.
        if (step == steps.end())
            return {};
        result.push_back(*step);
    }
    return result;
}

} // namespace

std::vector<SchemaStep> DatabaseFormat::stepsAfter(int fromVersion) const
{
    return stepsBetween(steps, fromVersion, version);
}

std::vector<SchemaStep> DatabaseFormat::serverStepsAfter(int fromVersion) const
{
    return stepsBetween(serverSteps, fromVersion, version);
}
