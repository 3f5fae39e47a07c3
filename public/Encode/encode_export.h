/*
 * Defines MIRTENCODE_EXPORT, which exports symbols when building the library and imports them
 * otherwise.
 */
#pragma once
#include <QtGlobal>
#if defined(MIRTENCODE_LIBRARY)
#define MIRTENCODE_EXPORT Q_DECL_EXPORT
#else
#define MIRTENCODE_EXPORT Q_DECL_IMPORT
#endif
