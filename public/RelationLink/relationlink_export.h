/*
 * Chooses export or import linkage for the relation combo library's symbols, by whether
 * MIRTCOMBORELATION_LIBRARY is defined.
 */
#pragma once
#include <QtGlobal>
#if defined(MIRTCOMBORELATION_LIBRARY)
#define RELATIONLINK_EXPORT Q_DECL_EXPORT
#else
#define RELATIONLINK_EXPORT Q_DECL_IMPORT
#endif
