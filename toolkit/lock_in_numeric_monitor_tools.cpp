// Tiles of lock_in_numeric_monitor_tools: building, chaining, flowing,
// stacking and removing numeric and measure units.

#include "toolkit/lock_in_numeric_monitor_tools.h"

#include "toolkit/lock_in_component_tools.h"
#include "toolkit/toolkit_resources.h"
#include "toolkit/unit_chain.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPointF>

#include <array>

namespace {

// Numeric tiles: 250 x 100 with a 30 px gap in a row and 20 px between rows.
constexpr int tile_step_x = 280;
constexpr int tile_step_y = 120;
constexpr int row_start_x = 25;
// A tile fits in the row while its right edge plus a 25 px margin stays within the width.
constexpr int row_fit = tile_step_x + 250 + 25;
constexpr int trailing_height = 110;

// Measure tiles stack 35 px apart below the head. A tile is as wide as the
// side panel allows, so that the longest kind name and a value such as
// "888.888 mVrms" show whole side by side.
constexpr int measure_step_y = 35;
constexpr int measure_tile_width = 225;
// Counted from the top of the last tile, not its lower edge: with tiles 25 px high, 75 px stay
// free below it.
constexpr int measure_bottom_margin = 100;

const char *const close_icon_path = ":/main_window/icon/main_window/Close_ON.png";
const char *const tile_family = "Microsoft New Tai Lue";
const char *const phase_prefix_family = "Microsoft YaHei UI";
constexpr int bold = 75;
constexpr int normal = 50;

// The QWidget selector also matches the widgets inside the tile, so their own styles set
// border-image to none; without that the frame picture would be drawn in them again.
const char *const numeric_tile_style =
    "QWidget{border-image: url(:/numeric_type/icon/numeric_type/class_display_frame.png);border-radius:5px;}";
const char *const caption_style = "QLabel{color: rgb(255, 0, 0);border:none;border-image: none;}";
const char *const green_label_style = "QLabel{color: rgb(3, 88, 38);border:none;border-image: none;}";
// The bars are plain rectangles: no value is set, and the chunk rule keeps
// the style from drawing a 1 px chunk edge at the left all the same.
const char *const bar_style =
    "QWidget{border: none;background: rgb(0, 160, 230);border-image:none;border-radius:0px;}"
    "QProgressBar::chunk{background: transparent;}";
const char *const numeric_close_style = "QPushButton{border:none;border-image:none;}";

const char *const measure_tile_style =
    "QWidget{background-color: rgb(255, 255, 255);border-style:solid;border-width:1px;"
    "border-color:rgb(225, 225, 225);color: rgb(70, 80, 98);}"
    "QWidget:hover{border-color:rgb(194, 194, 194);}";
// The badge names its font in its own rule: the side panel's style sheet
// sets a larger size for every widget, which a set font does not outweigh.
const char *const badge_style = "QToolButton{border-radius:9px;border-style:none;background-color: rgb(79 , 104 , "
                                "211);color:rgb(255,255,255);text-align : center;"
                                "font:bold 9px \"Microsoft New Tai Lue\";}";
const char *const kind_button_style = "QPushButton{text-align : left center;border:none;}";
const char *const measure_value_style = "QLabel{border:none;}";
const char *const measure_close_style = "QPushButton{border:none;}";

// Sizes are in pixels rather than points, so the text keeps its proportion to the fixed pixel
// boxes whatever the screen's resolution setting.
QFont tile_font(const char *family, int pixel_size, int weight)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixel_size);
    font.setWeight(weight);
    return font;
}

void place(QWidget *widget, int x, int y, int width, int height)
{
    widget->move(x, y);
    widget->setFixedSize(width, height);
}

