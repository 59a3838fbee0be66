#pragma once

#include "model/device_state_store.h"
#include "model/instrument_description.h"
#include "model/lock_in_math.h"
#include "toolkit/chart_cursors.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <optional>

class QCPGraph;
class QWidget;
class fft_menu;

// The FFT window's model: its copy of the instrument description, its handle
// on the parameter store (the FFT group and the signal inputs' source
// settings), the side panel it builds from the description, the window
// tables, the settings page "fft", and the spectrum of a block of raw samples.
class frequency_spectrum_ui_manager : public QObject
{
    Q_OBJECT

public:
    explicit frequency_spectrum_ui_manager(QObject *parent);

    // Takes a copy of the process-wide description; true when it offers
    // oscilloscope sources, the condition for a panel.
    bool description_update();
    const instrument_description &description() const { return description_copy; }

    // The side panel: made from the description inside the container (and
    // its layout), scheduled for deletion, its page switched.
    void fft_menu_create(QWidget *container);
    void fft_menu_destroy();
    fft_menu *menu() const;
    void fft_menu_page_switch(int page);
    // Offers the store's values to the panel's read-back.
    void fft_menu_status_flush();
    void save_path_show(const QString &path);

    // The FFT group of the store.
    int fft_value(int code) const;
    void set_fft_value(int code, int value);

    // dBA for a current input, else dBV, against Hz.
    static void graph_units_update(bool current, QCPGraph *graph);

    // The levels in dB of the first N samples under the window at a panel
    // position, against frequency: N/2 points from 0 Hz. Nothing when N is
    // below 1, there are fewer samples, or the divider gives no valid rate.
    std::optional<lock_in_math::spectrum_result> fft_compute(const QVector<double> &samples, int N, int divider,
                                                             int window_position) const;

    static void cursor_readout_update(bool current, int cursor_type, const chart_cursors &cursors,
                                      cursor_readout &readout);

    // The settings page of a user: saved from the store (the store's result);
    // loaded into the panel, giving the commands to send (empty without a panel).
    bool fft_page_save(const QString &user) const;
    QString fft_page_load(const QString &user);

private:
    device_state_store store;
    QPointer<fft_menu> panel;
    instrument_description description_copy;
    lock_in_math math{true};
};
