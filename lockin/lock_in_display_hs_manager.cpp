#include "lockin/lock_in_display_hs_manager.h"

#include "toolkit/lock_in_component_tools.h"

#include <QLabel>
#include <QPushButton>
#include <QQuickWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <algorithm>

namespace {

using form_type = lock_in_display_hs_manager_form;
using tools = lock_in_component_tools;

// Page of tab_widget that each view kind shows: the all view is page 5, the
// eight demodulators share the channel view (page 0).
constexpr std::array<int, form_type::view_count> view_pages = {5, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4};
constexpr int all_view = 0;
constexpr int first_demodulator_view = 1;
constexpr int demodulator_views = 8;
// A rebuild folds the Sample section this long after it, when it is open.
constexpr int sample_fold_delay_ms = 100;

} // namespace

lock_in_display_hs_manager::lock_in_display_hs_manager(QWidget *parent, const QString &/*settings_path*/)
    : QWidget(parent),
      form(new lock_in_display_hs_manager_form),
      model(this)
{
    form->setup_ui(this);
    for (int i = 0; i < form_type::section_count; ++i) {
        const form_type::section &s = form->sections[i];
        section_records[i] = {s.title, s.zoom_button, s.widget, s.status, s.name_strip,
                              form_type::collapsed_width, s.expanded_width};
    }
    lock_in_style_init(lock_in_display_ui_manager::light_theme);
    view_buttons_init();
    section_buttons_init();
    all_view_init();
}

lock_in_display_hs_manager::~lock_in_display_hs_manager()
{
    // Unload the QML before the form's widgets go.
    for (const form_type::section &s : form->sections)
        s.caption->setSource(QUrl());
    for (QQuickWidget *line : {form->signal_input_line_quick_widget, form->sample_line_1_quick_widget,
                               form->sample_line_2_quick_widget, form->ref_in_line_quick_widget,
                               form->osc_line_quick_widget})
        line->setSource(QUrl());
    delete form;
}

void lock_in_display_hs_manager::append_save_samples(const QVector<rxy_measure_info_t> &records)
{
    incoming_records += records;
}

void lock_in_display_hs_manager::flush_control_status()
{
    if (tools::is_in_tab_widget(this) && built)
        emit control_status_parameter_flush_signal_send(view_kind);
    // Records that came while the window was undocked or not built go too.
    incoming_records.clear();
}

void lock_in_display_hs_manager::interface_rebuild_slot(QString /*string_data*/)
{
    built = false;
    if (!model.load_instrument_description())
        return;
    QList<QWidget *> demodulator_buttons;
    for (int view = first_demodulator_view; view < first_demodulator_view + demodulator_views; ++view)
        demodulator_buttons.append(form->view_buttons[view]);
    model.show_channel_buttons(demodulator_buttons);
    built = true;

    form->view_buttons[all_view]->click();
    QLabel *sample_title = form->sections[form_type::sample].title;
    QToolButton *sample_zoom = form->sections[form_type::sample].zoom_button;
    QTimer::singleShot(sample_fold_delay_ms, sample_zoom, [sample_title, sample_zoom] {
        if (!sample_title->isHidden())
            sample_zoom->click();
    });
}

// Page events from the app, in order: kind 1 saves the settings pages under
// the user in the text, kind 2 loads that user's pages. The pages are the
// panels' values, and the window holds no panel yet.
void lock_in_display_hs_manager::interface_event_run_slot(QList<QPair<app_event_type_t, QString>> /*set_value*/)
{
}

void lock_in_display_hs_manager::function_tab_button_handle_slot(bool)
{
    auto *button = qobject_cast<QPushButton *>(sender());
    const auto found = std::find(form->view_buttons.cbegin(), form->view_buttons.cend(), button);
    if (!button || found == form->view_buttons.cend())
        return;
    const int view = int(found - form->view_buttons.cbegin());
    tools::set_tab_index(view_pages[view], form->tab_widget);
    tools::check_exclusive_quiet(button, view_button_list());
    view_kind = quint32(view);
}

void lock_in_display_hs_manager::all_list_scrollarea_widget_handle_slot(bool)
{
    auto *button = qobject_cast<QToolButton *>(sender());
    for (const collapsible_panel &record : section_records) {
        if (button && record.toggle_button == button)
            tools::toggle_collapsible_panel(&record);
    }
}

void lock_in_display_hs_manager::config_command_slot(QString command)
{
    emit to_app_config_command_signal(command);
}

void lock_in_display_hs_manager::lock_in_style_init(int theme)
{
    QMap<QString, QQuickWidget *> captions;
    for (const form_type::section &s : form->sections)
        captions.insert(QString::fromLatin1(s.title_text), s.caption);
    const QMap<QString, QQuickWidget *> lines = {
        {QStringLiteral("signal line"), form->signal_input_line_quick_widget},
        {QStringLiteral("sample line 1"), form->sample_line_1_quick_widget},
        {QStringLiteral("sample line 2"), form->sample_line_2_quick_widget},
        {QStringLiteral("ref in line"), form->ref_in_line_quick_widget},
        {QStringLiteral("osc line"), form->osc_line_quick_widget},
    };
    model.apply_style(captions, lines, theme, this);
}

void lock_in_display_hs_manager::view_buttons_init()
{
    tools::check_exclusive_quiet(form->view_buttons[first_demodulator_view], view_button_list());
    for (QPushButton *button : form->view_buttons)
        connect(button, &QPushButton::clicked, this, &lock_in_display_hs_manager::function_tab_button_handle_slot);
}

void lock_in_display_hs_manager::section_buttons_init()
{
    for (const form_type::section &s : form->sections)
        connect(s.zoom_button, &QToolButton::clicked, this,
                &lock_in_display_hs_manager::all_list_scrollarea_widget_handle_slot);
}

void lock_in_display_hs_manager::all_view_init()
{
    tools::set_tab_index(view_pages[all_view], form->tab_widget);
    tools::check_exclusive_quiet(form->view_buttons[all_view], view_button_list());
}

QList<QAbstractButton *> lock_in_display_hs_manager::view_button_list() const
{
    QList<QAbstractButton *> buttons;
    for (QPushButton *button : form->view_buttons)
        buttons.append(button);
    return buttons;
}
