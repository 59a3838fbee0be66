#pragma once

#include <QString>

#include <functional>
#include <optional>

struct component_description;
class QLineEdit;

// What a confirmed line edit asks of its panel. A command goes out only when
// the user changed the text (QLineEdit::isModified) and the value read from
// it differs from the shown one: focusing an edit and leaving it sends
// nothing, and Return followed by leaving the edit sends once.
class line_edit_commit
{
public:
    enum class outcome {
        untouched, // the text was not changed by the user: nothing to do
        restore,   // unreadable text, or no change: show the shown value again
        send,      // send `value`
    };
    enum class value_kind { real, integer };

    // Reads the edit once and marks it unmodified. `shown` is the value the
    // panel shows, in the instrument's units. The text shows value x
    // `display_factor` (100 for a percent, 0.5 for an amplitude halved at a
    // 50 ohm load), so the typed number is divided by it before it is clamped
    // to the description's range. A clamped integer takes the integer part
    // of the bound. A typed unit must be the description's (a phase's "°",
    // a frequency's "Hz"; none where the description gives none): "5 mV" in
    // a phase field is unreadable, not 0.005.
    static line_edit_commit take(QLineEdit *edit, double shown, const component_description &range,
                                 value_kind kind = value_kind::real, double display_factor = 1.0);
    // As take() for a real shown through a conversion that is no factor (a
    // time constant typed as the bandwidth it gives): `to_instrument` turns
    // the typed number into instrument units before the clamp. `typed_unit`:
    // the unit of the text when it is not the description's (Hz for a
    // bandwidth whose description is the time constant's).
    static line_edit_commit take(QLineEdit *edit, double shown, const component_description &range,
                                 const std::function<double(double)> &to_instrument,
                                 const std::optional<QString> &typed_unit = std::nullopt);

    outcome what = outcome::untouched;
    double value = 0; // instrument units, clamped; meaningful for `send`

private:
    static line_edit_commit take_converted(QLineEdit *edit, double shown, const component_description &range,
                                           value_kind kind, const std::function<double(double)> &to_instrument,
                                           const QString &typed_unit);
};