// Tile labels never interpret markup: some show texts that come from the instrument.
QLabel *plain_label(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void add_tile_shadow(QWidget *tile)
{
    lock_in_component_tools::add_drop_shadow(QPointF(3, 3), QColor(210, 210, 210), 5, tile);
}

void configure_label(QLabel *label, int x, int y, int width, int height, const QFont &font, Qt::Alignment alignment,
                     const char *style)
{
    place(label, x, y, width, height);
    label->setFont(font);
    label->setAlignment(alignment);
    label->setStyleSheet(QString::fromLatin1(style));
    label->show();
}

// A bar starts with no width or height at x = 125, the middle of the 250 px tile, so it stays
// invisible until resized.
void configure_bar(QProgressBar *bar)
{
    bar->setGeometry(125, 66, 0, 0);
    bar->setStyleSheet(QString::fromLatin1(bar_style));
    bar->show();
}

// Needs a unit whose widgets exist and whose quantity_code is already set, because the code
// decides the font and height of the prefix label.
void configure_numeric_widgets(numeric_unit_t *unit)
{
    const bool phase = lock_in_numeric_monitor_tools::is_phase_code(unit->quantity_code);
    place(unit->tile, unit->x, unit->y, 250, 100);
    unit->tile->setStyleSheet(QString::fromLatin1(numeric_tile_style));
    add_tile_shadow(unit->tile);
    unit->tile->show();

    const QFont large = tile_font(tile_family, 27, bold);
    const QFont scale = tile_font(tile_family, 12, normal);
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    configure_label(unit->caption_label, 10, 5, 70, 15, tile_font(tile_family, 13, bold), Qt::Alignment(),
                    caption_style);
    configure_label(unit->prefix_label, 10, 20, 40, phase ? 36 : 40,
                    phase ? tile_font(phase_prefix_family, 27, bold) : large, left, green_label_style);
    configure_label(unit->value_label, 50, 20, 190, 40, large, right, green_label_style);
    configure_label(unit->minimum_label, 5, 85, 80, 14, scale, left, green_label_style);
    configure_label(unit->maximum_label, 165, 85, 80, 14, scale, right, green_label_style);
    configure_bar(unit->first_bar);
    configure_bar(unit->second_bar);

    place(unit->close_button, 234, 1, 10, 15);
    unit->close_button->setStyleSheet(QString::fromLatin1(numeric_close_style));
    unit->close_button->setIcon(QIcon(QString::fromLatin1(close_icon_path)));
    unit->close_button->show();
}

// Works for both record types. The coordinates are stored even when there is no tile, because the
// next unit's position is worked out from the record before it and not from a widget.
template <class unit>
void move_tile(unit *record, int x, int y)
{
    record->x = x;
    record->y = y;
    if (record->tile)
        record->tile->move(x, y);
}

// Where the flow puts a widget that follows `before`: same row while it fits, else a new row.
QPoint flow_position(const numeric_unit_t *before, quint32 area_width)
{
    // row_fit is 280 + 250 + 25 = 555. In an area 900 px wide, a tile at x = 25 needs 580 and one
    // at 305 needs 860, but one at 585 would need 1140, so its follower starts a new row.
    if (area_width >= static_cast<quint32>(before->x + row_fit))
        return {before->x + tile_step_x, before->y};
    return {row_start_x, before->y + tile_step_y};
}

} // namespace

// The caller owns the record, while the widgets belong to the area through Qt's parent link, so a
// tile is discarded separately. Without an area the record has no widgets.
std::unique_ptr<numeric_unit_t> lock_in_numeric_monitor_tools::create_numeric_unit(int quantity_code, QWidget *area)
{
    auto unit = std::make_unique<numeric_unit_t>();
    if (!area) {
        unit->quantity_code = quantity_code;
        return unit;
    }
    init_toolkit_resources();
    unit->tile = new QWidget(area);
    unit->caption_label = plain_label(unit->tile);
    unit->prefix_label = plain_label(unit->tile);
    unit->value_label = plain_label(unit->tile);
    unit->minimum_label = plain_label(unit->tile);
    unit->maximum_label = plain_label(unit->tile);
    unit->first_bar = new QProgressBar(unit->tile);
    unit->second_bar = new QProgressBar(unit->tile);
    unit->close_button = new QPushButton(unit->tile);
    set_numeric_unit_captions(quantity_code, unit.get());
    configure_numeric_widgets(unit.get());
    return unit;
}

void lock_in_numeric_monitor_tools::set_numeric_unit_captions(int quantity_code, numeric_unit_t *unit)
{
    struct caption_row {
        int first_code;
        int last_code;
        const char *caption; // %1: code + number_offset
        int number_offset;
        const char *prefix;
    };
    // The offset turns a code into a number counted from 1 within its group: code 10 gives 10 - 7
    // = 3, so "Demod 3" with "X=", and code 53 gives 53 - 49 = 4, so "AUX IN4".
    static const std::array<caption_row, 8> rows{{{0, 7, "Demod %1", 1, "R="},
                                                  {8, 15, "Demod %1", -7, "X="},
                                                  {16, 23, "Demod %1", -15, "Y="},
                                                  {24, 31, "Demod %1", -23, "\xce\xb8="},
                                                  {32, 39, "Noise %1", -31, "X="},
                                                  {40, 47, "Noise %1", -39, "Y="},
                                                  {48, 49, "Osc %1", -47, "F="},
                                                  {50, 53, "AUX IN%1", -49, "V="}}};
    // Stored before the search, so a code outside 0 to 53 is still recorded while the labels keep
    // the texts they had.
    unit->quantity_code = quantity_code;
    for (const caption_row &row : rows) {
        if (quantity_code < row.first_code || quantity_code > row.last_code)
            continue;
        if (unit->caption_label)
            unit->caption_label->setText(QString::fromLatin1(row.caption).arg(quantity_code + row.number_offset));
        // The prefix is read as UTF-8 because one row holds bytes outside ASCII, which Latin-1
        // would show as separate characters.
        if (unit->prefix_label)
            unit->prefix_label->setText(QString::fromUtf8(row.prefix));
        return;
    }
}

