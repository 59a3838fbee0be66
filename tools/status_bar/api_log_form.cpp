/*
 * Builds the dialog's widgets in one call: a title band of fixed height above a table, inside two
 * nested grids. The grids place the band and the table, while the logo and title sit at fixed
 * coordinates inside the band. The public pointers are null until setup_ui has run, so it must
 * come before any use of them.
 */
#include "tools/status_bar/api_log_form.h"

#include "tools/status_bar/status_bar_resources.h"
#include "toolkit/form_build_tools.h"

#include <QGridLayout>
#include <QLabel>
#include <QTableView>

namespace {

// The # selectors match object names set in setup_ui, spelling included; renaming a widget on one
// side only loses its style.
const char *const dialog_style =
    "QWidget{font-size:13px;font-family:\"Microsoft New Tai Lue\";border:none;color:rgb(70, 80, 98);}\n"
    "QLabel#api_log_title{font-size:28px;}\n"
    "QWidget#titile_logo_widget{background-color:rgb(81, 132, 99);border:none;}\n";

using form = form_build_tools;

} // namespace

void api_log_form::setup_ui(QWidget *dialog)
{
    init_status_bar_resources();
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("api_log"));
    dialog->resize(820, 670);
    // Equal minimum and maximum sizes keep the user from resizing the dialog.
    dialog->setMinimumSize(820, 670);
    dialog->setMaximumSize(820, 670);
    dialog->setWindowTitle(QStringLiteral("Dialog"));
    dialog->setStyleSheet(QString::fromLatin1(dialog_style));

    gridLayout = form::bare_grid(dialog, QStringLiteral("gridLayout"));
    api_widget = form::make<QWidget>(dialog, "api_widget");
    api_widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    gridLayout->addWidget(api_widget, 0, 0);

    gridLayout_2 = new QGridLayout(api_widget);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setHorizontalSpacing(0);
    gridLayout_2->setVerticalSpacing(6);
    gridLayout_2->setContentsMargins(1, 0, 0, 0);

    rounded_rectangle_widget = form::make<QWidget>(api_widget, "rounded_rectangle_widget");
    rounded_rectangle_widget->setMinimumHeight(60);
    // The band has no layout to give it a height, so the minimum of 60 with the fixed policy holds
    // it there and the table gets the rest.
    rounded_rectangle_widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    titile_logo_widget = form::make<QWidget>(rounded_rectangle_widget, "titile_logo_widget");
    // 5 px above and below the 50 px box fill the 60 px band; the box ends at x = 70, 10 px before
    // the title.
    titile_logo_widget->setGeometry(10, 5, 60, 50);
    titile_logo_widget->setMinimumSize(30, 50);
    titile_logo_widget->setMaximumSize(60, 50);
    Title_Logo = form::make<QLabel>(titile_logo_widget, "Title_Logo");
    Title_Logo->setGeometry(7, 5, 50, 40);
    Title_Logo->setMinimumSize(20, 18);
    Title_Logo->setStyleSheet(QStringLiteral("image: url(:/logo/icon/logo/white_ktx_logo.png);"));
    api_log_title = form::make<QLabel>(rounded_rectangle_widget, "api_log_title");
    api_log_title->setGeometry(80, 0, 291, 60);
    QFont title_font(QStringLiteral("Microsoft New Tai Lue"));
    // The style sheet sets this label's size and family but no weight, so bold has to come from
    // the font.
    title_font.setWeight(QFont::Bold);
    api_log_title->setFont(title_font);
    api_log_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    api_log_title->setText(QStringLiteral("API Commands Log"));
    gridLayout_2->addWidget(rounded_rectangle_widget, 0, 0, 1, 2);

    log_tableview = form::make<QTableView>(api_widget, "log_tableview");
    gridLayout_2->addWidget(log_tableview, 1, 0);
}
