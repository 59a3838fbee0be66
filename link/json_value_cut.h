#pragma once

// The capability JSON arrives over a byte stream that may go on with other
// data after it. These find where its top-level value ends.

#include <QByteArray>

// Index one past the end of the top-level object or array that starts at the
// first '{' or '[' of text, honouring strings and their escapes; -1 while
// the value is not complete (or none has started).
int json_value_end(const QByteArray &text);

// text from the first '{' or '[' to the end of its value; empty when no
// complete value is present.
QByteArray cut_json_value(const QByteArray &text);