numeric_unit_t *lock_in_numeric_monitor_tools::append_numeric_unit(std::unique_ptr<numeric_unit_t> unit,
                                                                   numeric_unit_t *last)
{
    if (!unit)
        return last;
    // With no chain to join, the record is freed on return, so its tile is discarded here first.
    // The result takes the place of the caller's last pointer.
    if (!last) {
        unit_chain::discard_tile(unit->tile);
        return nullptr;
    }
    return unit_chain::append(std::move(unit), last);
}

int lock_in_numeric_monitor_tools::layout_numeric_units(QWidget *trailing, quint32 area_width, numeric_unit_t *last)
{
    // An index of -1 marks a chain that has no units yet, only its head; -1 is then returned in
    // place of a height.
    if (!last || last->index == -1)
        return -1;
    numeric_unit_t *unit = unit_chain::start_of(last);
    const numeric_unit_t *laid = unit;
    for (; unit; unit = unit->next.get()) {
        const QPoint position = flow_position(unit->previous, area_width);
        move_tile(unit, position.x(), position.y());
        laid = unit;
    }
    // The trailing widget is placed like one more tile. After a unit at x = 585, y = 20 in a 900
    // px wide area it goes to x = 25, y = 140, and the result is 140 + 110 = 250.
    const QPoint trailing_position = flow_position(laid, area_width);
    if (trailing)
        trailing->move(trailing_position);
    return trailing_position.y() + trailing_height;
}

numeric_unit_t *lock_in_numeric_monitor_tools::remove_numeric_unit(const QObject *sender, numeric_unit_t *last,
                                                                   int &removed_code)
{
    if (!last)
        return nullptr;
    // The head is fetched first because last may itself be the record that is removed. The caller
    // must replace its pointer with the returned end.
    numeric_unit_t *head = unit_chain::head_of(last);
    if (numeric_unit_t *found = unit_chain::find_by_close_button(head, sender)) {
        // Written only on a match, so the caller should set it beforehand to a value it can tell
        // from a real code.
        removed_code = found->quantity_code;
        const std::unique_ptr<numeric_unit_t> removed = unit_chain::unlink(found);
        unit_chain::discard_tile(removed->tile);
    }
    unit_chain::renumber(head);
    return unit_chain::end_of(head);
}

numeric_unit_t *lock_in_numeric_monitor_tools::remove_numeric_units_of_kind(int quantity_code, numeric_unit_t *last)
{
    if (!last)
        return nullptr;
    numeric_unit_t *head = unit_chain::head_of(last);
    numeric_unit_t *record = head->next.get();
    while (record) {
        // Read before the unlinking, as a matching record is destroyed at the end of its block.
        // The walk goes on after a match, so repeated units of the same kind are removed too.
        numeric_unit_t *following = record->next.get();
        if (record->quantity_code == quantity_code) {
            const std::unique_ptr<numeric_unit_t> removed = unit_chain::unlink(record);
            unit_chain::discard_tile(removed->tile);
        }
        record = following;
    }
    unit_chain::renumber(head);
    return unit_chain::end_of(head);
}

// Codes come out in chain order with duplicates kept, the same order in which update_numeric_units
// pairs values with units.
QVector<int> lock_in_numeric_monitor_tools::list_numeric_unit_kinds(const numeric_unit_t *last)
{
    QVector<int> codes;
    if (!last)
        return codes;
    for (const numeric_unit_t *record = unit_chain::start_of(last); record; record = record->next.get())
        codes.append(record->quantity_code);
    return codes;
}

void lock_in_numeric_monitor_tools::update_numeric_units(const QVector<double> &values,
                                                         const QVector<bool> &current_flags, numeric_unit_t *last)
{
    // Units are numbered from 0, so three units have a last index of 2 and need exactly three
    // values; with another count no tile is touched. This relies on renumber having run after each
    // removal.
    if (!last || last->index + 1 != values.size())
        return;
    int i = 0;
    for (const numeric_unit_t *unit = unit_chain::start_of(last);
         unit && i < values.size() && i < current_flags.size(); unit = unit->next.get(), ++i) {
        show_numeric_value(values[i], current_flags[i], unit);
        show_numeric_range(values[i], current_flags[i], unit);
        show_numeric_bar(values[i], unit);
    }
}

