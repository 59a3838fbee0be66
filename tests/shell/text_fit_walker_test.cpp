// The walker's view of captions and controls that share a place: a caption
// is garbled whichever of the two is stacked above, and hidden when it lies
// wholly below, unless the control's own face leaves that spot free or a
// field covers the control it stands in for.

#include "tests/common/text_fit_walker.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace {

const QString combo_style = QStringLiteral(
    "QComboBox{font-size:13px;background-color:rgb(255, 255, 255);border:1px solid rgb(225, 225, 225);"
    "border-radius:5px;}");

QComboBox *selector(QWidget *parent, const QRect &geometry)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("selector"));
    box->setStyleSheet(combo_style);
    box->addItem(QStringLiteral("4 MHz"));
    box->setGeometry(geometry);
    return box;
}

QLabel *caption(QWidget *parent, const QRect &geometry)
{
    auto *label = new QLabel(QStringLiteral("Set Point"), parent);
    label->setObjectName(QStringLiteral("caption"));
    label->setGeometry(geometry);
    return label;
}

// A value field, as the PID window sets one below its caption.
QLineEdit *field(QWidget *parent, const QRect &geometry, const char *name = "field")
{
    auto *edit = new QLineEdit(QStringLiteral("0.000 n"), parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(geometry);
    return edit;
}

// A switch drawn as a small icon in the middle of a frameless 25 x 25 button.
QPushButton *icon_switch(QWidget *parent, const QRect &geometry)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("switch"));
    button->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;}"));
    QPixmap pill(20, 8);
    pill.fill(Qt::darkGreen);
    button->setIcon(QIcon(pill));
    button->setIconSize(QSize(20, 8));
    button->setGeometry(geometry);
    return button;
}

const shown_text *text_of(const QVector<shown_text> &texts, const char *where)
{
    const auto found = std::find_if(texts.cbegin(), texts.cend(), [where](const shown_text &t) {
        return t.where == QLatin1String(where);
    });
    return found == texts.cend() ? nullptr : &*found;
}

TEST(text_fit_walker, a_caption_and_a_control_overlap_in_either_order)
{
    struct layout_case
    {
        const char *name;
        std::function<void(QWidget *)> build;
        const char *cut_by; // of the caption; empty when it shows clear
    };
    const layout_case cases[] = {
        // The caption created after the selector lies on its frame and arrow.
        {"caption over the selector",
         [](QWidget *root) {
             selector(root, {126, 175, 104, 25});
             caption(root, {210, 190, 80, 15});
         },
         "selector (drawn over its face)"},
        {"selector over the caption",
         [](QWidget *root) {
             caption(root, {210, 190, 80, 15});
             selector(root, {126, 175, 104, 25});
         },
         "selector"},
        {"caption below the selector",
         [](QWidget *root) {
             selector(root, {126, 175, 104, 25});
             caption(root, {210, 202, 80, 15});
         },
         ""},
        // A caption moved down onto its field vanishes under it.
        {"caption wholly under a field",
         [](QWidget *root) {
             caption(root, {210, 178, 80, 15});
             field(root, {210, 175, 80, 25});
         },
         "field (lies wholly under it)"},
        // The caption's top reaches into the switch's rectangle, not its icon.
        {"caption under a small switch icon",
         [](QWidget *root) {
             icon_switch(root, {175, 62, 25, 25});
             caption(root, {170, 77, 80, 25});
         },
         ""},
    };
    for (const layout_case &c : cases) {
        SCOPED_TRACE(c.name);
        auto root = std::make_unique<QWidget>();
        root->setObjectName(QStringLiteral("root"));
        root->resize(400, 300);
        c.build(root.get());
        root->show();
        const QVector<shown_text> texts = shown_texts(root.get());
        const shown_text *shown = text_of(texts, "root/caption");
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->cut_by.toStdString(), c.cut_by) << shown->describe().toStdString();
    }
}

// A field laid over the selector it stands in for shows its text on its own
// white ground: what lies below cannot garble it. The selector below waits
// for its turn only where the two are listed as taking turns, one output row's
// sensitivity list and full-scale field; any other selector is hidden there.
TEST(text_fit_walker, a_field_over_a_selector_shows_its_text_and_hides_the_selector_unless_they_take_turns)
{
    const struct {
        const char *selector;
        const char *field;
        const char *selector_cut_by; // null when the selector shows no text
    } cases[] = {
        {"aux_out_sensitivity_combobox_1", "aux_out_xita_edit_1", nullptr},
        {"ch_out_sensitivity_combobox_2", "ch_out_xita_edit_2", nullptr},
        {"aux_out_sensitivity_combobox_1", "aux_out_xita_edit_2", "aux_out_xita_edit_2 (lies wholly under it)"},
        {"selector", "field", "field (lies wholly under it)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.selector) + " under " + c.field);
        QWidget root;
        root.setObjectName(QStringLiteral("root"));
        root.resize(200, 100);
        selector(&root, {32, 29, 81, 25})->setObjectName(QString::fromLatin1(c.selector));
        QLineEdit *over = field(&root, {32, 30, 81, 25}, c.field);
        over->setText(QStringLiteral("180.0°"));
        over->setStyleSheet(QStringLiteral("QLineEdit{background-color:rgb(255, 255, 255);border:1px solid gray;}"));
        over->setAlignment(Qt::AlignCenter);
        root.show();
        const QVector<shown_text> texts = shown_texts(&root);
        const shown_text *shown = text_of(texts, qPrintable(QStringLiteral("root/") + QLatin1String(c.field)));
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->fits()) << shown->describe().toStdString();
        const shown_text *below = text_of(texts, qPrintable(QStringLiteral("root/") + QLatin1String(c.selector)));
        if (!c.selector_cut_by) {
            EXPECT_EQ(below, nullptr) << below->describe().toStdString();
            continue;
        }
        ASSERT_NE(below, nullptr);
        EXPECT_EQ(below->cut_by.toStdString(), c.selector_cut_by);
    }
}

} // namespace
