#pragma once

#include "panels/parameter_panel.h"

class equation_process_form;

// The block-picture page of one frequency combination of the instrument:
// FreqComb = F1 order x F1 source + F2 order x F2 source. The window shows it
// for a demodulator whose reference source is a combination (indexes 3 to 6
// select combinations 1 to 4) and switches it with set_channel to that
// combination (0-based). One command, FCMB, carries all four settings of a
// combination; a frequency typed for a demodulator source sets that
// demodulator's manual frequency (DMFR).
//
// Description: 7 entries: 0 F1 sources, 1 F1 order range, 2 F2 sources,
// 3 F2 order range, 4 and 5 the F1 and F2 frequency ranges, 6 the modulation
// lock (its value when built is the first lock). The kinds are the entries:
// 0 F1 source, 1 F1 order, 2 F2 source, 3 F2 order, 4 F1 frequency,
// 5 F2 frequency, 6 lock.
class equation_process : public parameter_panel
{
    Q_OBJECT

public:
    using panel_description = panel_record<7>;

    equation_process(QWidget *parent, const panel_description &description, int channel);
    ~equation_process() override;

    using parameter_panel::apply_page_settings;
    using parameter_panel::channel;
    using parameter_panel::set_channel;

public slots:
    void combobox_handle_slot(int index);
    void edit_handle_slot();

protected:
    void channel_changed() override;
    std::vector<page_key> page_keys(int channel) const override;
    // A demodulator's page holds the combination its reference source
    // selects: one FCMB for that combination, none for any other source.
    QStringList page_commands(const QMap<QString, QString> &checked, const std::vector<page_key> &keys,
                              int channel) const override;

private:
    // The terms of the sum, F1 and F2.
    struct term_widgets {
        QComboBox *source = nullptr;
        QLineEdit *order = nullptr;
        QLineEdit *frequency = nullptr;
        int source_entry = 0;
        int order_entry = 0;
        int frequency_entry = 0;
    };

    void show_source(const term_widgets &term, int index);
    void show_order(const term_widgets &term, double order);
    void show_frequency(const term_widgets &term, double hertz);
    void apply_modulation_lock(int state);
    // A term's frequency is typed only for a source that is not an oscillator.
    bool frequency_editable(const term_widgets &term) const;
    // The FCMB of the shown orders and sources.
    QString combination_command() const;
    void edit_frequency(const term_widgets &term);
    const term_widgets *term_of(const QObject *widget) const;

    equation_process_form *form;
    term_widgets terms[2];
};
