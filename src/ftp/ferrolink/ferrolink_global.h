/*
 * Exports the library's classes when building it, imports them otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(FERROLINK_LIBRARY)
#define FERROLINK_EXPORT Q_DECL_EXPORT
#else
#define FERROLINK_EXPORT Q_DECL_IMPORT
#endif
