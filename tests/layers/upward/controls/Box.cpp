// A control that reaches into a subsystem: the check must refuse it.
#include "clinic/Clinic.h"
