#pragma once

#include <QColor>
#include <QMap>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>
#include <utility>

class QAbstractButton;
class QAbstractItemModel;
class QAbstractItemView;
class QComboBox;
class QEvent;
class QIcon;
class QLabel;
class QLayout;
class QLineEdit;
class QMenu;
class QPushButton;
class QStringListModel;
class QTabWidget;
class QTextEdit;
class QTimer;
class QWidget;

struct collapsible_panel;
struct component_description;
struct component_entry;
struct widget_group;

// Small widget operations shared by every panel and tool window: setters that
// do not re-emit, list-model helpers, fixed styles, the side menu, indicator
// placement, value-with-unit texts and the help-note tool tip.
//
// Arguments run value first, widget last. Everything is static except the
// per-widget blinking, which keeps its timers in the instance. GUI thread only.
class lock_in_component_tools {
public:
    lock_in_component_tools() = default;
    lock_in_component_tools(const lock_in_component_tools &) = delete;
    lock_in_component_tools &operator=(const lock_in_component_tools &) = delete;
    virtual ~lock_in_component_tools();

    // --- Quiet setters: the widget emits nothing while they run. ---
    static void set_combobox_items_quiet(const QStringList &items, QComboBox *combo_box);
    static void set_combobox_index_quiet(int index, QComboBox *combo_box);
    static void set_combobox_index_u16_quiet(quint16 index, QComboBox *combo_box);
    static void set_combobox_text_quiet(const QString &text, QComboBox *combo_box);
    // state: only the low 16 bits count; non-zero means checked.
    static void set_checked_quiet(int state, QAbstractButton *button);
    static void set_switch_quiet(int state, QAbstractButton *button);
    static void set_switch2_quiet(int state, QAbstractButton *button);
    static void check_exclusive_quiet(QAbstractButton *button, const QList<QAbstractButton *> &buttons);
    // Not quiet: greys out or restores one item of a combo box backed by a QStandardItemModel.
    static void set_combobox_item_enabled(int row, bool enabled, QComboBox *combo_box);

    // --- Plain setters (signals not blocked). ---
    static void show_integer(int value, QLineEdit *line_edit);
    static void set_text_edit_text(const QString &text, QTextEdit *text_edit);
    static void set_label_text(const QString &text, QLabel *label);
    static void set_tab_index(int index, QTabWidget *tab_widget);

    // --- String-list models. ---
    static QStringListModel *attach_string_list_model(QAbstractItemView *view);
    static void append_model_row(const QString &text, QAbstractItemModel *model);
    static bool string_list_model_contains(const QString &text, const QStringListModel *model);
    static bool string_list_model_is_empty(const QStringListModel *model);
    static int string_list_model_index_of(const QString &text, const QStringListModel *model);
    static void string_list_model_append(const QString &text, QStringListModel *model);
    static void string_list_model_remove(const QString &text, QStringListModel *model);
    static QStringList model_texts(const QAbstractItemModel *model);

    // --- Description records. ---
    static void set_component_entry(bool flag, const component_description &description, double value,
                                    component_entry *entry);
    static void init_widget_group(const QVector<QObject *> &widgets, widget_group *group);

    // --- Fixed styles. ---
    static void set_alarm_style(bool flag, QWidget *widget);
    static void set_ok_style(bool flag, QWidget *widget);
    static void set_alarm_color(bool flag, QWidget *widget);
    static void set_tool_bar_style(bool flag, QWidget *widget);

    // --- Side menu of the chart windows (open 250 px, closed 2 px). ---
    static QPushButton *create_side_button(int x, int y, int width, int height, const QIcon &icon,
                                           int rounded_left, QWidget *parent);
    // state 1 places the edge handle (menu closed); any other state the menu handle.
    static void place_side_buttons(int state, QWidget *menu_handle, QWidget *edge_handle, QWidget *menu,
                                   QWidget *container);
    static void toggle_side_menu(bool open, QWidget *menu_handle, QWidget *edge_handle, QWidget *menu,
                                 QWidget *container);

    // --- Placement and layout. ---
    // value in volts, -10..10, mapped onto the width of the marker's parent.
    static void place_level_marker(double value, QWidget *marker);
    // Span low..high of a signal ranging over +-full_scale, zero at the frame's centre.
    static void place_range_bar(double low, double high, double full_scale, QWidget *frame, QWidget *bar);
    static void place_range_bar_f(float low, float high, float full_scale, QWidget *frame, QWidget *bar);
    static void add_to_grid(QLayout *layout, QWidget *widget, int index, int count);
    static void show_centered(QWidget *dialog, const QWidget *reference);
    static void toggle_collapsible_panel(const collapsible_panel *record);
    static void toggle_collapsible_panel(QWidget *panel, QAbstractButton *toggle_button, QWidget *container,
                                         QWidget *companion, QWidget *alternate, int collapsed_width,
                                         int expanded_width);

