/*
 * Creates a title strip and eight trigger rows in a vertical layout, with fixed positions inside
 * each strip. The loop fills two parallel vectors, the row strips and their controls, and
 * sample_rate_list uses the same index for both: it hides strips through the first and hands the
 * second to attach.
 */
#include "panels/sample_rate_list_form.h"

#include "panels/panel_form_tools.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

using form = panel_form_tools;

constexpr int line_height = 25;
constexpr int row_count = 8;

// Puts the number in place of "%1": "record_button_%1" with 3 gives "record_button_3". Rows need
// distinct object names because the help notes refer to controls by name.
QString numbered(const char *pattern, int number)
{
    return QString::fromLatin1(pattern).arg(number);
}

} // namespace

void sample_rate_list_form::setup_ui(QWidget *panel)
{
    form::setup_root(panel, QStringLiteral("sample_rate_list"), QSize(312, 310));
    QGridLayout *outer = form::bare_grid(panel);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    // Has no position of its own because the outer grid places it.
    sample_rate_widget = form::make<QWidget>(panel, QStringLiteral("sample_rate_widget"));
    outer->addWidget(sample_rate_widget, 0, 0);
    QGridLayout *inner = form::bare_grid(sample_rate_widget);
    inner->setObjectName(QStringLiteral("gridLayout"));
    auto *column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("verticalLayout"));
    // With 5 px gaps the title and eight rows take 50 + 8 x 25 + 8 x 5 = 290 px, within the 310 px
    // given to the root.
    column->setSpacing(5);
    inner->addLayout(column, 0, 0);

    title_widget = form::strip(sample_rate_widget, column, QStringLiteral("title_widget"), {310, 50});
    form::label(title_widget, QStringLiteral("demodulators_trigger_sign_all_list_page_label"),
                QStringLiteral("Trigger"), {10, 0, 70, line_height});
    // The captions share their x positions of 10, 90 and 170 with the controls in the rows below,
    // so a column moved here has to move there too.
    form::label(title_widget, QStringLiteral("demodulators_trigger_source_all_list_page_label"),
                QStringLiteral("Source"), {10, 20, 41, line_height});
    form::label(title_widget, QStringLiteral("demodulators_trigger_mode_all_list_page_label"), QStringLiteral("Mode"),
                {90, 20, 41, line_height});
    form::label(title_widget, QStringLiteral("demodulators_trigger_rate_all_list_page_label"),
                QStringLiteral("Trig Rate"), {170, 20, 71, line_height});
    // 45 wide: "Record" needs 42 px in the font the forms are drawn with.
    form::label(title_widget, QStringLiteral("demodulators_record_all_list_page_label"), QStringLiteral("Record"),
                {260, 20, 45, line_height});

    // Names count from 1 but the vectors from 0: "trigger_widget_1" is at index 0. Both vectors
    // must grow by one in each pass, or strips and controls would no longer match.
    for (int number = 1; number <= row_count; ++number) {
        QWidget *row = form::strip(sample_rate_widget, column, numbered("trigger_widget_%1", number), {310, line_height});
        trigger_widgets_of_row.append(row);
        sample_rate_panel::trigger_widgets w;
        w.source = form::combobox(row, numbered("trigger_source_combobox_%1", number), {10, 0, 78, line_height});
        w.mode = form::combobox(row, numbered("trigger_mode_combobox_%1", number), {90, 0, 76, line_height});
        w.rate = form::centred_edit(row, numbered("trigger_rate_edit_%1", number), QStringLiteral("1.000 kSPS"),
                                    {170, 0, 85, line_height});
        // The off icon comes before the on icon; the button's checked state is what the panel
        // later reads as recording or not.
        w.record = form::icon_button(row, numbered("record_button_%1", number), {270, 0},
                                     QLatin1String(form::sync_off_icon), QLatin1String(form::sync_on_icon));
        form::set_form_tooltip(w.source, QStringLiteral("触发信号源。"));
        form::set_form_tooltip(w.rate, QStringLiteral("触发速率。"));
        // Appended last, since the vector takes a copy of the pointers as they are at this moment.
        rows.append(w);
    }
    // Takes up the spare height, so the visible rows stay together at the top when others are
    // hidden.
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
}
