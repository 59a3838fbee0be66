#pragma once

#include "link/measurement_file_writer.h"
#include "link/save_sample_t.h"
#include "model/device_state_store.h"
#include "model/instrument_description.h"
#include "model/measurement_records.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

class QLayout;
class QQuickWidget;
class QWidget;
class demodulator_list;
class demodulator_process;
class equation_process;
class multi_freq_list;
class multi_freq_process;
class osci_list;
class osci_process;
class ref_in_list;
class ref_in_process;
class sample_rate_list;
class sample_rate_process;
class signal_in_list;
class signal_in_process;
class sine_out_list;
class sine_out_process;

// The lock-in window's model: its snapshot of the instrument description,
// the parameter panels it builds from it into the window's containers (seen
// only through guarded pointers: the containers own them), the arrangement
// of the channel view, the refresh of the panels from the parameter store,
// the settings pages and the recording file.
class lock_in_display_ui_manager : public QObject
{
    Q_OBJECT

public:
    enum style_theme { light_theme = 0, dark_theme = 1 };
    // Where a refresh operation offers its values: the rows of the all view,
    // a page of the channel view, or the pages of the osc, signal-in,
    // ref-in and signal-out views.
    enum refresh_target : quint16 {
        rows_target = 0,
        channel_target = 1,
        osc_view_target = 9,
        signal_in_view_target = 10,
        ref_in_view_target = 11,
        signal_out_view_target = 12,
    };
    // A read-back offer shows a differing value on its sixth report; an
    // immediate one at once.
    enum class refresh_mode { readback, immediate };

    // One stored value as a panel's setter takes it: an int or a double.
    struct offered_value {
        unsigned kind = 0;
        bool real = false;
        qint32 integer = 0;
        double number = 0;

        const void *address() const { return real ? static_cast<const void *>(&number) : &integer; }
    };
    using value_record = QVector<offered_value>;

    // One demodulator's values: kinds 0 to 7 of the demodulator panels, and
    // for the channel view the reference oscillator's mode and source and
    // the values of the frequency combination its reference source selects.
    struct demodulator_values {
        value_record columns;
        qint32 signal_source = 0;
        qint32 reference_source = 0;
        qint16 reference_mode = 0;
        qint16 reference_osc_source = 0;
        value_record combination; // empty unless the reference source selects one
    };

    explicit lock_in_display_ui_manager(QObject *parent);
    ~lock_in_display_ui_manager() override;

    // Every panel of the last build is scheduled for deletion and forgotten.
    void clear_panels();
    // Takes a copy of the process-wide description; false when it names no
    // model (nothing connected yet, or the description did not parse).
    bool load_instrument_description();
    // Hides the view button of every demodulator beyond the description's
    // demodulator count; a button is numbered by the last digit of its name.
    void show_channel_buttons(const QList<QWidget *> &buttons) const;

    // The builders, in the window's order; each creates its panels as
    // children of the container and adds them to the layout when there is one.
    void build_signal_in_rows(QLayout *layout, QWidget *container);
    void build_ref_in_rows(QLayout *layout, QWidget *container);
    void build_osci_rows(QLayout *layout, QWidget *container);
    void build_multi_freq_rows(QLayout *layout, QWidget *container);
    void build_demodulator_rows(QLayout *layout, QWidget *container);
    void build_sample_rate_rows(QLayout *layout, QWidget *container);
    void build_sine_out_rows(QLayout *layout, QWidget *container);
    void build_channel_signal_in_page(QLayout *layout, QWidget *container);
    void build_channel_ref_in_page(QLayout *layout, QWidget *container);
    void build_channel_osci_page(QLayout *layout, QWidget *container);
    void build_channel_multi_freq_page(QLayout *layout, QWidget *container);
    void build_channel_demodulator_page(QLayout *layout, QWidget *container);
    void build_channel_sample_rate_page(QLayout *layout, QWidget *container);
    void build_channel_equation_page(QLayout *layout, QWidget *container);
    void build_osci_pages(QLayout *layout, QWidget *container);
    void build_multi_freq_pages(QLayout *layout, QWidget *container);
    void build_signal_in_pages(QLayout *layout, QWidget *container);
    void build_ref_in_pages(QLayout *layout, QWidget *container);
    void build_sine_out_pages(QLayout *layout, QWidget *container);

