#pragma once
// A data file that reaches up into the top floor: the check must refuse it.
#include "app/Session.h"
