/*
 * Marks the library's symbols as exported when building it and imported when using it.
 */
#pragma once
#include <QtGlobal>
#if defined(MIRTPROCESSBAR_LIBRARY)
#define PROCESSBAR_EXPORT Q_DECL_EXPORT
#else
#define PROCESSBAR_EXPORT Q_DECL_IMPORT
#endif
