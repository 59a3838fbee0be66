#pragma once

#include "tools/aux/output_panel_figures.h"

#include "toolkit/component_entry.h"
#include "toolkit/read_back_filter.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QComboBox;
class QLineEdit;

// The rows of the instrument's AUX or CH outputs, one per output: source,
// sensitivity, offset and expand of the output equation, the DC voltage for
// a "DC OUT" source, and the Result with its level marker. Every user change
// becomes one command; what the instrument reports comes back through
// readback_parameter_value. The AUX output panel and the CH output panel are
// this class with their own figures.
//
// Its description record holds seven groups of one entry per row, group by
// group. Source and sensitivity entries carry their names as the first option
// list; DC output, expand and offset entries carry the range a typed value
// is held to and a stored one checked against, a DC output never beyond the
// output's limit.
// Values are the row's state: source index, Result (V), DC output (V),
// expand, offset (%), instrument sensitivity index.
class output_channel_panel : public QWidget
{
    Q_OBJECT

public:
    enum entry_group {
        row_present_group,
        source_group,
        result_group,
        dc_output_group,
        expand_group,
        offset_group,
        sensitivity_group,
        group_count
    };
    // What the instrument reports back for a row.
    enum readback_kind { source_kind, source_value_kind, dc_output_kind, expand_kind, offset_kind, sensitivity_kind };
    using description_record = QVector<component_entry>;

    ~output_channel_panel() override;

    static int entry_index(int group, int channel, int rows) { return group * rows + channel; }

    // Kinds 0, 2, 3, 4 and 5 take a differing value on its sixth consecutive
    // report; kind 1, the measured value of the source, is shown at once.
    // An index outside the row's list is ignored. True when applied.
    bool readback_parameter_value(double value, int kind, int channel);
    // The source number of the row's source (see aux_source_names).
    int source_number(int channel) const;
    // The sensitivity names that suit the row's source. An empty list, or
    // the one shown, changes nothing; no command is sent.
    void replace_sensitivity_list(const QStringList &names, int channel);
    // The valid keys of a stored settings page as one command text, each
    // command followed by ";", in key order; invalid values are skipped and
    // logged, and a page without a valid key sends nothing.
    void apply_page_settings(const QMap<QString, QString> &page, int channel);

    // Row operations; none sends a command. A channel without a row is ignored.
    void set_source(int index, int channel);
    void update_source_layout(const QString &name, int channel);
    void result_display(double source_value, int channel);
    void show_output_value(double volts, int channel);
    void show_expand(double factor, int channel);
    void show_offset(double percent, int channel);
    void set_sensitivity(int index, int channel);

signals:
    void command_signal(QString command);

public slots:
    void combobox_handle_slot(int set_value);
    void edit_handle_slot();

protected:
    output_channel_panel(QWidget *parent, const description_record &description, const output_panel_figures &figures);

private:
    struct row_controls {
        QWidget *row = nullptr;
        QComboBox *source = nullptr;
        QComboBox *sensitivity = nullptr;
        QLineEdit *phase_full_scale = nullptr;
        QWidget *equation = nullptr;
        QLineEdit *offset = nullptr;
        QLineEdit *expand = nullptr;
        QLineEdit *output = nullptr;
        QWidget *marker = nullptr;
    };

    component_entry &entry(int group, int channel);
    const component_entry &entry(int group, int channel) const;
    QStringList source_names(int channel) const;
    QStringList sensitivity_names(int channel) const;
    QString source_name(int channel) const;
    bool has_row(int channel) const;
    bool has_dc_source(int channel) const;
    component_description held_range(int group, int channel) const;

    void find_controls();
    void show_rows();
    void reset_row(int channel);
    void connect_controls();
    void set_help_tooltips();
    QString note(const char *key) const;
    void send(int code, const QString &value, int channel);
    void take_edit(QLineEdit *edit, int group, int code, int channel);
    void show_group_value(int group, double value, int channel);

    const output_panel_figures &panel_figures;
    description_record panel_description;
    QJsonObject help_notes;
    QVector<row_controls> controls;
    read_back_filter filter;
};