void lock_in_numeric_monitor_tools::set_area_minimum_height(int height, QWidget *widget)
{
    // A negative height, such as the -1 layout_numeric_units gives for a chain without units,
    // leaves the present minimum in place.
    if (widget && height >= 0)
        widget->setMinimumHeight(height);
}

std::unique_ptr<measure_unit_t> lock_in_numeric_monitor_tools::create_measure_unit(int kind, QWidget *area)
{
    auto unit = std::make_unique<measure_unit_t>();
    unit->kind = kind;
    if (!area)
        return unit;
    init_toolkit_resources();
    const QFont measure = tile_font(tile_family, 12, normal);
    unit->tile = new QWidget(area);
    place(unit->tile, unit->x, unit->y, measure_tile_width, 25);
    unit->tile->setFont(measure);
    unit->tile->setStyleSheet(QString::fromLatin1(measure_tile_style));
    add_tile_shadow(unit->tile);
    // A child added to a widget that is already visible stays hidden until its own show call, so
    // the tile needs one, and so do the parts created after it.
    unit->tile->show();

    unit->badge = new QToolButton(unit->tile);
    // A pill rather than a disc: "OSC" is wider than the tile is high.
    place(unit->badge, 4, 3, 26, 18);
    unit->badge->setFont(tile_font(tile_family, 9, bold));
    unit->badge->setStyleSheet(QString::fromLatin1(badge_style));
    unit->badge->setText(QStringLiteral("OSC"));
    unit->badge->show();

    // The parts sit side by side: badge from 4 to 30, kind from 32 to 102, value from 102 to 203,
    // close button from 205 to 221. Widening one means shifting those after it.
    unit->kind_button = new QPushButton(unit->tile);
    place(unit->kind_button, 32, 3, 70, 20);
    unit->kind_button->setFont(measure);
    unit->kind_button->setStyleSheet(QString::fromLatin1(kind_button_style));
    unit->kind_button->setText(measure_kind_text(kind));
    unit->kind_button->show();

    unit->value_label = plain_label(unit->tile);
    configure_label(unit->value_label, 102, 3, 101, 20, measure, Qt::AlignRight | Qt::AlignVCenter,
                    measure_value_style);

    unit->close_button = new QPushButton(unit->tile);
    place(unit->close_button, 205, 3, 16, 20);
    unit->close_button->setStyleSheet(QString::fromLatin1(measure_close_style));
    unit->close_button->setIcon(QIcon(QString::fromLatin1(close_icon_path)));
    unit->close_button->show();
    return unit;
}

// The kind is the index into the table, so the order of the texts is part of its meaning: 3 gives
// "Mean", while -1 or 9 gives an empty string.
QString lock_in_numeric_monitor_tools::measure_kind_text(int kind)
{
    static const std::array<const char *, 9> texts{
        {"Frequency", "Period", "Pulse Width", "Mean", "RMS", "Peak", "Peak-Peak", "MAX", "MIN"}};
    if (kind < 0 || kind >= int(texts.size()))
        return QString();
    return QString::fromLatin1(texts[std::size_t(kind)]);
}

measure_unit_t *lock_in_numeric_monitor_tools::append_measure_unit(std::unique_ptr<measure_unit_t> unit,
                                                                   measure_unit_t *last)
{
    if (!unit)
        return last;
    if (!last) {
        unit_chain::discard_tile(unit->tile);
        return nullptr;
    }
    return unit_chain::append(std::move(unit), last);
}

measure_unit_t *lock_in_numeric_monitor_tools::remove_measure_unit(const QObject *sender, measure_unit_t *last)
{
    if (!last)
        return nullptr;
    // A sender that is no close button of this chain removes nothing; the chain is still
    // renumbered and its end returned, which the caller keeps as its new last pointer.
    measure_unit_t *head = unit_chain::head_of(last);
    if (measure_unit_t *found = unit_chain::find_by_close_button(head, sender)) {
        const std::unique_ptr<measure_unit_t> removed = unit_chain::unlink(found);
        unit_chain::discard_tile(removed->tile);
    }
    unit_chain::renumber(head);
    return unit_chain::end_of(head);
}

int lock_in_numeric_monitor_tools::layout_measure_units(QWidget *area, measure_unit_t *last)
{
    if (!last)
        return area ? area->minimumHeight() : 0;
    measure_unit_t *head = unit_chain::head_of(last);
    // Each tile takes its place from the one before, the first from the head's y. With the head at
    // y = 0, three tiles land at 35, 70 and 105, and the height is 105 + 100 = 205.
    for (measure_unit_t *unit = head->next.get(); unit; unit = unit->next.get())
        move_tile(unit, 0, unit->previous->y + measure_step_y);
    const int height = unit_chain::end_of(head)->y + measure_bottom_margin;
    if (area)
        area->setMinimumHeight(height);
    return height;
}
