#pragma once

#include "tools/modulation/modulation_option_box.h"

#include <QStringList>

class QComboBox;
class QLineEdit;
class QObject;

// The source controls that the channel list and the side-band page show
// alike: the carrier source with its frequency, and the upper source with
// the lower side band mirroring it. Source indexes from 2 on select a manual
// frequency: the carrier box shows them all as its manual row, and only a
// manual source opens its frequency edit.
class side_band_view
{
public:
    static constexpr int first_manual_source = 2;

    struct widgets {
        QComboBox *carrier_source = nullptr;
        QComboBox *upper_source = nullptr;
        QComboBox *lower_source = nullptr;
        QLineEdit *carrier_frequency = nullptr;
        QLineEdit *upper_frequency = nullptr;
        QLineEdit *lower_frequency = nullptr;
    };

    // The controls of a form that names them as both side-band forms do.
    template <typename form_type> static widgets widgets_of(const form_type &form)
    {
        widgets w;
        w.carrier_source = form.carrier_source_combobox;
        w.upper_source = form.mod_upper_source_combobox;
        w.lower_source = form.mod_lower_source_combobox;
        w.carrier_frequency = form.carrier_frequency_edit;
        w.upper_frequency = form.mod_upper_frequency_edit;
        w.lower_frequency = form.mod_lower_frequency_edit;
        return w;
    }

    side_band_view() = default;
    explicit side_band_view(const widgets &controls);

    // The upper options serve the lower side band as well.
    void set_options(const QStringList &carrier_options, const QStringList &upper_options);
    void show_carrier_source(int source);
    // `shown`: the index the upper and lower boxes show for `source`.
    void show_upper_source(int source, int shown);
    void show_lower_source(int source);
    void show_carrier_frequency(double hertz);
    // Both side bands show the upper frequency.
    void show_upper_frequency(double hertz);

    // The source a row chosen in the carrier or the upper box stands for;
    // -1 for another box or for no source.
    int carrier_index(const QObject *box, int row) const;
    int upper_index(const QObject *box, int row) const;

private:
    widgets controls;
    modulation_option_box carrier_box;
    modulation_option_box upper_box;
    modulation_option_box lower_box;
};
