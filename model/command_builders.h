#pragma once

// Builders of the instrument's ASCII command texts: a mnemonic, the 1-based
// channel and "," when the command is indexed, then the value texts joined by
// ",". They never append ";" or "\r"; the link joins and ends the line.
// A value text holding ";", ",", CR, LF or another control character could
// smuggle a second command onto the wire, so a builder refuses it and returns
// an empty text.

#include <QString>
#include <QStringList>

// code 0..48 (parameter table), indexed == 1 writes the channel part; the
// channel is 0-based and 65535 stands for "all" (written as channel 0).
// Like the value checks, a code without a mnemonic (reserved, or outside the
// table) gives an empty text.
QString make_parameter_command(int code, int indexed, const QStringList &values, quint16 channel);
// code 0..7 (SMOD, AMSR, AMDP, FMSR, FMDV, PMSR, PMDV, SMFR).
QString make_modulation_command(int code, int indexed, const QString &value, quint16 channel);
// code 0..3 (OSSI, OSDL, OSRC, OSON); the value follows the mnemonic directly.
QString make_scope_command(int code, const QString &value);
// "*PID<index+1>,<parameter+1>,<value>" for parameter 0..14.
QString make_pid_command(int parameter, const QString &value, quint16 pid_index);
// code 49 gives "RALL?"; every other code gives an empty text.
QString make_query_command(int code, int indexed, const QStringList &values, quint16 channel);

// A real quantity as a command value: 15 significant digits, so 1234567.8 Hz
// is sent as 1234567.8. A NaN or infinity gives an empty text.
QString command_real_text(double value);