    // The channel view of demodulator `channel` by its reference selection
    // (0, 1 an oscillator, 2 the manual frequency, 3 to 6 a frequency
    // combination): which pages show and what channel each shows. The mode
    // and source are those of the selected oscillator. Above 6 nothing changes.
    void arrange_channel_view(short reference_mode, short reference_source, ushort reference_selection,
                              ushort channel);
    // lines: the reference-input line, then the oscillator line.
    void update_reference_lines(short reference_mode, short reference_source, ushort reference_selection,
                                const QList<QWidget *> &lines) const;

    // The refresh of one view from the parameter store (0 all, 1 to 8 the
    // channel view of demodulator view - 1, 9 osc, 10 signal in, 11 ref in,
    // 12 signal out); a view above 12 refreshes nothing.
    void refresh_view(uint view_kind, refresh_mode mode, const QList<QWidget *> &lines);

    // Records of the stored values of one channel, in the order they are offered.
    value_record signal_in_record(int input) const;
    value_record ref_in_record(int input) const;
    value_record osc_record(int oscillator) const;
    value_record multi_freq_record(int demodulator) const;
    demodulator_values demodulator_record(int demodulator) const;
    // The values of frequency combination k (0 to 3) as its page takes them.
    value_record combination_record(int k) const;
    value_record trigger_record() const;
    value_record sine_out_record(int output) const;
    qint32 modulation_enable(int modulation_channel) const;

    // The offers of one record to the panel of the target and channel;
    // read-back and immediate. A panel that is gone, or a channel beyond its
    // list, takes nothing.
    void signal_in_readback(const value_record &record, quint16 target, quint16 n);
    void signal_in_set(const value_record &record, quint16 target, quint16 n);
    void ref_in_readback(const value_record &record, quint16 target, quint16 n);
    void ref_in_set(const value_record &record, quint16 target, quint16 n);
    void osc_readback(const value_record &record, quint16 target, quint16 n);
    void osc_set(const value_record &record, quint16 target, quint16 n);
    void multi_freq_readback(const value_record &record, quint16 target, quint16 n);
    void multi_freq_set(const value_record &record, quint16 target, quint16 n);
    void demodulator_readback(const demodulator_values &record, const QList<QWidget *> &lines, quint16 target,
                              quint16 n);
    void demodulator_set(const demodulator_values &record, const QList<QWidget *> &lines, quint16 target, quint16 n);
    void modulation_lock_readback(qint32 enabled, quint16 target, quint16 index);
    void modulation_lock_set(qint32 enabled, quint16 target, quint16 index);
    void trigger_readback(const value_record &record, quint16 target);
    void trigger_set(const value_record &record, quint16 target);
    void sine_out_readback(const value_record &record, quint16 target, quint16 n);
    void sine_out_set(const value_record &record, quint16 target, quint16 n);
    // Both trigger panels show the recording state at once.
    void show_record_state(bool recording);

    // The modulation channel that uses the demodulator (0-based).
    ushort modulation_channel_of(ushort demodulator) const;
    // Window ticks per recording batch: 10 above 10 records per second (the
    // clock over the divider), else 1; 10 when the divider gives no rate.
    uint save_interval_ticks(uint divider) const;

    // The window's style sheet of the theme (none for any other theme), then
    // each caption's text and ground and each line's width.
    void apply_style(const QMap<QString, QQuickWidget *> &labels, const QMap<QString, QQuickWidget *> &lines,
                     int theme, QWidget *window) const;

    // Writes every settings page of the window for the user from the
    // parameter store; refused (false, logged) while the store has heard
    // nothing from this instrument since the rebuild. True when the settings
    // store took every page.
    bool save_settings_pages(const QString &user);
    // Hands every stored page of the user to the panel that sends it.
    void load_settings_pages(const QString &user);
    // The store holds nothing this instrument reported until a configuration
    // block arrives after this call; the window calls it on every rebuild.
    void note_rebuild();

    // Start (true): creates the measurement file with the column line of the
    // description's demodulators and fills the record for writing; false
    // when the file could not be created (`failure` says which and why).
    // Stop: the record closes the file.
    bool prepare_save_record(bool status, save_sample_t<rxy_measure_info_t> &record,
                             measurement_file_writer::creation_failure *failure = nullptr) const;
    // Demodulator groups of the recorded rows and of their column line.
    int recorded_demodulators() const;

