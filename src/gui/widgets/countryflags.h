#pragma once

#include "core/engines/enginetemplate.h"

#include <QIcon>

/// The small flag pictures of the "Location" column and the result list: German, Austrian,
/// Swiss, an English-language globe, and a neutral one for other engines. Drawn, not loaded,
/// so they never go missing.
QIcon countryFlag(CountryGroup group);
