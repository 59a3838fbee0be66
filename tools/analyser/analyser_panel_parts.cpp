/*
 * Builds repeated pieces of a side panel page: a heading of dot, bold title and thin rule at fixed
 * pixels, and a scroll area that a layout stretches over its page.
 */
#include "tools/analyser/analyser_panel_parts.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>

void analyser_panel_parts::heading(QWidget *page, const QString &name, const char *title, const char *colour, int y)
{
    heading(page, name, name + QLatin1String("_sign"), name + QLatin1String("_line"), title, colour, y);
}

// Everything hangs on y: for y = 40 the title spans 40 to 60, the dot starts at 46 to sit at the
// title's middle, and the rule lies at 62, just below it.
void analyser_panel_parts::heading(QWidget *page, const QString &name, const QString &marker_name,
                                   const QString &rule_name, const char *title, const char *colour, int y)
{
    auto *marker = make<QLabel>(page, marker_name);
    marker->setGeometry(10, y + 6, 9, 9);
    marker->setStyleSheet(QStringLiteral("background-color: %1;border-radius:4px;").arg(QLatin1String(colour)));
    auto *label = make<QLabel>(page, name);
    label->setText(QString::fromLatin1(title));
    label->setGeometry(25, y, 180, 20);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    auto *rule = make<QFrame>(page, rule_name);
    rule->setFrameShape(QFrame::HLine);
    rule->setGeometry(10, y + 22, 200, 1);
    rule->setStyleSheet(QStringLiteral("color: rgb(225, 225, 225);"));
}

QScrollArea *analyser_panel_parts::filling_scroll_area(QWidget *page, const QString &name)
{
    auto *area = make<QScrollArea>(page, name);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Constructed with the page, the grid becomes its layout, so the page must not have one yet.
    // With zero margins the area fills the page and follows its size.
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(area, 0, 0);
    return area;
}
