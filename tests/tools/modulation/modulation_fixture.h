#pragma once

// Panel descriptions of the modulation panels as the window model fills
// them, for an instrument with one or two modulation sections. The option
// lists and ranges are small and readable in the tests:
//   modes AM, FM, PM; carrier sources Osc1, Osc2, Manual (PM: Osc1, Osc2,
//   Manual); upper sources Osc1, Osc2, Demod1 Manual .. Demod3 Manual (PM:
//   Osc1, Osc2, Manual); orders 1..10000 (F1) and -10000..10000 (F2);
//   manual frequencies 0..5 MHz; demodulator signal sources Sigin1, Sigin2,
//   Refin1, Demod1 Theta, empty, Demod5 Theta; harmonic 1..10000; phase
//   -180..180; eight filter slopes; time constants 1 us..3000 s; sine output
//   0..2 V, offset -1..1 V; modulating sources Osc1, Osc2, Manual;
//   modulating frequency 1 mHz..2.5 MHz; AM depth 0..1; FM deviation
//   0..2.5 MHz; PM deviation 0..180 degrees.

#include "tools/modulation/demod_list.h"
#include "tools/modulation/generation_list.h"
#include "tools/modulation/mod_demod_process.h"
#include "tools/modulation/mod_demod_result.h"
#include "tools/modulation/mod_generation_process.h"
#include "tools/modulation/mod_list.h"
#include "tools/modulation/mod_pm_demod_process.h"

#include <QStringList>

class QLineEdit;
class QSignalSpy;
class QWidget;

namespace modulation_fixture {

extern const QStringList demod_signal_sources;

mod_list::panel_description channel_list(int sections = 2, int demodulators = 8);
mod_demod_process::panel_description side_band_page(int sections = 2, int demodulators = 8);
demod_list::panel_description demod_rows(int demodulators = 8);
mod_pm_demod_process::panel_description pm_rows(int demodulators = 8);
generation_list::panel_description generation_rows(int sections = 2);
mod_generation_process::panel_description generation_page(int sections = 2);
mod_demod_result::panel_description results();

// Types the text over the edit's text and presses Return, as a user does.
void type_and_return(QLineEdit *edit, const QString &text);

// A text typed into an edit of a panel and left after Return: the one
// command it sends (null: none) and the text the edit shows then.
struct typed_entry {
    const char *edit;
    const char *typed;
    const char *sent;
    const char *shown;
};

// Types the entries in turn and checks each one's command and text against
// the panel's command spy. A wrong count of commands ends the check with a
// fatal failure: call it inside ASSERT_NO_FATAL_FAILURE.
void check_typed_entries(QWidget &panel, QSignalSpy &commands, const typed_entry *first, const typed_entry *last);

} // namespace modulation_fixture
