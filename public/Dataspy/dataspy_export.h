/*
 * Exports the library's symbols when building it, and imports them otherwise.
 */
#pragma once
#include <QtGlobal>
#if defined(MIRTDATASPY_LIBRARY)
#define MIRTDATASPY_EXPORT Q_DECL_EXPORT
#else
#define MIRTDATASPY_EXPORT Q_DECL_IMPORT
#endif
