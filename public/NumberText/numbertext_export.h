/*
 * Makes NUMBERTEXT_EXPORT export the numeric box classes when MIRTNUMBERTEXT_LIBRARY is defined,
 * and import them otherwise.
 */
#pragma once
#include <QtGlobal>
#if defined(MIRTNUMBERTEXT_LIBRARY)
#define NUMBERTEXT_EXPORT Q_DECL_EXPORT
#else
#define NUMBERTEXT_EXPORT Q_DECL_IMPORT
#endif
