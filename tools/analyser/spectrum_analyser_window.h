#pragma once

#include "tools/analyser/analyser_window.h"

#include "model/lock_in_math.h"

#include <QSharedPointer>
#include <QStringList>

#include <memory>

struct spectrum_window_form;

// What the FFT and demodulator spectrum windows do alike around their chart:
// the form and drawing a spectrum. A window adds its panel, its settings and
// how it turns its input into a spectrum.
class spectrum_analyser_window : public analyser_window
{
    Q_OBJECT

public:
    ~spectrum_analyser_window() override;

signals:
    void chart_data_display_flush_signal_send(QSharedPointer<spectrum_points> data);

public slots:
    void chart_data_display_flush_slot(QSharedPointer<spectrum_points> data);

protected:
    // Builds the form under the window's object name.
    spectrum_analyser_window(QWidget *parent, const char *object_name, save_module_type module);

    // Made once the window's settings exist, since the hooks read them.
    // Drawing, markers and the overload label then run after the tick, each
    // as an event of its own, in this order.
    void chart_interaction_create(const QStringList &graph_units, analyser_chart_interaction::hooks hooks);

    // The spectrum is drawn after the tick, unless the graph is cleared first.
    void draw_later(const lock_in_math::spectrum_result &spectrum);

    // Graph 0's units just before a spectrum is drawn; by default they stay.
    virtual void graph_units_refresh() {}

    std::unique_ptr<spectrum_window_form> form;
};