    // The demodulators the description lists (the page and recording count).
    int demodulator_count() const;

    qint16 instrument_channel = 0;
    QList<QPointer<signal_in_list>> signal_in_rows;
    QList<QPointer<ref_in_list>> ref_in_rows;
    QList<QPointer<osci_list>> osci_rows;
    QPointer<multi_freq_list> multi_freq_rows;
    QPointer<demodulator_list> demodulator_rows;
    QList<QPointer<sample_rate_list>> sample_rate_rows;
    QList<QPointer<sine_out_list>> sine_out_rows;
    QPointer<signal_in_process> channel_signal_in_page;
    QPointer<ref_in_process> channel_ref_in_page;
    QPointer<osci_process> channel_osci_page;
    QPointer<multi_freq_process> channel_multi_freq_page;
    QPointer<demodulator_process> channel_demodulator_page;
    QPointer<sample_rate_process> channel_sample_rate_page;
    QWidget *channel_equation_frame = nullptr;
    QPointer<equation_process> channel_equation_page;
    QList<QPointer<osci_process>> osci_pages;
    QList<QPointer<multi_freq_process>> multi_freq_pages;
    QList<QPointer<signal_in_process>> signal_in_pages;
    QList<QPointer<ref_in_process>> ref_in_pages;
    QList<QPointer<sine_out_process>> sine_out_pages;
    device_state_store store;
    instrument_description description;

private:
    void refresh_all_view(refresh_mode mode);
    void refresh_channel_view(quint16 demodulator, refresh_mode mode, const QList<QWidget *> &lines);
    void refresh_osc_view(refresh_mode mode);
    void refresh_signal_in_view(refresh_mode mode);
    void refresh_ref_in_view(refresh_mode mode);
    void refresh_signal_out_view(refresh_mode mode);
    // The channel view's oscillator and reference-input pages follow the
    // reference oscillator r of demodulator c.
    void refresh_channel_oscillator(quint16 c, int r, refresh_mode mode, const QList<QWidget *> &lines);
    void refresh_channel_ref_in(int r, refresh_mode mode);

    void signal_in_offer(const value_record &record, quint16 target, quint16 n, refresh_mode mode);
    void ref_in_offer(const value_record &record, quint16 target, quint16 n, refresh_mode mode);
    void osc_offer(const value_record &record, quint16 target, quint16 n, refresh_mode mode);
    void multi_freq_offer(const value_record &record, quint16 target, quint16 n, refresh_mode mode);
    void demodulator_offer(const demodulator_values &record, const QList<QWidget *> &lines, quint16 target,
                           quint16 n, refresh_mode mode);
    void modulation_lock_offer(qint32 enabled, quint16 target, quint16 index, refresh_mode mode);
    void trigger_offer(const value_record &record, quint16 target, refresh_mode mode);
    void sine_out_offer(const value_record &record, quint16 target, quint16 n, refresh_mode mode);
    // The channel view's signal-input page shows the stored values of the
    // input it shows now.
    void set_channel_signal_in_input();
    // The channels the reference chain's pages of the channel view show
    // (-1 for a page that is gone). A page that the arrangement gave another
    // channel shows that channel's stored values at once: shown with the old
    // channel's values, an edit would be measured against them.
    struct reference_channels {
        int ref_in;
        int oscillator;
        int manual_frequency;
        int combination;
    };
    reference_channels shown_reference_channels() const;
    void show_reference_channels(const reference_channels &before);

    // Channels the store and the panels both hold.
    int signal_input_blocks(int panels) const;
    int sine_output_blocks(int panels) const;
    int modulation_channel_count() const;
    // The frequency of a frequency-combination source: an oscillator's, or
    // a demodulator's manual frequency; nothing for a source out of range.
    bool combination_source_frequency(qint32 source, double *hertz) const;

    qint32 lock_in_int(int code, int index, int block = 0) const;
    double lock_in_real(int code, int index, int block = 0) const;
    // The trigger rate from the stored divider; nothing without a valid rate.
    bool trigger_rate(double *rate_hz) const;

    rebuild_mark mark;
};
