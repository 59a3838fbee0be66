/*
 * Runs the controls that the spectrum side panels have in common. A click reaches
 * button_handle_slot and a box change is offered to shared_box_changed; both lead to the setters,
 * which other code can call directly as well. The setters for run state, cursor and FFT window
 * store the value before they emit, so a slot that asks the panel back gets the new state.
 */
#include "tools/analyser/spectrum_panel.h"

#include "toolkit/lock_in_component_tools.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace {

using tools = lock_in_component_tools;

std::unique_ptr<spectrum_panel_form> built_form(QWidget *panel, const spectrum_panel_form::options &choice)
{
    auto form = std::make_unique<spectrum_panel_form>();
    form->setup_ui(panel, choice);
    return form;
}

} // namespace

spectrum_panel::spectrum_panel(QWidget *parent, const spectrum_panel_form::options &choice)
    : QWidget(parent), form(built_form(this, choice))
{
    // With the tab bar hidden the user cannot change pages; set_function_page does it.
    form->tool_bar_function_tab_widget->tabBar()->hide();
    form->tool_bar_function_tab_widget->setCurrentIndex(0);
}

spectrum_panel::~spectrum_panel() = default;

void spectrum_panel::set_function_page(int page)
{
    form->tool_bar_function_tab_widget->setCurrentIndex(page);
}

void spectrum_panel::set_run_state(int state)
{
    run = state;
    tools::set_checked_quiet(state != 0, form->chart_wave_run_stop_button);
    emit chart_active_signal(state != 0);
}

void spectrum_panel::set_cursor_type(int index)
{
    cursor_type_index = index;
    tools::set_combobox_index_quiet(index, form->cursor_type_value_tab_combobox);
    emit chart_cursor_type_signal(index);
}

void spectrum_panel::set_cursor_line(int index)
{
    cursor_line_index = index;
    tools::set_combobox_index_quiet(index, form->cursor_line_value_tab_combobox);
    emit chart_cursor_line_signal(index);
}

void spectrum_panel::set_fft_window(int position)
{
    // A combo box reports -1 when it loses its selection; the remembered window then stays and no
    // signal goes out.
    if (position < 0 || position >= window_positions)
        return;
    window_position = position;
    tools::set_combobox_index_quiet(position, form->fft_window_value_combobox);
    emit fft_windows_type_signal(position);
}

void spectrum_panel::button_handle_slot(bool)
{
    // sender() is set only while a signal is being delivered, so a direct call of this slot does
    // nothing.
    const QObject *button = sender();
    // A checkable button has already toggled when clicked arrives, so isChecked gives the new
    // state.
    if (button == form->chart_wave_run_stop_button)
        set_run_state(form->chart_wave_run_stop_button->isChecked() ? 1 : 0);
    else if (button == form->save_file_button_tab)
        emit save_data_signal();
}

// True also for an FFT-window index that set_fft_window ignores: the answer tells whose box it
// was, not whether the value was taken.
bool spectrum_panel::shared_box_changed(const QObject *box, int index)
{
    if (box == form->cursor_type_value_tab_combobox)
        set_cursor_type(index);
    else if (box == form->cursor_line_value_tab_combobox)
        set_cursor_line(index);
    else if (box == form->fft_window_value_combobox)
        set_fft_window(index);
    else
        return false;
    return true;
}

void spectrum_panel::connect_buttons()
{
    // The boxes are not connected here; a panel has to pass their changes to shared_box_changed
    // itself.
    for (QPushButton *button : {form->chart_wave_run_stop_button, form->save_file_button_tab})
        connect(button, &QPushButton::clicked, this, &spectrum_panel::button_handle_slot);
}

void spectrum_panel::show_help_notes(const QString &section, std::initializer_list<help_note_store::note_tip> tips)
{
    help_note_store::set_note_tooltips(help_note_store::load(QString::fromLatin1(help_note_store::scope_notes)),
                                       section, tips, this);
}
