#pragma once

#include <QString>

// True when text is the postal abbreviation of a US state, the District of Columbia or
// a US territory. Letter case and surrounding spaces do not matter.
bool CheckState(const QString& text);
