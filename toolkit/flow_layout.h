#pragma once

#include <QLayout>
#include <QList>
#include <QStyle>

// Places its items left to right in rows and wraps to a new row when the
// width runs out.
class flow_layout : public QLayout
{
public:
    // Spacing used when neither the layout nor its surroundings give one, in pixels.
    static constexpr int fallback_spacing = 6;

    // A negative spacing is taken from the surroundings (parent style or layout).
    explicit flow_layout(QWidget *parent = nullptr, int margin = -1, int horizontal_spacing = -1,
                         int vertical_spacing = -1);
    ~flow_layout() override;

    void addItem(QLayoutItem *item) override;
    Qt::Orientations expandingDirections() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    int horizontal_spacing() const;
    int vertical_spacing() const;
    // Deletes the item (not its widget); false for an index out of range.
    bool remove_item_at(int index);

private:
    int do_layout(const QRect &rect, bool test_only) const;
    int smart_spacing(QStyle::PixelMetric metric) const;

    QList<QLayoutItem *> items;
    int h_spacing;
    int v_spacing;
};
