#pragma once

#include "tools/analyser/analyser_chart_interaction.h"
#include "tools/analyser/analyser_metatypes.h"
#include "tools/analyser/analyser_snapshot.h"

#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QIODevice;
class QLabel;
struct spectrum_window_form;

// What the FFT and demodulator spectrum windows do alike around their chart:
// the form with its chart interaction, the queued per-tick signals, drawing a
// spectrum, forwarding panel commands and the "Save Data" snapshot. A window
// adds its panel, its settings and how it turns its input into a spectrum.
class spectrum_analyser_window : public QWidget
{
    Q_OBJECT

public:
    ~spectrum_analyser_window() override;

    // The recorder could not write a file: when it is this window's snapshot
    // file, the panel shows no recording path any more, and the result is true.
    bool save_file_write_failed(const QIODevice *file);

    bool is_built() const { return interface_built; }
    analyser_chart_interaction &chart_interaction() const { return *interaction; }

signals:
    void to_app_save_sample_data_signal(save_sample_t<scope_measure_info_t> save);
    void to_app_config_command_signal(QString command);
    void chart_range_overload_signal_send(QLabel *label);
    void control_status_parameter_flush_signal_send();
    void chart_data_display_flush_signal_send(QSharedPointer<spectrum_points> data);
    void chart_tools_display_flush_signal_send();
    // A file of the window could not be created: its path and the reason.
    void save_file_create_failed_signal(QString file_path, QString reason);

public slots:
    void chart_data_display_flush_slot(QSharedPointer<spectrum_points> data);
    void config_command_slot(QString command);
    // A click while a snapshot waits does nothing; a file that could not be
    // created leaves the path empty and nothing waiting; a chart without
    // points gets no file, and the path box says that nothing is captured yet.
    void data_save_clicked_slot();

protected:
    // Builds the form under the window's object name.
    spectrum_analyser_window(QWidget *parent, const char *object_name, save_module_type module);

    // Made once the window's settings exist, since the hooks read them.
    // Drawing, markers and the overload label then run after the tick, each
    // as an event of its own, in this order.
    void chart_interaction_create(const QStringList &graph_units, analyser_chart_interaction::hooks hooks);
    // A waiting snapshot takes graph 0's points.
    void sample_save_process();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // The window's settings as the snapshot needs them.
    virtual QString instrument_model() const = 0;
    virtual void save_path_show(const QString &path) = 0;
    // Graph 0's units just before a spectrum is drawn; by default they stay.
    virtual void graph_units_refresh() {}

    std::unique_ptr<spectrum_window_form> form;
    std::unique_ptr<analyser_chart_interaction> interaction;
    bool interface_built = false;
    analyser_snapshot snapshot;
};
