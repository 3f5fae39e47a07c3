/*
 * Exports symbols when building the library, imports them otherwise.
 */
#pragma once
#include <QtGlobal>
#if defined(PLATFORM_LIBRARY)
#define PLATFORM_EXPORT Q_DECL_EXPORT
#else
#define PLATFORM_EXPORT Q_DECL_IMPORT
#endif
