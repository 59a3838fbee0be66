#pragma once

#include "tools/analyser/analyser_chart_interaction.h"
#include "tools/analyser/analyser_metatypes.h"
#include "tools/analyser/analyser_snapshot.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QIODevice;
class QLabel;
class analyser_window_form;

// What the oscilloscope, FFT and spectrum windows do alike around their
// chart: the chart interaction with its queued per-tick signals, forwarding
// panel commands and the "Save Data" snapshot. A window adds its form, its
// panel, its settings and what it draws.
class analyser_window : public QWidget
{
    Q_OBJECT

public:
    ~analyser_window() override;

    // The recorder could not write a file: when it is this window's snapshot
    // file, the panel shows no recording path any more, and the result is true.
    bool save_file_write_failed(const QIODevice *file);

    bool is_built() const { return interface_built; }
    analyser_chart_interaction &chart_interaction() const { return *interaction; }

    // A waiting snapshot takes graph 0's points.
    void sample_save_process();
    bool snapshot_pending() const { return snapshot.is_pending(); }
    // The per-tick signals after the drawing: markers, overload label, read-back.
    void tick_signals_send();

signals:
    void to_app_save_sample_data_signal(save_sample_t<scope_measure_info_t> save);
    void to_app_config_command_signal(QString command);
    void chart_range_overload_signal_send(QLabel *label);
    void control_status_parameter_flush_signal_send();
    void chart_tools_display_flush_signal_send();
    // A file of the window could not be created: its path and the reason.
    void save_file_create_failed_signal(QString file_path, QString reason);

public slots:
    void config_command_slot(QString command);
    // A click while a snapshot waits does nothing; a file that could not be
    // created leaves the path empty and nothing waiting; a chart without
    // points gets no file, and the path box says that nothing is captured yet.
    void data_save_clicked_slot();

protected:
    analyser_window(QWidget *parent, save_module_type module);

    // Made once the window's settings exist, since the hooks read them.
    // Markers and the overload label then run after the tick, each as an
    // event of its own, in this order.
    void chart_interaction_create(analyser_window_form &chart_side, const QStringList &graph_units,
                                  analyser_chart_interaction::hooks hooks);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // The window's settings as the snapshot needs them.
    virtual QString instrument_model() const = 0;
    virtual void save_path_show(const QString &path) = 0;

    std::unique_ptr<analyser_chart_interaction> interaction;
    bool interface_built = false;
    analyser_snapshot snapshot;

private:
    QLabel *overload_label = nullptr;
};
