// A signal line of the block picture, drawn from the left edge of its view
// over `lineWidth` pixels; a small diamond marks the end the signal flows to.
import QtQuick 2.15

Item {
    id: line

    property int lineWidth: width
    readonly property color lineColor: "#518463"

    Rectangle {
        x: 0
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, line.lineWidth - 4)
        height: 2
        color: line.lineColor
    }

    Rectangle {
        width: 6
        height: 6
        x: line.lineWidth - 7
        anchors.verticalCenter: parent.verticalCenter
        rotation: 45
        color: line.lineColor
        visible: line.lineWidth >= 7
    }
}
