#pragma once

// The project builds with QT_NO_FOREACH, but two inline templates of the
// plotting library's header still use Qt's foreach; they get a range-for for
// the length of the include. Include this header instead of <qcustomplot.h>.
#if defined(QT_NO_FOREACH) && !defined(foreach)
#define foreach(variable, container) for (variable : container)
#include <qcustomplot.h>
#undef foreach
#else
#include <qcustomplot.h>
#endif
