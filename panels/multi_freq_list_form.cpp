/*
 * Builds the widget tree of the frequency list: a caption block, then one fixed-height row per
 * demodulator, stacked in a single column. One pass of setup_ui fills value_widgets and edits
 * together, so index i in either belongs to the row numbered i + 1. The edits get sample text
 * only; nothing here connects them or gives them a real value.
 */
#include "panels/multi_freq_list_form.h"

#include "panels/panel_form_tools.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

using form = panel_form_tools;

constexpr int line_height = 25;
constexpr int panel_width = 130;

} // namespace

void multi_freq_list_form::setup_ui(QWidget *panel)
{
    form::setup_root(panel, QStringLiteral("multi_freq_list"), QSize(130, 400));
    panel->setCursor(Qt::ArrowCursor);
    QGridLayout *outer = form::bare_grid(panel);
    outer->setObjectName(QStringLiteral("gridLayout"));
    multi_freq_widget = form::make<QWidget>(panel, QStringLiteral("multi_freq_widget"));
    multi_freq_widget->setFixedWidth(panel_width);
    outer->addWidget(multi_freq_widget, 0, 0);
    QGridLayout *inner = form::bare_grid(multi_freq_widget);
    inner->setObjectName(QStringLiteral("gridLayout_2"));
    auto *column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(5);
    inner->addLayout(column, 0, 0);

    QWidget *caption = form::make<QWidget>(multi_freq_widget, QStringLiteral("label_widget"));
    // Two text lines share this block: they start at y 0 and y 20 and are 25 high, so the lower
    // one ends at 45 of 50.
    caption->setFixedSize(panel_width, 50);
    form::label(caption, QStringLiteral("multi_freq_label"), QStringLiteral("Manual Freq"), {20, 0, 101, line_height});
    form::label(caption, QStringLiteral("osc_multi_frequency_all_list_page_label"), QStringLiteral("Frequency"),
                {30, 20, 81, line_height});
    column->addWidget(caption);

    for (int number = 1; number <= row_count; ++number) {
        QWidget *row = form::make<QWidget>(multi_freq_widget, QStringLiteral("value_widget_%1").arg(number));
        row->setFixedSize(panel_width, line_height);
        form::label(row, QStringLiteral("multi_frequency_label_%1").arg(number), QString::number(number),
                    {10, 0, 10, line_height});
        QLineEdit *edit = form::centred_edit(row, QStringLiteral("multi_frequency_edit_%1").arg(number),
                                            QStringLiteral("999.999 khz"), {30, 0, 90, line_height});
        form::set_form_tooltip(edit, QStringLiteral("解调器的参考频率设置。"));
        value_widgets[number - 1] = row;
        // The position in this list is the row for multi_freq_panel, which looks the sender up in
        // the list given to attach. A second setup_ui on the same object would append eight more
        // edits.
        edits.append(edit);
        column->addWidget(row);
    }
    // Takes the spare height so the rows stay together at the top. Caption, rows and gaps need 50
    // + 8 x 25 + 8 x 5 = 290 pixels.
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
}
