#pragma once

// The set-up the FFT and spectrum window tests share: the two-input ZI2012's
// description, the process-wide parameter store, the window built from the
// description and docked in a shown tab, its tick with the queued slots and
// painting, and what the chart shows.

#include "tests/common/edited_instrument.h"
#include "tests/common/serve_save_requests.h"
#include "tools/analyser/analyser_chart_interaction.h"

#include "link/app_save_signal_info_t.h"
#include "link/data_save_load_file_app.h"
#include "link/save_sample_t.h"
#include "model/device_state_store.h"
#include "model/sys_config_types.h"
#include "toolkit/lock_in_axis.h"
#include "toolkit/lock_in_chart_tools.h"
#include "toolkit/read_back_filter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTabWidget>
#include <QTest>

template <typename window_type>
class docked_analyser_window : public ::testing::Test
{
protected:
    // A new window, built and docked in the tab titled `title`; use with
    // ASSERT_NO_FATAL_FAILURE.
    void dock(const QString &title)
    {
        window = new window_type(nullptr);
        window->interface_rebuild_slot(QString());
        ASSERT_TRUE(window->is_built());
        tabs.addTab(window, title);
        tabs.resize(1345, 335);
        tabs.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
    }

    void set_input_setting(int channel, int32_t setting)
    {
        store.set_lock_in_parameter(&setting, cfg_lock_in_input_source, 0, channel);
    }
    void tick()
    {
        window->display_refresh_tick();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // Records, then the instrument's report after them (a configuration
    // block the store counts), then a tick: what they complete is drawn.
    template <typename record_type>
    void feed(const QVector<record_type> &records)
    {
        window->sample_data_append(records);
        device_state_store().count_config_block();
        tick();
    }
    // The panel shows what the store holds once it was reported six times,
    // a tick each, and the window takes that at the tick after.
    void panel_follows_store()
    {
        // What the store holds came in blocks the instrument wrote after any
        // command sent: the one on its way as a command went, and one more.
        device_state_store().count_config_block();
        device_state_store().count_config_block();
        for (int report = 0; report <= read_back_filter::reports_to_apply; ++report)
            tick();
    }
    auto *menu() const { return window->ui_manager()->menu(); }
    QCPGraph *graph() const { return window->chart_interaction().graph(); }
    QMap<double, double> drawn() const { return lock_in_chart_tools::graph_data_map(graph()); }
    QString value_unit() const { return qobject_cast<lock_in_axis *>(graph()->valueAxis())->unit(); }
    using request_type = save_sample_t<scope_measure_info_t>;

    // The non-empty lines of the file once a recorder has served the
    // window's save requests; none when the file cannot be read.
    static QStringList recorded_lines(const QVector<request_type> &requests, const QString &path)
    {
        serve_save_requests(requests);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    edited_instrument two_inputs{"zi2012_capability.json"};
    device_state_store store;
    QTabWidget tabs;
    window_type *window = nullptr;
};
