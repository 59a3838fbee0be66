/*
 * Finds where the first JSON object or array in a buffer ends by counting brackets outside
 * strings, without validating it. No state is kept between calls, so each one scans from the
 * start.
 */
#include "link/json_value_cut.h"

namespace {

int value_start(const QByteArray &text)
{
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '{' || text[i] == '[')
            return i;
    }
    return -1;
}

} // namespace

int json_value_end(const QByteArray &text)
{
    const int start = value_start(text);
    if (start < 0)
        return -1;
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (int i = start; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            // The byte after a backslash is passed over, so an escaped quote does not close the
            // string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (--depth == 0)
                return i + 1;
        }
    }
    return -1;
}

QByteArray cut_json_value(const QByteArray &text)
{
    const int end = json_value_end(text);
    if (end < 0)
        return QByteArray();
    const int start = value_start(text);
    // For x{"a":"}"}y, start is 1 and end 10, giving 9 bytes.
    return text.mid(start, end - start);
}