    // --- Focus, docking and files. ---
    static bool clear_focus_if_focused(QWidget *widget);
    static bool is_in_tab_widget(const QWidget *widget);
    static QString read_text_file(const QString &path);

    // --- Rarely used helpers. ---
    static void select_all_and_focus(QLineEdit *line_edit);
    static void set_widget_enabled(bool enabled, QWidget *widget);
    static void show_number_label(double value, QLabel *label);
    static void set_ok_background(bool flag, QWidget *widget);
    // A shadow made once per size (cached_drop_shadow): for a widget whose
    // outline does not change with its content.
    static void add_drop_shadow(const QPointF &offset, const QColor &color, qreal blur_radius, QWidget *widget);
    // Pane heights. From a divider dragged to drag_y within available_height
    // pixels: the pane's minimum height becomes drag_y, at least 396, but only
    // while 201 pixels or more remain for the rest; true when it was applied.
    static bool set_min_height_from_drag(int drag_y, int available_height, QWidget *pane);
    // The widget's minimum height as a fraction of the reference's height.
    static void set_min_height_fraction(double fraction, const QWidget *reference, QWidget *widget);
    static void set_combobox_items_select_first(const QStringList &items, QComboBox *combo_box);
    // Drop-down menu on the button; a separator follows item separator_after (-1: none).
    static QMenu *attach_action_menu(const QStringList &items, int separator_after, QPushButton *button);
    // One process-wide 1000 ms blink of the record light; off stops it and shows it grey.
    static void set_record_light_blinking(bool on, QWidget *widget);
    // A 1000 ms red/grey blink per widget, owned by this instance.
    void set_blinking(bool on, QWidget *widget);
    // Hands the event straight to the widget's own event handler, past any
    // event filter, and returns whether the widget handled it.
    static bool forward_event(QEvent *event, QWidget *widget);

    // --- Value displays (base units in, prefixed text out). ---
    static void show_voltage(double volts, QLineEdit *line_edit);
    static void show_vrms(double volts, QLineEdit *line_edit);
    static void show_voltage_label(double volts, QLabel *label);
    static void show_current_label(double amperes, QLabel *label);
    static void show_frequency(double hertz, QLineEdit *line_edit);
    static void show_frequency_label(double hertz, QLabel *label);
    // Number into the edit, unit ("mHz" .. "MHz") into the button's text.
    static void show_frequency_split(double hertz, QLineEdit *line_edit, QAbstractButton *unit_button);
    static void show_si_value_label(double value, const QString &unit, QLabel *label);
    static void show_si_value(double value, QLineEdit *line_edit);
    static void show_si_value_into_label(double value, QLabel *label);
    static void show_time(double seconds, QLineEdit *line_edit);
    static void show_sample_rate(double rate, QLineEdit *line_edit);
    static void show_phase(double degrees, QLineEdit *line_edit);
    static void show_phase_label(double degrees, QLabel *label);
    static void show_percent(float percent, QLineEdit *line_edit);

    // --- Read-out texts with a blank before the prefixed unit. ---
    static QString format_volts_amps(double value, bool amperes);
    static QString format_time(double seconds);
    static QString format_frequency(double hertz);
    static QString format_db(double level, bool amperes);
    static QString format_si_value(double value, const QString &unit);

    // --- Typed values: a number (".5", "1e3" and signs allowed), optional
    // blanks, an optional unit with an optional SI prefix. Text that cannot be
    // read, including an unknown unit, gives no value. Micro is "u", "\u03bc"
    // (Greek mu) or "\u00b5" (micro sign). ---
    static std::optional<double> parse_value_with_unit(const QString &text);
    static std::optional<double> unit_multiplier(const QString &unit);
    // Whole numbers only: "1.5k" is 1500, "2.5" has no value.
    static std::optional<qint64> parse_integer_with_unit(const QString &text);
    static std::optional<qint64> integer_unit_multiplier(const QString &unit);
    // As the two above for a field whose description gives `unit` ("Hz",
    // "V", "degree", "Sa/s", "%", "1/V", or none): a typed unit must be one
    // the field shows ("°" for degrees, "sPS" or "s" for samples per second,
    // "V" or "Vrms" for volts); a bare prefix is read in any field.
    static std::optional<double> parse_value_in_unit(const QString &text, const QString &unit);
    static std::optional<qint64> parse_integer_in_unit(const QString &text, const QString &unit);
    // Option texts such as "100 mV": the number times the prefix that starts
    // the rest of the text; the unit itself is not checked.
    static std::optional<double> parse_prefixed_number(const QString &text);
    // The number and the multiplier of a unit that must be present.
    static std::optional<std::pair<double, double>> parse_number_and_multiplier(const QString &text);

    // --- Help notes. ---
    static QString note_tooltip_html(const QString &note);

private:
    struct blink_state {
        QPointer<QTimer> timer;
        bool active = false;
        bool phase = false;
    };
    QMap<QWidget *, blink_state> blink_states;
};
