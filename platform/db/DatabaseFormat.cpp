#include "DatabaseFormat.h"

#include <algorithm>

std::vector<SchemaStep> DatabaseFormat::stepsAfter(int fromVersion) const
{
    std::vector<SchemaStep> result;
    for (int next = fromVersion + 1; next <= version; ++next) {
        const auto step = std::find_if(steps.begin(), steps.end(),
                                       [next](const SchemaStep &s) { return s.version == next; });
        if (step == steps.end())
            return {};
        result.push_back(*step);
    }
    return result;
}
