/*
 * Shows sources and frequencies in a form's own controls and turns chosen rows back into sources.
 * The view keeps only the pointers it is given, and the lower box and edit repeat what the upper
 * ones get. A default-built view holds null pointers, so its show methods need one built from real
 * controls.
 */
#include "tools/modulation/side_band_view.h"

#include "toolkit/lock_in_component_tools.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

namespace {

using tools = lock_in_component_tools;

} // namespace

side_band_view::side_band_view(const widgets &controls) :
    controls(controls),
    carrier_box(controls.carrier_source),
    upper_box(controls.upper_source),
    lower_box(controls.lower_source)
{}

void side_band_view::set_options(const QStringList &carrier_options, const QStringList &upper_options)
{
    carrier_box.set_options(carrier_options);
    upper_box.set_options(upper_options);
    lower_box.set_options(upper_options);
}

void side_band_view::show_carrier_source(int source)
{
    // Sources from 2 up share one row: source 5 shows index min(5, 2) = 2 and opens the edit,
    // while source 1 shows index 1 and locks it.
    carrier_box.show_index(std::min(source, first_manual_source));
    controls.carrier_frequency->setEnabled(source >= first_manual_source);
}

void side_band_view::show_upper_source(int source, int shown)
{
    upper_box.show_index(shown);
    lower_box.show_index(shown);
    // The edit follows `source`, not `shown`, so the displayed index may differ without changing
    // who may type a frequency.
    controls.upper_frequency->setEnabled(source >= first_manual_source);
}

void side_band_view::show_lower_source(int source)
{
    lower_box.show_index(source);
}

void side_band_view::show_carrier_frequency(double hertz)
{
    tools::show_frequency(hertz, controls.carrier_frequency);
}

void side_band_view::show_upper_frequency(double hertz)
{
    tools::show_frequency(hertz, controls.upper_frequency);
    tools::show_frequency(hertz, controls.lower_frequency);
}

int side_band_view::carrier_index(const QObject *box, int row) const
{
    return box == controls.carrier_source ? carrier_box.index_of_row(row) : -1;
}

int side_band_view::upper_index(const QObject *box, int row) const
{
    return box == controls.upper_source ? upper_box.index_of_row(row) : -1;
}
